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

    void parse (benchmark::State& state, int kind)
    {
        const auto file = juce::File::createTempFile (".qvtmidi");
        const auto text = document (kind, (size_t) state.range (0) * 1024 * 1024);
        file.replaceWithData (text.data(), text.size());

        for (auto _ : state)
        {
            auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::midiMappings);
            benchmark::DoNotOptimize (xml.get());
            if ((xml == nullptr) != (kind == 2))
                state.SkipWithError ("parsed otherwise than expected");
        }

        file.deleteFile();
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
        double load = 0.0;
        state.counters["load_avg"] = getloadavg (&load, 1) == 1 ? load : -1.0;
    }
}

// Named "<contender>/<MiB>" for bench/ratios.py.
BENCHMARK_CAPTURE (parse, plain, 0)->Name ("plain")->Arg (2)->Arg (8)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, entities, 1)->Name ("entities")->Arg (2)->Arg (8)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, no_semicolon, 2)->Name ("no_semicolon")->Arg (2)->Arg (8)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, names, 3)->Name ("names")->Arg (2)->Arg (8)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
