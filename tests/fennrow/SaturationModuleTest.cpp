/*
 * Checks the saturation module's two modes against a formula, fixed gain figures and stored
 * hashes. A small rig owns the module, the two atomics it reads its parameters from and the buffer
 * it renders in place; tests write the atomics between runs and the module picks the change up at
 * its next block. The first block after prepare takes its settings at once, while later changes
 * glide, so tests of a glide render a block of silence first.
 */
#include <products/fennrow/modules/fennrow_SaturationModule.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using fennrow::fennrow_SaturationModule;

namespace
{
    // Stands in for the processor around one module: it supplies parameter values, prepares the
    // module and feeds it block by block.
    struct SaturationRig
    {
        fennrow_SaturationModule module;
        std::atomic<float> mode { 0.0f }, depth { 0.0f };
        juce::AudioBuffer<float> buffer;
        brivane::RenderInfo info;
        int blockSize;

        SaturationRig (double rate, int blockSizeToUse, int numChannels = 2) : blockSize (blockSizeToUse)
        {
            // The pointers follow the order of the parameter list, mode then depth, and point into
            // this rig, so it has to outlive the module's use of them. Both values are still 0
            // when prepare runs.
            module.getModuleInfo().parameterValues = { &mode, &depth };
            brivane::RenderSpec spec;
            spec.sampleRate = rate;
            spec.numChannels = numChannels;
            spec.maximumBlockSize = blockSize;
            module.prepare (spec);
            buffer.setSize (numChannels, blockSize);
            info.numSamples = blockSize;
        }

        // Renders the signal (the same on every channel) and returns channel 0.
        std::vector<float> run (const std::vector<float>& input)
        {
            // Nothing is reset between calls, so glides and filter memory carry on from one run
            // into the next, as if the inputs were one signal.
            std::vector<float> out (input.size());
            for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
            {
                // The last block may be shorter than the rest; the buffer keeps older samples
                // beyond n, and numSamples tells the module where to stop.
                const int n = (int) std::min ((size_t) blockSize, input.size() - start);
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.copyFrom (c, 0, input.data() + start, n);
                info.numSamples = n;
                module.render (buffer, info);
                std::copy_n (buffer.getReadPointer (0), n, out.data() + start);
            }
            return out;
        }
    };

    // The reference for "Drive" at depth g: a higher depth steepens the tanh and lowers the output
    // to make up for it. At g = 0.5 the slope is 4.9825 and the gain -8 dB; at g = 1 they are
    // 8.965 and -10 dB.
    float driveLaw (float x, float g)
    {
        const double k = (double) g * 2.95 * 2.7 + 1.0;
        return (float) (std::tanh ((double) x * k) * (double) juce::Decibels::decibelsToGain (-4.0f * g - 6.0f));
    }
}

TEST (SaturationModule, DeclaresModeAndDepth)
{
    fennrow_SaturationModule module;
    EXPECT_EQ (module.getModuleInfo().id, "Saturation");
    EXPECT_EQ (module.getModuleInfo().name, "Saturation");

    auto list = module.getParameterList();
    ASSERT_EQ (list.size(), 2u);
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (list.parameters[0].get());
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->paramID, "SaturationMode");
    EXPECT_EQ (mode->name, "Saturation Mode");
    // The order fixes the raw values the other tests write: 0 is "Tube", 1 is "Drive".
    EXPECT_EQ (mode->choices, (juce::StringArray { "Tube", "Drive" }));
    EXPECT_EQ (mode->getIndex(), 0);

    auto* depth = list.parameters[1].get();
    EXPECT_EQ (depth->paramID, "SaturationDepth");
    EXPECT_EQ (depth->name, "Saturation Depth");
    EXPECT_EQ (depth->getNormalisableRange().start, 0.0f);
    EXPECT_EQ (depth->getNormalisableRange().end, 1.0f);
    EXPECT_EQ (depth->getDefaultValue(), 0.0f);
    EXPECT_EQ (depth->getText (0.5f, 10), "50 %");
}

