#include "EngineFixture.h"

#include <support/Signals.h>

#include <cmath>

using engine_test::Engine;
using engine_test::Signal;

namespace
{
    constexpr int kRate = 48000;

    // Noise whose energy falls 60 dB in rt60 seconds.
    std::vector<float> diffuseDecay (size_t length, double rt60, unsigned seed)
    {
        auto ir = brivane::test::noise (length, seed, 0.5f);
        for (size_t i = 0; i < length; ++i)
            ir[i] *= static_cast<float> (std::pow (10.0, -3.0 * static_cast<double> (i) / (rt60 * kRate)));
        return ir;
    }

    Signal processedResponse (ehalcyraIf& engine)
    {
        int length = 0, channels = 0;
        EXPECT_EQ (engine.GetProcessImpulseResponse (nullptr, &length, &channels), 5000003);
        Signal out (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length), 0.0f));
        std::vector<float*> p;
        for (auto& c : out)
            p.push_back (c.data());
        EXPECT_EQ (engine.GetProcessImpulseResponse (p.data(), &length, &channels), 0);
        return out;
    }

    double windowRms (const std::vector<float>& v, size_t centre, size_t half)
    {
        return brivane::test::rms (v.data() + centre - half, 2 * half);
    }
}

// Unstretched, unfiltered parts merge back into the loaded response whatever the
// split and the crossfade.
TEST (Preparation, UnchangedPartsGiveBackTheLoadedResponse)
{
    struct Case { float split, crossfade; };
    for (const Case c : { Case { -1.0f, 0.05f }, Case { 0.0f, 0.05f }, Case { 0.3f, 0.0f }, Case { 0.5f, 1.0f }, Case { 1.0f, 0.2f } })
    {
        SCOPED_TRACE (testing::Message() << "split " << c.split << " crossfade " << c.crossfade);
        Engine e (kRate, 2, 256);
        const Signal ir { diffuseDecay (30000, 0.3, 1), diffuseDecay (30000, 0.3, 2) };
        ASSERT_EQ (e.load (ir, kRate), 0);
        e.prepare();
        if (c.split >= 0.0f)
            e.engine->SetParameter (101, c.split);
        e.engine->SetParameter (111, c.crossfade);
        e.prepare();

        const auto out = processedResponse (*e.engine);
        ASSERT_EQ (out[0].size(), ir[0].size());
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < ir[ch].size(); ++i)
                ASSERT_NEAR (out[ch][i], ir[ch][i], 1e-6f) << "channel " << ch << " sample " << i;
    }
}

TEST (Preparation, ResponseAtAnotherRateIsConvertedToTheHostRate)
{
    Engine e (kRate, 1, 512);
    ASSERT_EQ (e.load ({ diffuseDecay (44100, 0.3, 3) }, 44100), 0);
    EXPECT_NEAR (e.engine->GetParameter (2), 1.0f, 1.0f / kRate);
    e.prepare();
    EXPECT_NEAR (e.engine->GetParameter (5), 48000.0f, 2.0f);
    EXPECT_NEAR (e.engine->GetParameter (2), 1.0f, 1.0f / kRate);
}

// The decay estimate of a diffuse tail, and what a stretch of 1.5 on both parts does
// to the length, the reported duration, the decay and the time of each level.
TEST (Preparation, StretchLengthensTheResponseAndItsDecay)
{
    Engine e (kRate, 1, 512);
    const auto ir = diffuseDecay (96000, 0.8, 4);
    ASSERT_EQ (e.load ({ ir }, kRate), 0);
    e.prepare();
    EXPECT_NEAR (e.engine->GetParameter (4), 0.8f, 0.04f);

    ASSERT_EQ (e.engine->SetStretchnPitch (1.5f, 1.0f, ehalcyraIf::kEarlyPart), 0);
    ASSERT_EQ (e.engine->SetStretchnPitch (1.5f, 1.0f, ehalcyraIf::kLatePart), 0);
    e.prepare();
    const float processed = e.engine->GetParameter (5);
    EXPECT_NEAR (processed, 1.5f * 96000.0f, 0.01f * 1.5f * 96000.0f);
    EXPECT_FLOAT_EQ (e.engine->GetParameter (3), processed / kRate);
    EXPECT_NEAR (e.engine->GetParameter (4), 1.2f, 0.06f);

    const auto out = processedResponse (*e.engine)[0];
    for (double t : { 0.1, 0.3, 0.6 })
    {
        const double original = windowRms (ir, static_cast<size_t> (t * kRate), 2400);
        const double stretched = windowRms (out, static_cast<size_t> (1.5 * t * kRate), 2400);
        EXPECT_NEAR (brivane::test::toDb (stretched), brivane::test::toDb (original), 2.0) << "at " << t << " s";
    }
}

