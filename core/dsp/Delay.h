#pragma once

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace brivane
{
    // Fractional delay line whose time follows a per-sample modulation signal, with
    // feedback, a dry/wet mix and optionally mirrored modulation on the right channel.
    //
    // Per block the owner sets the ramp targets and the mirror flag, lets its ModOsc render
    // into getModulationBuffer() (or only move on, when restsOn says the block reads none),
    // then calls render on the audio block. The owner keeps delayTime + depth below the
    // maximum delay of one second.
    class Delay
    {
    public:
        Delay() = default;

        void prepare (RenderSpec& spec);
        void reset() noexcept;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept;

        // Whether render would pass this block on as silence without reading the
        // modulation: the ramps at rest, the line all zeros and silence in.
        bool restsOn (const juce::AudioBuffer<float>& buffer, RenderInfo& info) const noexcept;

        juce::AudioBuffer<float>& getModulationBuffer() noexcept { return modulationBuffer; }
        std::int32_t getBufferLength() const noexcept { return bufferLength; }

        LinearRamp delayTime { 0.025f }; // base delay, seconds
        LinearRamp feedback { 0.015f };
        LinearRamp depth { 0.015f };     // modulation depth, seconds
        LinearRamp mix { 0.015f };       // wet share 0..1
        bool mirrorRightChannel = true;  // channel 1 reads the modulation as 1 - m

    private:
        bool rampsAtRest() const noexcept
        {
            return ! (feedback.isGliding() || mix.isGliding() || depth.isGliding() || delayTime.isGliding());
        }

        void renderChannels (float* const* io, float* const* line, const float* modulation, int numSamples, int numChannels) noexcept;
        template <bool resting>
        void renderStereo (float* const* io, float* const* line, const float* modulation, int numSamples) noexcept;

        double sampleRate = 44100.0;
        static constexpr float maximumDelay = 1.0f; // seconds
        std::int32_t bufferLength = 0;
        std::int32_t writeIndex = 0;
        // How many of the newest samples the line holds are zeros (at most bufferLength):
        // once the whole line is, silence in gives silence out whatever the settings,
        // and resting blocks of it are not computed.
        std::int32_t zerosWritten = 0;
        void countZerosWritten (int numSamples) noexcept;
        juce::AudioBuffer<float> modulationBuffer;
        juce::AudioBuffer<float> delayBuffer;
    };
}
