#pragma once

#include <map>
#include <string>
#include <vector>

// A product manual as the typesetter sees it: the source text kept in resources/manuals/,
// and the facts the build measured of the product (ManualFacts.cpp writes them).
namespace brivane::manual
{
    struct Parameter
    {
        std::string id, group, name, range, unit, defaultValue;
    };

    // A numbered mark of a control on the editor picture, in the editor's pixels.
    struct Control
    {
        std::string key;
        double x = 0, y = 0;
    };

    struct Facts
    {
        std::map<std::string, std::string> values; // {key} in the text
        std::vector<Parameter> parameters;         // in the order the host lists them
        std::vector<Control> controls; // a control may have several marks
        std::string picture;                       // PNG of the editor
        double designWidth = 0, designHeight = 0;  // the editor's size, which the picture fills
    };

    // Reads facts.tsv, parameters.tsv and controls.tsv of a folder; the picture is editor.png.
    Facts readFacts (const std::string& folder);

    enum class BlockKind { heading, subheading, paragraph, bullet, table, picture, parameters };

    // Texts are Pango markup: the source's *bold*, `mono` and {fact} already converted.
    struct Block
    {
        BlockKind kind;
        std::string text;
        std::vector<std::vector<std::string>> rows; // a table: the first row is its header
    };

    struct LegendEntry
    {
        std::string key, text;
    };

    struct Manual
    {
        std::string title, subtitle, date, accent;
        std::vector<Block> blocks;
        std::vector<LegendEntry> legend;                   // in the order the text gives them
        std::map<std::string, std::string> parameterTexts; // by parameter id
    };

    // Reads a source text against the facts of its product. Every parameter and every
    // control the facts name must be described exactly once, and nothing else: otherwise
    // (and for any other fault) throws std::runtime_error naming the file and line.
    Manual readManual (const std::string& path, const Facts& facts);

    // The face of `mono` text.
    inline const char* const monoFamily = "JetBrains Mono";
}
