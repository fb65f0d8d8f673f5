#include "ProcessorRig.h"

#include <products/fennrow/FennrowOutputProtection.h>
#include <products/fennrow/modules/fennrow_ResamplerModule.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

using fennrow::test::ProcessorRig;
namespace sig = brivane::test;

namespace
{
    fennrow::fennrow_ResamplerModule& resamplerOf (BrivaneFennrowAudioProcessor& processor)
    {
        return dynamic_cast<fennrow::fennrow_ResamplerModule&> (*processor.getPluginCore().getSignalChain()[4]);
    }

    // The resampler's low-passes are designed in prepare; the first block installs them.
    void waitForFilterDesigns (ProcessorRig& rig)
    {
        rig.runStereo (std::vector<float> ((size_t) rig.preparedBlockSize, 0.0f));
    }

    // The oversampler's own latency at the host rate, as the framework reports it.
    float oversamplerLatency()
    {
        juce::dsp::Oversampling<float> oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, false);
        oversampler.initProcessing (512);
        return oversampler.getLatencyInSamples();
    }

    std::vector<float> tail (const std::vector<float>& v, size_t length)
    {
        return { v.end() - (std::ptrdiff_t) length, v.end() };
    }

    struct LatencyCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++changes;
        }
        int changes = 0;
    };
}

TEST (FennrowProcessor, IdentityTowardsTheHost)
{
    ProcessorRig rig;
    auto& p = rig.processor;
    EXPECT_EQ (p.getName(), "Brivane Fennrow");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getPluginCore().getProductInfo().product, "Brivane Fennrow");
}

TEST (FennrowProcessor, FifteenHostParametersInOrderWithTheirTexts)
{
    ProcessorRig rig;
    const char* const expected[][3] {
        { "GlobalUISize", "GlobalUISize", "Small" },
        { "GlobalBypass", "GlobalBypass", "Off" },
        { "SaturationMode", "Saturation Mode", "Tube" },
        { "SaturationDepth", "Saturation Depth", "0 %" },
        { "MovementMode", "Movement Mode", "Random" },
        { "MovementDepth", "Movement Depth", "0 %" },
        { "ChorusMode", "Chorus Mode", "Slow" },
        { "ChorusDepth", "Chorus Depth", "0 %" },
        { "NoiseNoisePost", "Noise Post", "Off" },
        { "NoiseNoiseSource", "Noise Source", "Cassette 1" },
        { "NoiseNoiseLevel", "Noise Level", "0 %" },
        { "ResamplerSampleRate", "Resample Freq", "44100 Hz" },
        { "ResamplerPreFilter", "Pre Filter", "On" },
        { "ResamplerPostFilter", "Post Filter", "On" },
        { "ResamplerHighPassFilter", "HPF", "Off" },
    };

    const auto& parameters = rig.processor.getParameters();
    ASSERT_EQ (parameters.size(), 15);
    for (int i = 0; i < 15; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, expected[i][0]);
        EXPECT_EQ (p->getName (100), expected[i][1]);
        EXPECT_EQ (p->getCurrentValueAsText(), expected[i][2]) << expected[i][0];
        EXPECT_TRUE (p->isAutomatable());
    }
}

TEST (FennrowProcessor, AcceptsMonoAndStereoButNotStereoToMono)
{
    ProcessorRig rig;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();
    const struct
    {
        juce::AudioChannelSet in, out;
        bool accepted;
    } cases[] { { mono, mono, true },        { stereo, stereo, true },   { mono, stereo, true },
                { stereo, mono, false },     { surround, surround, false }, { stereo, surround, false },
                { juce::AudioChannelSet(), stereo, false } };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (rig.processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " to " << c.out.getDescription();
    }
}

TEST (FennrowProcessor, OversamplesAtHostRatesUpTo48kHz)
{
    ProcessorRig rig;
    const std::pair<double, int> cases[] { { 16000.0, 2 }, { 44100.0, 2 }, { 48000.0, 2 }, { 48001.0, 1 },
                                           { 96000.0, 1 }, { std::numeric_limits<double>::quiet_NaN(), 1 } };
    for (const auto& [rate, factor] : cases)
    {
        rig.prepare (rate, 256);
        EXPECT_EQ (rig.processor.getOversamplingFactor(), factor) << rate;
        if (std::isfinite (rate))
            EXPECT_EQ (resamplerOf (rig.processor).getHighPassFilter().getSampleRate(), rate * factor) << rate;
    }
}

