/*
 * Runs the movement and chorus modules singly through ModuleRig and checks their parameter lists,
 * their exact output at depth zero, the glide between oscillator rates and the relation between
 * the two channels. Parameters are set by list position, 0 for mode and 1 for depth; the first
 * test pins down that order and the later ones rely on it. Modules are built afresh for each case,
 * so no delay content or oscillator phase carries over.
 */
#include "ModuleRig.h"

#include <products/fennrow/modules/fennrow_ChorusModule.h>
#include <products/fennrow/modules/fennrow_MovementModule.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

using fennrow::fennrow_ChorusModule;
using fennrow::fennrow_MovementModule;
using fennrow::test::ModuleRig;

namespace
{
    // The sample counts below depend on this rate: 15 ms is 661.5 samples, taken as 661 whole
    // steps.
    constexpr double rate = 44100.0;
    // The linear amplitude factor for one decibel, 10^(1/20).
    const float plusOneDb = 1.12201846f;
}

TEST (ModulationModules, DeclareModeThenDepth)
{
    fennrow_MovementModule movement;
    fennrow_ChorusModule chorus;
    const struct
    {
        brivane::IModule& module;
        const char* id;
        juce::StringArray modes;
    } cases[] { { movement, "Movement", { "Random", "Fixed" } }, { chorus, "Chorus", { "Slow", "Fast" } } };

    for (const auto& c : cases)
    {
        const juce::String id (c.id);
        EXPECT_EQ (c.module.getModuleInfo().id, id);
        EXPECT_EQ (c.module.getModuleInfo().name, id);
        EXPECT_EQ (c.module.getModuleInfo().latencyInSamples, 0);

        // The pointers mode and depth refer to parameters held by this list, so it stays in a
        // local variable that outlives them.
        auto list = c.module.getParameterList();
        ASSERT_EQ (list.size(), 2u);
        auto* mode = dynamic_cast<juce::AudioParameterChoice*> (list.parameters[0].get());
        ASSERT_NE (mode, nullptr);
        EXPECT_EQ (mode->paramID, id + "Mode");
        EXPECT_EQ (mode->name, id + " Mode");
        EXPECT_EQ (mode->choices, c.modes);
        EXPECT_EQ (mode->getIndex(), 0);

        auto* depth = list.parameters[1].get();
        EXPECT_EQ (depth->paramID, id + "Depth");
        EXPECT_EQ (depth->name, id + " Depth");
        EXPECT_EQ (depth->getDefaultValue(), 0.0f);
        // getText takes the normalised value, so 0.25 reads as 25 %.
        EXPECT_EQ (depth->getText (0.25f, 10), "25 %");
    }
}

TEST (MovementModule, DepthZeroDelaysByExactlyOneSampleInEitherMode)
{
    for (const float mode : { 0.0f, 1.0f })
    {
        fennrow_MovementModule movement;
        ModuleRig rig (movement, rate, 256);
        rig.set (0, mode);
        const auto input = brivane::test::noise (2000, 3, 0.8f);
        const auto out = rig.run (input);

        // The delay line starts empty, hence the leading zero. Exact equality leaves no room for
        // interpolation or gain, and 2000 samples in blocks of 256 also cross seven block borders.
        EXPECT_EQ (out[0], 0.0f);
        for (size_t i = 1; i < input.size(); ++i)
            ASSERT_EQ (out[i], input[i - 1]) << "mode " << mode << ", sample " << i;
    }
}

