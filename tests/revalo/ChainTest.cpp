/*
 * Drives the whole processor chain with noise, bursts and silence and checks its loop intervals,
 * its mix ramp and its behaviour with extreme settings. The helpers at the top build a chain from
 * a set of values; each test then plays blocks through it and compares the output with the input,
 * with another run or with a stored checksum. The realtime tests count allocations and locks while
 * blocks are processed. The transport position has to advance with the samples played, which the
 * tests that feed blocks or sections themselves do by hand.
 */
#include "StageHarness.h"

#include <gtest/gtest.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <products/revalo/RevaloProcessor.h>

#include <cstdint>
#include <limits>

using namespace brivane::test;
using revalo::test::runStereo;

namespace
{
    // Always two channels. `blockSize` is the largest block announced to the chain, and a test may
    // then play smaller ones.
    void prepareChain (RevaloProcessor& chain, double rate, int blockSize = 512)
    {
        chain.prepare (juce::dsp::ProcessSpec { rate, (juce::uint32) blockSize, 2 });
    }

    struct ChainSettings
    {
        double rate;
        int loopChoice;
        double playbackRate;
        float smoothing;
        bool solo;
        int blockSize;
        // Last and with a default, so the cases below can leave it out and run fully wet.
        float mix = 1.0f;
    };

    // The Smooth amount is a target: it ramps during the first blocks.
    void setUpChain (RevaloProcessor& chain, const ChainSettings& s)
    {
        // The loop choice is set before prepare and the stage settings after it. The checksums
        // further down were taken with this order, so keep it.
        chain.loopChoice = s.loopChoice;
        prepareChain (chain, s.rate, s.blockSize);
        chain.playbackRateStage.setPlaybackRate (s.playbackRate);
        chain.playbackRateStage.setSmoothing (s.smoothing);
        chain.playbackRateStage.setBandSolo (s.solo);
        chain.mixStage.setMix (s.mix);
    }

    // Setting the choice is not enough, so the update is called by hand. What is read back is the
    // requested length, a value apart from the intervalLength member checked in the tempo test.
    int intervalFor (RevaloProcessor& chain, int choice)
    {
        chain.loopChoice = choice;
        chain.updateIntervalLength();
        return chain.playbackRateStage.getRequestedIntervalLength();
    }
}

TEST (LoopInterval, ChoicesAt44100And120Bpm)
{
    RevaloProcessor chain;
    prepareChain (chain, 44100.0);
    // At 120 BPM a beat is 0.5 s or 22050 samples, which is choice 3. A quarter of it is 5512.5,
    // cut to 5512; a bar is four beats, 88200; and the last choice is eight bars, 705600.
    const int expected[] = { 5512, 7350, 11025, 22050, 44100, 88200, 176400, 352800, 705600 };
    for (int choice = 0; choice < 9; ++choice)
        EXPECT_EQ (intervalFor (chain, choice), expected[choice]) << "choice " << choice;
    // A choice outside the list falls back to one bar, the same length as choice 5.
    EXPECT_EQ (intervalFor (chain, 42), 88200);
}

TEST (LoopInterval, ChoicesAt48000And90BpmFollowTheFloatRule)
{
    RevaloProcessor chain;
    prepareChain (chain, 48000.0);
    chain.setBpm (90.0);

    // float seconds times the rate, to float and truncated; bars multiplied in float.
    const double beats[] = { 0.25, 1.0 / 3.0, 0.5, 1.0, 2.0, 4.0, 4.0, 4.0, 4.0 };
    const int bars[] = { 1, 1, 1, 1, 1, 1, 2, 4, 8 };
    for (int choice = 0; choice < 9; ++choice)
    {
        const auto seconds = (float) (60.0 / 90.0 * beats[choice]);
        // The casts are part of the expected result. A bar is cut to whole samples first and
        // multiplied afterwards: at 90 BPM one bar is 128000 samples, so eight bars are 1024000.
        auto samples = (int) (float) (seconds * 48000.0);
        if (bars[choice] != 1)
            samples = (int) ((float) samples * (float) bars[choice]);
        EXPECT_EQ (intervalFor (chain, choice), samples) << "choice " << choice;
    }
    // A fixed number beside the computed ones, so that the test does not rest on its own formula
    // alone: 48000 * 2/3 / 3 = 10666.67, cut to 10666.
    EXPECT_EQ (intervalFor (chain, 1), 10666);

    // Divisions 0 and 20 have no length and give 0 seconds. Division 1 is a 24th of a beat, and a
    // beat lasts 0.5 s at 120 BPM.
    EXPECT_EQ (RevaloProcessor::noteDivisionToSeconds (0, 120.0), 0.0f);
    EXPECT_EQ (RevaloProcessor::noteDivisionToSeconds (20, 120.0), 0.0f);
    EXPECT_FLOAT_EQ (RevaloProcessor::noteDivisionToSeconds (1, 120.0), 0.5f / 24.0f);
}

