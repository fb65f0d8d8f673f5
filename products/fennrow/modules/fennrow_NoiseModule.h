#pragma once

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>
#include <core/dsp/SVFilter.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace fennrow
{
    // The built-in recordings, in choice order of "Noise Source".
    extern const juce::StringArray kNoiseSourceNames;

    // One decoded recording, looping, resampled to the chain's rate.
    struct NoiseSourceEntry
    {
        double sourceSampleRate = 0.0;
        std::unique_ptr<juce::MemoryAudioSource> memorySource;       // declared first: outlives the reader of it
        std::unique_ptr<juce::ResamplingAudioSource> resamplingSource;
    };

    // "Noise": while the host plays, adds a looping recording of media noise, scaled by
    // the square of the level and high-passed at 261 Hz, to the block or, with
    // "Noise Post" on, to the side buffer that the side-chain module adds after the resampler.
    class fennrow_NoiseModule : public brivane::ModuleBase
    {
    public:
        fennrow_NoiseModule();
        ~fennrow_NoiseModule() override;

        // Decodes one recording and appends exactly one entry (a silent one when no format
        // reads it), so that choice indices keep matching the recordings. Null adds nothing.
        void addNoiseSource (std::unique_ptr<juce::MemoryInputStream> stream);

        brivane::ParameterList getParameterList() override;
        void reset() override;
        void prepare (brivane::RenderSpec& spec) override;
        void render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info) override;

        void renderNoise (juce::AudioBuffer<float>& destination, brivane::RenderInfo& info, int sourceIndex, float level);

        int getNumSources() const noexcept { return (int) sources.size(); }
        const NoiseSourceEntry& getSource (int index) const { return *sources[(size_t) index]; }

        // level² through decibels with a -100 dB floor: 0 at or below level 0.0031623.
        static float levelToGain (float level) noexcept;

        static constexpr float highPassCutoff = 261.0f;

    private:
        brivane::LinearRamp levelRamp { 0.015f, 44100.0 };
        juce::AudioBuffer<float> noiseBuffer;
        std::vector<std::unique_ptr<NoiseSourceEntry>> sources;
        brivane::SVFilter highPass;
    };
}
