/*
 * Times processBlock on a complete plug-in instance inside Google Benchmark loops, once with noise
 * input under default or heavy settings and once with silence. Each case builds its own processor,
 * attaches a play head, applies any settings, prepares it and then runs blocks through one reused
 * buffer. The main function redirects the per-user folders before any processor exists and removes
 * them after JUCE has shut down.
 */
#include <products/fennrow/BrivaneFennrowAudioProcessor.h>

#include <bench/BenchSupport.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The whole processor, stereo, 512-sample blocks, transport playing. The counter
// cpu_s_per_s is CPU seconds per second of audio (1.0 would be all of one core).
namespace
{
    struct Playing : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            // Only the playing flag is set: tempo and time stay empty, and the position does not
            // advance between blocks.
            info.setIsPlaying (true);
            return info;
        }
    };

    void BM_Processor (benchmark::State& state)
    {
        const double rate = (double) state.range (0);
        const bool heavy = state.range (1) != 0;
        constexpr int blockSize = 512;

        BrivaneFennrowAudioProcessor processor;
        Playing transport;
        processor.setPlayHead (&transport);
        if (heavy)
        {
            auto& tree = processor.getPluginCore().getParameterTree();
            const std::pair<const char*, float> settings[] {
                { "SaturationDepth", 1.0f }, { "MovementDepth", 1.0f }, { "ChorusDepth", 1.0f },
                { "NoiseNoiseLevel", 1.0f }, { "ResamplerSampleRate", 8000.0f }, { "ResamplerHighPassFilter", 1.0f },
            };
            // Applied ahead of prepareToPlay, so preparation already runs with the heavy values.
            brivane::bench::setPlainValues (tree, settings);
        }
        // prepareToPlay does not store these in the JUCE base class, so getSampleRate and
        // getBlockSize depend on this call.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        const auto source = brivane::bench::noiseBuffer (2, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            // processBlock overwrites the buffer, so without a fresh copy each block would process
            // the previous output. The copy is part of the timed loop.
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const double audioSeconds = (double) state.iterations() * blockSize / rate;
        // The rate flag divides audio seconds by CPU time and the invert flag turns that over. At
        // 48 kHz, 1000 iterations are 10.67 s of audio, so 0.32 s of CPU gives 0.03.
        state.counters["cpu_s_per_s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        double load = 0.0;
        // -1 marks a load average that could not be read.
        state.counters["load_avg"] = getloadavg (&load, 1) == 1 ? load : -1.0;
        // The transport is declared after the processor and so destroyed first; detaching it
        // leaves no dangling pointer.
        processor.setPlayHead (nullptr);
    }
    // Default settings, 48 kHz, silence in from `prepare` on: what an idle instance costs.
    void BM_ProcessorOnSilence (benchmark::State& state)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;

        BrivaneFennrowAudioProcessor processor;
        Playing transport;
        processor.setPlayHead (&transport);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (auto _ : state)
        {
            // Cleared every time because the processor writes its output here, which would
            // otherwise become the next input.
            buffer.clear();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const double audioSeconds = (double) state.iterations() * blockSize / rate;
        state.counters["cpu_s_per_s"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        processor.setPlayHead (nullptr);
    }
}

BENCHMARK (BM_ProcessorOnSilence)->Unit (benchmark::kMicrosecond)->MinTime (2.0);

// Arguments: host rate in Hz, settings (0 defaults, 1 heavy: every module at full depth,
// noise on, resampler at 8 kHz with the high-pass).
BENCHMARK (BM_Processor)->Args ({ 44100, 0 })->Args ({ 44100, 1 })->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 1 })
    ->Unit (benchmark::kMillisecond);

// The processor's core makes its preset folders and preferences where XDG points:
// a temporary tree, never the user's own.
int main (int argc, char** argv)
{
    const auto folder = juce::File::createTempFile ("fennrow-bench");
    // createTempFile only chooses an unused name, so the directory has to be made.
    folder.createDirectory();
    setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        // The inner scope shuts JUCE down before the folder is deleted.
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    folder.deleteRecursively();
    return result;
}
