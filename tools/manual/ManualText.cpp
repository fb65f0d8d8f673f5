/*
 * Turns a manual's source text into blocks, a legend of controls and descriptions of parameters,
 * using the tab-separated facts measured from the product. The facts have to be loaded first,
 * because their values are put into the text while it is parsed. The reader then moves one line
 * index through the header and the body, choosing a block by how a line begins, and ends by
 * comparing what was described with what the facts list. A fault in the text stops the reading
 * with an exception that carries the path and a line number.
 */
#include "ManualText.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace brivane::manual
{
namespace
{
    std::vector<std::string> readLines (const std::string& path)
    {
        std::ifstream in (path);
        if (! in)
            throw std::runtime_error (path + ": cannot be read");
        std::vector<std::string> lines;
        for (std::string line; std::getline (in, line);)
        {
            // A file with Windows line ends leaves a \r here, which trim() would not remove and
            // which would spoil exact matches such as "@picture".
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back (line);
        }
        return lines;
    }

    std::vector<std::string> split (const std::string& line, char separator)
    {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream in (line);
        while (std::getline (in, field, separator))
            fields.push_back (field);
        // getline reports no empty field after a final separator, so it is added here: "a\tb\t"
        // gives "a", "b" and "". Without it, a parameter whose default text is empty would come
        // out one column short.
        if (! line.empty() && line.back() == separator)
            fields.emplace_back();
        return fields;
    }

    std::string trim (const std::string& s)
    {
        const auto first = s.find_first_not_of (" \t");
        if (first == std::string::npos)
            return {};
        // The second search cannot fail, since a character other than space and tab was found
        // above. For "  ab " first is 2 and the last match is 3, so two characters are taken.
        return s.substr (first, s.find_last_not_of (" \t") - first + 1);
    }

    // A string shorter than the prefix compares as unequal, so short lines need no length test
    // beforehand.
    bool startsWith (const std::string& s, const std::string& prefix) { return s.compare (0, prefix.size(), prefix) == 0; }

    std::vector<std::vector<std::string>> readTable (const std::string& path, size_t columns)
    {
        std::vector<std::vector<std::string>> rows;
        for (const auto& line : readLines (path))
        {
            // split() gives no fields for an empty line, which would otherwise fail the column
            // count.
            if (line.empty())
                continue;
            auto fields = split (line, '\t');
            if (fields.size() != columns)
                throw std::runtime_error (path + ": a line without " + std::to_string (columns) + " fields: " + line);
            rows.push_back (std::move (fields));
        }
        return rows;
    }

    // Makes text literal for Pango markup. Working byte by byte is fine for UTF-8, whose
    // multi-byte characters contain none of these ASCII values.
    std::string escaped (const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            switch (c)
            {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '\'': out += "&#39;"; break;
                case '"': out += "&quot;"; break;
                default: out += c;
            }
        }
        return out;
    }

    class Reader
    {
    public:
        Reader (const std::string& p, const Facts& f) : path (p), facts (f) {}

        [[noreturn]] void fail (int line, const std::string& message) const
        {
            throw std::runtime_error (path + ":" + std::to_string (line) + ": " + message);
        }

        // *bold*, `mono` and {fact}; everything else is text.
        std::string markup (const std::string& text, int line) const
        {
            std::string out;
            bool bold = false, mono = false;
            for (size_t i = 0; i < text.size(); ++i)
            {
                const char c = text[i];
                // Inside mono a * is plain text. Bold can therefore neither open nor close within
                // a mono span, which keeps the two tags properly nested.
                if (c == '*' && ! mono)
                {
                    out += bold ? "</b>" : "<b>";
                    bold = ! bold;
                }
                else if (c == '`')
                {
                    out += mono ? "</span>" : std::string ("<span font_family=\"") + monoFamily + "\" size=\"90%\">";
                    mono = ! mono;
                }
                else if (c == '{')
                {
                    const auto end = text.find ('}', i);
                    if (end == std::string::npos)
                        fail (line, "a { without its }");
                    const auto key = text.substr (i + 1, end - i - 1);
                    const auto found = facts.values.find (key);
                    if (found == facts.values.end())
                        fail (line, "no fact named {" + key + "}");
                    // The value is escaped and then skipped over by moving i to the closing brace,
                    // so a * or ` within a fact, such as a path, is shown as it is and does not
                    // switch formatting.
                    out += escaped (found->second);
                    i = end;
                }
                else
                {
                    out += escaped (std::string (1, c));
                }
            }
            // Both must be closed within the text of one call, so bold cannot run on from one
            // block or table cell into the next.
            if (bold || mono)
                fail (line, "a * or ` without its partner");
            return out;
        }

        Manual read()
        {
            const auto lines = readLines (path);
            Manual manual;
            size_t i = 0;

            // Header: "Name: value" lines up to the first empty line.
            for (; i < lines.size() && ! trim (lines[i]).empty(); ++i)
            {
                // The first colon divides the line, so a value may contain more of them. Values
                // are stored without markup conversion, and a repeated name replaces the earlier
                // value.
                const auto colon = lines[i].find (':');
                if (colon == std::string::npos)
                    fail ((int) i + 1, "a header line is \"Name: value\"");
                const auto name = lines[i].substr (0, colon);
                const auto value = trim (lines[i].substr (colon + 1));
                if (name == "Title")         manual.title = value;
                else if (name == "Subtitle") manual.subtitle = value;
                else if (name == "Date")     manual.date = value;
                else if (name == "Accent")   manual.accent = value;
                else fail ((int) i + 1, "unknown header \"" + name + "\"");
            }
            // Subtitle may be left out. The size of the accent is tested before its first
            // character is looked at.
            if (manual.title.empty() || manual.date.size() != 10 || manual.accent.size() != 7 || manual.accent[0] != '#')
                fail (1, "the header needs Title, Date (YYYY-MM-DD) and Accent (#rrggbb)");

            int pictures = 0, parameterTables = 0;
            while (i < lines.size())
            {
                const auto line = lines[i];
                // Kept from the block's first line, because i moves on over continuation lines
                // before markup() may have to report a fault.
                const int number = (int) i + 1;
                if (trim (line).empty())
                {
                    ++i;
                }
                else if (startsWith (line, "## ") || startsWith (line, "# "))
                {
                    const bool sub = startsWith (line, "## ");
                    manual.blocks.push_back ({ sub ? BlockKind::subheading : BlockKind::heading,
                                               markup (trim (line.substr (sub ? 3 : 2)), number), {} });
                    ++i;
                }
                else if (line == "@picture" || line == "@parameters")
                {
                    // The block holds no text; it marks the place in the order of blocks where the
                    // picture or the parameter table belongs.
                    const bool picture = line == "@picture";
                    ++(picture ? pictures : parameterTables);
                    manual.blocks.push_back ({ picture ? BlockKind::picture : BlockKind::parameters, {}, {} });
                    ++i;
                }
                else if (startsWith (line, "@control ") || startsWith (line, "@parameter "))
                {
                    // "@control key: text" or "@parameter id: text", continued by indented lines.
                    const bool control = startsWith (line, "@control ");
                    // 9 and 11 are the lengths of "@control " and "@parameter ", each with its
                    // space. That space also keeps "@parameters" out of this branch.
                    const auto rest = line.substr (control ? 9 : 11);
                    const auto colon = rest.find (':');
                    if (colon == std::string::npos)
                        fail (number, "\"" + line.substr (0, control ? 8 : 10) + " name: text\"");
                    const auto key = trim (rest.substr (0, colon));
                    auto text = trim (rest.substr (colon + 1));
                    // A continuation needs two leading spaces and some text; a blank line ends it.
                    // Lines are joined with one space, so "@control mix: Dry" followed by "  and
                    // wet" gives "Dry and wet".
                    for (++i; i < lines.size() && startsWith (lines[i], "  ") && ! trim (lines[i]).empty(); ++i)
                        text += " " + trim (lines[i]);
                    if (control)
                    {
                        // The legend is a vector to keep the order of the text, so duplicates are
                        // searched for by hand. The parameter map finds its own through emplace.
                        for (const auto& entry : manual.legend)
                            if (entry.key == key)
                                fail (number, "the control " + key + " is described twice");
                        manual.legend.push_back ({ key, markup (text, number) });
                    }
                    else if (! manual.parameterTexts.emplace (key, markup (text, number)).second)
                    {
                        fail (number, "the parameter " + key + " is described twice");
                    }
                }
                else if (startsWith (line, "@"))
                {
                    // Reached after the known directives, so a misspelt one is refused and does
                    // not end up as a paragraph.
                    fail (number, "unknown directive " + line);
                }
                else if (startsWith (line, "- "))
                {
                    auto text = trim (line.substr (2));
                    for (++i; i < lines.size() && startsWith (lines[i], "  ") && ! trim (lines[i]).empty(); ++i)
                        text += " " + trim (lines[i]);
                    manual.blocks.push_back ({ BlockKind::bullet, markup (text, number), {} });
                }
                else if (startsWith (line, "|"))
                {
                    Block table { BlockKind::table, {}, {} };
                    for (; i < lines.size() && startsWith (lines[i], "|"); ++i)
                    {
                        // "| a | b |" splits into "", " a ", " b " and "", hence at least three
                        // parts and a blank last one. The split comes before markup, so a | inside
                        // mono text still divides cells, while one in a fact's value does not.
                        auto cells = split (trim (lines[i]), '|');
                        if (cells.size() < 3 || ! trim (cells.back()).empty())
                            fail ((int) i + 1, "a table row is \"| cell | cell |\"");
                        std::vector<std::string> row;
                        for (size_t c = 1; c + 1 < cells.size(); ++c)
                            row.push_back (markup (trim (cells[c]), (int) i + 1));
                        // The first row sets the width for the rows after it.
                        if (! table.rows.empty() && row.size() != table.rows.front().size())
                            fail ((int) i + 1, "a table row with another number of cells than its header");
                        table.rows.push_back (std::move (row));
                    }
                    manual.blocks.push_back (std::move (table));
                }
                else
                {
                    std::string text;
                    for (; i < lines.size() && ! trim (lines[i]).empty() && ! startsWith (lines[i], "#")
                           && ! startsWith (lines[i], "@") && ! startsWith (lines[i], "- ") && ! startsWith (lines[i], "|");
                         ++i)
                        text += (text.empty() ? "" : " ") + trim (lines[i]);
                    manual.blocks.push_back ({ BlockKind::paragraph, markup (text, number), {} });
                }
            }

            if (pictures != 1 || parameterTables != 1)
                fail ((int) lines.size(), "the text needs one @picture and one @parameters");
            check (manual);
            return manual;
        }

        // The text describes exactly what the product has: no parameter or control is left
        // out, and none that no longer exists is described.
        void check (const Manual& manual) const
        {
            // Names are gathered before anything is thrown, so one run lists all that is missing.
            // Unknown names are reported once nothing is missing.
            std::string missing, unknown;
            std::set<std::string> ids;
            for (const auto& p : facts.parameters)
            {
                ids.insert (p.id);
                if (manual.parameterTexts.count (p.id) == 0)
                    missing += " parameter " + p.id + " (" + p.name + ")";
            }
            for (const auto& [id, text] : manual.parameterTexts)
                if (ids.count (id) == 0)
                    unknown += " parameter " + id;

            // A control with several marks has several entries with the same key; the set reduces
            // them to one for the reverse comparison below.
            std::set<std::string> keys;
            for (const auto& c : facts.controls)
            {
                keys.insert (c.key);
                bool described = false;
                for (const auto& entry : manual.legend)
                    described = described || entry.key == c.key;
                if (! described)
                    missing += " control " + c.key;
            }
            for (const auto& entry : manual.legend)
                if (keys.count (entry.key) == 0)
                    unknown += " control " + entry.key;

            if (! missing.empty())
                fail (1, "not described:" + missing);
            if (! unknown.empty())
                fail (1, "described but not in the product:" + unknown);
        }

    private:
        std::string path;
        // Held by reference: the facts must outlive the reader.
        const Facts& facts;
    };
}

Facts readFacts (const std::string& folder)
{
    Facts facts;
    for (const auto& row : readTable (folder + "/facts.tsv", 2))
        facts.values[row[0]] = row[1];
    // The columns are taken by position and must keep the order of Parameter's members, which is
    // also the order in which the fact program writes them.
    for (const auto& row : readTable (folder + "/parameters.tsv", 6))
        facts.parameters.push_back ({ row[0], row[1], row[2], row[3], row[4], row[5] });
    for (const auto& row : readTable (folder + "/controls.tsv", 3))
        facts.controls.push_back ({ row[0], std::stod (row[1]), std::stod (row[2]) });
    facts.picture = folder + "/editor.png";
    // A missing size throws std::out_of_range and a value that is no number std::invalid_argument,
    // unlike the runtime_error of a malformed table.
    facts.designWidth = std::stod (facts.values.at ("picture.width"));
    facts.designHeight = std::stod (facts.values.at ("picture.height"));
    return facts;
}

Manual readManual (const std::string& path, const Facts& facts)
{
    return Reader (path, facts).read();
}
}
