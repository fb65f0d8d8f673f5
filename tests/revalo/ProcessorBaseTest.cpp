/*
 * Checks the gain ramp of QVTProcessorBase, its splitting of long blocks and its tempo limits,
 * then a stereo filter that must leave samples alone. The fade tests send silence through a
 * processor whose processed signal is 1, so each output sample is the gain at that step. The
 * ramp's position lives in the processor and moves on with each block, so expected values depend
 * on the number and lengths of the blocks sent before.
 */
#include <gtest/gtest.h>
#include <support/RealtimeCheck.h>

#include <products/revalo/QVTStereoFilterProcessor.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Its processed signal is a constant 1: with a silent input, a faded block shows the gain itself.
    struct ConstantProcessor : juce::QVTProcessorBase
    {
        using juce::QVTProcessorBase::prepare;
        // The using line above keeps the base's two-argument overload visible beside this
        // override; without it neither this call nor the one in prepared would compile.
        void prepare (const juce::dsp::ProcessSpec& spec) override { prepare ((int) spec.maximumBlockSize, spec.sampleRate); }
        void reset() override {}

        void processBlock (const float* const*, float* const* output, int n, int, int numChannels) override
        {
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    output[c][i] = 1.0f;
        }

        void processContext (juce::dsp::ProcessContextReplacing<float> context) override
        {
            context.getOutputBlock().fill (1.0f);
        }

        void fadeOutFinished() override { ++fadeOuts; }

        int fadeOuts = 0;
    };

    // The pointers in channels lead into this object's own vectors, which are declared first and
    // so exist by then. A copy would still point at the source's samples.
    struct StereoBlock
    {
        explicit StereoBlock (int n, float value = 0.0f) : left ((size_t) n, value), right ((size_t) n, value) {}
        std::vector<float> left, right;
        float* channels[2] { left.data(), right.data() };
    };

    // One block of silence (stereo) through the fade; returns the left output.
    std::vector<float> run (juce::QVTProcessorBase& p, int n)
    {
        StereoBlock block (n);
        p.processWithFade (block.channels, block.channels, n, 2, 2);
        return block.left;
    }

    ConstantProcessor prepared (float fadeIn, float fadeOut)
    {
        ConstantProcessor p;
        p.fadeInSeconds = fadeIn;
        p.fadeOutSeconds = fadeOut;
        p.prepare (512, 44100.0);
        return p;
    }
}

TEST (ProcessorBaseFade, TenMillisecondsIs440StepsAndEachBlockTakesOneMoreThanItsLength)
{
    auto p = prepared (0.01f, 0.01f);
    p.setEnabled (false);

    StereoBlock block (64);
    size_t allocations = 0, locks = 0;
    {
        // Only the processing call runs inside the scope: the block is built before it, and the
        // counts are copied out so that the checks come after it.
        brivane::test::RealtimeScope scope;
        p.processWithFade (block.channels, block.channels, 64, 2, 2);
        allocations = scope.allocations();
        locks = scope.locks();
    }
    const auto& first = block.left;
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);

    const float step = 1.0f / 440.0f;
    EXPECT_NEAR (first[0], 1.0f - step, 1e-6f);
    EXPECT_NEAR (first[63], 1.0f - 64.0f * step, 1e-5f);
    // The first block used 64 steps for its samples and one more, so this one opens on step 66.
    EXPECT_NEAR (run (p, 64)[0], 1.0f - 66.0f * step, 1e-5f);

    // 440 steps at 65 a block: the seventh block ends the fade, and only it reports so.
    for (int b = 0; b < 5; ++b)
        run (p, 64);
    EXPECT_EQ (p.fadeOuts, 1);

    // Once the fade is over the input must come back as it went in: 0.25, not the 1 that
    // processing would write.
    StereoBlock untouched (64, 0.25f);
    p.processWithFade (untouched.channels, untouched.channels, 64, 2, 2);
    EXPECT_EQ (untouched.left[10], 0.25f);
    EXPECT_EQ (p.fadeOuts, 1);
}