TEST (Chain, MixZeroGivesTheDryInputBitForBitAfterItsRamp)
{
    RevaloProcessor chain;
    prepareChain (chain, 44100.0);
    chain.mixStage.setMix (0.0f);

    const auto in = noise (44100, 7, 0.5f);
    const auto out = runStereo (chain, in, 512);
    // The mix ramps over 0.05 s: 2205 steps at 44.1 kHz.
    EXPECT_NE (out[1000], in[1000]);
    // Compared without tolerance: once the ramp has ended, not even a rounding difference may
    // remain.
    EXPECT_TRUE (std::equal (out.begin() + 2205, out.end(), in.begin() + 2205));
}

TEST (Chain, OutputDoesNotDependOnBlockSizeBeforeTheFirstSeam)
{
    // "1/4" at 120 BPM is 22050 samples; the first crossfade starts 88 samples earlier.
    const auto in = noise (30000, 3, 0.5f);
    std::vector<float> reference, referenceRight;
    for (const int blockSize : { 4096, 64, 441 })
    {
        RevaloProcessor chain;
        chain.loopChoice = 3;
        // Prepared for the largest of the three sizes, so that they differ only in how the input
        // is cut up.
        prepareChain (chain, 44100.0, 4096);

        std::vector<float> right;
        auto left = runStereo (chain, in, blockSize, 0, &right);
        // Only the first 21962 samples are compared. The input is longer and runs into the
        // crossfade, where the outputs are allowed to differ.
        left.resize (22050 - 88);
        right.resize (22050 - 88);
        // The first size, 4096, supplies the reference, so its own comparison always holds. The
        // real checks are those with 64 and 441.
        if (reference.empty())
        {
            reference = left;
            referenceRight = right;
        }
        EXPECT_EQ (left, reference) << "block size " << blockSize;
        EXPECT_EQ (right, referenceRight) << "block size " << blockSize;
    }
}

TEST (Chain, EdgesAtOrAboveHalfTheRateOrNotANumberStayFinite)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { double rate; float low, high; };
    // Half of 22050 is 11025 and half of 32000 is 16000, so these cases put the upper edge above
    // half the rate and exactly on it. The last two replace one edge at a time with NaN.
    for (const auto& c : { Case { 22050.0, 20.0f, 20000.0f }, Case { 32000.0, 20.0f, 20000.0f },
                           Case { 32000.0, 20.0f, 16000.0f }, Case { 44100.0, nan, 20000.0f }, Case { 44100.0, 200.0f, nan } })
    {
        RevaloProcessor chain;
        chain.playbackRateStage.setSplitLowFrequency (c.low);
        chain.playbackRateStage.setSplitHighFrequency (c.high);
        prepareChain (chain, c.rate);
        const auto out = runStereo (chain, noise ((size_t) c.rate * 2, 5, 0.5f), 512);
        EXPECT_TRUE (allFinite (out.data(), out.size())) << c.rate << " Hz, edge " << c.high;
        // Silence would be finite too, so the output also has to carry some level.
        EXPECT_GT (rms (out.data(), out.size()), 0.05) << c.rate;
    }
}

TEST (Chain, AnyTempoNeitherHangsNorAllocates)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // One chain serves all the tempos, so each new value reaches a loop that is already running,
    // with the state left by the one before.
    RevaloProcessor chain;
    prepareChain (chain, 44100.0);
    const auto in = noise (512 * 40, 9, 0.5f);
    juce::int64 position = 0;

    for (const double tempo : { -120.0, 0.0, 1.0, 100000.0, 1.0e7, inf, nan })
    {
        auto out = in;
        // The counters live outside the scope and are filled just before it ends. The checks come
        // after it, so that anything the test framework allocates is not counted.
        size_t allocations = 0, locks = 0;
        {
            brivane::test::RealtimeScope scope;
            chain.setBpm (tempo);
            for (size_t start = 0; start < out.size(); start += 512)
            {
                // Both channels point to the same samples and are processed in place. The copy of
                // the input was made before the scope, because making it allocates.
                float* channels[2] { out.data() + start, out.data() + start };
                chain.playbackRateStage.transportPosition = position;
                chain.processWithFade (channels, channels, 512, 2, 1);
                position += 512;
            }
            allocations = scope.allocations();
            locks = scope.locks();
        }
        EXPECT_EQ (allocations, 0u) << "tempo " << tempo;
        EXPECT_EQ (locks, 0u) << "tempo " << tempo;
        // These limits also catch NaN, for which either comparison is false, so an infinite or
        // undefined tempo has to be replaced by a number from 20 to 999.
        EXPECT_GE (chain.bpm, 20.0);
        EXPECT_LE (chain.bpm, 999.0);
        EXPECT_GE (chain.playbackRateStage.intervalLength, 1);
        EXPECT_TRUE (allFinite (out.data(), out.size())) << "tempo " << tempo;
    }
}

