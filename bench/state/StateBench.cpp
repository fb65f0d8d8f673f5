#include <bench/threads/BenchHost.h>
#include <support/HostileInput.h>

#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

// A project's state restored and saved again through each built binary, as a host reopens a
// project and saves it, with `n` unknown attributes on the first element of the plug-in's own
// state (what a state written elsewhere may carry; the plug-in keeps it and writes it again):
// "StateLoadAndSave/<target>/<format>/<n>" for n = 0, 4,000, 40,000 and 400,000. One
// iteration is one setStateInformation and one getStateInformation through JUCE's hosting of
// the format (the host's own envelope and encoding included). Counters: chunk_kb, the plug-in's
// chunk; time_per_kb, the time per kilobyte of it, which stays about the same from 4,000 to
// 400,000 attributes where the time grows in proportion to the state (one at a time through
// JUCE's setAttribute, a save grew with the square of their number); load_avg, the machine's
// one-minute load average as each case ended.
//
// The same with each costly shape the host tests compare with itself ten times smaller
// (support/HostileInput.h), in the plug-in's own state: "StateShape/<target>/<format>/<shape>/
// <size>", size "full" or "tenth"; and, for VST3, with each hostile private-data trailer after
// the plug-in's valid chunk (host/StateEnvelope.h): "StateTrailer/<target>/VST3/<shape>/<size>",
// where a trailer's "tenth" announces one entry where the full one announces billions.
using brivane::bench::Binary;
using brivane::test::Format;
using brivane::test::formatName;

namespace
{
    const Binary builtBinaries[] {
#include "StateBenchPlugins.inc"
    };

    struct Loaded
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::MemoryBlock valid;
    };

    // Gone before JUCE is shut down.
    std::map<const Binary*, Loaded>& instances()
    {
        static std::map<const Binary*, Loaded> loadedInstances;
        return loadedInstances;
    }

    // One instance per binary, prepared, its parameters a third of the way along.
    Loaded& loaded (const Binary& binary)
    {
        auto& entry = instances()[&binary];
        if (entry.instance == nullptr)
        {
            juce::String error;
            entry.instance = brivane::bench::load (binary, 48000.0, 512, error);
            if (entry.instance == nullptr)
                return entry;
            entry.instance->setRateAndBufferSizeDetails (48000.0, 512);
            entry.instance->prepareToPlay (48000.0, 512);
            for (auto* p : entry.instance->getParameters())
                p->setValueNotifyingHost (0.33f);
            juce::AudioBuffer<float> buffer (juce::jmax (2, entry.instance->getTotalNumOutputChannels()), 512);
            juce::MidiBuffer midi;
            buffer.clear();
            entry.instance->processBlock (buffer, midi);
            entry.instance->getStateInformation (entry.valid);
        }
        return entry;
    }

    // The host's state with the plug-in's chunk made anew from its text, a VST3 trailer kept
    // or put in the place of the one there; the new chunk's size.
    juce::MemoryBlock stateWith (const Binary& binary, const juce::MemoryBlock& valid,
                                 const std::function<juce::String (const juce::String&)>& text,
                                 const juce::MemoryBlock* trailerData, size_t& chunkBytes)
    {
        const brivane::test::StateEnvelope envelope (binary.format, valid);
        const auto chunk = envelope.chunk();
        const auto* bytes = static_cast<const char*> (chunk.getData());
        // The binary XML form, whose length word gives the text; a VST3 trailer may follow.
        const auto textBytes = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
        auto modified = brivane::test::binaryXmlChunk (text (juce::String::fromUTF8 (bytes + 8, (int) textBytes)));
        if (trailerData != nullptr)
        {
            const auto trailer = brivane::test::vst3TrailerOf (*trailerData);
            modified.append (trailer.getData(), trailer.getSize());
        }
        else
            modified.append (bytes + textBytes + 9, chunk.getSize() - textBytes - 9);
        chunkBytes = modified.getSize();
        return envelope.wrap (modified);
    }

    // What a shape's description says, as a name: "nesting_behind_a_quote_in_a_tag".
    std::string slug (const std::string& what)
    {
        std::string name;
        for (const auto c : what)
            if (std::isalnum ((unsigned char) c))
                name += (char) std::tolower ((unsigned char) c);
            else if (! name.empty() && name.back() != '_')
                name += '_';
        while (! name.empty() && name.back() == '_')
            name.pop_back();
        return name;
    }

    // One iteration: the state restored and a state saved again. `text` makes the plug-in's
    // own text from its valid one; `trailerData`, where given, is the VST3 trailer after it.
    void BM_State (benchmark::State& state, const Binary* binary, const std::function<juce::String (const juce::String&)>& text,
                   const juce::MemoryBlock* trailerData)
    {
        auto& entry = loaded (*binary);
        if (entry.instance == nullptr)
        {
            state.SkipWithError ("the binary did not load");
            return;
        }

        size_t chunkBytes = 0;
        const auto restored = stateWith (*binary, entry.valid, text, trailerData, chunkBytes);
        juce::MemoryBlock saved;
        for (auto _ : state)
        {
            entry.instance->setStateInformation (restored.getData(), (int) restored.getSize());
            entry.instance->getStateInformation (saved);
            benchmark::DoNotOptimize (saved.getData());
        }

        // Put back, for the next case.
        entry.instance->setStateInformation (entry.valid.getData(), (int) entry.valid.getSize());

        const auto kilobytes = (double) chunkBytes / 1024.0;
        state.counters["chunk_kb"] = kilobytes;
        state.counters["time_per_kb"] = benchmark::Counter (kilobytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        double load = 0.0;
        state.counters["load_avg"] = getloadavg (&load, 1) == 1 ? load : -1.0;
    }
}