TEST (ProcessorBaseFade, ReversalContinuesWithEqualTimesAndRestartsFromZeroWithDifferentOnes)
{
    struct Case { float fadeIn, fadeOut, expectedFirst; };
    // Two blocks of 64 leave the gain at 1 - 130/440; a new ramp covers the rest in 440 steps.
    const float left = 130.0f / 440.0f;
    // Equal times give 1 - 0.29545 + 0.29545 / 440 = 0.70513, one step up from where the fall
    // stopped. With 20 ms against 10 the first sample is 1/882, one step up from zero.
    for (const auto& c : { Case { 0.01f, 0.01f, 1.0f - left + left / 440.0f },
                           Case { 0.02f, 0.01f, 1.0f / 882.0f } })
    {
        auto p = prepared (c.fadeIn, c.fadeOut);
        p.setEnabled (false);
        run (p, 64);
        run (p, 64);
        p.setEnabled (true);
        EXPECT_NEAR (run (p, 64)[0], c.expectedFirst, 1e-5f) << "fade in " << c.fadeIn;
    }
}

TEST (ProcessorBaseFade, EmptyBlockTakesOneStepAndWritesNothing)
{
    auto p = prepared (0.01f, 0.01f);
    p.setEnabled (false);
    // With no samples and no channels the null pointers must not be read. The call still uses up
    // step 1, so the next block opens on step 2.
    p.processWithFade (nullptr, nullptr, 0, 2, 0);
    EXPECT_NEAR (run (p, 64)[0], 1.0f - 2.0f / 440.0f, 1e-6f);
}

TEST (ProcessorBaseFade, ContextFormMatchesBlockForm)
{
    auto a = prepared (0.01f, 0.01f);
    auto b = prepared (0.01f, 0.01f);
    a.setEnabled (false);
    b.setEnabled (false);

    const auto expected = run (a, 100);
    StereoBlock block (100);
    juce::dsp::AudioBlock<float> audio (block.channels, 2, 100);
    b.process (juce::dsp::ProcessContextReplacing<float> (audio));

    EXPECT_EQ (block.left, expected);
}

TEST (ProcessorBase, BlocksLongerThanPreparedRunInChunksThroughAFade)
{
    // During a fade each block takes one step more than its length, and the fade's scratch
    // holds the prepared size: a long block goes through as the blocks of that size would.
    auto chunked = prepared (0.01f, 0.01f);
    auto reference = prepared (0.01f, 0.01f);
    chunked.prepare (64, 44100.0);
    reference.prepare (64, 44100.0);
    chunked.setEnabled (false);
    reference.setEnabled (false);

    const auto out = run (chunked, 200);
    std::vector<float> expected;
    // 200 = 3 x 64 + 8. Taken as a single block, the last sample would sit on step 200 instead of
    // 203.
    for (const int n : { 64, 64, 64, 8 })
    {
        const auto part = run (reference, n);
        expected.insert (expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ (out, expected);
    EXPECT_NEAR (out.back(), 1.0f - 203.0f / 440.0f, 1e-5f); // 3 x 65 steps, then 8 of the last 9
}

TEST (ProcessorBase, TempoIgnoresNonsenseAndIsClamped)
{
    struct Case { double tempo, expected; };
    ConstantProcessor p;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // One processor takes the cases in order, so a tempo set by one is still there for the next.
    // The three ignored values come first, while bpm is 120.
    for (const auto& c : { Case { 0.0, 120.0 }, Case { -120.0, 120.0 }, Case { nan, 120.0 }, Case { 90.0, 90.0 },
                           Case { 1.0, 20.0 }, Case { 1.0e7, 999.0 }, Case { inf, 999.0 } })
    {
        p.setBpm (c.tempo);
        EXPECT_EQ (p.bpm, c.expected) << "tempo " << c.tempo;
    }
}

TEST (StereoFilter, DefaultFiltersPassAndNoChannelsTouchNothing)
{
    juce::QVTStereoFilterProcessor filter;
    filter.prepare (juce::dsp::ProcessSpec { 44100.0, 64, 2 });
    filter.reset();

    StereoBlock block (64);
    for (int i = 0; i < 64; ++i)
        block.left[(size_t) i] = block.right[(size_t) i] = std::sin (0.1f * (float) i);
    const auto input = block.left;

    filter.processWithFade (block.channels, block.channels, 64, 2, 2);
    EXPECT_EQ (block.left, input);

    // The sine turns 0.1 radians a sample, about 702 Hz, so a 100 Hz low-pass would plainly change
    // it if the call with zero channels filtered anything.
    filter.filters[0].coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (44100.0, 100.0f);
    filter.reset();
    filter.processBlock (block.channels, block.channels, 64, 2, 0);
    EXPECT_EQ (block.left, input);
}
