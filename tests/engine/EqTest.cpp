/*
 * Checks the equaliser behind CEqIf from outside, by feeding it signals and measuring what comes
 * back. Filter owns one instance for the length of a test; its run sends one channel through
 * Process, and gainAt and passesUnchanged turn the result into a gain or a yes/no. The tests cover
 * creation, bypass limits, gains per mode, stability, parameter reporting and the two buffer
 * layouts. New settings are reported only once a block has been processed, so order matters
 * between SetFilterParameter, Process and GetFilterParameter.
 */
#include <gtest/gtest.h>

#include <products/halcyra/engine/CEq.h>

#include <support/Signals.h>

#include <cmath>
#include <limits>
#include <vector>

using ehalcyra::CEqIf;

namespace
{
    constexpr int kRate = 48000;

    // Hand it on by reference, as passesUnchanged does: the destructor destroys the instance eq
    // points to, so that instance needs exactly one owner.
    struct Filter
    {
        explicit Filter (CEqIf::_EQ_Modes mode, int channels = 1) { EXPECT_EQ (CEqIf::CreateInstance (eq, kRate, channels, mode), 0); }
        ~Filter() { CEqIf::DestroyInstance (eq); }

        // Input and output point at the same by-value copy, so this filters in place and leaves
        // the caller's signal intact. It supplies one channel pointer, so it suits only filters
        // created with one channel.
        std::vector<float> run (std::vector<float> signal)
        {
            const float* in[] = { signal.data() };
            float* out[] = { signal.data() };
            eq->Process (in, out, static_cast<int> (signal.size()));
            return signal;
        }

        // Steady-state gain for a sine (or DC at 0 Hz, Nyquist at kRate / 2).
        double gainAt (double frequency)
        {
            // Clears what an earlier measurement left behind, as several tests call this
            // repeatedly on one filter.
            eq->Reset();
            std::vector<float> s (16384);
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = frequency == 0.0 ? 1.0f
                     : frequency == kRate / 2.0 ? (i % 2 == 0 ? 1.0f : -1.0f)
                     : static_cast<float> (std::sin (2.0 * M_PI * frequency * static_cast<double> (i) / kRate));
            const auto y = run (s);
            const size_t tail = 4096;
            // At DC and Nyquist the settled output has constant magnitude, so the last sample is
            // the gain; abs drops the alternating sign.
            if (frequency == 0.0 || frequency == kRate / 2.0)
                return std::abs (y.back());
            // A sine's amplitude is its RMS times sqrt(2). Only the last 4096 of 16384 samples
            // count, which leaves the first 12288 for the transient to die away.
            return brivane::test::rms (y.data() + y.size() - tail, tail) * std::sqrt (2.0);
        }

        CEqIf* eq = nullptr;
    };

    bool passesUnchanged (Filter& f)
    {
        const auto x = brivane::test::noise (512, 9);
        // Exact float equality is intended: bypass must return the very same samples, not merely
        // close ones.
        return f.run (x) == x;
    }
}

TEST (Eq, CreateAndDestroyResults)
{
    CEqIf* eq = nullptr;
    EXPECT_EQ (CEqIf::DestroyInstance (eq), 5000003);
    ASSERT_EQ (CEqIf::CreateInstance (eq, kRate, 2, CEqIf::kPeak), 0);
    EXPECT_EQ (eq->GetFilterType(), CEqIf::kPeak);
    EXPECT_EQ (CEqIf::DestroyInstance (eq), 0);
    EXPECT_EQ (eq, nullptr);
}