int main (int argc, char** argv)
{
    const auto folder = brivane::bench::privateFolders ("state-bench", builtBinaries);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        for (const auto& binary : builtBinaries)
        {
            const auto name = juce::String ("StateLoadAndSave/") + binary.target + "/" + formatName (binary.format);
            benchmark::RegisterBenchmark (name.toRawUTF8(), [binary = &binary] (benchmark::State& state)
                                          {
                                              const auto attributes = (int) state.range (0);
                                              BM_State (state, binary, [attributes] (const juce::String& text)
                                                        { return brivane::test::withUnknownAttributes (text, attributes); }, nullptr);
                                          })
                ->Arg (0)
                ->Arg (4000)
                ->Arg (40000)
                ->Arg (400000)
                ->Unit (benchmark::kMillisecond)
                ->UseRealTime();
        }
        const auto shapes = brivane::test::costlyShapes ("<s><p/></s>");
        for (const auto& binary : builtBinaries)
            for (size_t shape = 0; shape < shapes.size(); ++shape)
                for (const bool tenth : { false, true })
                    if (shapes[shape].smaller.isNotEmpty())
                    {
                        const auto name = juce::String ("StateShape/") + binary.target + "/" + formatName (binary.format) + "/"
                                          + slug (shapes[shape].what) + (tenth ? "/tenth" : "/full");
                        benchmark::RegisterBenchmark (name.toRawUTF8(), [binary = &binary, shape, tenth] (benchmark::State& state)
                                                      {
                                                          BM_State (state, binary, [shape, tenth] (const juce::String& text)
                                                                    {
                                                                        const auto document = brivane::test::costlyShapes (text)[shape];
                                                                        return tenth ? document.smaller : document.text;
                                                                    }, nullptr);
                                                      })
                            ->Unit (benchmark::kMillisecond)
                            ->UseRealTime();
                    }
        const auto trailers = brivane::test::trailerShapes();
        for (const auto& binary : builtBinaries)
            for (size_t shape = 0; shape < trailers.size() && binary.format == Format::vst3; ++shape)
                for (const bool tenth : { false, true })
                    if (! trailers[shape].smaller.isEmpty())
                    {
                        const auto name = juce::String ("StateTrailer/") + binary.target + "/VST3/" + slug (trailers[shape].what)
                                          + (tenth ? "/tenth" : "/full");
                        benchmark::RegisterBenchmark (name.toRawUTF8(), [binary = &binary, data = tenth ? trailers[shape].smaller : trailers[shape].data]
                                                      (benchmark::State& state)
                                                      { BM_State (state, binary, [] (const juce::String& text) { return text; }, &data); })
                            ->Unit (benchmark::kMillisecond)
                            ->UseRealTime();
                    }
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        instances().clear();
    }
    folder.deleteRecursively();
    return 0;
}
