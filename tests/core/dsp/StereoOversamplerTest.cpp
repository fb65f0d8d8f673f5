#include <core/dsp/StereoFirOversampler.h>
#include <core/dsp/StereoOversampler.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace brivane;

namespace
{
    bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
}

// Both channels and both allpass paths in one register must give the framework's
// polyphase IIR oversampling sample for sample, bit for bit: up, down (with the
// fractional delay that makes the latency whole) and the state carried between
// blocks of any size, including quiet passages where the state snaps to zero.
TEST (StereoOversampler, MatchesTheFrameworksPolyphaseOversamplingBitForBit)
{
    for (int order : { 1, 2, 3 })
    {
        SCOPED_TRACE (testing::Message() << "order " << order);
        juce::dsp::Oversampling<float> reference (2, (size_t) order, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, true);
        StereoOversampler lanes (order);
        constexpr int maxBlock = 300;
        reference.initProcessing (maxBlock);
        lanes.initProcessing (maxBlock);
        ASSERT_EQ (lanes.getFactor(), 1 << order);
        EXPECT_TRUE (sameBits (lanes.getLatencyInSamples(), reference.getLatencyInSamples()));

        auto left = test::noise (4000, 11), right = test::noise (4000, 12, 0.25f);
        // A silent stretch lets the filter states decay towards the snapping threshold.
        std::fill (left.begin() + 1500, left.begin() + 2600, 0.0f);
        std::fill (right.begin() + 1500, right.begin() + 2600, 0.0f);

        juce::AudioBuffer<float> block (2, maxBlock);
        std::vector<float> outLeft (maxBlock), outRight (maxBlock);
        const int sizes[] = { 300, 1, 37, 256, 5, 128 };
        for (size_t start = 0, b = 0; start < left.size(); ++b)
        {
            const int n = (int) std::min<size_t> ((size_t) sizes[b % std::size (sizes)], left.size() - start);
            block.copyFrom (0, 0, left.data() + start, n);
            block.copyFrom (1, 0, right.data() + start, n);
            auto up = reference.processSamplesUp (juce::dsp::AudioBlock<float> (block).getSubBlock (0, (size_t) n));
            float* pairs = lanes.processSamplesUp (left.data() + start, right.data() + start, n);
            ASSERT_EQ ((int) up.getNumSamples(), n << order);
            for (int k = 0; k < (n << order); ++k)
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE (sameBits (pairs[2 * k + c], up.getSample (c, k))) << "up, block " << b << " sample " << k << " channel " << c;

            // Whatever happens at the high rate happens to both.
            for (int k = 0; k < (n << order); ++k)
                for (int c = 0; c < 2; ++c)
                {
                    const float v = up.getSample (c, k) * 1.7f;
                    up.setSample (c, k, v);
                    pairs[2 * k + c] = v;
                }

            auto down = juce::dsp::AudioBlock<float> (block).getSubBlock (0, (size_t) n);
            reference.processSamplesDown (down);
            lanes.processSamplesDown (outLeft.data(), outRight.data(), n);
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE (sameBits (outLeft[(size_t) i], block.getSample (0, i))) << "down, block " << b << " sample " << i;
                ASSERT_TRUE (sameBits (outRight[(size_t) i], block.getSample (1, i))) << "down, block " << b << " sample " << i;
            }
            start += (size_t) n;
        }
    }
}

// The processor's 2x FIR oversampling, both channels in one register and its delay
// lines sliding over a history: the framework's samples bit for bit, across blocks of
// any size, at both quality settings, and through silences long enough to empty the
// delay lines.
TEST (StereoFirOversampler, MatchesTheFrameworksEquirippleOversamplingBitForBit)
{
    for (bool maximumQuality : { true, false })
    {
        SCOPED_TRACE (testing::Message() << "maximum quality " << maximumQuality);
        juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, maximumQuality, false);
        StereoFirOversampler lanes (maximumQuality);
        constexpr int maxBlock = 300;
        reference.initProcessing (maxBlock);
        lanes.initProcessing (maxBlock);
        EXPECT_TRUE (sameBits (lanes.getLatencyInSamples(), reference.getLatencyInSamples()));

        auto left = test::noise (3000, 13), right = test::noise (3000, 14, 0.3f);
        std::fill (left.begin() + 1200, left.begin() + 2100, 0.0f);
        std::fill (right.begin() + 1200, right.begin() + 2100, 0.0f);
        juce::AudioBuffer<float> block (2, maxBlock);
        std::vector<float> high[2] = { std::vector<float> (2 * maxBlock), std::vector<float> (2 * maxBlock) };
        std::vector<float> out[2] = { std::vector<float> (maxBlock), std::vector<float> (maxBlock) };
        const int sizes[] = { 300, 1, 37, 256, 5, 128 };
        for (size_t start = 0, b = 0; start < left.size(); ++b)
        {
            const int n = (int) std::min<size_t> ((size_t) sizes[b % std::size (sizes)], left.size() - start);
            block.copyFrom (0, 0, left.data() + start, n);
            block.copyFrom (1, 0, right.data() + start, n);
            auto up = reference.processSamplesUp (juce::dsp::AudioBlock<float> (block).getSubBlock (0, (size_t) n));
            lanes.processSamplesUp (left.data() + start, right.data() + start, n);
            const float* mine[] = { lanes.upLeft(), lanes.upRight() };
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 2 * n; ++k)
                {
                    ASSERT_TRUE (sameBits (mine[c][k], up.getSample (c, k))) << "up, block " << b << " sample " << k << " channel " << c;
                    high[c][(size_t) k] = up.getSample (c, k) * -0.8f;
                    up.setSample (c, k, high[c][(size_t) k]);
                }

            auto down = juce::dsp::AudioBlock<float> (block).getSubBlock (0, (size_t) n);
            reference.processSamplesDown (down);
            lanes.processSamplesDown (high[0].data(), high[1].data(), out[0].data(), out[1].data(), n);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (out[c][(size_t) i], block.getSample (c, i))) << "down, block " << b << " sample " << i << " channel " << c;
            start += (size_t) n;
        }
    }
}
