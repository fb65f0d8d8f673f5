#pragma once

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>

#include <vector>

namespace brivane
{
    // One peak band of the equaliser: a trapezoidal state-variable filter whose
    // normalised band-pass output, scaled by 10^(G/20) − 1, is added to the input, so the
    // gain at the centre frequency is exactly 10^(G/20). Owners set the ramp targets
    // before each render.
    class SVFilterEQ
    {
    public:
        void prepare (RenderSpec& spec);
        void reset() noexcept;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept;

        double sampleRate = 44100.0;
        std::int32_t bandType = 1;
        LinearRamp frequencyRamp { 0.015f, 44100.0 };
        LinearRamp resonanceRamp { 0.015f, 44100.0 };
        LinearRamp gainRamp { 0.015f, 44100.0 };

    private:
        void updateCoefficients() noexcept;

        double tanCoefficient = 0.0, damping = 0.0, twoDamping = 0.0, gainFactor = 0.0, normaliser = 0.0;
        std::vector<double> state1, state2;
    };
}
