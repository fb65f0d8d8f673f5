#pragma once

#include <cstdint>

namespace brivane
{
    // Linear smoother of one control value, one step per sample. The first target
    // after construction, prepare() or reset() is taken at once, so nothing fades in
    // after a prepare or a reset; later targets are reached over a fixed number of
    // steps, (int) (rampSeconds * sampleRate).
    //
    // A plain value type: the fields are public because owners (the plug-in core's
    // crossfade, the reverb's ramps with value arrays) read them directly.
    class LinearRamp
    {
    public:
        explicit LinearRamp (float rampTimeSeconds = 0.015f, double rate = 44100.0) noexcept
            : sampleRate (rate), rampSeconds (rampTimeSeconds) {}

        void setTarget (float v) noexcept;

        // Inline: the modules take one step per sample.
        float next() noexcept
        {
            if (stepsLeft != 0)
            {
                --stepsLeft;
                current += increment;
            }
            else
            {
                isChanging = false;
                current = target;
            }
            return current;
        }

        // n steps at once, as n calls of next() would take them.
        void advance (int n) noexcept
        {
            const int gliding = n < stepsLeft ? n : stepsLeft;
            for (int i = 0; i < gliding; ++i)
            {
                --stepsLeft;
                current += increment;
            }
            if (n > gliding)
            {
                isChanging = false;
                current = target;
            }
        }

        // Blends n samples of each channel, out = b·m + a·(1 − m) with m the ramp's
        // next steps, every channel replaying the same steps; the ramp ends n steps on.
        // out may be a or b.
        void blend (const float* const* a, const float* const* b, float* const* out, int numChannels, int n) noexcept;

        void prepare (double newSampleRate) noexcept;
        void reset() noexcept;

        // True while a glide has steps left to take.
        bool isGliding() const noexcept { return stepsLeft > 0; }

        // The number of steps a glide takes at the current rate.
        std::int32_t stepsPerGlide() const noexcept;

        double sampleRate;
        float rampSeconds;
        bool isSet = false;
        bool isChanging = false;
        std::int32_t stepsLeft = 0;
        float current = 0.0f;
        float increment = 0.0f;
        float target = 0.0f;
    };
}
