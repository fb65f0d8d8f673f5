#pragma once

#include <core/ModuleInterfaces.h>
#include <core/dsp/Resampler.h>
#include <core/dsp/SVFilter.h>

namespace fennrow
{
    // "Resampler": holds the signal at a lower rate, with optional steep low-passes
    // before and after the hold and an optional fixed high-pass at 174 Hz. Its latency,
    // the resampler's oversampler, is the only one in the chain.
    class fennrow_ResamplerModule : public brivane::ModuleBase
    {
    public:
        fennrow_ResamplerModule();

        brivane::ParameterList getParameterList() override;
        void reset() override;
        void prepare (brivane::RenderSpec& spec) override;
        void render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info) override;

        const brivane::Resampler& getResampler() const noexcept { return resampler; }
        brivane::Resampler& getResampler() noexcept { return resampler; }
        const brivane::SVFilter& getHighPassFilter() const noexcept { return highPass; }

        static constexpr float highPassCutoff = 174.0f;

    private:
        void updateLatency() noexcept;

        brivane::Resampler resampler;
        brivane::SVFilter highPass;
    };
}