TEST (FennrowProcessor, LatencyIsReportedAtPrepareOnceAndStaysWhateverTheSettings)
{
    for (const auto [rate, factor] : { std::pair { 44100.0, 2 }, std::pair { 96000.0, 1 } })
    {
        ProcessorRig rig;
        LatencyCounter counter;
        rig.processor.addListener (&counter);
        rig.prepare (rate, 512);

        const int chain = (int) resamplerOf (rig.processor).getResampler().getLatencyInSamples();
        ASSERT_GT (chain, 0);
        const int expected = factor == 1 ? chain : (int) ((float) (chain / 2) + oversamplerLatency());
        EXPECT_EQ (rig.processor.getLatencySamples(), expected) << rate;
        EXPECT_EQ (counter.changes, 1) << rate;

        rig.transport.playing = true;
        const std::pair<const char*, float> settings[] {
            { "ResamplerSampleRate", 8000.0f }, { "ResamplerPreFilter", 0.0f }, { "ResamplerHighPassFilter", 1.0f },
            { "NoiseNoiseLevel", 1.0f },        { "ChorusDepth", 1.0f },        { "GlobalBypass", 1.0f },
        };
        for (const auto& [id, value] : settings)
        {
            rig.set (id, value);
            rig.runStereo (sig::noise (2048, 3, 0.5f));
            EXPECT_EQ (rig.processor.getLatencySamples(), expected) << rate << " " << id;
        }
        EXPECT_EQ (counter.changes, 1) << rate;
        rig.processor.removeListener (&counter);
    }
}

TEST (FennrowProcessor, DefaultsPassAToneOneDecibelUp)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        ProcessorRig rig;
        rig.prepare (rate, 512);
        waitForFilterDesigns (rig);
        const auto out = rig.runStereo (sig::sine (1000.0, rate, (size_t) rate / 2, 0.25f));
        EXPECT_NEAR (sig::toDb (sig::magnitudeAt (tail (out, 8192), 1000.0, rate) / 0.25), 1.0, 0.1) << rate;
    }
}

TEST (FennrowProcessor, ResamplerFiltersHoldTheirBandFromTheFirstBlocksAfterPrepare)
{
    // The resampler's low-passes must be designed for the frequency the settings ask for
    // from the first prepare, and keep it: a design at any other frequency muffles a tone it
    // should pass, or lets through one it should stop, until the filters' workers catch up;
    // a copy handed over later into a bank at rest leaks a stopped tone as it starts.
    const struct
    {
        float resampleRate;
        double tone;
        bool passes;
    } cases[] { { 44100.0f, 5000.0, true }, { 8000.0f, 7000.0, false } };

    for (const auto& c : cases)
    {
        ProcessorRig rig;
        rig.set ("ResamplerSampleRate", c.resampleRate);
        rig.prepare (44100.0, 512);
        const auto out = rig.runStereo (sig::sine (c.tone, 44100.0, 44100, 0.25f));

        const double settled = sig::rmsDb (tail (out, 8192));
        for (size_t start = 1024; start + 512 <= 16384; start += 512)
        {
            const double level = sig::rmsDb (out.data() + start, 512);
            if (c.passes)
                EXPECT_NEAR (level, settled, 1.0) << c.resampleRate << " Hz, block at " << start;
            else
                EXPECT_LT (level, sig::toDb (0.25) - 60.0) << c.resampleRate << " Hz, block at " << start;
        }
    }
}

namespace
{
    // Every module at full depth (the movement on its fixed sine: its random glide differs
    // from run to run), the resampler at 8 kHz with the high-pass, the noise at full level
    // if asked for.
    void setEveryModuleMoving (ProcessorRig& rig, bool noise)
    {
        for (const auto& [id, value] : { std::pair { "SaturationDepth", 1.0f }, { "MovementMode", 1.0f }, { "MovementDepth", 1.0f },
                                         { "ChorusDepth", 1.0f }, { "ResamplerSampleRate", 8000.0f }, { "ResamplerHighPassFilter", 1.0f } })
            rig.set (id, value);
        if (noise)
            rig.set ("NoiseNoiseLevel", 1.0f);
    }

