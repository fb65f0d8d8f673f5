/*
 * Pins down the glide arithmetic of LinearRamp by driving setTarget() and next() and reading its
 * fields between calls. The first target after construction, prepare() or reset() is taken over
 * directly, while a later, different one starts a glide. Repeated float additions can leave a
 * small error at the last step, which the call after it replaces by the exact target. The block
 * test compares blend() with a second ramp stepped by next(), in samples and state.
 */
#include <core/LinearRamp.h>

#include <gtest/gtest.h>

#include <support/Signals.h>

#include <limits>
#include <tuple>
#include <vector>

namespace brivane
{
namespace
{
    struct StepCase
    {
        float seconds;
        double rate;
        // Expected number of steps: time times rate, taken in double and truncated. 0.015f * 48000
        // is just under 720 and gives 719, while 0.05f is stored slightly above 0.05, so 0.05f *
        // 96000 keeps 4800.
        int steps;
    };

    // Ramp times are single precision, just below the nominal values, so the counts
    // fall one short of the nominal products.
    class LinearRampSteps : public ::testing::TestWithParam<StepCase> {};

    TEST_P (LinearRampSteps, GlideTakesTruncatedStepCount)
    {
        const auto c = GetParam();
        LinearRamp ramp (c.seconds, c.rate);
        ramp.setTarget (0.0f);
        ramp.next();
        ramp.setTarget (1.0f);
        EXPECT_EQ (ramp.stepsLeft, c.steps);

        float value = 0.0f;
        for (int i = 0; i < c.steps - 1; ++i)
            value = ramp.next();
        EXPECT_LT (value, 1.0f);
        // The last step lands near 1 but may be off by rounding, so it is compared with current
        // and not with 1.
        EXPECT_EQ (ramp.next(), ramp.current);
        EXPECT_FALSE (ramp.isGliding());
        EXPECT_EQ (ramp.next(), 1.0f); // rounding removed at the end of the glide
    }

    INSTANTIATE_TEST_SUITE_P (RampTimesAndRates, LinearRampSteps,
                              ::testing::Values (StepCase { 0.015f, 44100.0, 661 },
                                                 StepCase { 0.015f, 48000.0, 719 },
                                                 StepCase { 0.015f, 88200.0, 1322 },
                                                 StepCase { 0.015f, 96000.0, 1439 },
                                                 StepCase { 0.025f, 44100.0, 1102 },
                                                 StepCase { 0.025f, 48000.0, 1200 },
                                                 StepCase { 0.05f, 44100.0, 2205 },
                                                 StepCase { 0.05f, 88200.0, 4410 },
                                                 StepCase { 0.05f, 96000.0, 4800 }));

    TEST (LinearRamp, FirstTargetIsTakenAtOnce)
    {
        LinearRamp ramp;
        EXPECT_EQ (ramp.next(), 0.0f); // never given a target
        ramp.setTarget (1.0f);
        EXPECT_TRUE (ramp.isChanging);
        EXPECT_EQ (ramp.next(), 1.0f);
        EXPECT_FALSE (ramp.isChanging);
    }

    TEST (LinearRamp, GlideStepsDownInSinglePrecision)
    {
        LinearRamp ramp;
        ramp.setTarget (1.0f);
        ramp.next();
        ramp.setTarget (0.0f);

        // The default ramp takes 661 steps, as 0.015f at 44100 does. Adding the rounded increment
        // in float repeats the ramp's own error; 1 - i / 661 does not, hence the looser bound for
        // it.
        const float increment = (0.0f - 1.0f) / 661.0f;
        float expected = 1.0f;
        for (int i = 1; i <= 661; ++i)
        {
            expected += increment;
            const float value = ramp.next();
            ASSERT_FLOAT_EQ (value, expected) << "step " << i;
            ASSERT_NEAR (value, 1.0f - (float) i / 661.0f, 1.0e-5f);
        }
        EXPECT_EQ (ramp.next(), 0.0f);
        EXPECT_EQ (ramp.next(), 0.0f);
    }

    TEST (LinearRamp, SameTargetKeepsGlideAndNewTargetRestartsIt)
    {
        LinearRamp ramp;
        ramp.setTarget (0.0f);
        // No next() ran since the first target, yet that target already counts as the start, so
        // this one glides from 0.
        ramp.setTarget (1.0f);
        for (int i = 0; i < 300; ++i)
            ramp.next();

        ramp.setTarget (1.0f);
        EXPECT_EQ (ramp.stepsLeft, 361);

        const float reached = ramp.current;
        // Turning back takes the full 661 steps again, however short the way: from about 0.454
        // down to 0, each step is about -0.00069.
        ramp.setTarget (0.0f);
        EXPECT_EQ (ramp.stepsLeft, 661);
        EXPECT_FLOAT_EQ (ramp.increment, -reached / 661.0f);
    }

