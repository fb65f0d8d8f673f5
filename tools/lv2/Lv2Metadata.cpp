/*
 * Corrects Turtle text line by line instead of building a full Turtle model. parse splits a text
 * into statements, the three public functions recognise statements by their subject and by literal
 * lines inside them, then edit lines or drop and add whole statements, and print joins the result.
 * Tabs, spaces and terminators are part of what is matched, so the patterns and the strings
 * written back must keep the same layout, or a second pass would not recognise the first one's
 * output. Calls share only constant regular expressions, and a missing landmark throws before any
 * text is returned.
 */
#include "Lv2Metadata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <vector>

namespace brivane::lv2
{
namespace
{
    using Lines = std::vector<std::string>;

    // JUCE writes each subject at the start of a line and everything about it indented
    // below, so a statement is a line at column 0 with the indented and blank lines after it.
    struct Statement
    {
        Lines lines;

        // The whole first line, not just the subject term. parse adds a line to each statement it
        // opens, so front() has something to return.
        const std::string& subject() const { return lines.front(); }

        // Compares complete lines, indentation and terminator included: "\ta lv2:Parameter ;" is
        // not found in a statement that writes "\ta lv2:Parameter .".
        bool has (const std::string& line) const
        {
            return std::find (lines.begin(), lines.end(), line) != lines.end();
        }
    };

    struct Document
    {
        std::vector<Statement> statements;
        // Splitting loses whether the last line was terminated; print needs this to restore the
        // ending.
        bool endsWithNewline = false;
    };

    // A final newline ends the last line and does not start another: "a\n" gives one line, "a\n\n"
    // gives two, the second empty. An empty text gives no statements.
    Document parse (const std::string& text)
    {
        Document document;
        document.endsWithNewline = ! text.empty() && text.back() == '\n';

        std::size_t start = 0;
        while (start < text.size())
        {
            auto end = text.find ('\n', start);
            // An unterminated last line runs to the end of the text; start then becomes size + 1,
            // which ends the loop.
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr (start, end - start);
            start = end + 1;

            const bool opensStatement = ! line.empty() && line[0] != '\t' && line[0] != ' ';
            // Blank or indented lines before the first subject still need a statement to hold
            // them, since back() on an empty vector is undefined.
            if (opensStatement || document.statements.empty())
                document.statements.push_back ({});
            document.statements.back().lines.push_back (std::move (line));
        }
        return document;
    }

    // The inverse of parse: an unedited document prints exactly the text it came from, which lets
    // a caller compare the two to see whether anything changed.
    std::string print (const Document& document)
    {
        std::string text;
        for (const auto& statement : document.statements)
            for (const auto& line : statement.lines)
                text += line + '\n';
        if (! document.endsWithNewline && ! text.empty())
            text.pop_back();
        return text;
    }

    bool startsWith (const std::string& s, const std::string& prefix)
    {
        // compare clamps the range to the length of s, so a string shorter than the prefix is
        // simply unequal.
        return s.compare (0, prefix.size(), prefix) == 0;
    }

    void eraseLines (Lines& lines, const std::string& prefix)
    {
        lines.erase (std::remove_if (lines.begin(), lines.end(),
                                     [&] (const std::string& l) { return startsWith (l, prefix); }),
                     lines.end());
    }

    // Keeps rounding error from the scale-point arithmetic out of the file. A value within about a
    // billionth of a whole number, relative to its size, prints as that integer (2.0000000001
    // gives "2"); others get nine significant digits (0.1 + 0.2 gives "0.3").
    std::string formatNumber (double value)
    {
        if (std::abs (value - std::round (value)) < 1.0e-9 * std::max (1.0, std::abs (value)))
            return std::to_string ((long long) std::llround (value));
        char buffer[32];
        std::snprintf (buffer, sizeof (buffer), "%.9g", value);
        return buffer;
    }

    //==============================================================================
    // A predicate written on its own line with one object per line below it:
    //     \tlv2:optionalFeature
    //     \t\tui:resize ,
    //     \t\topts:options ;
    struct ObjectList
    {
        // Indices into the statement's lines, valid only until lines above or within the list are
        // added or removed.
        std::size_t first = 0, count = 0; // the object lines
        std::vector<std::string> objects;
        // What follows the last object; replaceObjectList puts it back so that the statement
        // continues or ends as before.
        char terminator = ';';
    };

