#include <gtest/gtest.h>

#include <products/halcyra/engine/CElastiqueMCIf.h>

#include <support/Signals.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr float kRate = 48000.0f;

    // Feeds a whole signal the way the engine's preparation does: the frames asked
    // for while they last, the rest zero-padded, then flush calls until the end.
    std::vector<float> stretchWhole (const std::vector<float>& input, float stretch, float pitch, int* calls = nullptr,
                                     int mode = CElastiqueMCIf::kModeStandard, float rate = kRate)
    {
        CElastiqueMCIf* stretcher = nullptr;
        EXPECT_EQ (CElastiqueMCIf::CreateInstance (stretcher, 256, 1, rate, mode), 0);
        EXPECT_EQ (stretcher->SetStretchQPitchFactor (stretch, pitch, false), 0);

        const int capacity = static_cast<int> (input.size() * 1.5) + 16384;
        std::vector<float> out (static_cast<size_t> (capacity), 0.0f);
        const int length = static_cast<int> (input.size());
        int position = 0, call = 0;
        auto room = [&] { return std::max (0, capacity - 256 * call); };
        for (;;)
        {
            const int needed = stretcher->GetFramesNeeded();
            if (position + needed >= length)
                break;
            const float* in[] = { input.data() + position };
            float* o[] = { out.data() + 256 * call };
            stretcher->ProcessData (in, needed, o, room());
            position += needed;
            ++call;
        }
        std::vector<float> last (static_cast<size_t> (std::max (stretcher->GetFramesNeeded(), length - position)), 0.0f);
        std::copy (input.begin() + position, input.end(), last.begin());
        const float* in[] = { last.data() };
        float* o[] = { out.data() + 256 * call };
        stretcher->ProcessData (in, static_cast<int> (last.size()), o, room());
        ++call;
        int flushes = 0;
        for (;; ++flushes, ++call)
        {
            float* f[] = { out.data() + 256 * std::min (call, capacity / 256) };
            if (stretcher->ProcessData (nullptr, 0, f, room()) == -1)
                break;
            EXPECT_LT (flushes, 10000) << "flush must end";
            if (flushes >= 10000)
                break;
        }
        if (calls != nullptr)
            *calls = call;
        stretcher->Reset();
        CElastiqueMCIf::DestroyInstance (stretcher);
        out.resize (static_cast<size_t> (std::min (capacity, 256 * call)));
        return out;
    }

    size_t firstAbove (const std::vector<float>& v, float threshold)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (std::abs (v[i]) > threshold)
                return i;
        return v.size();
    }

    size_t lastAbove (const std::vector<float>& v, float threshold)
    {
        for (size_t i = v.size(); i-- > 0;)
            if (std::abs (v[i]) > threshold)
                return i;
        return 0;
    }
}

TEST (Stretcher, RefusesBadArguments)
{
    CElastiqueMCIf* stretcher = nullptr;
    EXPECT_EQ (CElastiqueMCIf::CreateInstance (stretcher, 256, 0, kRate, 0), 5000003);
    EXPECT_EQ (stretcher, nullptr);
    EXPECT_EQ (CElastiqueMCIf::CreateInstance (stretcher, 256, 1, kRate, 2), 5000003);
    EXPECT_EQ (stretcher, nullptr);
    EXPECT_EQ (CElastiqueMCIf::DestroyInstance (stretcher), 5000003);
    ASSERT_EQ (CElastiqueMCIf::CreateInstance (stretcher, 256, 2, kRate, 0), 0);
    EXPECT_EQ (stretcher->SetStretchQPitchFactor (0.0f, 1.0f, false), 5000003);
    EXPECT_EQ (CElastiqueMCIf::DestroyInstance (stretcher), 0);
    EXPECT_EQ (stretcher, nullptr);
}

