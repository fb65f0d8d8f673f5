#include "HalcyraRig.h"

#include <products/halcyra/modules/Halcyra_EQModule.h>
#include <products/halcyra/modules/Halcyra_GainModule.h>
#include <products/halcyra/modules/Halcyra_WidthModule.h>
#include <products/halcyra/modules/HalcyraVelkPluginFactory.h>
#include <products/halcyra/modules/Halcyra_ReverbModule.h>

#include <gtest/gtest.h>
#include <support/Signals.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <limits>

using namespace brivane;
using namespace brivane::test;
using halcyra::test::ModuleRig;

TEST (HalcyraGain, FactorsAndTheirGlide)
{
    Halcyra_GainModule gain ("Output", "Output");
    ModuleRig rig (gain, 1024);
    rig.set (0, -10.0f);
    rig.prepare (44100.0);
    const auto ones = std::vector<float> (2048, 1.0f);

    // Taken at once after prepare; a change glides linearly over 661 samples at 44.1 kHz.
    auto out = rig.run (ones, ones);
    EXPECT_NEAR (out[1][0], 0.316228f, 1.0e-6f);
    rig.set (0, 10.0f);
    out = rig.run (ones, ones);
    EXPECT_NEAR (out[0][330], 0.316228f + (3.162278f - 0.316228f) * 331.0f / 661.0f, 1.0e-4f);
    EXPECT_NEAR (out[0][660], 3.162278f, 1.0e-4f);
    EXPECT_FLOAT_EQ (out[0][2047], 3.162278f);
}

TEST (HalcyraWidth, SumAndDifference)
{
    const auto left = noise (512, 1), right = noise (512, 2);
    const struct { float amount, ownGain, otherGain; } cases[] { { 1.0f, 2.0f, 0.0f }, { 0.0f, 1.0f, 1.0f }, { 0.5f, 1.5f, 0.5f } };
    for (const auto& c : cases)
    {
        Halcyra_WidthModule width;
        ModuleRig rig (width, 512);
        rig.set (0, c.amount);
        rig.prepare (48000.0);
        const auto out = rig.run (left, right);
        for (size_t i = 0; i < 512; ++i)
        {
            ASSERT_NEAR (out[0][i], c.ownGain * left[i] + c.otherGain * right[i], 1.0e-5f) << c.amount;
            ASSERT_NEAR (out[1][i], c.otherGain * left[i] + c.ownGain * right[i], 1.0e-5f) << c.amount;
        }
    }

    // A mono buffer passes unchanged.
    Halcyra_WidthModule width;
    ModuleRig rig (width, 64);
    rig.set (0, 0.3f);
    rig.prepare (44100.0);
    juce::AudioBuffer<float> mono (1, 64);
    mono.copyFrom (0, 0, left.data(), 64);
    rig.info.numSamples = 64;
    width.render (mono, rig.info);
    EXPECT_TRUE (std::equal (left.begin(), left.begin() + 64, mono.getReadPointer (0)));
}

TEST (HalcyraEQ, FlatIsExactAndEachBandLiftsItsCentre)
{
    const auto in = noise (4096, 5, 0.5f);
    {
        Halcyra_EQModule eq;
        ModuleRig rig (eq, 4096);
        rig.prepare (44100.0);
        EXPECT_EQ (rig.run (in, in)[0], in);
    }

    // Each band at +10 dB in turn, with the others flat: 3.162 times the input at its centre.
    const float centres[] { 150.0f, 1000.0f, 3000.0f };
    for (size_t band = 0; band < 3; ++band)
    {
        Halcyra_EQModule eq;
        ModuleRig rig (eq, 8192);
        rig.set (band * 2 + 1, 10.0f);
        rig.prepare (44100.0);
        const auto tone = sine (centres[band], 44100.0, 16384, 0.1f);
        const auto out = rig.run (tone, tone)[0];
        EXPECT_NEAR (toDb (magnitudeAt (out.data() + 8192, 8192, centres[band], 44100.0) / 0.1), 10.0, 0.05) << band;
    }
}

// Silence after a sound, once every band's state has decayed to nothing, comes out as computed,
// and so does the sound after it, a gain glide during the silence included: the bands fed
// zeros against the bands fed the smallest subnormal, which the arithmetic reads as zero with
// denormals off but which is not silence, so every block of it is computed.
TEST (HalcyraEQ, SilenceAfterSoundComesOutAsComputed)
{
    const auto render = [] (float silence)
    {
        juce::ScopedNoDenormals noDenormals;
        Halcyra_EQModule eq;
        ModuleRig rig (eq, 512);
        rig.set (1, 6.0f);
        rig.set (3, -9.0f);
        rig.set (5, 4.0f);
        rig.prepare (48000.0);

        std::vector<std::vector<float>> out (2);
        const auto run = [&] (int soundLeft, int soundRight, int length, unsigned seed)
        {
            auto left = noise ((size_t) length, seed, 0.5f), right = noise ((size_t) length, seed + 1, 0.5f);
            std::fill (left.begin() + std::min (soundLeft, length), left.end(), silence);
            std::fill (right.begin() + std::min (soundRight, length), right.end(), silence);
            const auto part = rig.run (left, right);
            for (size_t c = 0; c < 2; ++c)
                for (const auto s : part[c])
                    out[c].push_back (s == 0.0f ? 0.0f : s);
        };

        run (3000, 5000, 64000, 1);
        rig.set (1, -4.0f);
        run (0, 0, 4096, 3);
        run (2000, 0, 64000, 5);
        run (0, 1500, 4096, 7);
        run (700, 300, 2048, 9);
        return out;
    };
    EXPECT_EQ (render (0.0f), render (std::numeric_limits<float>::denorm_min()));
}