TEST (SaturationModule, DepthZeroLeavesTheBlockUntouchedInEitherMode)
{
    for (float mode : { 0.0f, 1.0f })
    {
        SaturationRig rig (88200.0, 512);
        rig.mode = mode;
        const auto input = brivane::test::noise (4096, 5, 0.9f);
        // The comparison is exact, so at depth zero no gain, filter or delay may touch the
        // samples.
        EXPECT_EQ (rig.run (input), input) << mode;
    }
}

TEST (SaturationModule, DriveAtFullDepthFollowsTheTanhLaw)
{
    SaturationRig rig (88200.0, 512);
    rig.mode = 1.0f;
    rig.depth = 1.0f;
    const auto input = brivane::test::sine (441.0, 88200.0, 4096);
    // Depth was set before the first block, so the law must hold from sample 0, with no glide up
    // from zero.
    const auto out = rig.run (input);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], driveLaw (input[i], 1.0f)) << i;
    EXPECT_NEAR (brivane::test::peak (out.data(), out.size()), std::tanh (8.965) * 0.316228, 1e-4);
}

TEST (SaturationModule, DepthStepRampsTheMixOverFifteenMilliseconds)
{
    // 0.015 s at 88200 Hz is 1322 steps; depth and mix glide together in "Drive".
    SaturationRig rig (88200.0, 512);
    rig.mode = 1.0f;
    const auto input = brivane::test::sine (300.0, 88200.0, 3000, 0.8f);
    // Uses up the first block at depth 0; without it the step below would take effect at once
    // instead of gliding.
    rig.run (std::vector<float> (512, 0.0f));
    rig.depth = 1.0f;
    const auto out = rig.run (input);

    for (size_t i = 0; i < out.size(); ++i)
    {
        // The glide moves before a sample uses it, so sample 0 already has 1/1322. At i = 660 g is
        // 0.5: half input, half the law, itself taken at depth 0.5.
        const float g = std::min (1.0f, (float) (i + 1) / 1322.0f);
        const float expected = input[i] * (1.0f - g) + driveLaw (input[i], g) * g;
        ASSERT_NEAR (out[i], expected, 2e-5f) << i;
    }
    // The glide's last step lands within rounding of 1; the next sample holds it exactly.
    for (size_t i = 1322; i < out.size(); ++i)
        ASSERT_EQ (out[i], driveLaw (input[i], 1.0f)) << i;
}

TEST (SaturationModule, TubeDepthSetsDriveAndTheStageGlidesOverFiftyMilliseconds)
{
    SaturationRig rig (88200.0, 441);
    rig.run (std::vector<float> (441, 0.0f));
    rig.depth = 0.1f;
    const auto input = brivane::test::sine (300.0, 88200.0, 441 * 9, 0.5f);
    rig.run (input);

    const auto& tube = rig.module.getTubeStage();
    EXPECT_NEAR (tube.getDrive(), 0.2096f, 1e-4f);
    EXPECT_TRUE (tube.getTubeGain().isSmoothing()); // 4410 steps, 3969 taken

    // The tenth block of 441 takes the remaining steps, 4410 in all, so the glide ends exactly
    // here.
    rig.run (std::vector<float> (441, 0.0f));
    EXPECT_FALSE (tube.getTubeGain().isSmoothing());
    EXPECT_NEAR (juce::Decibels::gainToDecibels (tube.getTubeGain().getCurrentValue()), -12.33f, 0.01f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (tube.getOutputGain().getCurrentValue()), -2.52f, 0.01f);

    // "Drive" freezes the tube gains; back in "Tube" they continue where they were.
    rig.depth = 1.0f;
    rig.mode = 1.0f;
    rig.run (input);
    EXPECT_NEAR (tube.getDrive(), 0.2096f, 1e-4f);
    EXPECT_FALSE (tube.getTubeGain().isSmoothing());
    rig.mode = 0.0f;
    // Had the glide to the new depth run on during "Drive", its 3969 samples and these 441 would
    // have finished it. Still smoothing therefore shows that it began only now, from the old gain.
    rig.run (std::vector<float> (441, 0.0f));
    EXPECT_TRUE (tube.getTubeGain().isSmoothing());
    EXPECT_GT (tube.getTubeGain().getCurrentValue(), juce::Decibels::decibelsToGain (-12.33f));
    EXPECT_LT (tube.getTubeGain().getCurrentValue(), 10.0f);
}