    // Prepares the rig, transport playing. Each resampler filter has then made its one
    // design, which the first block hands over: the same block in every run.
    bool prepareForChecksum (ProcessorRig& rig, double rate)
    {
        rig.transport.playing = true;
        rig.prepare (rate, 512);
        auto& resampler = resamplerOf (rig.processor).getResampler();
        return resampler.getPreFilter().getDesignCount() == 1 && resampler.getPostFilter().getDesignCount() == 1;
    }
}

// Six seconds of stereo noise through the whole processor, hashed: the resampler's
// filters and oversampler run both channels in the lanes of one register and must give
// exactly the samples the one-channel code gave (the sums were taken from it). "Heavy" is
// every module moving, the noise at full level.
TEST (FennrowProcessor, LongNoiseRenderKeepsItsChecksum)
{
    const struct
    {
        double rate;
        bool heavy;
        std::uint64_t expected;
    } cases[] { { 44100.0, false, 0xc65f1a435589e3fbull }, { 44100.0, true, 0x222421590f08f079ull },
                { 96000.0, false, 0xc2e8c7945bbc4582ull }, { 96000.0, true, 0x6a377dcecbab1c7full } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << (c.heavy ? "heavy" : "defaults"));
        ProcessorRig rig;
        if (c.heavy)
            setEveryModuleMoving (rig, true);
        ASSERT_TRUE (prepareForChecksum (rig, c.rate));

        const auto length = (size_t) (6.0 * c.rate);
        const auto out = rig.run ({ sig::noise (length, 21, 0.5f), sig::noise (length, 22, 0.5f) });
        const auto sum = sig::checksum (out);
        EXPECT_EQ (sum, c.expected) << "checksum 0x" << std::hex << sum;
    }
}

// Bursts of noise with silences between them long enough for every stage to come to
// rest, hashed (a zero counted as a zero whatever its sign): resting stages that pass
// silence on without computing it must give the samples they would have computed (the
// sums were taken before they did). "Moving" is every module moving but the noise.
TEST (FennrowProcessor, BurstsBetweenSilencesKeepTheirChecksum)
{
    const struct
    {
        double rate;
        bool moving;
        std::uint64_t expected;
    } cases[] { { 44100.0, false, 0xe915d3605fce3bc6ull }, { 44100.0, true, 0xeeff7ce373faeb19ull },
                { 96000.0, true, 0xbcdfc40f20ee9fffull } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << (c.moving ? "moving" : "defaults"));
        ProcessorRig rig;
        if (c.moving)
            setEveryModuleMoving (rig, false);
        ASSERT_TRUE (prepareForChecksum (rig, c.rate));

        const auto burst = (size_t) (0.4 * c.rate), period = (size_t) (2.0 * c.rate);
        std::vector<std::vector<float>> input { sig::noise (4 * period, 23, 0.5f), sig::noise (4 * period, 24, 0.5f) };
        for (auto& channel : input)
            for (size_t i = 0; i < channel.size(); ++i)
                if (i % period >= burst)
                    channel[i] = 0.0f;
        const auto sum = sig::checksum (rig.run (input));
        EXPECT_EQ (sum, c.expected) << "checksum 0x" << std::hex << sum;
    }
}

TEST (FennrowProcessor, BlockOfNoSamplesStillRunsTheChain)
{
    // Observed through the resampler's post-filter: prepare's design is installed by the
    // chain's first render, whatever the block's length.
    for (const double rate : { 44100.0, 96000.0 })
    {
        ProcessorRig rig;
        rig.prepare (rate, 512);
        auto& filter = resamplerOf (rig.processor).getResampler().getPostFilter();
        ASSERT_EQ (filter.getSectionsInUse(), 0);

        // The filter's worker may hold off a hand-over for a moment while it designs.
        juce::AudioBuffer<float> empty (2, 0);
        for (int i = 0; i < 1000 && filter.getSectionsInUse() == 0; ++i)
        {
            rig.processor.processBlock (empty, rig.midi);
            std::this_thread::yield();
        }
        EXPECT_GT (filter.getSectionsInUse(), 0) << rate;
    }
}

