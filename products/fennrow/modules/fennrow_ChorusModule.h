#pragma once

#include "ModulatedDelayModule.h"

namespace fennrow
{
    // "Chorus": a short delay swept by a triangle, the right channel in mirror image,
    // mixed with the dry signal (50 % wet from depth 0.25 up). The input is raised by
    // 1 dB whatever the depth.
    class fennrow_ChorusModule : public ModulatedDelayModule
    {
    public:
        enum Mode
        {
            slow = 0,
            fast = 1
        };

        fennrow_ChorusModule();

        void render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info) override;

        static constexpr double inputGainDecibels = 1.0;
    };
}
