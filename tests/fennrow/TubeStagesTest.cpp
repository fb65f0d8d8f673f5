/*
 * Feeds the two tube stages and the preamp single samples or short blocks through processImpl and
 * compares the output with known values or with a second run. The tests cover the transfer curves,
 * the gains that drive sets, the 50 ms glide, the rest state, stability at low rates, and
 * independence from block length and channel count. Processing happens in place, so a test that
 * needs its input again hands over a copy. The order of prepare and setDrive matters: a drive set
 * after prepare glides, one set before it does not.
 */
#include <products/fennrow/modules/Kesh12AX7TubeProcessor.h>
#include <products/fennrow/modules/Kesh6U8ATubeProcessor.h>
#include <products/fennrow/modules/OskranKeshProcessor2.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace AudioPlugins;

namespace
{
    // The last field is the channel count, which stays at two even where a test later sends a
    // block of one channel.
    juce::dsp::ProcessSpec makeSpec (double rate, int blockSize = 512)
    {
        return { rate, (juce::uint32) blockSize, 2 };
    }

    // Runs one sample through a stage's block form, in place.
    float runOne (ProcessorBase& stage, float x)
    {
        // x is this function's own copy, so the stage overwrites it here and the caller's sample
        // is left as it was.
        float* channels[] = { &x };
        // The cast is needed because C++ does not convert float** to const float** implicitly.
        // Input and output are the same pointers, which makes the stage work in place.
        stage.processImpl (const_cast<const float**> (channels), channels, 1, 1, 1);
        return x;
    }

    // Both vectors are overwritten with the output. The block length is taken from left alone, so
    // right must be at least as long.
    void runBlock (ProcessorBase& stage, std::vector<float>& left, std::vector<float>& right)
    {
        float* channels[] = { left.data(), right.data() };
        stage.processImpl (const_cast<const float**> (channels), channels, (int) left.size(), 2, 2);
    }
}

TEST (TubeStages, TwelveAX7TransferValues)
{
    Kesh12AX7TubeProcessor stage;
    stage.prepare (makeSpec (88200.0));
    // With both filters bypassed, what remains is the static curve, so the cases can follow one
    // another without a reset between them.
    stage.getDCBlocker().setBypass (true);
    stage.getLowPass().setBypass (true);

    // Pairs of input and expected output. The curve inverts and is lopsided: 1.0 gives about
    // -0.795 but -1.0 gives 0.6, and huge inputs settle at -4.0 on one side and 1.5 on the other.
    const std::pair<float, float> cases[] = { { 0.5f, -0.44147f }, { 1.0f, -0.79518f }, { 3.0f, -1.47940f },
                                              { -1.0f, 0.6f }, { -3.0f, 1.0f }, { 1e6f, -4.0f }, { -1e6f, 1.5f } };
    for (const auto& [in, out] : cases)
        EXPECT_NEAR (runOne (stage, in), out, 1e-4f) << in;
}

TEST (TubeStages, SixU8ATransferValues)
{
    Kesh6U8ATubeProcessor stage;
    stage.prepare (makeSpec (88200.0));
    stage.getDCBlocker().setBypass (true);
    EXPECT_FLOAT_EQ (stage.getBias(), 0.2f);

    // This stage keeps the sign of its input, and zero must come out as zero although the bias is
    // 0.2, so the bias may not show up as an offset.
    const std::pair<float, float> cases[] = { { 1.0f, 0.67557f }, { -1.0f, -0.87214f }, { 10.0f, 1.17677f }, { 0.0f, 0.0f } };
    for (const auto& [in, out] : cases)
    {
        // The stage holds filter state besides the bypassed DC blocker, so it is emptied before
        // each case; otherwise a value would depend on the sample before it.
        stage.reset();
        EXPECT_NEAR (runOne (stage, in), out, 1e-4f) << in;
    }
}

TEST (TubeStages, DriveSetsTheTwoGains)
{
    struct Case { float drive, tubeDb, outputDb; };
    // Output gain is -12 dB times drive, so 0.5 gives -6 dB. The tube gain is far from linear: the
    // expected values fit -80 + 100 * drive^0.25, which at 0.5 is -80 + 84.09 = 4.09 dB.
    for (const auto& c : { Case { 0.0f, -80.0f, 0.0f }, Case { 1.0f, 20.0f, -12.0f }, Case { 0.2096f, -12.336f, -2.515f },
                           Case { 0.5f, 4.089f, -6.0f } })
    {
        OskranKeshProcessor2 preamp;
        // The preamp is not prepared here, so the gains take their new values at once and can be
        // read without running a block.
        preamp.setDrive (c.drive);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (preamp.getTubeGain().getCurrentValue()), c.tubeDb, 0.01) << c.drive;
        EXPECT_NEAR (juce::Decibels::gainToDecibels (preamp.getOutputGain().getCurrentValue()), c.outputDb, 0.01) << c.drive;
    }
}

