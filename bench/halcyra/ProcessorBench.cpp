#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

#include <bench/BenchSupport.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

// The whole processor at 48 kHz, stereo noise, fully wet, Size 1 (the longest processed
// response of each mode), an effect and both filters on. The counter cpu_s_per_s is CPU
// seconds per second of audio (1.0 would be all of one core).
namespace
{
    constexpr double rate = 48000.0;

    // The settings above, or the defaults.
    void setUp (BrivaneHalcyraVelkAudioProcessor& processor, int mode, int blockSize, bool defaults = false)
    {
        auto& tree = processor.getPluginCore().getParameterTree();
        const std::pair<const char*, float> settings[] {
            { "HalcyraMode", (float) mode }, { "HalcyraSize", 1.0f },     { "GlobalMix", 1.0f },
            { "HalcyraFXMode", 1.0f },       { "HalcyraFXDepth", 0.6f },  { "HalcyraHPF", 80.0f },
            { "HalcyraLPF", 12000.0f },      { "HalcyraDistortion", 0.1f }, { "EQGain2", 3.0f },
        };
        if (! defaults)
            brivane::bench::setPlainValues (tree, settings);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    // Blocks of the source, offline (so that the stretched response is in place) or not.
    void play (BrivaneHalcyraVelkAudioProcessor& processor, const juce::AudioBuffer<float>& source, int blocks, bool offline)
    {
        juce::AudioBuffer<float> buffer (2, source.getNumSamples());
        juce::MidiBuffer midi;
        processor.setNonRealtime (offline);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
        }
        processor.setNonRealtime (false);
    }

    void timeBlocks (benchmark::State& state, BrivaneHalcyraVelkAudioProcessor& processor,
                     const juce::AudioBuffer<float>& source)
    {
        const int blockSize = source.getNumSamples();
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const double audioSeconds = (double) state.iterations() * blockSize / rate;
        state.counters["cpu_s_per_s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    void BM_Processor (benchmark::State& state)
    {
        const int mode = (int) state.range (0);
        const int blockSize = (int) state.range (1);

        BrivaneHalcyraVelkAudioProcessor processor;
        setUp (processor, mode, blockSize);
        const auto source = brivane::bench::noiseBuffer (2, blockSize);
        play (processor, source, 1, true);
        // The engine leaves out partitions whose input is still silent: until the input has
        // run through the whole response, it would time a start-up far cheaper than its
        // steady state.
        const auto warmUpBlocks = (int) std::ceil (processor.getTailLengthSeconds() * rate / blockSize);
        play (processor, source, warmUpBlocks, false);
        timeBlocks (state, processor, source);
        state.counters["warm_up_s"] = (double) (warmUpBlocks + 1) * blockSize / rate;
    }

    // Silence a minute after a second of sound, once the tail has died away: what an idle
    // instance costs in a session ("Halcyra", 512-sample blocks; the settings above, or the
    // defaults for an argument of 1).
    void BM_SilenceAfterSound (benchmark::State& state)
    {
        constexpr int blockSize = 512;
        BrivaneHalcyraVelkAudioProcessor processor;
        setUp (processor, 0, blockSize, state.range (0) == 1);
        const auto sound = brivane::bench::noiseBuffer (2, blockSize);
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();

        play (processor, sound, 1, true);
        play (processor, sound, (int) rate / blockSize, false);
        play (processor, silence, 60 * (int) rate / blockSize, false);
        timeBlocks (state, processor, silence);
    }
}

// Arguments: mode (0 "Halcyra", 1 "Hall Long", 2 "Spring 1"), block size.
BENCHMARK (BM_Processor)->ArgsProduct ({ { 0, 1, 2 }, { 128, 512 } })->Unit (benchmark::kMillisecond)->MinTime (3.0);
BENCHMARK (BM_SilenceAfterSound)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->MinTime (3.0);

// The processor's core makes its preset folders and preferences where XDG points:
// a temporary tree, never the user's own.
int main (int argc, char** argv)
{
    const auto folder = juce::File::createTempFile ("halcyra-bench");
    folder.createDirectory();
    setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    folder.deleteRecursively();
    return result;
}