    // Returns false, leaving list untouched, when no line consists of the predicate alone. Once
    // that line is found, a list that is empty or breaks off after a comma throws, because
    // replacing a half-read list would leave stray objects behind.
    bool findObjectList (const Lines& lines, const std::string& predicate, ObjectList& list)
    {
        static const std::regex objectLine ("^\t\t(.+) ([,;.])$");
        const auto header = std::find (lines.begin(), lines.end(), "\t" + predicate);
        if (header == lines.end())
            return false;

        list = {};
        list.first = (std::size_t) (header - lines.begin()) + 1;
        for (auto i = list.first; i < lines.size(); ++i)
        {
            std::smatch match;
            if (! std::regex_match (lines[i], match, objectLine))
                break;
            list.objects.push_back (match[1]);
            list.terminator = match[2].str()[0];
            ++list.count;
            if (list.terminator != ',')
                break;
        }
        if (list.objects.empty() || list.terminator == ',')
            throw MetadataError ("the object list of " + predicate + " does not end");
        return true;
    }

    // Rebuilds the separators from the positions: objects A and B with terminator ';' become
    // "\t\tA ," and "\t\tB ;". The number of lines may change, so an ObjectList that lies further
    // down the same statement is stale afterwards.
    void replaceObjectList (Lines& lines, const ObjectList& list, const std::vector<std::string>& objects)
    {
        Lines replacement;
        for (std::size_t i = 0; i < objects.size(); ++i)
            replacement.push_back ("\t\t" + objects[i] + (i + 1 < objects.size() ? " ," : std::string (" ") + list.terminator));
        const auto first = lines.begin() + (std::ptrdiff_t) list.first;
        lines.erase (first, first + (std::ptrdiff_t) list.count);
        // The erase invalidated first, so the position is worked out again from the index.
        lines.insert (lines.begin() + (std::ptrdiff_t) list.first, replacement.begin(), replacement.end());
    }

    //==============================================================================
    bool isParameter (const Statement& s) { return s.has ("\ta lv2:Parameter ;"); }
    bool isParameterGroup (const Statement& s) { return startsWith (s.subject(), "plug:") && s.has ("\ta pg:Group ;"); }

    // The name must be "minimum" or "maximum", the two words the pattern accepts. Tabs or spaces
    // before the terminator are allowed, so both "2\t ;" and "2 ;" can be read.
    double readBound (const Statement& parameter, const std::string& name)
    {
        static const std::regex bound ("^\tlv2:(minimum|maximum) ([-+0-9.eE]+)[\t ]*[;.]$");
        for (const auto& line : parameter.lines)
        {
            std::smatch match;
            if (std::regex_match (line, match, bound) && match[1] == name)
                return std::stod (match[2]);
        }
        throw MetadataError ("parameter " + parameter.subject() + " has no lv2:" + name);
    }

    // JUCE writes a discrete parameter's scale points at the normalised values i / (n - 1),
    // while its minimum, maximum and default are plain. JUCE's discrete parameters (choices,
    // switches, integers) map linearly between the two, so a point's plain value is
    // minimum + v * (maximum - minimum). Points that are not at i / (n - 1) are left alone.
    void makeScalePointsPlain (Statement& parameter)
    {
        static const std::regex valueLine ("^\t\trdf:value ([-+0-9.eE]+) ;$");
        std::vector<std::size_t> indices;
        std::vector<double> values;
        for (std::size_t i = 0; i < parameter.lines.size(); ++i)
        {
            std::smatch match;
            if (std::regex_match (parameter.lines[i], match, valueLine))
            {
                indices.push_back (i);
                values.push_back (std::stod (match[1]));
            }
        }
        // One point would make the divisor n - 1 zero, and with none the unsigned subtraction
        // would wrap.
        if (values.size() < 2)
            return;

        const auto last = (double) (values.size() - 1);
        // The tolerance accepts rounded decimals: 0.333333 is within 1e-5 of 1/3. Points that are
        // already plain, such as 0, 1, 2, fail at the second one (1 against 0.5), so a repeated
        // run does not scale them twice. The check covers all points before any line is rewritten.
        for (std::size_t i = 0; i < values.size(); ++i)
            if (std::abs (values[i] - (double) i / last) > 1.0e-5)
                return;

        const auto minimum = readBound (parameter, "minimum");
        const auto maximum = readBound (parameter, "maximum");
        // Uses the exact fraction i / last and not the rounded text: with minimum 1, maximum 4 and
        // four points, the second gives 1 + 1/3 * 3 = 2.
        for (std::size_t i = 0; i < values.size(); ++i)
            parameter.lines[indices[i]] = "\t\trdf:value " + formatNumber (minimum + (double) i / last * (maximum - minimum)) + " ;";
    }

