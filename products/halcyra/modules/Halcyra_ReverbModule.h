#pragma once

#include <products/halcyra/ConvolutionReverb.h>
#include <products/halcyra/modules/HalcyraParameters.h>
#include <products/halcyra/modules/ModulationEffects.h>

#include <core/dsp/SVFilter.h>

namespace brivane
{
    // The reverb modes, one per built-in impulse response, in impulse-response order.
    inline const juce::StringArray kHalcyraImpulses { "Halcyra", "Hall Long", "Spring 1" };

    // Drive, high- and low-pass filters and one modulation effect, the filters and the
    // effect each before or after the convolution, which runs whenever the worker is not
    // using the engine. The output is fully wet.
    class Halcyra_ReverbModule : public ModuleBase
    {
    public:
        enum Parameter : size_t
        {
            mode, impulseDecay, size, predelay, damping, fxPreReverb, fxMode, fxRate, fxDepth, distortion, hpf, lpf,
            filterPreReverb
        };

        // The engine and the effects' work arrays take no longer blocks than this.
        static constexpr int maxSubBlock = ehalcyraIf::kMaxFrames;
        // The convolution fades out to silence and back in over this time around a block
        // it had to skip while the worker applied new settings.
        static constexpr double gapFadeSeconds = 0.005;

        Halcyra_ReverbModule();
        ~Halcyra_ReverbModule() override;

        void parameterChanged (const juce::String& parameterId, float newValue) override;
        ParameterList getParameterList() override;
        void reset() override;
        void prepare (RenderSpec& spec) override;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;

        void updateParameters();
        void loadImpulse (int index);
        void renderFX (int fxModeIndex, float depth, juce::AudioBuffer<float>& buffer, RenderInfo& info);

        // Seconds of reverberation after the input stops: the processed response's duration
        // plus the pre-delay; before a response is processed, the current mode's file
        // stretched by Size. Any thread.
        double getTailSeconds() const;

        ConvolutionReverb& getConvolution() noexcept { return convolution; }

    private:
        void renderPiece (juce::AudioBuffer<float>& buffer, RenderInfo& info);
        void renderDrive (juce::AudioBuffer<float>& buffer, int n) noexcept;
        // The drive's curve at gain g, its level k = driveLevel (g).
        static float driveLevel (float g) noexcept;
        static float drive (float x, float g, float k) noexcept;
        void renderFilters (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept;
        void renderConvolution (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept;
        void fadeSkippedBlock (juce::AudioBuffer<float>& buffer, int n) noexcept;
        void fadeInAfterGap (juce::AudioBuffer<float>& buffer, int n) noexcept;
        float value (size_t index) const noexcept;
        // In effect-mode order: Pitch, Chorus, Flanger, Phaser.
        std::array<ModulationEffect*, 4> effects() noexcept { return { &pitchEffect, &chorusEffect, &flangerEffect, &phaserEffect }; }

        const juce::String modeId, decayId;
        ConvolutionReverb convolution;
        PitchEffect pitchEffect;
        ChorusEffect chorusEffect;
        FlangerEffect flangerEffect;
        PhaserEffect phaserEffect;
        MixFader effectFader;
        juce::AudioBuffer<float> effectBuffer;
        SVFilter highPassFilter { CoreRevision::reverb };
        SVFilter lowPassFilter { CoreRevision::reverb };
        LinearRamp driveRamp { 0.015f, 44100.0 };
        MixFader driveMix;
        juce::AudioBuffer<float> driveBuffer;
        LastAnswer<bool> zerosStayZeros; // whether the drive at a gain turns zeros into +0.0
        LastAnswer<float> inputGainOf;

        int pieceSize = 0; // longest piece rendered at once; 0 until prepared
        RenderInfo pieceInfo;

        // The skipped-block fade: the last convolved sample of each channel, and how far the
        // fade out (while skipping) or in (after skipping) has gone.
        int gapFadeLength = 0;
        int gapFadeOut = 0, gapFadeIn = 0;
        bool skipping = false;
        float lastWet[2] {};

        std::atomic<float> processedTailSeconds { -1.0f };
    };
}
