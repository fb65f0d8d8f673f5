#pragma once

#include <core/CoreRevision.h>
#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace brivane
{
    // Second-order state-variable filter in trapezoidal form: low-pass, high-pass,
    // band-pass (unnormalised, peak 1 / 2R) or notch, with gliding cutoff and
    // resonance and double-precision state per channel.
    //
    // Owners write mode and set the cutoff (Hz) and resonance (0..1) targets before
    // each render, keeping the cutoff at or below the Nyquist frequency.
    class SVFilter
    {
    public:
        enum Mode : std::int32_t
        {
            lowPass = 0,
            highPass = 1,
            bandPass = 2,
            notch = 3
        };

        // The reverb revision never flushes its state at the end of a block.
        explicit SVFilter (CoreRevision revision = CoreRevision::vintage) noexcept;

        void prepare (RenderSpec& spec);
        void reset() noexcept;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept;

        double getSampleRate() const noexcept { return sampleRate; }

        // Silence in would leave its states and output as they are: the states are
        // negligible and no glide is under way.
        bool isAtRest() const noexcept;

        std::int32_t mode = lowPass;
        LinearRamp cutoff { 0.015f };
        LinearRamp resonance { 0.015f };

    private:
        void updateCoefficients (float fc, float r) noexcept;
        void advanceRamps() noexcept;
        void renderChannels (float* const* channels, int numChannels, int numSamples) noexcept;
        void renderStereo (float* left, float* right, int numSamples) noexcept;
        bool renderHeldInput (float* const* channels, int numChannels, int numSamples) noexcept;

        CoreRevision revision;
        double sampleRate = 44100.0;
        double g = 0.0;
        double R = 0.0;
        double twoR = 0.0;
        double h = 0.0;
        std::vector<double> state1; // band-pass memory
        std::vector<double> state2; // low-pass memory
    };
}