// Which settings pass the signal through untouched and which filter it.
TEST (Eq, BypassThresholds)
{
    // With set false the filter keeps its initial state, and frequency and q appear only in the
    // trace message.
    struct Case { CEqIf::_EQ_Modes mode; float frequency, q; bool set, bypassed; };
    // The pairs bracket each limit: at 48 kHz the low-pass is bypassed at 22080 Hz but not at
    // 21120 Hz, the high-pass at 432 Hz but not at 528 Hz. A q of 0 bypasses the peak mode despite
    // its 6 dB gain.
    const Case cases[] = {
        { CEqIf::kLowPass, 0.0f, 1.0f, false, true },            // new: fn 0.5
        { CEqIf::kHighPass, 0.0f, 1.0f, false, true },           // new: fn 0
        { CEqIf::kLowPass, 0.46f * kRate, 1.0f, true, true },
        { CEqIf::kLowPass, 0.44f * kRate, 1.0f, true, false },
        { CEqIf::kHighPass, 0.009f * kRate, 1.0f, true, true },
        { CEqIf::kHighPass, 0.011f * kRate, 1.0f, true, false },
        { CEqIf::kPeak, 1000.0f, 0.0f, true, true },
        { CEqIf::kBandPass, 1000.0f, 0.0f, true, true },
        { CEqIf::kBandPass, 1000.0f, 1.0f, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " at " << c.frequency << " Hz, q " << c.q);
        Filter f (c.mode);
        if (c.set)
            f.eq->SetFilterParameter (c.frequency, 6.0f, c.q);
        EXPECT_EQ (passesUnchanged (f), c.bypassed);
    }
}

TEST (Eq, ShelfAndPeakGains)
{
    struct Case { CEqIf::_EQ_Modes mode; float gainDb; double dcGain, nyquistGain; };
    // Gains are linear: 10^(6/20) = 1.995 and 10^(-6/20) = 0.501. Each shelf must reach its full
    // gain at its own end of the spectrum and leave the other end at 1.
    const Case cases[] = {
        { CEqIf::kLowShelf, 6.0f, 1.995, 1.0 },
        { CEqIf::kLowShelf, -6.0f, 0.501, 1.0 },
        { CEqIf::kHighShelf, 6.0f, 1.0, 1.995 },
        { CEqIf::kHighShelf, -6.0f, 1.0, 0.501 },
        { CEqIf::kLowShelf, 0.0f, 1.0, 1.0 },
        { CEqIf::kHighShelf, 0.0f, 1.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " gain " << c.gainDb);
        Filter f (c.mode);
        f.eq->SetFilterParameter (1000.0f, c.gainDb, 1.0f);
        EXPECT_NEAR (f.gainAt (0.0), c.dcGain, 0.005);
        EXPECT_NEAR (f.gainAt (kRate / 2.0), c.nyquistGain, 0.005);
    }

    Filter peak (CEqIf::kPeak);
    peak.eq->SetFilterParameter (1000.0f, 12.0f, 2.0f);
    EXPECT_NEAR (brivane::test::toDb (peak.gainAt (1000.0)), 12.0, 0.2);
    EXPECT_NEAR (peak.gainAt (100.0), 1.0, 0.05);
    // Returning the same instance to 0 dB must flatten it again, so the earlier 12 dB may not
    // linger.
    peak.eq->SetFilterParameter (1000.0f, 0.0f, 2.0f);
    EXPECT_NEAR (peak.gainAt (1000.0), 1.0, 1e-3);

    Filter low (CEqIf::kLowPass);
    low.eq->SetFilterParameter (1000.0f, 0.0f, 1.0f);
    // A q of 1 puts the cutoff at half power: 10 * log10(0.5) = -3.01 dB.
    EXPECT_NEAR (brivane::test::toDb (low.gainAt (1000.0)), -3.01, 0.1);
    EXPECT_NEAR (low.gainAt (0.0), 1.0, 1e-3);

    Filter band (CEqIf::kBandPass);
    band.eq->SetFilterParameter (2000.0f, -20.0f, 1.0f); // gain is ignored
    EXPECT_NEAR (band.gainAt (2000.0), 1.0, 0.01);
    EXPECT_LT (band.gainAt (100.0), 0.1);
}

// Extreme cuts stay stable, and silence settles on a tiny constant, never denormals.
TEST (Eq, StableForEveryGainAndNoDenormals)
{
    for (float g : { -60.0f, -24.0f, 24.0f })
    {
        Filter f (CEqIf::kHighShelf);
        f.eq->SetFilterParameter (5000.0f, g, 1.0f);
        const auto y = f.run (brivane::test::noise (48000, 2));
        EXPECT_TRUE (brivane::test::allFinite (y.data(), y.size()));
        // 24 dB is a gain of about 15.8, so 64 leaves room for peaks while still catching a
        // runaway output.
        EXPECT_LT (brivane::test::peak (y.data(), y.size()), 64.0);
    }
    Filter f (CEqIf::kLowShelf);
    f.eq->SetFilterParameter (200.0f, 6.0f, 1.0f);
    auto y = f.run (std::vector<float> (48000, 0.0f));
    EXPECT_NE (y.back(), 0.0f);
    // isnormal rejects zero, subnormals, infinities and NaN, so with the next check the residue
    // must lie between about 1.2e-38 and 1e-20 in magnitude.
    EXPECT_TRUE (std::isnormal (y.back()));
    EXPECT_LT (std::abs (y.back()), 1e-20f);
}