TEST (TubeStages, PreparedGainsGlideOverFiftyMilliseconds)
{
    OskranKeshProcessor2 preamp;
    // Preparing first is what makes the following setDrive glide instead of jump.
    preamp.prepare (makeSpec (88200.0, 441));
    preamp.setDrive (1.0f);

    std::vector<float> left (441, 0.0f), right (441, 0.0f);
    // Nine blocks cover 9 * 441 = 3969 of the steps, so the glide must still be running after the
    // loop and end exactly with the tenth block.
    for (int block = 0; block < 9; ++block)
    {
        EXPECT_TRUE (preamp.getTubeGain().isSmoothing()) << block;
        runBlock (preamp, left, right);
    }
    // floor (0.05 * 88200) = 4410 steps, ten blocks of 441.
    EXPECT_TRUE (preamp.getTubeGain().isSmoothing());
    runBlock (preamp, left, right);
    EXPECT_FALSE (preamp.getTubeGain().isSmoothing());
    // Full drive means 20 dB and -12 dB: 10^(20/20) = 10 and 10^(-12/20) = 0.251189.
    EXPECT_FLOAT_EQ (preamp.getTubeGain().getCurrentValue(), 10.0f);
    EXPECT_NEAR (preamp.getOutputGain().getCurrentValue(), 0.251189f, 1e-6f);

    // reset clears filters only; drive and gains stay.
    preamp.reset();
    EXPECT_FLOAT_EQ (preamp.getDrive(), 1.0f);
    EXPECT_FLOAT_EQ (preamp.getTubeGain().getCurrentValue(), 10.0f);
}

TEST (TubeStages, SilenceStaysSilentAfterReset)
{
    std::vector<float> left (256, 0.0f), right (256, 0.0f);

    Kesh12AX7TubeProcessor twelve;
    twelve.prepare (makeSpec (88200.0));
    twelve.reset();
    runBlock (twelve, left, right);
    // Negative zero compares equal to 0.0f, so the sign bit is what tells the two apart.
    for (float v : left)
        ASSERT_TRUE (v == 0.0f && std::signbit (v)); // the inversion writes -0.0

    OskranKeshProcessor2 preamp;
    preamp.setDrive (1.0f);
    preamp.prepare (makeSpec (88200.0));
    // The burst goes into the left channel alone and is there to fill the filters; reset must then
    // remove it completely.
    auto noise = brivane::test::noise (256, 2);
    runBlock (preamp, noise, right);
    preamp.reset();
    // The earlier runs wrote their output into these vectors, so they have to be cleared before
    // they can serve as silence again.
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    runBlock (preamp, left, right);
    EXPECT_EQ (brivane::test::peak (left.data(), left.size()), 0.0);
    EXPECT_EQ (brivane::test::peak (right.data(), right.size()), 0.0);
}

// The preamp passes silence on without computing it only while every stage is at rest:
// a stage that still holds any of a burst in any of its filters is not, whichever
// filters run, and a reset brings it to rest.
TEST (TubeStages, AtRestOnlyWithEveryFilterEmpty)
{
    // The second case shows that the 6U8A stage has more to empty than its DC blocker: with that
    // bypassed it must still report a held burst.
    const struct { bool dcBlocking, lowPass; } cases[] { { true, true }, { false, true }, { true, false } };
    for (const auto [dcBlocking, lowPass] : cases)
    {
        SCOPED_TRACE (testing::Message() << "DC blockers " << dcBlocking << ", low-pass " << lowPass);
        Kesh12AX7TubeProcessor twelve;
        Kesh6U8ATubeProcessor six;
        // The casts give the braced list one common element type, which the loop needs to deduce
        // it.
        for (ProcessorBase* stage : { (ProcessorBase*) &twelve, (ProcessorBase*) &six })
            stage->prepare (makeSpec (88200.0));
        twelve.getDCBlocker().setBypass (! dcBlocking);
        six.getDCBlocker().setBypass (! dcBlocking);
        twelve.getLowPass().setBypass (! lowPass);
        EXPECT_TRUE (twelve.atRest());
        EXPECT_TRUE (six.atRest());

        for (ProcessorBase* stage : { (ProcessorBase*) &twelve, (ProcessorBase*) &six })
        {
            auto left = brivane::test::noise (64, 7), right = brivane::test::noise (64, 8);
            runBlock (*stage, left, right);
        }
        EXPECT_FALSE (twelve.atRest());
        EXPECT_FALSE (six.atRest());

        twelve.reset();
        six.reset();
        EXPECT_TRUE (twelve.atRest());
        EXPECT_TRUE (six.atRest());
    }
}

TEST (TubeStages, FixedLowPassesStayStableAtLowCoreRates)
{
    // 14 and 19 kHz cut-offs lie above half of these rates.
    for (double rate : { 16000.0, 22050.0, 32000.0 })
    {
        for (float drive : { 0.0f, 1.0f })
        {
            OskranKeshProcessor2 preamp;
            preamp.prepare (makeSpec (rate));
            preamp.setDrive (drive);
            // The sources stay untouched and each block runs on copies, since runBlock would
            // otherwise feed the output back in as the next input.
            auto left = brivane::test::sine (1000.0, rate, 512, 0.9f);
            auto right = brivane::test::noise (512, 3, 0.9f);
            double peak = 0.0;
            // About one second of signal: at 16000 Hz this is 31 blocks, or 15872 samples, long
            // enough for a growing filter to show.
            for (int block = 0; block < (int) rate / 512; ++block)
            {
                auto l = left, r = right;
                runBlock (preamp, l, r);
                ASSERT_TRUE (brivane::test::allFinite (l.data(), l.size()) && brivane::test::allFinite (r.data(), r.size()))
                    << rate << " Hz, drive " << drive << ", block " << block;
                peak = std::max ({ peak, brivane::test::peak (l.data(), l.size()), brivane::test::peak (r.data(), r.size()) });
            }
            EXPECT_LT (peak, 4.0) << rate;
        }
    }
}