TEST (Chain, PowerFadeAndRestartsAreRealtimeSafe)
{
    RevaloProcessor chain;
    prepareChain (chain, 44100.0);
    chain.fadeInSeconds = 0.5f;
    chain.fadeOutSeconds = 0.25f;
    std::vector<float> left (512), right (512);
    float* channels[2] { left.data(), right.data() };

    size_t allocations = 0, locks = 0;
    {
        brivane::test::RealtimeScope scope;
        // Ten blocks are 5120 samples, fewer than the 11025 of the 0.25 s fade-out at this rate,
        // so the power comes back within the fade time. The reset then follows while the chain is
        // running.
        chain.setEnabled (false);
        for (int b = 0; b < 10; ++b)
            chain.processWithFade (channels, channels, 512, 2, 2);
        chain.setEnabled (true);
        chain.reset();
        for (int b = 0; b < 10; ++b)
            chain.processWithFade (channels, channels, 512, 2, 2);
        allocations = scope.allocations();
        locks = scope.locks();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
}

// Sound, then silences longer than the loop's interval and than a seam: the whole chain's
// output, bit for bit (checksums taken on an earlier build), through the loop restarting over
// silence, seams over silence and sound arriving again.
TEST (Chain, BurstsBetweenSilencesKeepTheirChecksum)
{
    struct Case
    {
        ChainSettings settings;
        std::uint64_t expected;
    };
    // The cases vary rate, loop length, playback rate, smoothing and block size together. The
    // longest loop is choice 5, one bar or 2 s at 120 BPM, so the silence of 6 s spans three of
    // its intervals.
    const Case cases[] {
        { { 44100.0, 0, 0.5, 0.5f, false, 512 }, 15421247968309138701ull },
        { { 48000.0, 2, 0.25, -0.7f, false, 480 }, 9411135419301599493ull },
        { { 44100.0, 4, 0.75, 1.0f, true, 64 }, 9538264211279792345ull },
        { { 96000.0, 5, 0.5, 0.0f, false, 1024 }, 17835418428294238181ull },
        { { 48000.0, 3, 0.749, 0.0f, false, 97, 0.4f }, 15114309590822483297ull },
    };
    for (const auto& test : cases)
    {
        const auto& c = test.settings;
        RevaloProcessor chain;
        setUpChain (chain, c);
        chain.reset();

        const auto seconds = [&c] (double s) { return (int) (s * c.rate); };
        std::vector<float> in;
        // The seed is fixed because the checksums depend on the exact input. Changing the seed,
        // the burst lengths or the number of values drawn calls for new expected values.
        juce::Random random (11);
        for (const auto& [sound, silence] : { std::pair { 0.25, 3.0 }, { 0.1, 6.0 }, { 0.5, 2.0 } })
        {
            for (int i = seconds (sound); --i >= 0;)
                in.push_back (random.nextFloat() - 0.5f);
            in.resize (in.size() + (size_t) seconds (silence), 0.0f);
        }

        std::vector<float> right;
        const auto left = runStereo (chain, in, c.blockSize, 0, &right);
        // Both channels go into one number, so a mismatch tells that something changed but not
        // where. The message names the settings of the case.
        EXPECT_EQ (checksum ({ left, right }), test.expected)
            << "rate " << c.rate << ", loop " << c.loopChoice << ", playback " << c.playbackRate;
    }
}

// Silence from a restart on, as after the host's transport stops or the power comes back: the
// loop keeps its grid, its seams and the Smooth ramp through the silence, so what follows comes
// out bit for bit as before (checksums taken on an earlier build), sound on one channel alone
// included.
TEST (Chain, SoundAfterSilenceFromARestartKeepsItsChecksum)
{
    struct Case
    {
        ChainSettings settings;
        // Takes effect in the middle of the silence after the reset, so the switch itself happens
        // while nothing is heard.
        double laterPlaybackRate;
        std::uint64_t expected;
    };
    const Case cases[] {
        { { 44100.0, 0, 0.5, 0.5f, false, 512 }, 0.25, 5133125697743409717ull },
        { { 48000.0, 2, 0.25, -0.7f, false, 333 }, 0.75, 2844434964480505404ull },
        { { 96000.0, 4, 0.75, 1.0f, true, 64 }, 0.5, 9474246396502107709ull },
        // The plug-in's defaults, "1.5x", a mix ramping and then held, and a "4x" in seams.
        { { 48000.0, 5, 0.5, 0.0f, false, 512 }, 0.749, 16994094904146291387ull },
        { { 44100.0, 1, 0.749, 0.3f, false, 97, 0.4f }, 0.25, 12758808371290890327ull },
        { { 48000.0, 0, 0.25, 0.0f, false, 251 }, 0.5, 16820950087755427013ull },
        // Seams of half the interval, to the dry band: restarts land inside them.
        { { 48000.0, 3, 0.25, -100.0f, false, 173 }, 0.749, 15220250710660332132ull },
    };
    for (const auto& test : cases)
    {
        const auto& c = test.settings;
        RevaloProcessor chain;
        setUpChain (chain, c);

        std::vector<float> outLeft, outRight;
        // Runs on through every section of a case, over the reset and the power switch too, as
        // only the chain is restarted and not the transport.
        juce::int64 position = 0;
        juce::Random random (5);
        const auto samples = [&c] (double s) { return (size_t) (s * c.rate); };
        const auto noiseOrSilence = [&] (double seconds, bool sound)
        {
            std::vector<float> v (samples (seconds), 0.0f);
            if (sound)
                for (auto& s : v)
                    s = random.nextFloat() - 0.5f;
            return v;
        };
        // Takes its vectors by value: what they hold after runTwoChannels is added to the output.
        // The position advances by the left length alone, so both sides of a section have to be
        // equally long.
        const auto play = [&] (std::vector<float> left, std::vector<float> right)
        {
            revalo::test::runTwoChannels (chain, left, right, c.blockSize, position);
            position += (juce::int64) left.size();
            outLeft.insert (outLeft.end(), left.begin(), left.end());
            outRight.insert (outRight.end(), right.begin(), right.end());
        };
        const auto concat = [] (std::vector<float> a, const std::vector<float>& b)
        {
            a.insert (a.end(), b.begin(), b.end());
            return a;
        };

        // 2.2 s is longer than the longest interval among the cases, one bar of 2 s, so the loop
        // comes round at least once before the first sound.
        play (noiseOrSilence (2.2, false), noiseOrSilence (2.2, false));
        // The right channel starts later and ends later.
        play (concat (noiseOrSilence (0.3, true), noiseOrSilence (0.2, false)),
              concat (noiseOrSilence (0.1, false), noiseOrSilence (0.4, true)));
        play (noiseOrSilence (1.0, false), noiseOrSilence (1.0, false));

        // The restart comes after sound has been played, unlike the silent start above, so
        // anything the chain still holds from that sound would show in the checksum.
        chain.reset();
        play (noiseOrSilence (0.7, false), noiseOrSilence (0.7, false));
        chain.playbackRateStage.setPlaybackRate (test.laterPlaybackRate);
        play (noiseOrSilence (0.6, false), noiseOrSilence (0.6, false));
        // Sound on the right alone; after the power returns, the left alone gets its turn. A
        // shortcut for silence that looked at one channel only would change the result.
        play (noiseOrSilence (0.2, false), noiseOrSilence (0.2, true));
        play (noiseOrSilence (0.4, false), noiseOrSilence (0.4, false));

        // The chain keeps being fed while it is off, so the transport moves on by half a second
        // before the power returns.
        chain.setEnabled (false);
        play (noiseOrSilence (0.5, false), noiseOrSilence (0.5, false));
        chain.setEnabled (true);
        play (noiseOrSilence (1.3, false), noiseOrSilence (1.3, false));
        play (noiseOrSilence (0.2, true), noiseOrSilence (0.2, false));
        // A silent tail, so that what the loop still plays of the last burst is part of the
        // checksum.
        play (noiseOrSilence (0.8, false), noiseOrSilence (0.8, false));

        EXPECT_EQ (checksum ({ outLeft, outRight }), test.expected)
            << "rate " << c.rate << ", loop " << c.loopChoice << ", playback " << c.playbackRate;
    }
}