TEST (Eq, FrequenciesAtOrAboveHalfTheRateStayFinite)
{
    // Designed just below half the rate: no mode may turn the response into NaN, and the
    // filter works normally once given a usable frequency again.
    for (const auto mode : { CEqIf::kLowShelf, CEqIf::kHighShelf, CEqIf::kPeak, CEqIf::kLowPass, CEqIf::kHighPass, CEqIf::kBandPass })
    {
        for (const float frequency : { 0.5f * kRate, 0.6f * kRate, 2.0f * kRate, std::numeric_limits<float>::quiet_NaN() })
        {
            Filter f (mode);
            f.eq->SetFilterParameter (frequency, 6.0f, 1.0f);
            const auto y = f.run (brivane::test::noise (4800, 2));
            EXPECT_TRUE (brivane::test::allFinite (y.data(), y.size())) << mode << " at " << frequency;

            // Reuses the instance without Reset, so a NaN kept in its state from the first run
            // would show up in z.
            f.eq->SetFilterParameter (1000.0f, 6.0f, 1.0f);
            const auto z = f.run (brivane::test::noise (4800, 3));
            EXPECT_TRUE (brivane::test::allFinite (z.data(), z.size())) << mode << " after " << frequency;
        }
    }
}

TEST (Eq, ReportsAppliedValuesOnlyAfterABlock)
{
    Filter f (CEqIf::kHighPass);
    // The -1 start values differ from the expected results, so a getter that wrote nothing would
    // be noticed.
    float hz = -1.0f, db = -1.0f, q = -1.0f;
    f.eq->GetFilterParameter (&hz, &db, &q);
    EXPECT_EQ (hz, 0.0f); // bypassed high-pass
    f.eq->SetFilterParameter (2000.0f, 3.0f, 0.7f);
    f.eq->GetFilterParameter (&hz, nullptr, nullptr);
    // The 2000 Hz set above is still pending here; the 16-sample block below is what makes it
    // visible.
    EXPECT_EQ (hz, 0.0f);
    f.run (std::vector<float> (16, 0.0f));
    f.eq->GetFilterParameter (&hz, &db, &q);
    EXPECT_NEAR (hz, 2000.0f, 1e-2f);
    EXPECT_EQ (db, 3.0f);
    EXPECT_EQ (q, 0.7f);

    Filter low (CEqIf::kLowPass);
    low.eq->GetFilterParameter (&hz, nullptr, nullptr);
    EXPECT_EQ (hz, kRate / 2.0f);
}

TEST (Eq, InterleavedMatchesChannelArrays)
{
    Filter a (CEqIf::kPeak, 2), b (CEqIf::kPeak, 2);
    a.eq->SetFilterParameter (800.0f, -9.0f, 1.5f);
    b.eq->SetFilterParameter (800.0f, -9.0f, 1.5f);
    // Different noise on each side makes swapped or mixed channels fail the comparison.
    const auto l = brivane::test::noise (1000, 1), r = brivane::test::noise (1000, 2);
    std::vector<float> interleaved;
    for (size_t i = 0; i < l.size(); ++i)
    {
        interleaved.push_back (l[i]);
        interleaved.push_back (r[i]);
    }
    // The count is in frames, not floats: 1000 frames of two channels cover all 2000 values.
    a.eq->Process (interleaved.data(), interleaved.data(), 1000);
    std::vector<float> L = l, R = r;
    const float* in[] = { L.data(), R.data() };
    float* out[] = { L.data(), R.data() };
    b.eq->Process (in, out, 1000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_NEAR (interleaved[2 * i], L[i], 1e-5f);
        ASSERT_NEAR (interleaved[2 * i + 1], R[i], 1e-5f);
    }
}