TEST (MovementModule, ModeSwitchGlidesTheOscillatorRatesOverFifteenMilliseconds)
{
    fennrow_MovementModule movement;
    ModuleRig rig (movement, rate, 661);
    // The first block, rendered in the default mode, settles the oscillator on the Random rates,
    // so that the glide below has a known start.
    rig.set (1, 0.5f);
    rig.run (std::vector<float> (661, 0.0f));
    EXPECT_FLOAT_EQ (movement.getOscillator().rate1.current, 0.3f);
    EXPECT_FLOAT_EQ (movement.getOscillator().rate2.current, 5.465f);

    // 0.015 s at 44100 Hz: 661 steps from the Random rates to the Fixed ones.
    rig.set (0, 1.0f);
    rig.run (std::vector<float> (330, 0.0f));
    // An even glide from 5.465 to 11 would stand at about 8.23 after 330 of 661 steps. The wide
    // bounds accept other curves but not a jump or a late start.
    const float halfway = movement.getOscillator().rate2.current;
    EXPECT_GT (halfway, 7.0f);
    EXPECT_LT (halfway, 9.5f);

    // 330 + 331 makes the full 661 steps, so the glide must end with this block. The small
    // tolerances allow for rounding.
    rig.run (std::vector<float> (331, 0.0f));
    EXPECT_NEAR (movement.getOscillator().rate1.current, 0.6f, 1e-4f);
    EXPECT_NEAR (movement.getOscillator().rate2.current, 11.0f, 1e-3f);
    EXPECT_FALSE (movement.getOscillator().rate2.isGliding());
}

TEST (ModulationModules, MovementModulatesBothChannelsAlikeChorusInMirrorImage)
{
    const auto input = brivane::test::sine (1000.0, rate, 44100, 0.5f);

    fennrow_MovementModule movement;
    ModuleRig movementRig (movement, rate, 512);
    movementRig.set (1, 1.0f);
    const auto moved = movementRig.run (input, input);
    EXPECT_EQ (moved[0], moved[1]);

    fennrow_ChorusModule chorus;
    ModuleRig chorusRig (chorus, rate, 512);
    chorusRig.set (1, 1.0f);
    const auto chorused = chorusRig.run (input, input);

    // The triangle sweeps the left delay up while the right one comes down: the
    // channels differ most where the sweep turns, never everywhere alike.
    double difference = 0.0;
    // The largest difference is what counts, since the channels can agree wherever the two sweeps
    // cross.
    for (size_t i = 0; i < input.size(); ++i)
        difference = std::max (difference, (double) std::abs (chorused[0][i] - chorused[1][i]));
    EXPECT_GT (difference, 0.1);
}

TEST (ChorusModule, DepthZeroRaisesTheInputByOneDecibel)
{
    // With no wet share left, only the fixed gain remains, and the mode must make no difference.
    for (const float mode : { 0.0f, 1.0f })
    {
        fennrow_ChorusModule chorus;
        ModuleRig rig (chorus, rate, 512);
        rig.set (0, mode);
        const auto input = brivane::test::noise (3000, 9, 0.7f);
        const auto out = rig.run (input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_FLOAT_EQ (out[i], input[i] * plusOneDb) << i;
    }
}

TEST (ChorusModule, WetShareRisesToHalfAtAQuarterDepth)
{
    // The delayed copy arrives at least 0.64 ms later, so the first output sample of an
    // impulse is the dry share alone.
    const std::pair<float, float> cases[] { { 0.1f, 0.2f }, { 0.2f, 0.4f }, { 0.25f, 0.5f }, { 1.0f, 0.5f } };
    // The wet share is twice the depth, capped at 0.5: depth 0.1 gives 0.2 and a first sample of
    // about 1.122 x 0.8 = 0.898, while 0.25 and 1.0 both give about 0.561.
    for (const auto& [depth, wet] : cases)
    {
        fennrow_ChorusModule chorus;
        ModuleRig rig (chorus, rate, 512);
        // The depth changes after prepare has run with the default of 0, yet the first sample is
        // checked, so the new value must apply at once and not glide in.
        rig.set (1, depth);
        const auto out = rig.run (brivane::test::impulse (512));
        EXPECT_NEAR (out[0], plusOneDb * (1.0f - wet), 1e-6f) << depth;
    }
}
