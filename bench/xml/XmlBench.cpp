#include <platform/SafeFile.h>
#include <platform/SafeXml.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

// The platform reader on a mapping file of 2 or 8 MiB (the largest a mapping or live-set file
// may be), read from the page cache and parsed. Contenders, the same size each: "plain" (an attribute
// value and a text of plain characters), "entities" (both made of every kind of entity, with
// a plain character among them), "no_semicolon" (text of '&' without a ';' anywhere after
// it, which JUCE refuses at its end) and "names" (one element with distinct attribute names).
// The counter load_avg is the machine's one-minute load average as each case ended.
//
// The same reader on documents 256 levels deep (the deepest let through) of 2 or 8 MiB, named
// "<contender>/256/<MiB>": "well_formed" (plain text at the bottom, every element closed)
// against a construct left open at the bottom, made of the rest of the bytes: "end_tag" ("</"
// and a name without '>', which JUCE accepts), "comments" and "instructions" (a run of "<!--"
// or "<?" without an end), each also after a character of text ("text_...") and inside an
// open tag ("tag_..."). The enclosing levels searched the rest again for each.
//
// "value_tree_attributes/<n>": a document of one element with n unknown attributes read into
// a value tree and written back as XML, as a state from outside is kept and saved again (one at
// a time through setAttribute, the write grew with the square of n); "stored_path/<n>": a path
// of n "." components, longer than the system opens, made and turned into the file it names
// (none: JUCE's path handling took time in the square of n).
namespace
{
    std::string filled (const std::string& head, const std::string& piece, const std::string& middle,
                        const std::string& tail, size_t bytes)
    {
        std::string body;
        const auto half = (bytes - head.size() - middle.size() - tail.size()) / 2;
        while (body.size() + piece.size() <= half)
            body += piece;
        return head + body + middle + body + tail;
    }

    std::string document (int kind, size_t fileBytes)
    {
        switch (kind)
        {
            case 0: return filled ("<a v=\"", "abcd", "\">", "</a>", fileBytes);
            case 1: return filled ("<a v=\"", "&lt;&amp;&quot;&apos;&gt;&#233;&#x41;a", "\">", "</a>", fileBytes);
            case 2: return filled ("<a>", "&x", "", "</a>", fileBytes);
            default:
            {
                std::string text = "<a";
                for (int i = 0; text.size() < fileBytes - 16; ++i)
                    text += " n" + std::to_string (i) + "=\"\"";
                return text + "/>";
            }
        }
    }

    std::string deepDocument (const std::string& open, const std::string& piece, bool closed, int depth, size_t fileBytes)
    {
        std::string head, tail;
        for (int i = 0; i < depth; ++i)
        {
            head += "<a>";
            tail += closed ? "</a>" : "";
        }
        head += open;

        std::string body;
        while (head.size() + body.size() + piece.size() + tail.size() <= fileBytes)
            body += piece;
        return head + body + tail;
    }

    void parseFile (benchmark::State& state, const std::string& text, bool accepted)
    {
        const auto file = juce::File::createTempFile (".qvtmidi");
        file.replaceWithData (text.data(), text.size());

        for (auto _ : state)
        {
            auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::midiMappings);
            benchmark::DoNotOptimize (xml.get());
            if ((xml != nullptr) != accepted)
                state.SkipWithError ("parsed otherwise than expected");
        }

        file.deleteFile();
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
        double load = 0.0;
        state.counters["load_avg"] = getloadavg (&load, 1) == 1 ? load : -1.0;
    }

    void parse (benchmark::State& state, int kind)
    {
        parseFile (state, document (kind, (size_t) state.range (0) * 1024 * 1024), kind != 2);
    }

    void parseDeep (benchmark::State& state, const char* open, const char* piece, bool closed, bool accepted)
    {
        parseFile (state, deepDocument (open, piece, closed, (int) state.range (0), (size_t) state.range (1) * 1024 * 1024), accepted);
    }

    void valueTreeAttributes (benchmark::State& state)
    {
        juce::MemoryOutputStream text;
        text << "<s><PARAM id=\"p\" value=\"1\"";
        for (int i = 0; i < (int) state.range (0); ++i)
            text << " u" << i << "=\"" << i << "\"";
        text << "/></s>";
        const auto document = text.toString();
        for (auto _ : state)
        {
            auto written = juce::ValueTree::fromXml (*brivane::xml::parse (document)).createXml();
            benchmark::DoNotOptimize (written.get());
        }
    }

    void storedPath (benchmark::State& state)
    {
        for (auto _ : state)
        {
            auto file = brivane::platform::fileFromStoredPath ("/" + juce::String::repeatedString ("./", (int) state.range (0)));
            benchmark::DoNotOptimize (file);
        }
    }
}

BENCHMARK (valueTreeAttributes)->Name ("value_tree_attributes")->Arg (40000)->Arg (400000)->Unit (benchmark::kMillisecond);
BENCHMARK (storedPath)->Name ("stored_path")->Arg (20000)->Arg (200000)->Unit (benchmark::kMicrosecond);

// Named "<contender>/<MiB>" for bench/ratios.py.
BENCHMARK_CAPTURE (parse, plain, 0)->Name ("plain")->Arg (2)->Arg (8)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, entities, 1)->Name ("entities")->Arg (2)->Arg (8)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, no_semicolon, 2)->Name ("no_semicolon")->Arg (2)->Arg (8)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, names, 3)->Name ("names")->Arg (2)->Arg (8)->Unit (benchmark::kMillisecond);

// Named "<contender>/<depth>/<MiB>".
#define BRIVANE_DEEP(name, open, piece, closed, accepted) \
    BENCHMARK_CAPTURE (parseDeep, name, open, piece, closed, accepted)->Name (#name)->Args ({ 256, 2 })->Args ({ 256, 8 })->Unit (benchmark::kMillisecond)
BRIVANE_DEEP (well_formed, "", "abcd", true, true);
BRIVANE_DEEP (end_tag, "</", "x", false, true);
BRIVANE_DEEP (text_end_tag, "t</", "x", false, true);
BRIVANE_DEEP (comments, "", "<!--", false, false);
BRIVANE_DEEP (text_comments, "t", "<!--", false, false);
BRIVANE_DEEP (tag_comments, "<b ", "<!--", false, false);
BRIVANE_DEEP (instructions, "", "<?", false, false);
BRIVANE_DEEP (text_instructions, "t", "<?", false, false);
BRIVANE_DEEP (tag_instructions, "<b ", "<?", false, false);

BENCHMARK_MAIN();
