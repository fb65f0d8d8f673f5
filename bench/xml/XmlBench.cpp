#include <platform/SafeXml.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

// The platform reader on an 8 MiB mapping file (the largest a mapping or live-set file may be),
// read from the page cache and parsed. Contenders, the same size each: "plain" (an attribute
// value and a text of plain characters), "entities" (both made of every kind of entity, with
// a plain character among them), "no_semicolon" (text of '&' without a ';' anywhere after
// it, which JUCE refuses at its end) and "names" (one element with distinct attribute names).
// The counter load_avg is the machine's one-minute load average as each case ended.
namespace
{
    constexpr size_t fileBytes = 8 * 1024 * 1024;

    std::string filled (const std::string& head, const std::string& piece, const std::string& middle,
                        const std::string& tail, size_t bytes)
    {
        std::string body;
        const auto half = (bytes - head.size() - middle.size() - tail.size()) / 2;
        while (body.size() + piece.size() <= half)
            body += piece;
        return head + body + middle + body + tail;
    }

    std::string document (int kind)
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
        const auto text = document (kind);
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

BENCHMARK_CAPTURE (parse, plain, 0)->Name ("plain/8MiB")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, entities, 1)->Name ("entities/8MiB")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, no_semicolon, 2)->Name ("no_semicolon/8MiB")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (parse, names, 3)->Name ("names/8MiB")->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