    void cleanParameter (Statement& parameter)
    {
        eraseLines (parameter.lines, "\tpg:group ");
        eraseLines (parameter.lines, "\tlv2:portProperty ");
        // What is left of JUCE's "lv2:maximum 2\t ;" once the port properties have gone.
        for (auto& line : parameter.lines)
            if (startsWith (line, "\tlv2:maximum ") && line.size() > 3 && line.compare (line.size() - 3, 3, "\t ;") == 0)
                line.replace (line.size() - 3, 3, " ;");
        makeScalePointsPlain (parameter);
    }

    void cleanPluginDescription (Statement& plugin)
    {
        // The optional group also matches a line that already has doap:Project, so cleaning again
        // writes the same line.
        static const std::regex type ("^\ta (lv2:[A-Za-z]*Plugin)( , doap:Project)? ;$");
        auto typeLine = std::find_if (plugin.lines.begin(), plugin.lines.end(),
                                      [] (const std::string& l) { return std::regex_match (l, type); });
        if (typeLine == plugin.lines.end())
            throw MetadataError ("dsp.ttl: the plug-in " + plugin.subject() + " has no lv2:Plugin type");
        std::smatch match;
        // Matched again because the search above keeps no captures. They point into *typeLine, so
        // the new text is built completely before it is assigned.
        std::regex_match (*typeLine, match, type);
        *typeLine = "\ta " + match[1].str() + " , doap:Project ;";

        // JUCE writes the maker's e-mail address as it is, and an empty one as <>, which
        // would name the metadata file itself.
        eraseLines (plugin.lines, "\t\tfoaf:mbox <> ;");
    }