TEST (TubeStages, BlocksLongerThanPreparedRunInParts)
{
    // One preamp takes the 1024 samples within its prepared size, the other must split them into
    // ten parts of 100 and one of 24.
    OskranKeshProcessor2 whole, parts;
    whole.prepare (makeSpec (48000.0, 1024));
    parts.prepare (makeSpec (48000.0, 100));
    // Set after prepare, so the gains glide for 2400 steps at this rate. The splits therefore fall
    // inside the glide, and exact equality demands that it carries on across them.
    whole.setDrive (0.7f);
    parts.setDrive (0.7f);

    auto l1 = brivane::test::noise (1024, 1), r1 = brivane::test::noise (1024, 2);
    auto l2 = l1, r2 = r1;
    runBlock (whole, l1, r1);
    runBlock (parts, l2, r2);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
}

// The stages run both channels in the lanes of one register. A one-channel block must
// give channel 0 what a two-channel block gives it, and leave channel 1's filters as
// they were: the next two-channel block continues channel 1 as if the one-channel
// block had never run.
TEST (TubeStages, OneChannelBlockRunsChannelZeroAndLeavesChannelOne)
{
    const struct
    {
        const char* name;
        // A factory rather than an instance, because the loop below needs three separate stages
        // with equal settings and no shared state.
        std::function<std::unique_ptr<ProcessorBase>()> make;
    } stages[] {
        { "DC blocker", [] { return std::make_unique<DCBlocker>(); } },
        { "low-pass", [] {
              auto filter = std::make_unique<StereoFilterProcessor>();
              // The coefficients are designed for 48000 Hz, the rate at which the loop prepares
              // the stages.
              filter->setCoefficients (juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (48000.0, 3000.0f));
              return filter;
          } },
        { "12AX7", [] { return std::make_unique<Kesh12AX7TubeProcessor>(); } },
        { "6U8A", [] { return std::make_unique<Kesh6U8ATubeProcessor>(); } },
        { "preamp", [] {
              auto preamp = std::make_unique<OskranKeshProcessor2>();
              preamp->setDrive (0.8f); // before prepare: no glide, so the gains do not depend on the blocks run
              return preamp;
          } },
    };

    const auto l1 = brivane::test::noise (300, 1, 2.0f), r1 = brivane::test::noise (300, 2, 2.0f);
    const auto l2 = brivane::test::noise (300, 3, 2.0f), r2 = brivane::test::noise (300, 4, 2.0f);
    const auto l3 = brivane::test::noise (300, 5, 2.0f), r3 = brivane::test::noise (300, 6, 2.0f);

    for (const auto& stage : stages)
    {
        SCOPED_TRACE (stage.name);
        // Three histories are compared over three rounds: mono gets one channel in round two,
        // stereo gets both, and skipping gets no second round at all.
        std::unique_ptr<ProcessorBase> mono = stage.make(), stereo = stage.make(), skipping = stage.make();
        for (auto* s : { mono.get(), stereo.get(), skipping.get() })
            s->prepare (makeSpec (48000.0));

        auto monoL1 = l1, monoR1 = r1, stereoL1 = l1, stereoR1 = r1, skipL1 = l1, skipR1 = r1;
        runBlock (*mono, monoL1, monoR1);
        runBlock (*stereo, stereoL1, stereoR1);
        runBlock (*skipping, skipL1, skipR1);

        auto monoL2 = l2, stereoL2 = l2, stereoR2 = r2;
        float* channel[] = { monoL2.data() };
        mono->processImpl (const_cast<const float**> (channel), channel, (int) monoL2.size(), 1, 1);
        runBlock (*stereo, stereoL2, stereoR2);
        EXPECT_EQ (monoL2, stereoL2);

        // Round three reveals what round two left behind. Channel 0 of mono must match stereo, and
        // its channel 1 must match skipping. The left output of skipping is not compared, since
        // its channel 0 missed a block too.
        auto monoL3 = l3, monoR3 = r3, stereoL3 = l3, stereoR3 = r3, skipL3 = l3, skipR3 = r3;
        runBlock (*mono, monoL3, monoR3);
        runBlock (*stereo, stereoL3, stereoR3);
        runBlock (*skipping, skipL3, skipR3);
        EXPECT_EQ (monoL3, stereoL3);
        EXPECT_EQ (monoR3, skipR3);
        EXPECT_NE (monoR3, stereoR3); // channel 1 of the stereo run saw one more block
    }
}
