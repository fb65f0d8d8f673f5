#include <benchmark/benchmark.h>

#include <bench/BenchSupport.h>

#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <products/revalo/RevaloParameterIds.h>

#include <random>
#include <vector>

// The plug-in's processor on one second of stereo noise at 48 kHz, with a playing host
// transport, so the CPU time per iteration reads as CPU seconds per second of audio. On top
// of the chain it copies the block for the view, reads the play head and applies pending
// parameter changes.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int secondOfAudio = 48000;

    struct CountingView : VisualizerComponentBase
    {
        void pushAudioBuffer (const juce::AudioBuffer<float>& block, int) override
        {
            samples += block.getNumSamples();
        }

        juce::int64 samples = 0;
    };

    // Arguments: block size; 1 when "Mix" changes before every block; 1 when a view is shown.
    void processor (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        const bool automateMix = state.range (1) != 0;
        const bool withView = state.range (2) != 0;

        BrivaneRevaloAudioProcessor plugin;
        brivane::bench::PlayingTransport head (120.0);
        CountingView view;
        plugin.setPlayHead (&head);
        plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);
        if (withView)
        {
            plugin.visualiser = &view;
            plugin.editorVisible = true;
        }

        auto* mix = plugin.parameters.getParameter (kParamMix);
        std::mt19937 random (1);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        std::vector<float> source (secondOfAudio);
        for (auto& s : source)
            s = uniform (random);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int block = 0;

        for (auto _ : state)
        {
            for (int start = 0; start + blockSize <= secondOfAudio; start += blockSize)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, source.data() + start, blockSize);
                if (automateMix)
                    mix->setValueNotifyingHost ((float) (++block % 100) / 100.0f);
                plugin.processBlock (buffer, midi);
                head.time += blockSize;
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
    }
}

BENCHMARK (processor)->ArgNames ({ "block", "mix", "view" })
    ->Args ({ 512, 0, 0 })->Args ({ 512, 0, 1 })->Args ({ 512, 1, 0 })
    ->Args ({ 64, 0, 0 })->Args ({ 64, 1, 1 })
    ->Unit (benchmark::kMillisecond);