TEST (FennrowProcessor, BypassIsTheInputDelayedByTheReportedLatency)
{
    // At the host rate the dry path is exact.
    {
        ProcessorRig rig;
        rig.set ("GlobalBypass", 1.0f);
        rig.prepare (96000.0, 512);
        const int latency = rig.processor.getLatencySamples();
        const auto input = sig::noise (4096, 12, 0.5f);
        const auto out = rig.run ({ input, input });
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ (out[c][i], i < (size_t) latency ? 0.0f : input[i - (size_t) latency]) << i;
    }

    // Through the oversampler the delay has a fraction the report truncates.
    {
        ProcessorRig rig;
        rig.set ("GlobalBypass", 1.0f);
        rig.prepare (44100.0, 512);
        const int latency = rig.processor.getLatencySamples();
        const auto out = rig.runStereo (sig::impulse (2048, 100));
        const auto peakAt = (int) (std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                   - out.begin());
        EXPECT_GE (peakAt - 100, latency);
        EXPECT_LE (peakAt - 100, latency + 1);

        const auto tone = rig.runStereo (sig::sine (2000.0, 44100.0, 22050, 0.5f));
        EXPECT_NEAR (sig::magnitudeAt (tail (tone, 8192), 2000.0, 44100.0), 0.5, 0.001);
    }
}

TEST (FennrowProcessor, BypassCrossfadesOver661SamplesAt44100Hz)
{
    ProcessorRig rig;
    rig.prepare (44100.0, 512);
    waitForFilterDesigns (rig);

    const auto dc = std::vector<float> (22050, 0.5f);
    const float wet = rig.runStereo (dc).back();
    rig.set ("GlobalBypass", 1.0f);
    const auto out = rig.runStereo (dc);
    const float dry = out.back();
    ASSERT_NEAR (wet / dry, 1.12201846f, 0.002f);

    // A linear glide of 661 steps spends 96 % of them between 2 % and 98 % of the way.
    const float low = dry + 0.02f * (wet - dry), high = wet - 0.02f * (wet - dry);
    const auto between = std::count_if (out.begin(), out.end(), [&] (float x) { return x > low && x < high; });
    EXPECT_NEAR ((double) between, 0.96 * 661.0, 4.0);
}

TEST (FennrowProcessor, HostResetClearsWhatTheChainHolds)
{
    // The movement line holds 7.5 to 22.5 ms of the past; after a reset only the resampler's
    // oversampler keeps its filter memory, which dies away within a few samples (its steep
    // low-passes, off here, would ring on it for longer).
    const auto tailAfter = [] (bool resetFirst)
    {
        ProcessorRig rig;
        rig.set ("MovementDepth", 1.0f);
        rig.set ("MovementMode", 1.0f);
        rig.set ("ResamplerPreFilter", 0.0f);
        rig.set ("ResamplerPostFilter", 0.0f);
        rig.prepare (44100.0, 512);
        rig.runStereo (sig::noise (4096, 2, 0.5f));
        if (resetFirst)
            rig.processor.reset();
        const auto out = rig.runStereo (std::vector<float> (2048, 0.0f));
        return sig::peak (out.data() + 128, out.size() - 128);
    };

    EXPECT_GT (tailAfter (false), 0.1);
    EXPECT_LT (tailAfter (true), 1.0e-9);
}

TEST (FennrowProcessor, OutputGuardZeroesNonFiniteAndLimitsTheRest)
{
    EXPECT_EQ (fennrow::FennrowOutputProtection::limit, 7.943282f);

    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> cases[] { { 8.0f, 7.943282f }, { -100.0f, -7.943282f }, { nan, 0.0f }, { inf, 0.0f },
                                            { -inf, 0.0f },      { 0.5f, 0.5f },           { -7.9f, -7.9f } };
    juce::AudioBuffer<float> buffer (2, (int) std::size (cases) + 1);
    buffer.clear();
    for (int i = 0; i < (int) std::size (cases); ++i)
        buffer.setSample (1, i, cases[i].first);
    buffer.setSample (1, (int) std::size (cases), 9.0f); // beyond numSamples: left alone

    fennrow::FennrowOutputProtection::process (buffer, (int) std::size (cases));
    for (int i = 0; i < (int) std::size (cases); ++i)
        EXPECT_EQ (buffer.getSample (1, i), cases[i].second) << cases[i].first;
    EXPECT_EQ (buffer.getSample (1, (int) std::size (cases)), 9.0f);

    // Through the processor: a loud tone leaves clamped.
    ProcessorRig rig;
    rig.prepare (48000.0, 256);
    const auto out = rig.runStereo (sig::sine (500.0, 48000.0, 9600, 20.0f));
    EXPECT_EQ (sig::peak (out.data(), out.size()), 7.943282f);
}

