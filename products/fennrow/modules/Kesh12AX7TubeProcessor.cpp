/*
 * Shapes one or two channels in place through a fixed curve, a DC blocker and a low-pass, then
 * flips the sign. The filters are set up in prepare, and processImpl borrows their lanes so that
 * both channels go through in one loop. Their states carry over between blocks and decide the
 * answer of atRest.
 */
#include "Kesh12AX7TubeProcessor.h"
#include "TubeShaping.h"

#include <core/dsp/Silence.h>

namespace AudioPlugins
{
void Kesh12AX7TubeProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
    lowPass.prepareToPlay (spec.sampleRate, (int) spec.maximumBlockSize);
    dcBlocker.prepare (spec);
    // The limit reads the sampleRate member stored at the top: at 22050 Hz it gives 9922.5 Hz
    // instead of 14000.
    lowPass.setCoefficients (juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (
        sampleRate, limitedLowPassCutoff (14000.0f, sampleRate)));
}

void Kesh12AX7TubeProcessor::reset()
{
    lowPass.reset();
    dcBlocker.reset();
}

bool Kesh12AX7TubeProcessor::atRest() noexcept
{
    return brivane::isSilent (dcBlocker.getLanes().state) && brivane::isSilent (lowPass.getLanes().state);
}

// Both channels in the lanes of one register, each lane computing what the stage
// computes for its channel sample by sample.
void Kesh12AX7TubeProcessor::processImpl (const float**, float** output, int numSamples, int, int numOutputChannels)
{
    const int numChannels = juce::jmin (numOutputChannels, maximumChannels);
    if (numChannels <= 0)
        return;

    auto& dc = dcBlocker.getLanes();
    auto& lp = lowPass.getLanes();
    const bool dcOn = dcBlocker.isProcessing();
    const bool lpOn = lowPass.isProcessing();
    const auto dcBefore = dc.state, lpBefore = lp.state;

    processLanes (output, numChannels, numSamples, [&] (brivane::Lanes x)
    {
        const brivane::DoubleLanes s = brivane::widen (compressPositiveHalf (x));
        const brivane::DoubleLanes positive = s / (1.0 + 0.25 * s);
        // Both formulas run on every lane; s = 1.5 divides by zero here, but select then takes the
        // positive result, 1.5 / 1.375 = 1.09.
        const brivane::DoubleLanes negative = s / (1.0 + s / -1.5);
        brivane::Lanes y = brivane::narrow (brivane::select (s > 0.0, positive, negative));

        if (dcOn)
            y = dc.process (y);
        if (lpOn)
            y = lp.process (y);

        return -y; // each stage inverts; two in series restore the polarity
    });

    if (numChannels == 1)
    {
        dc.state = keepChannelOne (dc.state, dcBefore);
        lp.state = keepChannelOne (lp.state, lpBefore);
    }
}
}
