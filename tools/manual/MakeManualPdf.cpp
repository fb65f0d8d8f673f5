// Sets a product's manual as a PDF from its source text and the facts the build measured:
//
//     brivane_make_manual_pdf <source text> <facts folder> <output.pdf> <font files...>
//
// Cairo's PDF surface with Pango for the text, in the given font files only (no system
// fonts), and a fixed creation date from the text: the same input gives the same bytes.
#include "ManualText.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace brivane::manual
{
namespace
{
    // A4 in points, and the text area.
    constexpr double pageWidth = 595.276, pageHeight = 841.89;
    // Y grows downward from the top of the page, as cairo has it. The 64 points under bottom are
    // kept for the footer, which draws there without moving the text position.
    constexpr double left = 56.0, right = pageWidth - 56.0, top = 58.0, bottom = pageHeight - 64.0;
    constexpr double textWidth = right - left;

    // Channels run from 0 to 1, as cairo_set_source_rgb takes them.
    struct Colour
    {
        double r, g, b;
    };
    constexpr Colour ink { 0.13, 0.13, 0.14 }, soft { 0.36, 0.36, 0.38 }, rule { 0.80, 0.80, 0.82 }, shade { 0.95, 0.95, 0.96 };

    // Skips the first character and reads the rest as one hexadecimal number, two digits a
    // channel: "#ff8000" gives 1.0, about 0.502 and 0.0. An empty string or one without hex digits
    // after the first character throws, which ends the run through the handler in main.
    Colour fromHex (const std::string& hex)
    {
        const auto value = std::stoul (hex.substr (1), nullptr, 16);
        return { ((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0 };
    }

    // The font is a Pango description string of family, weight and size. Only the pointer is kept,
    // so it must be a literal or otherwise outlive the style. Line spacing is a factor on the
    // font's own line height.
    struct Style
    {
        const char* font;
        Colour colour;
        double lineSpacing = 1.0;
    };
    const Style body { "Inter 9.5", ink, 1.3 }, bodyBold { "Inter Semi-Bold 9.5", ink, 1.3 }, small { "Inter 8.5", soft, 1.25 },
        heading { "Inter Semi-Bold 15", ink }, subheading { "Inter Semi-Bold 11", ink }, title { "Inter Semi-Bold 28", ink },
        subtitle { "Inter 13", soft }, badge { "Inter Semi-Bold 6.5", { 1, 1, 1 } };

    // The deleter of Layout. A unique_ptr does not call it for null, so the empty note and group
    // layouts in table() need no special care.
    void releaseObject (void* p) { g_object_unref (p); }

    // Sets the manual from top to bottom with one shared position, y. Each block asks makeRoom for
    // space, draws at y and moves y past what it drew, so a block must ask before it draws or its
    // text may land on the old page. An object serves for one run, since run() finishes the
    // surface. The manual and the facts are held by reference and must outlive it.
    class Typesetter
    {
    public:
        Typesetter (const Manual& m, const Facts& f, const std::string& output, const std::vector<std::string>& fonts)
            : manual (m), facts (f), accent (fromHex (m.accent))
        {
            // Only the given fonts: the same faces on every machine.
            auto* config = FcConfigCreate();
            // A configuration from FcConfigCreate starts without fonts, so what is added here is
            // all that Pango can find.
            for (const auto& font : fonts)
                if (! FcConfigAppFontAddFile (config, (const FcChar8*) font.c_str()))
                    throw std::runtime_error (font + ": not a font file");
            // The FreeType kind is asked for by name because the cast below needs a font map built
            // on fontconfig, which is not the default on every platform.
            fontMap = pango_cairo_font_map_new_for_font_type (CAIRO_FONT_TYPE_FT);
            pango_fc_font_map_set_config (PANGO_FC_FONT_MAP (fontMap), config);
            // The font map took its own reference, so this gives up only ours.
            FcConfigDestroy (config);

            surface = cairo_pdf_surface_create (output.c_str(), pageWidth, pageHeight);
            cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_TITLE, (manual.title + " Manual").c_str());
            cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_AUTHOR, "Brivane");
            cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_SUBJECT, manual.subtitle.c_str());
            cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_CREATOR, "brivane_make_manual_pdf");
            // Cairo would otherwise stamp the current time as the creation date, and two runs
            // would differ. It expects an ISO 8601 time, so the plain date from the text gets
            // midnight UTC added.
            const auto date = manual.date + "T00:00:00Z";
            cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_CREATE_DATE, date.c_str());
            cairo_pdf_surface_set_metadata (surface, CAIRO_PDF_METADATA_MOD_DATE, date.c_str());
            cr = cairo_create (surface);

            // The layouts are made from this context and not from cr, so they can be measured
            // before anything is drawn. It must come from the font map that holds the given fonts.
            context = pango_font_map_create_context (fontMap);
            auto* options = cairo_font_options_create();
            // Outlines at their design widths: the layout does not depend on a resolution.
            cairo_font_options_set_hint_metrics (options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style (options, CAIRO_HINT_STYLE_NONE);
            pango_cairo_context_set_font_options (context, options);
            cairo_font_options_destroy (options);
        }

        // When run() has thrown, the surface is not finished yet, and destroying it still writes a
        // partial PDF. That is why main deletes the output only after this has run.
        ~Typesetter()
        {
            g_object_unref (context);
            cairo_destroy (cr);
            cairo_surface_destroy (surface);
            g_object_unref (fontMap);
        }

        // Turns the blocks into pages in the order of the text. The title block comes first and
        // relies on y still being at the top of page 1.
        void run()
        {
            titleBlock();
            for (size_t b = 0; b < manual.blocks.size(); ++b)
            {
                const auto& block = manual.blocks[b];
                switch (block.kind)
                {
                    case BlockKind::heading:    headingBlock (block.text, false); break;
                    case BlockKind::subheading: headingBlock (block.text, true); break;
                    case BlockKind::paragraph:  paragraph (block.text); break;
                    // Looks one block ahead, so that bullets in a row stand 3 points apart and the
                    // last one leaves 8 points before other text.
                    case BlockKind::bullet:     bullet (block.text, b + 1 < manual.blocks.size() && manual.blocks[b + 1].kind == BlockKind::bullet); break;
                    case BlockKind::table:      table (block.rows, {}, {}); break;
                    case BlockKind::picture:    picture(); break;
                    case BlockKind::parameters: parameterTable(); break;
                }
            }
            // makeRoom closes a page only when another one is needed, so the last page gets its
            // footer and is sent out here.
            footer();
            cairo_show_page (cr);
            // Finishing writes out the rest of the file, so a failed write, such as on a full
            // disk, may show only now. The status is therefore read after this call.
            cairo_surface_finish (surface);
            if (cairo_surface_status (surface) != CAIRO_STATUS_SUCCESS)
                throw std::runtime_error (std::string ("the PDF could not be written: ") + cairo_status_to_string (cairo_surface_status (surface)));
        }

    private:
        using Layout = std::unique_ptr<PangoLayout, void (*) (void*)>;

        // Builds the text layout that is both measured and drawn. The text is Pango markup, so
        // plain strings must pass through toText first or a stray ampersand makes this throw. A
        // width of 0 leaves the text unwrapped on its own lines.
        Layout layout (const std::string& markup, const Style& style, double width) const
        {
            Layout l (pango_layout_new (context), releaseObject);
            auto* description = pango_font_description_from_string (style.font);
            pango_layout_set_font_description (l.get(), description);
            pango_font_description_free (description);
            // Breaks between words, and inside a word only when it is wider than the line.
            // columnWidths overrides this when it measures.
            pango_layout_set_wrap (l.get(), PANGO_WRAP_WORD_CHAR);
            // Pango counts in 1024ths of a unit: the full text width of 483.276 becomes 494875.
            if (width > 0)
                pango_layout_set_width (l.get(), (int) std::lround (width * PANGO_SCALE));
            pango_layout_set_line_spacing (l.get(), (float) style.lineSpacing);
            GError* error = nullptr;
            char* text = nullptr;
            PangoAttrList* attributes = nullptr;
            // Parsed by hand rather than with pango_layout_set_markup, which only logs a warning
            // on bad markup. Here the message and the offending text go into the exception.
            if (! pango_parse_markup (markup.c_str(), -1, 0, &attributes, &text, nullptr, &error))
            {
                const std::string message = error->message;
                g_error_free (error);
                throw std::runtime_error ("markup \"" + markup + "\": " + message);
            }
            // The attributes refer to byte positions in the parsed text, so the two belong
            // together. The layout copies the text and takes its own reference to the attributes,
            // so both are released here.
            pango_layout_set_text (l.get(), text, -1);
            pango_layout_set_attributes (l.get(), attributes);
            pango_attr_list_unref (attributes);
            g_free (text);
            return l;
        }

        // Uses the logical box, not the ink, so a line takes the same height whether or not its
        // letters reach below the baseline.
        static double height (const Layout& l)
        {
            PangoRectangle logical;
            pango_layout_get_extents (l.get(), nullptr, &logical);
            return logical.height / (double) PANGO_SCALE;
        }

        // The width the text really takes, which may be less than the width the layout was given.
        // The footer uses it to set the page number flush right, and columnWidths to measure
        // cells.
        static double width (const Layout& l)
        {
            PangoRectangle logical;
            pango_layout_get_extents (l.get(), nullptr, &logical);
            return logical.width / (double) PANGO_SCALE;
        }

        // The point given is the top left corner of the layout, not a baseline. Only the colour of
        // the style is used, as the font was fixed when the layout was made.
        void draw (const Layout& l, const Style& style, double x, double yTop)
        {
            cairo_set_source_rgb (cr, style.colour.r, style.colour.g, style.colour.b);
            cairo_move_to (cr, x, yTop);
            pango_cairo_show_layout (cr, l.get());
        }

        void line (double x0, double y0, double x1, double y1, Colour c, double w)
        {
            cairo_set_source_rgb (cr, c.r, c.g, c.b);
            cairo_set_line_width (cr, w);
            cairo_move_to (cr, x0, y0);
            cairo_line_to (cr, x1, y1);
            cairo_stroke (cr);
        }

        // Starts a new page unless `needed` points still fit on this one.
        void makeRoom (double needed)
        {
            if (y + needed <= bottom)
                return;
            // The footer must be drawn before the page is sent out and before the number goes up,
            // so that it lands on the page it counts.
            footer();
            cairo_show_page (cr);
            ++page;
            y = top;
        }

        // Draws inside the bottom margin, 20 to 26 points under the text area, and leaves y alone,
        // so it can be called wherever a page ends.
        void footer()
        {
            auto name = layout (manual.title + " · User manual", small, 0);
            draw (name, small, left, bottom + 26.0);
            auto number = layout (std::to_string (page), small, 0);
            draw (number, small, right - width (number), bottom + 26.0);
            line (left, bottom + 20.0, right, bottom + 20.0, rule, 0.5);
        }

        // Draws the accent bar, name, subtitle and edition line one under the other. It asks for
        // no room, as it starts on an empty page. Facts without a "version" value make at() throw.
        void titleBlock()
        {
            cairo_set_source_rgb (cr, accent.r, accent.g, accent.b);
            cairo_rectangle (cr, left, y, 36.0, 4.0);
            cairo_fill (cr);
            y += 16.0;
            auto name = layout (toText (manual.title), title, textWidth);
            draw (name, title, left, y);
            y += height (name) + 2.0;
            auto sub = layout (toText (manual.subtitle), subtitle, textWidth);
            draw (sub, subtitle, left, y);
            y += height (sub) + 6.0;
            auto edition = layout ("User manual · version " + toText (facts.values.at ("version")) + " · " + manual.date, small, textWidth);
            draw (edition, small, left, y);
            y += height (edition) + 22.0;
        }

        // Escapes the three characters that markup reads specially, so that a name such as "Dry &
        // Wet" prints as written. Working byte by byte is fine for UTF-8, since these characters
        // never occur inside a longer sequence.
        static std::string toText (const std::string& plain)
        {
            std::string out;
            for (const char c : plain)
                out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string (1, c);
            return out;
        }

        void headingBlock (const std::string& markup, bool sub)
        {
            const auto& style = sub ? subheading : heading;
            auto l = layout (markup, style, textWidth);
            const double before = sub ? 10.0 : 18.0, after = sub ? 4.0 : 8.0;
            // A heading stays with the start of what follows it.
            makeRoom (before + height (l) + after + 60.0);
            // The space above a heading is dropped at the top of a page, where it would only push
            // the text down.
            if (y > top)
                y += before;
            // The bookmark's target is taken after makeRoom and the space above, when page and y
            // are those the heading is really drawn at. Cairo measures this position from the top
            // left of the page.
            const auto destination = "page=" + std::to_string (page) + " pos=[" + std::to_string ((int) left) + " "
                                     + std::to_string ((int) y) + "]";
            draw (l, style, left, y);
            y += height (l);
            if (! sub)
            {
                y += 3.0;
                line (left, y, right, y, accent, 0.8);
            }
            y += after;

            const auto plain = plainText (l);
            // A subheading hangs under the latest heading in the outline. Before the first
            // heading, lastHeading is still the root, so the subheading stands at the top level.
            if (sub)
                cairo_pdf_surface_add_outline (surface, lastHeading, plain.c_str(), destination.c_str(), (cairo_pdf_outline_flags_t) 0);
            else
                lastHeading = cairo_pdf_surface_add_outline (surface, CAIRO_PDF_OUTLINE_ROOT, plain.c_str(), destination.c_str(),
                                                             CAIRO_PDF_OUTLINE_FLAG_OPEN);
        }

        // The layout's text has its markup already removed, which is what an outline entry needs.
        static std::string plainText (const Layout& l) { return pango_layout_get_text (l.get()); }

        void paragraph (const std::string& markup)
        {
            auto l = layout (markup, body, textWidth);
            // Lines go one by one, so a long paragraph may continue on the next page. A line
            // reaches down to where the next one starts, its share of the line spacing included.
            struct Line
            {
                // Belongs to the layout, which must stay alive and unchanged until the last line
                // is drawn.
                PangoLayoutLine* line;
                double top, baseline;
            };
            std::vector<Line> lines;
            auto* iter = pango_layout_get_iter (l.get());
            do
            {
                int lineTop = 0, lineBottom = 0;
                // Gives the line's share of the layout's height, measured from the top of the
                // layout. The step from one top to the next is how far y has to move.
                pango_layout_iter_get_line_yrange (iter, &lineTop, &lineBottom);
                lines.push_back ({ pango_layout_iter_get_line_readonly (iter), lineTop / (double) PANGO_SCALE,
                                   pango_layout_iter_get_baseline (iter) / (double) PANGO_SCALE });
            } while (pango_layout_iter_next_line (iter));
            pango_layout_iter_free (iter);

            for (size_t i = 0; i < lines.size(); ++i)
            {
                // The last line takes the step of the one before it.
                const double next = i + 1 < lines.size() ? lines[i + 1].top
                                  : i > 0 ? lines[i].top + (lines[i].top - lines[i - 1].top) : height (l);
                // With tops at 0, 16 and 32, each of the three lines asks for 16 points, the last
                // by repeating the step before it. A paragraph of a single line has no step to
                // repeat and takes the height of the layout.
                makeRoom (next - lines[i].top);
                cairo_set_source_rgb (cr, body.colour.r, body.colour.g, body.colour.b);
                // A single line is drawn from its baseline, unlike a whole layout. Only the
                // distance from the line's own top to its baseline counts, so the place is right
                // even when makeRoom has just moved y to a new page.
                cairo_move_to (cr, left, y + lines[i].baseline - lines[i].top);
                pango_cairo_show_layout_line (cr, lines[i].line);
                y += next - lines[i].top;
            }
            y += 5.0;
        }

        // The text is set 13 points in, so wrapped lines align with the first one and not with the
        // mark. A bullet moves to the next page as a whole, unlike a paragraph.
        void bullet (const std::string& markup, bool moreFollow)
        {
            constexpr double indent = 13.0;
            auto l = layout (markup, body, textWidth - indent);
            makeRoom (height (l));
            auto mark = layout ("•", body, 0);
            draw (mark, body, left + 2.0, y);
            draw (l, body, left + indent, y);
            y += height (l) + (moreFollow ? 3.0 : 8.0);
        }

        // Widths of the columns: each column's natural width when all fit, otherwise each
        // at least its longest word and the rest shared by how much more each would like.
        std::vector<double> columnWidths (const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& boldColumn,
                                          const std::vector<bool>& wholeColumn, double available, double padding) const
        {
            // The header row fixes the number of columns, so there must be at least one row, and
            // each row needs at least as many cells as the header.
            const auto columns = rows.front().size();
            std::vector<double> natural (columns, 0.0), least (columns, 0.0);
            for (size_t r = 0; r < rows.size(); ++r)
            {
                for (size_t c = 0; c < columns; ++c)
                {
                    // Cells are measured in the face they are drawn in, since bold text runs wider
                    // and would otherwise wrap.
                    const auto& style = r == 0 || boldColumn[c] ? bodyBold : body;
                    natural[c] = std::max (natural[c], width (layout (rows[r][c], style, 0)) + padding);
                    // A width of 1 point breaks the text at each chance, and wrapping between
                    // words only keeps the words whole, so the measured width is that of the
                    // longest word. A whole column is measured unwrapped, which makes its least
                    // width equal to its natural one.
                    auto narrow = layout (rows[r][c], style, wholeColumn[c] ? 0.0 : 1.0);
                    pango_layout_set_wrap (narrow.get(), PANGO_WRAP_WORD);
                    least[c] = std::max (least[c], width (narrow) + padding);
                }
            }
            double naturalSum = 0.0, leastSum = 0.0;
            for (size_t c = 0; c < columns; ++c)
            {
                naturalSum += natural[c];
                leastSum += least[c];
            }
            std::vector<double> widths (columns);
            if (naturalSum <= available)
            {
                // The last column takes what is left, so tables span the text width.
                widths = natural;
                widths.back() += available - naturalSum;
                return widths;
            }
            // For 483 points available, least widths summing to 300 and natural ones to 666, the
            // share is 183 / 366 = 0.5, and a column between 60 and 100 gets 80. The divisor
            // cannot be zero: natural widths exceed the available space here, and least widths are
            // below it.
            const double share = leastSum < available ? (available - leastSum) / (naturalSum - leastSum) : 0.0;
            for (size_t c = 0; c < columns; ++c)
                widths[c] = least[c] + (natural[c] - least[c]) * share;
            return widths;
        }

        // A table whose first row is its header, repeated on each page it spans. A row may
        // carry a note, set across the whole width under it; a group title (not empty)
        // starts a band before its row. Bold columns are set in the bold face, whole ones
        // are never wrapped.
        void table (const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& notes,
                    const std::vector<std::string>& groups, std::vector<bool> bold = {}, std::vector<bool> whole = {})
        {
            // The padding is part of each column's width and is taken off again when a cell is
            // laid out, which leaves the gap to the next column.
            constexpr double padding = 10.0, rowGap = 4.0;
            const auto columns = rows.front().size();
            // Missing flags count as false, so plain tables can leave both lists out.
            bold.resize (columns, false);
            whole.resize (columns, false);
            const auto widths = columnWidths (rows, bold, whole, textWidth, padding);

            const auto rowLayouts = [&] (size_t r)
            {
                std::vector<Layout> cells;
                for (size_t c = 0; c < columns; ++c)
                    cells.push_back (layout (rows[r][c], r == 0 || bold[c] ? bodyBold : body, widths[c] - padding));
                return cells;
            };
            const auto rowHeight = [] (const std::vector<Layout>& cells)
            {
                double h = 0.0;
                for (const auto& cell : cells)
                    h = std::max (h, height (cell));
                return h;
            };
            const auto drawRow = [&] (const std::vector<Layout>& cells, size_t r)
            {
                double x = left;
                for (size_t c = 0; c < columns; ++c)
                {
                    draw (cells[c], r == 0 || bold[c] ? bodyBold : body, x, y);
                    x += widths[c];
                }
            };
            // Draws at y without asking for room, so it is called only after makeRoom.
            const auto header = [&]
            {
                const auto cells = rowLayouts (0);
                y += rowGap;
                drawRow (cells, 0);
                y += rowHeight (cells) + rowGap;
                line (left, y, right, y, ink, 0.7);
            };

            // Laid out here only to learn the height. The extra 60 points keep the header from
            // standing alone at the foot of a page.
            auto headerCells = rowLayouts (0);
            makeRoom (rowHeight (headerCells) + 60.0);
            header();
            for (size_t r = 1; r < rows.size(); ++r)
            {
                const auto cells = rowLayouts (r);
                // Notes and groups have no entry for the header, so row r uses index r - 1. A list
                // that is empty or too short means no note or group.
                const bool hasNote = r - 1 < notes.size() && ! notes[r - 1].empty();
                const bool hasGroup = r - 1 < groups.size() && ! groups[r - 1].empty();
                Layout note (nullptr, releaseObject), group (nullptr, releaseObject);
                // Adds up the band, the row and the note before any is drawn, so that they stay on
                // one page. With a band title of 15, a row of 15 and a note of 12 it asks for 62
                // points, 2 more than the drawing takes. A change to the steps below must be
                // matched here.
                double needed = rowHeight (cells) + 2.0 * rowGap;
                if (hasNote)
                {
                    note = layout (notes[r - 1], small, textWidth - padding);
                    needed += height (note) + rowGap;
                }
                if (hasGroup)
                {
                    group = layout (groups[r - 1], bodyBold, textWidth - padding);
                    needed += height (group) + 2.0 * rowGap;
                }
                if (y + needed > bottom)
                {
                    // Asking for the full height of the text area forces a new page, because y is
                    // already below the top after the header.
                    makeRoom (bottom - top);
                    header();
                }
                if (hasGroup)
                {
                    // The band is painted first, since a later fill would cover the title.
                    cairo_set_source_rgb (cr, shade.r, shade.g, shade.b);
                    cairo_rectangle (cr, left, y, textWidth, height (group) + 2.0 * rowGap);
                    cairo_fill (cr);
                    y += rowGap;
                    draw (group, { bodyBold.font, accent }, left, y);
                    y += height (group) + rowGap;
                    line (left, y, right, y, rule, 0.4);
                }
                y += rowGap;
                drawRow (cells, r);
                y += rowHeight (cells);
                if (hasNote)
                {
                    y += 2.0;
                    draw (note, small, left, y);
                    y += height (note);
                }
                y += rowGap;
                line (left, y, right, y, rule, 0.4);
            }
            y += 12.0;
        }

        // "1 Bar, 2 Bars" breaks only after its commas.
        static std::string keepChoicesWhole (const std::string& list)
        {
            std::string out;
            for (size_t i = 0; i < list.size(); ++i)
            {
                // Looks at the original list, so the space after a comma stays an ordinary one
                // where the line may break. In "1 Bar, 2 Bars" the spaces after 1 and 2 become
                // non-breaking.
                const bool afterComma = i > 0 && list[i - 1] == ',';
                out += list[i] == ' ' && ! afterComma ? "\u00a0" : std::string (1, list[i]);
            }
            return out;
        }

        void parameterTable()
        {
            std::vector<std::vector<std::string>> rows { { "Parameter", "Range", "Unit", "Default" } };
            std::vector<std::string> notes, groups;
            // Group titles appear only when at least one parameter's group differs from the first
            // one's. With a single group for all, a band would tell the reader nothing.
            bool grouped = false;
            for (const auto& p : facts.parameters)
                grouped = grouped || p.group != facts.parameters.front().group;
            // A start value that differs from ordinary group names, so the first row opens a band.
            // Groups A, A, B give the titles A, empty, B, and a group that comes back later is
            // titled again.
            std::string group = "\x01";
            for (const auto& p : facts.parameters)
            {
                rows.push_back ({ toText (p.name), keepChoicesWhole (toText (p.range)), toText (p.unit.empty() ? "–" : p.unit),
                                  toText (p.defaultValue) });
                // A parameter without a text in the manual makes at() throw, so the PDF cannot be
                // made with a parameter left undescribed.
                notes.push_back (manual.parameterTexts.at (p.id));
                groups.push_back (grouped && p.group != group ? toText (p.group) : std::string());
                group = p.group;
            }
            // Names whole, so that each reads (and is found) as the host shows it.
            table (rows, notes, groups, { true, false, false, false }, { true, false, true, true });
        }

        void marker (int number, double cx, double cy)
        {
            constexpr double radius = 6.2;
            // Drawing text leaves a current point behind, and cairo_arc would join it to the
            // circle with a straight line.
            cairo_new_path (cr);
            cairo_arc (cr, cx, cy, radius, 0.0, 2.0 * M_PI);
            cairo_set_source_rgb (cr, accent.r * 0.8, accent.g * 0.8, accent.b * 0.8);
            // Keeps the path, so that the white outline follows the same circle.
            cairo_fill_preserve (cr);
            cairo_set_source_rgb (cr, 1.0, 1.0, 1.0);
            cairo_set_line_width (cr, 1.0);
            cairo_stroke (cr);
            auto text = layout (std::to_string (number), badge, 0);
            // The ink box is centred rather than the logical one, which includes empty space
            // around the digits. With ink.x at 512 and a width of 4096, the text starts 2.5 points
            // left of cx. This local hides the colour of the same name.
            PangoRectangle ink;
            pango_layout_get_extents (text.get(), &ink, nullptr);
            draw (text, badge, cx - (ink.x + ink.width / 2.0) / PANGO_SCALE, cy - (ink.y + ink.height / 2.0) / PANGO_SCALE);
        }

        void picture()
        {
            // Cairo returns a surface even on failure, never null, so the status has to be
            // checked.
            auto* image = cairo_image_surface_create_from_png (facts.picture.c_str());
            if (cairo_surface_status (image) != CAIRO_STATUS_SUCCESS)
                throw std::runtime_error (facts.picture + ": not a PNG file");
            const double imageWidth = cairo_image_surface_get_width (image), imageHeight = cairo_image_surface_get_height (image);
            // The picture fills the text width and keeps its proportions: 1000 by 600 pixels are
            // scaled by about 0.483 and stand about 290 points high.
            const double scale = textWidth / imageWidth;
            const double shown = imageHeight * scale;
            // The 80 points beyond the picture keep the start of the key on the same page.
            makeRoom (shown + 80.0);

            // The scale must not reach the frame, the marks and the text that follow, so it is
            // undone by the restore.
            cairo_save (cr);
            cairo_translate (cr, left, y);
            cairo_scale (cr, scale, scale);
            cairo_set_source_surface (cr, image, 0.0, 0.0);
            cairo_pattern_set_filter (cairo_get_source (cr), CAIRO_FILTER_GOOD);
            cairo_paint (cr);
            cairo_restore (cr);
            cairo_surface_destroy (image);
            cairo_rectangle (cr, left, y, textWidth, shown);
            cairo_set_source_rgb (cr, rule.r, rule.g, rule.b);
            cairo_set_line_width (cr, 0.5);
            cairo_stroke (cr);

            // Numbered marks on the controls, in the order the text describes them.
            const double perDesignPixel = textWidth / facts.designWidth;
            // The position in the legend gives the number, here and in the key below, so the two
            // always agree. The search goes on after a match, so a key that occurs on several
            // controls puts the same number on each.
            for (size_t i = 0; i < manual.legend.size(); ++i)
            {
                for (const auto& c : facts.controls)
                {
                    if (c.key == manual.legend[i].key)
                        marker ((int) i + 1, left + c.x * perDesignPixel, y + c.y * perDesignPixel);
                }
            }
            y += shown + 12.0;

            // The key, two entries a row.
            constexpr double gap = 18.0, indent = 17.0;
            // Two columns and the gap between them make up the text width: (483.276 - 18) / 2 is
            // about 232.6 points each.
            const double columnWidth = (textWidth - gap) / 2.0;
            for (size_t row = 0; 2 * row < manual.legend.size(); ++row)
            {
                // Both entries are laid out before either is drawn, because the row is as high as
                // the taller one and makeRoom has to know that height first.
                std::vector<std::pair<size_t, Layout>> entries;
                double rowHeight = 0.0;
                // With an odd number of entries the last row has only its left one: five entries
                // give three rows, the third holding index 4 alone.
                for (const auto i : { 2 * row, 2 * row + 1 })
                {
                    if (i >= manual.legend.size())
                        continue;
                    auto text = layout (manual.legend[i].text, small, columnWidth - indent);
                    rowHeight = std::max (rowHeight, height (text));
                    entries.emplace_back (i, std::move (text));
                }
                makeRoom (rowHeight);
                for (const auto& [i, text] : entries)
                {
                    const double x = left + (i % 2 == 0 ? 0.0 : columnWidth + gap);
                    marker ((int) i + 1, x + 6.5, y + 6.0);
                    draw (text, { small.font, ink }, x + indent, y);
                }
                y += rowHeight + 4.0;
            }
            y += 10.0;
        }

        const Manual& manual;
        const Facts& facts;
        Colour accent;
        PangoFontMap* fontMap = nullptr;
        PangoContext* context = nullptr;
        cairo_surface_t* surface = nullptr;
        cairo_t* cr = nullptr;
        // The top of the next thing to be drawn on the current page.
        double y = top;
        // Counts from 1, both in the footer and in the outline's targets.
        int page = 1;
        int lastHeading = CAIRO_PDF_OUTLINE_ROOT;
    };
}
}

// Returns 2 for a wrong call, 1 when the PDF could not be made and 0 on success, so a build step
// can tell them apart.
int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::cerr << "usage: brivane_make_manual_pdf <source text> <facts folder> <output.pdf> <font files...>\n";
        return 2;
    }
    using namespace brivane::manual;
    const std::string output = argv[3];
    try
    {
        // The facts are read first because readManual takes them as well. Both objects live to the
        // end of the try block, longer than the Typesetter that refers to them.
        const auto facts = readFacts (argv[2]);
        const auto manual = readManual (argv[1], facts);
        Typesetter (manual, facts, output, std::vector<std::string> (argv + 4, argv + argc)).run();
    }
    catch (const std::exception& e)
    {
        std::cerr << "brivane_make_manual_pdf: " << e.what() << "\n";
        // The Typesetter has already been destroyed when this handler runs, so its file is closed.
        // Removing it keeps a half-written PDF from passing for a finished one.
        std::remove (output.c_str());
        return 1;
    }
    return 0;
}