    TEST (LinearRamp, PrepareAndResetForgetTheTarget)
    {
        LinearRamp ramp;
        ramp.setTarget (0.2f);
        ramp.setTarget (0.9f);
        ramp.next();

        // Called in mid-glide, prepare() drops glide and value, so next() gives 0 until a target
        // arrives. Later glides use the new rate: 0.015f * 96000 truncates to 1439.
        ramp.prepare (96000.0);
        EXPECT_FALSE (ramp.isSet);
        EXPECT_EQ (ramp.next(), 0.0f);
        ramp.setTarget (0.5f);
        EXPECT_EQ (ramp.next(), 0.5f);
        ramp.setTarget (1.0f);
        EXPECT_EQ (ramp.stepsLeft, 1439);

        ramp.reset();
        EXPECT_EQ (ramp.sampleRate, 96000.0);
        ramp.setTarget (0.25f);
        EXPECT_EQ (ramp.next(), 0.25f);
    }

    TEST (LinearRamp, NaNTargetAlwaysDiffersAndZeroLengthJumps)
    {
        LinearRamp ramp;
        ramp.setTarget (1.0f);
        // NaN compares unequal to every number, itself included, so it never counts as an
        // unchanged target and sets up a full glide.
        ramp.setTarget (std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (ramp.stepsLeft, 661);

        LinearRamp instant (0.0f);
        instant.setTarget (0.0f);
        instant.setTarget (1.0f);
        EXPECT_EQ (instant.next(), 1.0f);
    }
    // A blend steps the ramp once per sample whatever the channels, every channel replaying
    // the same steps: what a twin ramp's next() gives, through a first target, still blocks,
    // glides and the still blocks after them (where the rounding of the steps is dropped), in
    // odd blocks and in place.
    TEST (LinearRamp, BlendTakesTheStepsNextWouldTake)
    {
        // Glides ending one step into a block and at a block's end.
        const std::pair<float, int> blocks[] { { 0.8f, 97 },  { 0.8f, 333 }, { 0.3f, 500 }, { 0.3f, 218 },
                                               { 0.3f, 64 },  { 0.7f, 719 }, { 0.7f, 5 },   { -0.0f, 1 },
                                               { -0.0f, 800 }, { 1.0f, 0 } };
        // A glide lasts 719 steps here. The blocks of 500 and 218 use 718, leaving one for the
        // block of 64; the block of 719 ends with its glide and the 5 samples after it are still.
        // The empty last block must leave its new glide unstepped.
        for (const int channels : { 0, 1, 2 })
        {
            LinearRamp ramp (0.015f, 48000.0), twin (0.015f, 48000.0);
            unsigned seed = 11;
            for (const auto& [target, n] : blocks)
            {
                ramp.setTarget (target);
                twin.setTarget (target);
                std::vector<std::vector<float>> a, b;
                for (int c = 0; c < channels; ++c)
                {
                    a.push_back (test::noise ((size_t) n, seed++));
                    b.push_back (test::noise ((size_t) n, seed++));
                }
                auto expected = a;
                // Each channel replays from this copy; stepping on from the previous channel would
                // advance the twin once per channel and sample.
                const auto start = twin;
                for (int c = 0; c < channels; ++c)
                {
                    twin = start;
                    for (int i = 0; i < n; ++i)
                    {
                        const float m = twin.next();
                        expected[(size_t) c][(size_t) i] = b[(size_t) c][(size_t) i] * m + a[(size_t) c][(size_t) i] * (1.0f - m);
                    }
                }
                // Without channels nothing above stepped the twin, yet blend() still has to
                // advance by n samples.
                if (channels == 0)
                    for (int i = 0; i < n; ++i)
                        twin.next();

                std::vector<float*> pa, pb;
                for (int c = 0; c < channels; ++c)
                {
                    pa.push_back (a[(size_t) c].data());
                    pb.push_back (b[(size_t) c].data());
                }
                ramp.blend (pa.data(), pb.data(), pa.data(), channels, n); // in place over a
                EXPECT_EQ (a, expected) << channels << " channels, target " << target;
                EXPECT_EQ (std::tie (ramp.current, ramp.stepsLeft, ramp.isChanging, ramp.increment),
                           std::tie (twin.current, twin.stepsLeft, twin.isChanging, twin.increment));
            }
        }
    }
}
}
