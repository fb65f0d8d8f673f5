/*
 * Drives the resampler and side-chain modules on their own, outside the processor, at the rate the
 * chain runs at. Each test wraps a module in a rig, writes plain parameter values by index,
 * renders a known signal and then reads either the output or the module's own state. Settings are
 * checked after a render, since the module needs a block in which to take them up.
 */
#include "ModuleRig.h"

#include <products/fennrow/modules/fennrow_ResamplerModule.h>
#include <products/fennrow/modules/fennrow_SideChainModule.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

using fennrow::fennrow_ResamplerModule;
using fennrow::fennrow_SideChainModule;
using fennrow::test::ModuleRig;

namespace
{
    // The rate the chain sees when a 44.1 kHz host is oversampled twice.
    constexpr double coreRate = 88200.0;

    // Indices for the rig's set, in the order in which the module declares its parameters;
    // reordering the declaration shifts them.
    enum : size_t { sampleRate, preFilter, postFilter, highPass };
}

TEST (ResamplerModule, DeclaresItsFourParameters)
{
    fennrow_ResamplerModule module;
    EXPECT_EQ (module.getModuleInfo().id, "Resampler");
    EXPECT_EQ (module.getModuleInfo().name, "Resampler");

    auto list = module.getParameterList();
    const struct
    {
        const char* id;
        const char* name;
        float defaultPlain;
    } expected[] { { "ResamplerSampleRate", "Resample Freq", 44100.0f },
                   { "ResamplerPreFilter", "Pre Filter", 1.0f },
                   { "ResamplerPostFilter", "Post Filter", 1.0f },
                   { "ResamplerHighPassFilter", "HPF", 0.0f } };

    ASSERT_EQ (list.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        auto* p = list.parameters[i].get();
        EXPECT_EQ (p->paramID, expected[i].id);
        EXPECT_EQ (p->name, expected[i].name);
        // JUCE keeps the default normalised to 0..1, so it is turned back into plain units before
        // the comparison.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), expected[i].defaultPlain) << expected[i].id;
    }
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (list.parameters[1].get()), nullptr);
    EXPECT_FLOAT_EQ (list.parameters[0]->getNormalisableRange().start, 44.1f);
}

TEST (ResamplerModule, LatencyIsKnownAtPrepareAndTheSameAtEverySetting)
{
    fennrow_ResamplerModule module;
    ModuleRig rig (module, coreRate, 512);

    const int latency = module.getModuleInfo().latencyInSamples;
    EXPECT_GT (latency, 0);
    EXPECT_EQ (latency, (int) module.getResampler().getLatencyInSamples());

    // Columns follow the declared order: rate, pre-filter, post-filter, high-pass. The last row
    // sits on the lowest rate the range allows.
    const float settings[][4] { { 44100, 1, 1, 0 }, { 8000, 1, 1, 1 }, { 100, 0, 0, 0 }, { 44.1f, 0, 1, 1 } };
    for (const auto& s : settings)
    {
        for (size_t i = 0; i < 4; ++i)
            rig.set (i, s[i]);
        rig.run (brivane::test::noise (1024, 2));
        EXPECT_EQ (module.getModuleInfo().latencyInSamples, latency) << s[0];
        // Exact on purpose: the target is the float setting widened to double, so 44.1f is not
        // compared with the double 44.1. The filter frequency is half the rate, 4000 Hz for 8000.
        EXPECT_EQ (module.getResampler().targetRate, (double) s[0]);
        EXPECT_EQ (module.getResampler().filterFrequency, s[0] * 0.5f);
        EXPECT_EQ (module.getResampler().preFilterOn, s[1] != 0.0f);
        EXPECT_EQ (module.getResampler().postFilterOn, s[2] != 0.0f);
    }
}

TEST (ResamplerModule, HighPassAt174HzWithoutAPeak)
{
    // Filters off: what is left is the hold at 44.1 kHz and the high-pass.
    const auto levelAt = [] (double frequency, bool highPassOn)
    {
        fennrow_ResamplerModule module;
        ModuleRig rig (module, coreRate, 512);
        rig.set (preFilter, 0.0f);
        rig.set (postFilter, 0.0f);
        rig.set (highPass, highPassOn ? 1.0f : 0.0f);
        const auto out = rig.run (brivane::test::sine (frequency, coreRate, 88200));
        // Drops the first half second, in which the filter starts up; the half second kept holds
        // 20 whole cycles at 40 Hz and 87 at 174 Hz.
        const std::vector<float> settled (out.begin() + 44100, out.end());
        return brivane::test::toDb (brivane::test::magnitudeAt (settled, frequency, coreRate));
    };

    EXPECT_NEAR (levelAt (40.0, false), 0.0, 0.2);
    EXPECT_LT (levelAt (40.0, true), -20.0);
    EXPECT_NEAR (levelAt (174.0, true), -6.02, 0.3); // damping 1: half the level at the cutoff
    // With less damping the response would bulge just above the cutoff, so these points must not
    // rise over unity.
    for (const double frequency : { 250.0, 400.0, 1000.0, 3000.0 })
        EXPECT_LT (levelAt (frequency, true), 0.05) << frequency;
    EXPECT_NEAR (levelAt (3000.0, true), 0.0, 0.2);
}

TEST (SideChainModule, AddsTheSideBufferOnlyWhenItHoldsSomething)
{
    fennrow_SideChainModule module;
    EXPECT_EQ (module.getModuleInfo().id, "SideChain");
    EXPECT_EQ (module.getParameterList().size(), 0u);

    ModuleRig rig (module, coreRate, 64);
    const auto input = brivane::test::noise (64, 4, 0.5f);
    const auto side = brivane::test::noise (64, 5, 0.25f);

    // Cleared side buffer: the block passes as it is.
    rig.buffer.copyFrom (0, 0, input.data(), 64);
    rig.buffer.copyFrom (1, 0, input.data(), 64);
    rig.renderBlock (64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (rig.buffer.getSample (1, i), input[(size_t) i]);

    // The main buffer still holds the input, because the block before passed it unchanged, so the
    // sum can be checked against the same samples.
    rig.info.auxBuffer.copyFrom (1, 0, side.data(), 64);
    rig.info.numSamples = 64;
    module.render (rig.buffer, rig.info);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (rig.buffer.getSample (1, i), input[(size_t) i] + side[(size_t) i]);

    // A block flagged silent takes a copy.
    rig.buffer.clear();
    module.render (rig.buffer, rig.info);
    // JUCE would copy zeros from a buffer still flagged as cleared, so the flag has to drop once
    // samples are written.
    EXPECT_FALSE (rig.buffer.hasBeenCleared());
    EXPECT_EQ (rig.buffer.getSample (1, 10), side[10]);
}