// A tone burst from 0.25 s to 1.25 s: its start and end move by the stretch (no
// leading delay), its pitch by the pitch factor, and the whole output is about
// input x stretch frames long. The short-window mode smears an abrupt onset up to
// 5 ms ahead and flushes up to about 4 % more when compressing.
TEST (Stretcher, StretchedToneKeepsTimingAndTakesThePitch)
{
    constexpr int shortWindow = CElastiqueMCIf::kModeShortWindow;
    struct Case { float stretch, pitch; int mode; double smear, lengthTolerance; };
    for (const Case c : { Case { 1.5f, 1.0f, 0, 0.004, 0.015 }, Case { 0.5f, 1.0f, 0, 0.004, 0.015 }, Case { 0.6f, 1.0f, 0, 0.004, 0.015 },
                          Case { 1.0f, 1.25f, 0, 0.004, 0.015 }, Case { 1.3f, 0.8f, 0, 0.004, 0.015 },
                          Case { 1.5f, 1.0f, shortWindow, 0.006, 0.015 }, Case { 0.6f, 1.0f, shortWindow, 0.006, 0.04 } })
    {
        SCOPED_TRACE (testing::Message() << "stretch " << c.stretch << " pitch " << c.pitch << " mode " << c.mode);
        const int quarter = static_cast<int> (kRate / 4);
        std::vector<float> input (static_cast<size_t> (6 * quarter), 0.0f);
        const auto tone = brivane::test::sine (1000.0, kRate, static_cast<size_t> (4 * quarter), 0.5f);
        std::copy (tone.begin(), tone.end(), input.begin() + quarter);

        int calls = 0;
        const auto out = stretchWhole (input, c.stretch, c.pitch, &calls, c.mode);
        // About input x stretch: the last call is padded to the frames asked for.
        EXPECT_NEAR (static_cast<double> (out.size()), input.size() * c.stretch, c.lengthTolerance * input.size() * c.stretch + 256.0);

        const double onset = static_cast<double> (firstAbove (out, 0.1f)) / kRate;
        const double end = static_cast<double> (lastAbove (out, 0.1f)) / kRate;
        // Within the stretcher's analysis smear.
        EXPECT_NEAR (onset, 0.25 * c.stretch, c.smear);
        EXPECT_NEAR (end, 1.25 * c.stretch, c.smear);

        const size_t from = static_cast<size_t> ((0.25 * c.stretch + 0.1) * kRate);
        const size_t count = static_cast<size_t> (0.6 * c.stretch * kRate);
        EXPECT_NEAR (brivane::test::zeroCrossingFrequency (out.data() + from, count, kRate), 1000.0 * c.pitch, 5.0);
        EXPECT_NEAR (brivane::test::rmsDb (out.data() + from, count), brivane::test::toDb (0.5 / std::sqrt (2.0)), 1.5);
    }
}

// The stretcher's own delay grows with the rate: the input kept ahead must too, or the
// first blocks come out short and everything after them late (30 to 45 ms at 96 kHz).
// Above 48 kHz the stretcher smears an abrupt onset up to about 10 ms ahead.
TEST (Stretcher, TimingHoldsAtEveryRate)
{
    for (const float rate : { 44100.0f, 88200.0f, 96000.0f, 192000.0f })
    {
        for (const float stretch : { 1.0001f, 1.5f, 0.7f })
        {
            SCOPED_TRACE (testing::Message() << "rate " << rate << " stretch " << stretch);
            const int quarter = static_cast<int> (rate / 4);
            std::vector<float> input (static_cast<size_t> (3 * quarter), 0.0f);
            const auto tone = brivane::test::sine (1000.0, rate, static_cast<size_t> (quarter), 0.5f);
            std::copy (tone.begin(), tone.end(), input.begin() + quarter);

            const auto out = stretchWhole (input, stretch, 1.0f, nullptr, CElastiqueMCIf::kModeStandard, rate);
            EXPECT_NEAR (static_cast<double> (firstAbove (out, 0.1f)) / rate, 0.25 * stretch, 0.012);
        }
    }
}

TEST (Stretcher, NeverWritesPastTheCapacityGiven)
{
    CElastiqueMCIf* stretcher = nullptr;
    ASSERT_EQ (CElastiqueMCIf::CreateInstance (stretcher, 256, 1, kRate, 0), 0);
    ASSERT_EQ (stretcher->SetStretchQPitchFactor (1.5f, 1.0f, false), 0);
    const auto input = brivane::test::noise (20000, 5, 0.5f);
    std::vector<float> out (300, 7.0f);
    const float* in[] = { input.data() };
    float* o[] = { out.data() };
    stretcher->ProcessData (in, stretcher->GetFramesNeeded(), o, 100);
    for (size_t i = 100; i < out.size(); ++i)
        ASSERT_EQ (out[i], 7.0f) << i;
    CElastiqueMCIf::DestroyInstance (stretcher);
}