// A long response is stretched in pieces on threads of their own (as many as the
// machine has cores, pieces of at least 3 s): the level follows the original's at the
// stretched times everywhere, across the seams too, and the length is 1.5 times. The
// slow decay keeps every window within about 55 dB of the start.
TEST (Preparation, LongResponseStretchedInPiecesKeepsItsDecay)
{
    Engine e (kRate, 2, 512);
    const Signal ir { diffuseDecay (9 * kRate, 12.0, 5), diffuseDecay (9 * kRate, 12.0, 6) };
    ASSERT_EQ (e.load (ir, kRate), 0);
    ASSERT_EQ (e.engine->SetStretchnPitch (1.5f, 1.0f, ehalcyraIf::kEarlyPart), 0);
    ASSERT_EQ (e.engine->SetStretchnPitch (1.5f, 1.0f, ehalcyraIf::kLatePart), 0);
    e.prepare();
    const auto out = processedResponse (*e.engine);
    ASSERT_EQ (out.size(), 2u);
    EXPECT_NEAR (static_cast<double> (out[0].size()), 1.5 * 9 * kRate, 0.01 * 1.5 * 9 * kRate);

    // Every 0.25 s, seams included (halfway on two cores, every third of the way on
    // more), in 100 ms windows.
    for (size_t ch = 0; ch < 2; ++ch)
        for (double t = 0.5; t < 8.5; t += 0.25)
        {
            const double original = windowRms (ir[ch], static_cast<size_t> (t * kRate), 2400);
            const double stretched = windowRms (out[ch], static_cast<size_t> (1.5 * t * kRate), 3600);
            EXPECT_NEAR (brivane::test::toDb (stretched), brivane::test::toDb (original), 2.0) << "channel " << ch << " at " << t << " s";
        }
}

TEST (Preparation, ReverseMirrorsTheResponseAndOffRestoresTheSplit)
{
    Engine e (kRate, 1, 512);
    const auto ir = diffuseDecay (20000, 0.2, 5);
    ASSERT_EQ (e.load ({ ir }, kRate), 0);
    e.prepare();
    e.engine->SetParameter (101, 0.25f);
    e.prepare();
    const float split = e.engine->GetParameter (101);
    EXPECT_NEAR (split, 0.25f, 1e-4f);

    e.engine->SetParameter (105, 1.0f);
    e.prepare();
    EXPECT_NEAR (e.engine->GetParameter (101), 0.75f, 1e-4f);
    const auto reversed = processedResponse (*e.engine)[0];
    ASSERT_EQ (reversed.size(), ir.size());
    for (size_t i = 0; i < ir.size(); ++i)
        ASSERT_NEAR (reversed[i], ir[ir.size() - 1 - i], 1e-6f) << i;

    e.engine->SetParameter (105, 0.0f);
    e.prepare();
    EXPECT_EQ (e.engine->GetParameter (101), split);
}

// A constant response whose early part is high-passed to silence: around the split
// the merge rises from the early part to the late one as sin^2 over the crossfade.
TEST (Preparation, EarlyAndLatePartsMeetInACosineSquaredCrossfade)
{
    Engine e (kRate, 1, 512);
    const std::vector<float> ir (48000, 0.5f);
    ASSERT_EQ (e.load ({ ir }, kRate), 0);
    e.prepare();
    e.engine->SetParameter (101, 0.5f);
    e.engine->SetParameter (111, 0.05f);
    void* highPass = nullptr;
    ASSERT_EQ (e.engine->CreateFilter (&highPass, ehalcyraIf::kHighPass, ehalcyraIf::kEarlyPart), 0);
    ASSERT_EQ (e.engine->SetFilterParameter (highPass, 1000.0f, 0.0f, 0.7f), 0);
    e.prepare();

    const auto out = processedResponse (*e.engine)[0];
    ASSERT_EQ (out.size(), ir.size());
    const int x = 2400, start = 24000 - x / 2;
    EXPECT_NEAR (out[static_cast<size_t> (start - 100)], 0.0f, 1e-3f);
    for (int phase = 0; phase < x; phase += 50)
    {
        const double s = std::sin (phase * M_PI / 2.0 / x);
        ASSERT_NEAR (out[static_cast<size_t> (start + phase)], 0.5 * s * s, 2e-3) << phase;
    }
    EXPECT_NEAR (out[static_cast<size_t> (start + x + 100)], 0.5f, 1e-6f);
}