TEST (FennrowProcessor, NonFiniteInputDoesNotSilenceTheTubeStage)
{
    ProcessorRig rig;
    rig.set ("SaturationMode", 0.0f);
    rig.set ("SaturationDepth", 0.6f);
    rig.prepare (44100.0, 256);

    auto poisoned = sig::sine (440.0, 44100.0, 1024, 0.3f);
    poisoned[10] = std::numeric_limits<float>::quiet_NaN();
    poisoned[300] = std::numeric_limits<float>::infinity();
    poisoned[600] = 3.0e38f; // finite, but the oversampler's doubling overflows
    poisoned[601] = -3.0e38f;
    rig.runStereo (poisoned);

    const auto out = rig.runStereo (sig::sine (440.0, 44100.0, 22050, 0.3f));
    EXPECT_TRUE (sig::allFinite (out.data(), out.size()));
    EXPECT_GT (sig::rmsDb (tail (out, 8192)), -20.0);
}

TEST (FennrowProcessor, MonoInputFeedsBothChannels)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    for (const auto& output : { stereo, mono })
    {
        ProcessorRig rig;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (mono);
        layout.outputBuses.add (output);
        ASSERT_TRUE (rig.processor.setBusesLayout (layout));
        rig.prepare (44100.0, 512);
        waitForFilterDesigns (rig);

        // The second channel of a mono-in block holds whatever the host left there.
        const auto tone = sig::sine (1000.0, 44100.0, 22050, 0.25f);
        const auto out = rig.run ({ tone, sig::noise (22050, 4, 1.0f) });
        ASSERT_EQ (out.size(), (size_t) output.size());
        for (const auto& channel : out)
            EXPECT_NEAR (sig::toDb (sig::magnitudeAt (tail (channel, 8192), 1000.0, 44100.0) / 0.25), 1.0, 0.1);
        if (out.size() == 2)
            EXPECT_EQ (out[0], out[1]);
    }
}

TEST (FennrowProcessor, LongBlocksMatchPreparedSizeBlocksAndUnpreparedBlocksAreSilent)
{
    const auto render = [] (int blockSize)
    {
        ProcessorRig rig;
        rig.set ("ChorusDepth", 0.5f);
        rig.set ("SaturationMode", 1.0f);
        rig.set ("SaturationDepth", 0.7f);
        // The resampler's low-passes arrive from their own threads at no fixed block.
        rig.set ("ResamplerPreFilter", 0.0f);
        rig.set ("ResamplerPostFilter", 0.0f);
        rig.prepare (44100.0, 256);
        return rig.run ({ sig::noise (8192, 22, 0.5f), sig::noise (8192, 23, 0.5f) }, blockSize);
    };
    EXPECT_EQ (render (2048), render (256));

    ProcessorRig unprepared;
    juce::AudioBuffer<float> buffer (2, 128);
    for (int i = 0; i < 128; ++i)
        buffer.setSample (0, i, 0.5f);
    unprepared.processor.processBlock (buffer, unprepared.midi);
    EXPECT_EQ (sig::peak (buffer.getReadPointer (0), 128), 0.0);
}

