#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

#include <bench/BenchSupport.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The whole processor at 48 kHz, stereo noise, fully wet, Size 1 (the longest processed
// response of each mode), an effect and both filters on. The counter cpu_s_per_s is CPU
// seconds per second of audio (1.0 would be all of one core).
namespace
{
    void BM_Processor (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        const int mode = (int) state.range (0);
        const int blockSize = (int) state.range (1);

        BrivaneHalcyraVelkAudioProcessor processor;
        auto& tree = processor.getPluginCore().getParameterTree();
        const std::pair<const char*, float> settings[] {
            { "HalcyraMode", (float) mode }, { "HalcyraSize", 1.0f },     { "GlobalMix", 1.0f },
            { "HalcyraFXMode", 1.0f },       { "HalcyraFXDepth", 0.6f },  { "HalcyraHPF", 80.0f },
            { "HalcyraLPF", 12000.0f },      { "HalcyraDistortion", 0.1f }, { "EQGain2", 3.0f },
        };
        brivane::bench::setPlainValues (tree, settings);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        const auto source = brivane::bench::noiseBuffer (2, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        // One offline block puts the stretched response in place before timing starts.
        juce::MidiBuffer midi;
        processor.setNonRealtime (true);
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        processor.setNonRealtime (false);

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const double audioSeconds = (double) state.iterations() * blockSize / rate;
        state.counters["cpu_s_per_s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// Arguments: mode (0 "Halcyra", 1 "Hall Long", 2 "Spring 1"), block size.
BENCHMARK (BM_Processor)->ArgsProduct ({ { 0, 1, 2 }, { 128, 512 } })->Unit (benchmark::kMillisecond)->MinTime (3.0);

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
