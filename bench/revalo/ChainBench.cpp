#include <benchmark/benchmark.h>

#include <products/revalo/RevaloProcessor.h>

#include <random>
#include <vector>

// The whole chain on one second of stereo audio at 48 kHz in 512-sample blocks, so the CPU
// time per iteration reads as CPU seconds per second of audio.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int secondOfAudio = 48000;

    void runChain (benchmark::State& state, double rate, int loopChoice, bool silence)
    {
        RevaloProcessor processor;
        processor.loopChoice = loopChoice;
        processor.prepare (juce::dsp::ProcessSpec { sampleRate, blockSize, 2 });
        processor.modeRate = rate;
        processor.playbackRateStage.setPlaybackRate (rate);

        std::mt19937 random (1);
        std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
        std::vector<float> source (secondOfAudio);
        if (! silence)
            for (auto& s : source)
                s = uniform (random);

        std::vector<float> left (blockSize), right (blockSize);
        float* channels[2] { left.data(), right.data() };
        juce::int64 position = 0;

        for (auto _ : state)
        {
            for (int start = 0; start < secondOfAudio; start += blockSize)
            {
                const auto n = std::min (blockSize, secondOfAudio - start);
                std::copy_n (source.data() + start, n, left.data());
                std::copy_n (source.data() + start, n, right.data());
                processor.playbackRateStage.transportPosition = position;
                processor.processWithFade (channels, channels, n, 2, 2);
                position += n;
            }
            benchmark::DoNotOptimize (left.data());
        }
    }

    void chain (benchmark::State& state)
    {
        const double rates[] = { 0.749, 0.5, 0.25 };
        runChain (state, rates[state.range (0)], (int) state.range (1), false);
    }

    // Silence since the last reset, as while the host's transport is stopped: "2x", "1 Bar".
    void chainOnSilence (benchmark::State& state)
    {
        runChain (state, 0.5, 5, true);
    }
}

// Arguments: mode (0 "1.5x", 1 "2x", 2 "4x"), loop choice (5 "1 Bar", 0 "1/16").
BENCHMARK (chain)->ArgNames ({ "mode", "loop" })
    ->Args ({ 0, 5 })->Args ({ 1, 5 })->Args ({ 2, 5 })
    ->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 2, 0 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (chainOnSilence)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
