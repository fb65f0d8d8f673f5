#include <core/dsp/Resampler.h>
#include <core/dsp/StereoOversampler.h>
#include <products/fennrow/modules/fennrow_SaturationModule.h>

#include <bench/BenchSupport.h>

#include <benchmark/benchmark.h>

#include <atomic>

// Stereo, 512-sample blocks at a core rate of 88.2 kHz; figures are processed
// samples per second (per channel).
namespace
{
    constexpr double coreRate = 88200.0;
    constexpr int blockSize = 512;

    brivane::RenderSpec coreSpec()
    {
        brivane::RenderSpec spec;
        spec.sampleRate = coreRate;
        spec.numChannels = 2;
        spec.maximumBlockSize = blockSize;
        return spec;
    }

    // Renders the same noise block over and over, counting the samples.
    template <typename Block>
    void renderNoise (benchmark::State& state, Block&& render)
    {
        const auto source = brivane::bench::noiseBuffer (2, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        brivane::RenderInfo info;
        info.numSamples = blockSize;

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            render (buffer, info);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    }

    void BM_Resampler (benchmark::State& state)
    {
        const bool filters = state.range (1) != 0;
        brivane::Resampler resampler;
        resampler.targetRate = (double) state.range (0);
        resampler.filterFrequency = (float) state.range (0) * 0.5f;
        resampler.preFilterOn = filters;
        resampler.postFilterOn = filters;
        auto spec = coreSpec();
        resampler.prepare (spec);
        renderNoise (state, [&] (auto& buffer, auto& info) { resampler.render (buffer, info); });
    }

    // The resampler's 8x oversampling up and down, both channels: the framework's
    // one-channel-at-a-time stages against the same stages in register lanes (bit for
    // bit the same output). Compare them interleaved: --benchmark_filter=Oversampling
    // --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
    void BM_OversamplingFramework (benchmark::State& state)
    {
        juce::dsp::Oversampling<float> oversampler (2, 3, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, true);
        oversampler.initProcessing (blockSize);
        renderNoise (state, [&] (auto& buffer, auto&) {
            juce::dsp::AudioBlock<float> block (buffer);
            auto up = oversampler.processSamplesUp (block);
            benchmark::DoNotOptimize (up.getChannelPointer (0));
            oversampler.processSamplesDown (block);
        });
    }

    void BM_OversamplingLanes (benchmark::State& state)
    {
        brivane::StereoOversampler oversampler (3);
        oversampler.initProcessing (blockSize);
        renderNoise (state, [&] (auto& buffer, auto&) {
            benchmark::DoNotOptimize (oversampler.processSamplesUp (buffer.getReadPointer (0), buffer.getReadPointer (1), blockSize));
            oversampler.processSamplesDown (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        });
    }

    void BM_Saturation (benchmark::State& state)
    {
        fennrow::fennrow_SaturationModule module;
        std::atomic<float> mode { (float) state.range (0) }, depth { 0.6f };
        module.getModuleInfo().parameterValues = { &mode, &depth };
        auto spec = coreSpec();
        module.prepare (spec);
        renderNoise (state, [&] (auto& buffer, auto& info) { module.render (buffer, info); });
    }
}

// Arguments: target rate in Hz, filters on (1) or off (0).
BENCHMARK (BM_OversamplingFramework);
BENCHMARK (BM_OversamplingLanes);
BENCHMARK (BM_Resampler)->Args ({ 44100, 1 })->Args ({ 8000, 1 })->Args ({ 44100, 0 });
// Argument: mode, 0 "Tube", 1 "Drive".
BENCHMARK (BM_Saturation)->Arg (0)->Arg (1);