// Gain, width and the reverb's drive pass zeros on untouched while still, their ramps moving
// on: bit for bit what the twin fed the smallest subnormal in place of silence computes,
// through sound, silence with a glide in it, and sound again, in odd blocks.
TEST (HalcyraModules, SilenceAtRestComesOutAsComputed)
{
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<IModule>()> make;
        std::vector<std::pair<size_t, float>> settings, glide;
        int block;
        bool offline;
        size_t silence;
    } cases[] = {
        { "gain", [] { return std::make_unique<Halcyra_GainModule> ("Output", "Output"); }, { { 0, -3.0f } }, { { 0, 7.0f } }, 333, false, 4000 },
        { "width", [] { return std::make_unique<Halcyra_WidthModule>(); }, { { 0, 0.3f } }, { { 0, 0.9f } }, 97, false, 4000 },
        { "drive", [] { return std::make_unique<Halcyra_ReverbModule>(); },
          { { Halcyra_ReverbModule::mode, 2.0f }, { Halcyra_ReverbModule::size, 0.0f }, { Halcyra_ReverbModule::distortion, 0.1f } },
          { { Halcyra_ReverbModule::distortion, 0.6f } }, 500, true, 200000 },
    };
    const auto bits = [] (float x)
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof (b));
        return b;
    };
    for (const auto& c : cases)
    {
        const auto render = [&] (float silence)
        {
            juce::ScopedNoDenormals noDenormals;
            const auto module = c.make();
            ModuleRig rig (*module, c.block, c.offline);
            for (const auto& [index, value] : c.settings)
                rig.set (index, value);
            rig.prepare (48000.0);

            std::vector<std::vector<float>> out (2);
            unsigned seed = 3;
            const auto run = [&] (size_t sound, size_t length)
            {
                auto left = noise (length, seed++, 0.5f), right = noise (length, seed++, 0.5f);
                std::fill (left.begin() + (long) sound, left.end(), silence);
                std::fill (right.begin() + (long) sound, right.end(), silence);
                const auto part = rig.run (left, right);
                for (size_t ch = 0; ch < 2; ++ch)
                    for (const auto s : part[ch])
                        out[ch].push_back (bits (s) == 1 ? 0.0f : s);
            };
            run (3000, 3000 + c.silence);
            for (const auto& [index, value] : c.glide)
                rig.set (index, value);
            run (0, c.silence);
            // A glide that starts from where the rest left the ramp.
            for (const auto& [index, value] : c.settings)
                rig.set (index, value);
            run (1000, 1000 + c.silence);
            return out;
        };
        const auto silent = render (0.0f), twin = render (std::numeric_limits<float>::denorm_min());
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < silent[ch].size(); ++i)
                ASSERT_EQ (bits (silent[ch][i]), bits (twin[ch][i])) << c.name << ", channel " << ch << ", sample " << i;
    }
}

TEST (HalcyraEQ, FrequencyHeldBelowHalfTheRate)
{
    // At 32 kHz a band asked for 20 kHz sits 20 Hz below half the rate, where it stays
    // stable: no state drifts while it sits there, and no burst when it moves away.
    Halcyra_EQModule eq;
    ModuleRig rig (eq, 1024);
    rig.set (4, 20000.0f);
    rig.set (5, 10.0f);
    rig.prepare (32000.0);
    const auto in = noise (32000, 9, 0.25f);
    auto out = rig.run (in, in)[0];
    rig.set (4, 3000.0f);
    const auto moved = rig.run (in, in)[0];
    EXPECT_LT (peak (out.data(), out.size()), 2.0);
    EXPECT_LT (peak (moved.data(), moved.size()), 2.0);
}

TEST (HalcyraFactory, ProductAndChain)
{
    HalcyraVelkPluginFactory factory ("1.0.0");
    const auto info = factory.createProductInfo();
    EXPECT_EQ (info.fullProductName(), "Brivane Halcyra Velk");
    EXPECT_EQ (info.product, "Halcyra Velk");
    EXPECT_EQ (info.defaultPresetName, "Concert Hall");
    EXPECT_EQ (info.shortCode, "brv");
    EXPECT_EQ (info.revision, CoreRevision::reverb);
    EXPECT_EQ (std::make_tuple (info.versionMajor, info.versionMinor, info.versionPatch), std::make_tuple (1, 0, 0));

    const auto chain = factory.createSignalChain();
    const auto other = factory.createSignalChain();
    ASSERT_EQ (chain.size(), 5u);
    const char* const ids[] { "Input", "Halcyra", "EQ", "Width", "Output" };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (chain[i]->getModuleInfo().id, ids[i]);
        EXPECT_EQ (chain[i]->getModuleInfo().name, ids[i]);
        EXPECT_NE (chain[i].get(), other[i].get());
    }
}