TEST (FennrowProcessor, NoiseFollowsTheTransportAndPostSkipsTheResampler)
{
    ProcessorRig rig;
    rig.set ("NoiseNoiseLevel", 1.0f);
    rig.set ("NoiseNoiseSource", 3.0f);
    rig.set ("ResamplerSampleRate", 8000.0f);
    rig.prepare (44100.0, 512);
    waitForFilterDesigns (rig);

    const std::vector<float> silence (22050, 0.0f);
    EXPECT_EQ (sig::peak (rig.runStereo (silence).data(), silence.size()), 0.0);

    rig.transport.playing = true;

    // Energy above 6 kHz: the resampler's filters stop from 6 kHz at an 8 kHz rate.
    const auto highBand = [] (const std::vector<float>& x)
    {
        juce::IIRFilter stages[4];
        for (auto& s : stages)
            s.setCoefficients (juce::IIRCoefficients::makeHighPass (44100.0, 6500.0));
        auto y = x;
        for (auto& s : stages)
            s.processSamples (y.data(), (int) y.size());
        return sig::rmsDb (tail (y, 11025));
    };

    const auto resampled = rig.runStereo (silence);
    EXPECT_GT (sig::rmsDb (tail (resampled, 11025)), -60.0);
    rig.set ("NoiseNoisePost", 1.0f);
    const auto post = rig.runStereo (silence);
    EXPECT_GT (sig::rmsDb (tail (post, 11025)), -60.0);
    EXPECT_GT (highBand (post) - highBand (resampled), 30.0);
}

TEST (FennrowProcessor, ProcessesWithoutAllocatingOrWaitingUnderAutomationOfEveryParameter)
{
    // Automation as the format wrappers deliver it, through setValueNotifyingHost on the
    // audio thread before the block. The only lock in the block is the framework's
    // resampling source's own callback lock, taken once per block while noise plays and never
    // contended: no other thread calls that source.
    for (const double rate : { 44100.0, 96000.0 })
    {
        ProcessorRig rig;
        rig.set ("NoiseNoiseLevel", 0.5f);
        rig.prepare (rate, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        const auto& parameters = rig.processor.getParameters();
        juce::Random random (5);
        std::size_t allocations = 0, locks = 0, waits = 0, playingBlocks = 0;
        std::vector<float> values;
        for (int block = 0; block < 300; ++block)
        {
            const int n = block % 5 == 0 ? 512 : 1 + random.nextInt (512);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            values.clear();
            for (int p = 0; p < parameters.size(); ++p)
                values.push_back (random.nextFloat());
            rig.transport.playing = block >= 100;
            playingBlocks += rig.transport.playing ? 1 : 0;

            if (block >= 200)
            {
                brivane::test::RealtimeScope automation;
                for (int p = 0; p < parameters.size(); ++p)
                    parameters[p]->setValueNotifyingHost (values[(size_t) p]);
                allocations += automation.allocations();
                waits += automation.lockWaits();
            }

            brivane::test::RealtimeScope scope;
            rig.processor.processBlock (buffer, rig.midi);
            allocations += scope.allocations();
            locks += scope.locks();
            waits += scope.lockWaits();
        }
        EXPECT_EQ (allocations, 0u) << rate;
        EXPECT_EQ (waits, 0u) << rate;
        if (brivane::test::lockCountingAvailable())
            EXPECT_EQ (locks, playingBlocks) << rate;

        // The modules read the values the last automation gave, and act on them.
        auto& tree = rig.processor.getPluginCore().getParameterTree();
        for (int p = 0; p < parameters.size(); ++p)
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameters[p]);
            EXPECT_FLOAT_EQ (tree.getRawParameterValue (ranged.getParameterID())->load(), ranged.convertFrom0to1 (ranged.getValue()))
                << ranged.getParameterID();
        }
        const auto& resampleRate = rig.parameter ("ResamplerSampleRate");
        EXPECT_FLOAT_EQ ((float) resamplerOf (rig.processor).getResampler().targetRate,
                         resampleRate.convertFrom0to1 (resampleRate.getValue())) << rate;
    }
}

TEST (FennrowProcessor, HostStateRestoresIntoAFreshInstance)
{
    juce::MemoryBlock state;
    const std::pair<const char*, float> values[] { { "SaturationMode", 1.0f }, { "MovementDepth", 0.4f },
                                                   { "NoiseNoiseSource", 10.0f }, { "ResamplerSampleRate", 8000.0f },
                                                   { "ResamplerHighPassFilter", 1.0f }, { "GlobalBypass", 1.0f } };
    {
        ProcessorRig source;
        for (const auto& [id, value] : values)
            source.set (id, value);
        source.processor.getStateInformation (state);
    }
    ProcessorRig target;
    target.processor.setStateInformation (state.getData(), (int) state.getSize());
    for (const auto& [id, value] : values)
    {
        auto& p = target.parameter (id);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValue()), value, value * 1e-5f) << id;
    }
}