    // Does nothing if the prefix is already declared, whatever its spacing or URI. The name is
    // compared up to and including the colon, so "@prefix rdf:" does not match "@prefix rdfs:".
    void addPrefix (std::vector<Statement>& statements, const std::string& prefixLine)
    {
        const auto name = prefixLine.substr (0, prefixLine.find (':') + 1);
        const auto isPrefix = [] (const Statement& s) { return startsWith (s.subject(), "@prefix "); };
        if (std::any_of (statements.begin(), statements.end(), [&] (const Statement& s) { return startsWith (s.subject(), name); }))
            return;
        const auto last = std::find_if (statements.rbegin(), statements.rend(), isPrefix);
        if (last == statements.rend())
            throw MetadataError ("no prefixes");
        // The last prefix carries the blank line that ends the prefixes; the new one takes it over.
        Statement added { { prefixLine } };
        // The trailing lines have to be copied before resize cuts them off.
        added.lines.insert (added.lines.end(), last->lines.begin() + 1, last->lines.end());
        last->lines.resize (1);
        // base() of the reverse iterator is the position just after the last prefix. The insertion
        // can reallocate the vector, so last must not be used after it.
        statements.insert (last.base(), added);
    }
} // namespace

//==============================================================================
std::string cleanDsp (const std::string& text)
{
    auto document = parse (text);
    bool foundPlugin = false;

    auto& statements = document.statements;
    // These groups can go because cleanParameter removes the pg:group lines that refer to them.
    statements.erase (std::remove_if (statements.begin(), statements.end(), isParameterGroup), statements.end());

    for (auto& statement : statements)
    {
        if (isParameter (statement))
            cleanParameter (statement);
        else if (startsWith (statement.subject(), "<") && statement.has ("\tlv2:port ["))
        {
            cleanPluginDescription (statement);
            foundPlugin = true;
        }
    }

    if (! foundPlugin)
        throw MetadataError ("dsp.ttl: no plug-in description with ports");
    return print (document);
}

std::string cleanUi (const std::string& text)
{
    auto document = parse (text);
    bool foundUi = false;

    for (auto& statement : document.statements)
    {
        ObjectList extensionData, optionalFeatures;
        // Statements without extension data are passed over; the ones that have it must list
        // optional features too.
        if (! startsWith (statement.subject(), "<") || ! findObjectList (statement.lines, "lv2:extensionData", extensionData))
            continue;
        if (! findObjectList (statement.lines, "lv2:optionalFeature", optionalFeatures))
            throw MetadataError ("ui.ttl: the editor " + statement.subject() + " declares no optional features");
        foundUi = true;

        // The later list first, so the earlier one's line numbers stay valid.
        const bool featuresFirst = optionalFeatures.first < extensionData.first;
        auto& later = featuresFirst ? extensionData : optionalFeatures;
        auto& earlier = featuresFirst ? optionalFeatures : extensionData;

        // ui:noUserResize is a feature, never extension data; opts:interface is extension
        // data, never a feature. Both ways of resizing are features the editor takes.
        auto data = extensionData.objects;
        data.erase (std::remove (data.begin(), data.end(), "ui:noUserResize"), data.end());

        // The two resize features come first and the rest follow in their old order without
        // duplicates: "opts:options , ui:resize" becomes ui:resize, ui:noUserResize, opts:options.
        // Running this on its own result gives the same list.
        std::vector<std::string> features { "ui:resize", "ui:noUserResize" };
        for (const auto& f : optionalFeatures.objects)
            if (f != "opts:interface" && std::find (features.begin(), features.end(), f) == features.end())
                features.push_back (f);

        const auto& laterObjects = featuresFirst ? data : features;
        const auto& earlierObjects = featuresFirst ? features : data;
        replaceObjectList (statement.lines, later, laterObjects);
        replaceObjectList (statement.lines, earlier, earlierObjects);
    }

    if (! foundUi)
        throw MetadataError ("ui.ttl: no editor description with extension data");
    return print (document);
}

std::string cleanManifest (const std::string& text)
{
    static const std::regex stateProperty ("state:state \\[ <([^>]+)> \"[^\"]*\"\\^\\^(xsd:[A-Za-z]+) ; \\]");
    static const std::regex uiType ("^\ta ui:[A-Za-z0-9]+UI ;$");
    auto document = parse (text);
    auto& statements = document.statements;

    // Worked out before the main loop because the editor's statement may come after the plug-in's.
    const bool hasUi = std::any_of (statements.begin(), statements.end(), [] (const Statement& s)
                                    { return std::any_of (s.lines.begin(), s.lines.end(), [] (const std::string& l) { return std::regex_match (l, uiType); }); });

    // Each URI once, in the order first seen; the first datatype found for it is kept.
    std::vector<std::pair<std::string, std::string>> properties; // URI, datatype
    bool foundPlugin = false;

    for (auto& statement : statements)
    {
        if (statement.has ("\ta lv2:Plugin ;"))
        {
            auto seeAlso = std::find_if (statement.lines.begin(), statement.lines.end(),
                                         [] (const std::string& l) { return startsWith (l, "\trdfs:seeAlso <dsp.ttl>"); });
            if (seeAlso == statement.lines.end())
                throw MetadataError ("manifest.ttl: the plug-in " + statement.subject() + " does not name dsp.ttl");
            // Inserts before the closing " ;", so "<dsp.ttl> ;" becomes "<dsp.ttl> , <ui.ttl> ;".
            // The search for <ui.ttl> prevents a second entry on a repeated run.
            if (hasUi && seeAlso->find ("<ui.ttl>") == std::string::npos)
                seeAlso->insert (seeAlso->size() - 2, " , <ui.ttl>");
            foundPlugin = true;
        }
        else if (statement.has ("\ta pset:Preset ;"))
        {
            // An unnamed program is the one a plug-in without programs must still report:
            // choosing it changes nothing, so hosts are not offered it (removed below).
            if (statement.has ("\trdfs:label \"\" ;"))
                continue;

            for (auto& line : statement.lines)
            {
                std::smatch match;
                if (std::regex_search (line, match, stateProperty)
                    && std::find_if (properties.begin(), properties.end(), [&] (const auto& p) { return p.first == match[1]; }) == properties.end())
                    properties.emplace_back (match[1], match[2]);
            }
        }
    }

    if (! foundPlugin)
        throw MetadataError ("manifest.ttl: no plug-in");

    // Done after the loop, since erasing inside it would invalidate its iterators.
    statements.erase (std::remove_if (statements.begin(), statements.end(), [] (const Statement& s)
                                      { return s.has ("\ta pset:Preset ;") && s.has ("\trdfs:label \"\" ;"); }),
                      statements.end());

    const auto isDefined = [&] (const std::string& uri)
    {
        return std::any_of (statements.begin(), statements.end(), [&] (const Statement& s) { return s.subject() == "<" + uri + ">"; });
    };

    bool needsRdf = false;
    for (const auto& [uri, datatype] : properties)
    {
        // A property with its own statement, including one added by an earlier run, is not defined
        // twice.
        if (isDefined (uri))
            continue;
        // The part after the last ':', '/' or '#' serves as label: "urn:example:gain" gives
        // "gain". With no separator, npos + 1 wraps to 0 and the whole URI is used.
        const auto name = uri.substr (uri.find_last_of (":/#") + 1);
        // Separates the new statement with a blank line. back() is valid here: each property came
        // from a named preset, and those were not erased.
        if (! statements.back().lines.back().empty())
            statements.back().lines.push_back ("");
        statements.push_back ({ { "<" + uri + ">",
                                  "\ta rdf:Property ;",
                                  "\trdfs:label \"" + name + "\" ;",
                                  "\trdfs:range " + datatype + " .",
                                  "" } });
        needsRdf = true;
    }
    // The added statements use rdf:Property, which cannot be resolved without this prefix.
    if (needsRdf)
        addPrefix (statements, "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .");

    return print (document);
}
} // namespace brivane::lv2
