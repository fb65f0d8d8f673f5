#pragma once

#include "OskranKeshProcessor2.h"

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>

#include <limits>

namespace fennrow
{
    // "Saturation": saturates a copy of the block through the tube stages ("Tube") or
    // a tanh drive ("Drive") and crossfades it in; fully wet from depth 0.25 up.
    class fennrow_SaturationModule : public brivane::ModuleBase
    {
    public:
        enum Mode
        {
            tube = 0,
            drive = 1
        };

        fennrow_SaturationModule();

        brivane::ParameterList getParameterList() override;
        void reset() override;
        void prepare (brivane::RenderSpec& spec) override;
        void render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info) override;

        const AudioPlugins::OskranKeshProcessor2& getTubeStage() const noexcept { return tubeStage; }

    private:
        void renderDrive (int numChannels, int numSamples) noexcept;
        bool restsOn (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int mode, float depth) noexcept;

        AudioPlugins::OskranKeshProcessor2 tubeStage;
        brivane::LinearRamp depthRamp { 0.015f };
        brivane::LinearRamp mixRamp { 0.015f };
        juce::AudioBuffer<float> wetBuffer;
        // The depth the tube's drive was last set from: the drive costs three powers.
        float driveDepth = std::numeric_limits<float>::quiet_NaN();
    };
}
