/*
 * Filters a block in place: the samples to split are read from output, spread over three band
 * buffers, handed to one overridable method per band and summed back into output. Crossovers 0 and
 * 1 hold the state of that path, 2 and 3 that of processDryPath, and applyEdge gives each pair the
 * same cutoffs. prepare has to come before the first block, because it sizes the band buffers that
 * bound how many samples processBlock splits. The splitAtRest flag lets silence skip the filters
 * while crossovers 0 and 1 contain only zeros.
 */
#include "ThreeBandMultibandProcessor.h"

#include <platform/Silence.h>

#include <cmath>

namespace QVT
{
    using namespace juce;

    namespace
    {
        void scaleBand (float* const* band, int numSamples, int numChannels, float gain)
        {
            for (int c = 0; c < numChannels; ++c)
                FloatVectorOperations::multiply (band[c], gain, numSamples);
        }
    }

    ThreeBandMultibandProcessor::ThreeBandMultibandProcessor()
    {
        setSplitLowFrequency (200.0f);
        setSplitHighFrequency (800.0f);
    }

    void ThreeBandMultibandProcessor::prepare (const dsp::ProcessSpec& spec)
    {
        // appliedCutoff reads sampleRate and the band size reads maximumBlockSize, so the base
        // takes the new values before either is used.
        QVTProcessorBase::prepare ((int) spec.maximumBlockSize, spec.sampleRate);

        // The band buffers hold two channels, so the crossovers keep state for two as well.
        const dsp::ProcessSpec crossoverSpec { spec.sampleRate, spec.maximumBlockSize, (juce::uint32) maxChannels };
        for (auto& crossover : crossovers)
            crossover.prepare (crossoverSpec);

        // The limit depends on the rate: apply the edges again.
        applyEdge (0, splitLowFrequency);
        applyEdge (1, splitHighFrequency);

        // Old contents are not kept: processBlock fills the bands before the band methods read
        // them. A smaller block size reuses the memory already held.
        const auto bandSize = jmax (1, maximumBlockSize);
        for (auto* band : { &lowBand, &midBand, &highBand })
            band->setSize (maxChannels, bandSize, false, false, true);

        splitAtRest = true;
    }

    void ThreeBandMultibandProcessor::reset()
    {
        for (auto& crossover : crossovers)
            crossover.reset();

        // Goes together with clearing the crossovers: a true flag over leftover filter state would
        // cut off the ringing tail when silence follows.
        splitAtRest = true;
    }

    // A NaN passes both of jlimit's comparisons, so it is tested first. At 44100 Hz the upper
    // limit is 21609 Hz: a request for 30000 Hz is applied as 21609 but stays stored, so preparing
    // again at 96000 Hz applies it in full.
    float ThreeBandMultibandProcessor::appliedCutoff (float hz) const noexcept
    {
        // A NaN edge would make every crossover, and so the output, NaN for good.
        return std::isnan (hz) ? 1.0f : jlimit (1.0f, (float) (0.49 * sampleRate), hz);
    }

    // Steps by two through the pairs: 0 sets crossovers 0, 2 and 4, and 1 sets 1, 3 and 5. Leaving
    // a pair out would give the dry path another phase than the split.
    void ThreeBandMultibandProcessor::applyEdge (int firstCrossover, float hz)
    {
        const auto cutoff = appliedCutoff (hz);
        for (int i = firstCrossover; i < 6; i += 2)
            crossovers[i].setCutoffFrequency (cutoff);
    }

    void ThreeBandMultibandProcessor::setSplitLowFrequency (float hz)
    {
        splitLowFrequency = hz;
        applyEdge (0, hz);
    }

    void ThreeBandMultibandProcessor::setSplitHighFrequency (float hz)
    {
        splitHighFrequency = hz;
        applyEdge (1, hz);
    }

    // The band is already in output, the same buffer processBlock passes as input, so it is scaled
    // in place and the first argument goes unused.
    void ThreeBandMultibandProcessor::processLowBand (const float* const*, float* const* output, int numSamples, int numChannels)
    {
        scaleBand (output, numSamples, numChannels, lowGain);
    }

    void ThreeBandMultibandProcessor::processMidBand (const float* const*, float* const* output, int numSamples, int numChannels)
    {
        scaleBand (output, numSamples, numChannels, midGain);
    }

    void ThreeBandMultibandProcessor::processHighBand (const float* const*, float* const* output, int numSamples, int numChannels)
    {
        scaleBand (output, numSamples, numChannels, highGain);
    }

    void ThreeBandMultibandProcessor::postProcessBands (const float* const*, float* const*, int, int) {}

    void ThreeBandMultibandProcessor::processBlock (const float* const* input, float* const* output,
                                                    int numSamples, int, int numChannels)
    {
        // Channels and samples beyond the band buffers stay in output as they came. Before prepare
        // the buffers are empty, so numSamples becomes 0 and nothing is split.
        numChannels = jmin (numChannels, maxChannels);
        numSamples = jmin (numSamples, lowBand.getNumSamples());

        auto* const* low = lowBand.getArrayOfWritePointers();
        auto* const* mid = midBand.getArrayOfWritePointers();
        auto* const* high = highBand.getArrayOfWritePointers();

        if (numChannels >= 1 && numSamples >= 1)
        {
            // Silence into crossovers that hold only zeros gives silent bands and leaves them
            // so. After a sound their states never settle back to exact zeros, so only a reset
            // (the host's transport stopping, say) brings the split back to rest.
            splitAtRest = splitAtRest && brivane::isSilent (output, numChannels, numSamples);

            for (int c = 0; c < numChannels; ++c)
            {
                if (splitAtRest)
                {
                    // The buffers still hold the previous block and the band methods run
                    // regardless, so the bands need zeroing.
                    for (auto* band : { low, mid, high })
                        FloatVectorOperations::clear (band[c], numSamples);
                    continue;
                }

                for (int i = 0; i < numSamples; ++i)
                {
                    float remainder;
                    crossovers[0].processSample (c, output[c][i], low[c][i], remainder);
                    crossovers[1].processSample (c, remainder, mid[c][i], high[c][i]);
                }
            }
        }

        // Called at rest too, so an override with a state of its own keeps running through
        // silence.
        processLowBand (lowBand.getArrayOfReadPointers(), low, numSamples, numChannels);
        processMidBand (midBand.getArrayOfReadPointers(), mid, numSamples, numChannels);
        processHighBand (highBand.getArrayOfReadPointers(), high, numSamples, numChannels);

        // The sum gains apply whatever a band method did, while lowGain, midGain and highGain act
        // only through those methods.
        if (numChannels >= 1 && numSamples >= 1)
        {
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    output[c][i] = high[c][i] * highSumGain + (mid[c][i] * midSumGain + low[c][i] * lowSumGain);
        }

        postProcessBands (input, output, numSamples, numChannels);
    }

    // Splits and sums without gains, which gives the signal the phase shift of the processed bands
    // so that the two can be mixed. No band buffer is used, so the length is not limited to
    // theirs.
    void ThreeBandMultibandProcessor::processDryPath (const float* const*, float* const* output,
                                                      int numSamples, int, int numChannels)
    {
        numChannels = jmin (numChannels, maxChannels);

        if (numChannels < 1 || numSamples < 1)
            return;

        for (int c = 0; c < numChannels; ++c)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                float low, remainder, mid, high;
                crossovers[2].processSample (c, output[c][i], low, remainder);
                crossovers[3].processSample (c, remainder, mid, high);
                // Adds in the same order as processBlock, so with unit gains both sums round
                // alike.
                output[c][i] = (mid + low) + high;
            }
        }
    }
}