TEST (Preparation, EnvelopeFadesLinearlyInGain)
{
    Engine e (kRate, 1, 512);
    const auto ir = brivane::test::noise (30000, 6, 0.5f);
    ASSERT_EQ (e.load ({ ir }, kRate), 0);
    ehalcyraIf::_EnvelopePoint_ points[] = { { 0.0f, 0.0f }, { -60.0f, 1.0f } };
    ehalcyraIf::_EnvelopePoint_* p[] = { &points[0], &points[1] };
    ASSERT_EQ (e.engine->SetEnvelope (p, 2), 0);
    e.prepare();

    const auto out = processedResponse (*e.engine)[0];
    ASSERT_EQ (out.size(), ir.size());
    for (size_t k = 0; k < ir.size(); k += 97)
    {
        const double g = 1.0 + (0.001 - 1.0) * static_cast<double> (k) / static_cast<double> (ir.size());
        ASSERT_NEAR (out[k], ir[k] * g, 1e-6) << k;
    }
    const size_t last = ir.size() - 1;
    EXPECT_NEAR (out[last] / ir[last], 0.001 + 0.999 / static_cast<double> (ir.size()), 1e-4);
}

TEST (Preparation, SilentResponseGivesNoDecayAndStaysSilent)
{
    Engine e (kRate, 2, 512);
    ASSERT_EQ (e.load ({ std::vector<float> (40000, 0.0f) }, kRate), 0);
    e.prepare();
    EXPECT_EQ (e.engine->GetParameter (4), 0.0f);
    const auto out = processedResponse (*e.engine)[0];
    EXPECT_EQ (brivane::test::peak (out.data(), out.size()), 0.0);

    const Signal input { brivane::test::noise (4096, 1), brivane::test::noise (4096, 2) };
    const auto wet = e.run (input, { 512 });
    EXPECT_TRUE (brivane::test::allFinite (wet[0].data(), 4096));
    EXPECT_EQ (brivane::test::peak (wet[0].data(), 4096), 0.0);
}

// -40 dB: cut from 2 ms and one sample before the first sample at 1 % of the peak to
// 400 ms after the last one, faded in over 2 ms and out over the last 400 ms.
TEST (Preparation, TrimThresholdCutsAroundTheSignificantPart)
{
    Engine e (kRate, 1, 512);
    std::vector<float> ir (96000, 0.0f);
    const int first = 14400, lastSignificant = 38400;
    ir[static_cast<size_t> (first)] = 1.0f;
    for (int i = first + 1000; i < 48000; i += 500)
        ir[static_cast<size_t> (i)] = 0.005f;
    ir[static_cast<size_t> (lastSignificant)] = 0.02f;
    ASSERT_EQ (e.load ({ ir }, kRate), 0);
    ASSERT_EQ (e.engine->SetParameter (106, -40.0f), 0);
    EXPECT_NEAR (e.engine->GetParameter (106), -40.0f, 1e-4f);
    e.prepare();

    const int start = first - 97, length = lastSignificant + 19200 - start;
    const auto out = processedResponse (*e.engine)[0];
    ASSERT_EQ (static_cast<int> (out.size()), length);
    EXPECT_NEAR (out[97], 1.0f, 1e-6f);
    EXPECT_NEAR (out[static_cast<size_t> (lastSignificant - start)], 0.02f * 19199.0f / 19200.0f, 1e-6f);
    // A small sample 100 ms into the fade-out.
    const int k = 43400 - start;
    EXPECT_NEAR (out[static_cast<size_t> (k)], 0.005f * static_cast<float> (length - 1 - k) / 19200.0f, 1e-6f);
    EXPECT_EQ (out[static_cast<size_t> (length - 1)], 0.0f);
}
