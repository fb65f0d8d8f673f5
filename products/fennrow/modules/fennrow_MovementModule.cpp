#include "fennrow_MovementModule.h"

#include <cmath>

namespace fennrow
{
fennrow_MovementModule::fennrow_MovementModule() : ModulatedDelayModule ("Movement", { "Random", "Fixed" }) {}

void fennrow_MovementModule::render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info)
{
    const float d = depth();
    float depthScaleMs = 10.0f;

    if (mode() == fixed)
    {
        // 0.075 (e^(4d) - 1) / (e^4 - 1): the 11 Hz flutter stays below 7.5 % of the modulation.
        const float c = -0.0186573602f;
        const float shaped = c - c * std::pow (54.5981483f, d);
        renderModulation (brivane::ModOsc::sine, 0.6f, 11.0f, (float) (0.075 * (double) shaped), 1.0f, info);
        depthScaleMs = 15.0f;
    }
    else
    {
        // Jitter joins in above a quarter of the depth.
        const float blend = d > 0.25f ? (float) ((double) (d - 0.25f) * 1.333) : 0.0f;
        renderModulation (brivane::ModOsc::randomGlide, 0.2f + 0.2f * d, 3.6f + 3.73f * d, blend, 1.0f, info);
    }

    // Moves between 0.5 D and 1.5 D around D, fully wet.
    const float centre = depthScaleMs * d / 1000.0f;
    renderDelay (buffer, info, 0.5f * centre, centre, false, 1.0f);
}
}
