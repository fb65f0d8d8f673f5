#pragma once

#include "ModulatedDelayModule.h"

namespace fennrow
{
    // "Movement": wow and flutter as a fully wet, slowly varying delay of a few
    // milliseconds, driven by a smoothed random glide ("Random") or a slow and a fast
    // sine ("Fixed"); both channels alike.
    class fennrow_MovementModule : public ModulatedDelayModule
    {
    public:
        enum Mode
        {
            random = 0,
            fixed = 1
        };

        fennrow_MovementModule();

        void render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info) override;
    };
}