TEST (SaturationModule, TubeModeStaysFiniteAtLowCoreRatesWithoutAllocating)
{
    for (double rate : { 16000.0, 32000.0 })
    {
        SaturationRig rig (rate, 256);
        rig.depth = 1.0f;
        // One block is played over and over: 256 samples hold 16 whole cycles at 16 kHz and 8 at
        // 32 kHz, so the tone joins up without a jump.
        const auto input = brivane::test::sine (1000.0, rate, 256, 0.9f);
        std::size_t allocations = 0;
        for (int block = 0; block < (int) rate / 256; ++block)
        {
            // Rendering overwrites the buffer, so it is refilled each time, before the scope
            // opens, to count the module's allocations alone.
            for (int c = 0; c < 2; ++c)
                rig.buffer.copyFrom (c, 0, input.data(), 256);
            brivane::test::RealtimeScope scope;
            rig.module.render (rig.buffer, rig.info);
            allocations += scope.allocations();
            ASSERT_TRUE (brivane::test::allFinite (rig.buffer.getReadPointer (0), 256)) << rate << " block " << block;
        }
        EXPECT_EQ (allocations, 0u);
        // Guards against a stage that passes the finite check by going silent.
        EXPECT_GT (brivane::test::peak (rig.buffer.getReadPointer (1), 256), 0.1);
    }
}

// Sound, silence long enough for the stages to come to rest (the rest path), silence of
// -0.0, a depth change in silence, sound again, in odd blocks: hashed to the sign of each
// zero, the figures the module gave before it had a rest path.
TEST (SaturationModule, SilenceAtRestKeepsWhatTheFullPathGave)
{
    struct Case
    {
        float mode, depth, laterDepth;
        int blockSize;
        std::uint64_t expected;
    };
    const Case cases[] {
        { 0.0f, 0.1f, 0.6f, 511, 0x3a570ad82bc3e85full }, { 0.0f, 0.8f, 0.2f, 64, 0xe0b31d03a28e37dfull },
        { 1.0f, 0.1f, 0.6f, 333, 0xaf9c70bf2df47e72ull }, { 1.0f, 0.8f, 0.0f, 512, 0x750040dc9bbe638ull },
    };

    for (const auto& c : cases)
    {
        SaturationRig rig (96000.0, c.blockSize);
        rig.mode = c.mode;
        rig.depth = c.depth;

        const auto burst = brivane::test::noise (20000, 11, 0.8f);
        std::vector<float> out;
        const auto play = [&] (const std::vector<float>& input)
        {
            const auto part = rig.run (input);
            out.insert (out.end(), part.begin(), part.end());
        };
        play (burst);
        // About two seconds at 96 kHz.
        play (std::vector<float> (200000, 0.0f));
        play (std::vector<float> (3000, -0.0f));
        rig.depth = c.laterDepth;
        // At 30000 samples this outlasts both the 15 ms and the 50 ms glide. If the rest path
        // failed to move the gains on, the next burst would come out different.
        play (std::vector<float> (30000, 0.0f));
        play (burst);
        play (std::vector<float> (200000, 0.0f));

        std::uint64_t sum = 1469598103934665603ull;
        for (const float x : out)
        {
            std::uint32_t bits;
            // Hashing the bits rather than the values tells -0.0 from 0.0, which compare as equal
            // floats. The sum also depends on the order of the samples, and its product wraps at
            // 64 bits.
            std::memcpy (&bits, &x, sizeof (bits));
            sum = (sum ^ bits) * 1099511628211ull;
        }
        EXPECT_EQ (sum, c.expected) << c.mode << " " << c.depth << ": 0x" << std::hex << sum;
    }
}
