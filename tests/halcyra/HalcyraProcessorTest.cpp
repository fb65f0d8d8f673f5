/*
 * Runs the whole processor, and in one case the reverb module alone, and checks the sound that
 * comes out. A typical case builds a fresh rig, prepares it, sets parameters by id, renders a
 * generated signal and compares samples or levels. Rigs render offline by default, so a changed
 * response is in place by the next block; cases that pass false run in real time, where a worker
 * brings responses in while blocks keep coming. The wet path lags by one block, which the impulse
 * and decay cases allow for.
 */
#include "HalcyraRig.h"

#include <products/halcyra/modules/Halcyra_ReverbModule.h>

#include <gtest/gtest.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

using namespace brivane::test;
using halcyra::test::ProcessorRig;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int block = 512;

    std::vector<std::vector<float>> stereo (const std::vector<float>& left, const std::vector<float>& right) { return { left, right }; }

    // Compares magnitudes, so a negative onset counts too. Returns v.size() when nothing exceeds
    // the threshold, which no real onset can return.
    size_t firstAbove (const std::vector<float>& v, float threshold)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (std::abs (v[i]) > threshold)
                return i;
        return v.size();
    }

    // Seconds until the wet output of an impulse has lost `drop` dB from its loudest
    // 50 ms window, measured in 50 ms windows.
    double decaySeconds (const std::vector<float>& out, double drop = 40.0)
    {
        // 2205 samples at 44.1 kHz. A shorter remainder at the end of the signal is left out.
        const size_t w = (size_t) (0.05 * rate);
        std::vector<double> levels;
        for (size_t start = 0; start + w <= out.size(); start += w)
            levels.push_back (rms (out.data() + start, w));
        // Needs at least one full window in the signal, as an empty list has no loudest element to
        // read.
        const auto loudest = std::max_element (levels.begin(), levels.end());
        size_t last = (size_t) (loudest - levels.begin());
        // Scans to the end instead of stopping at the first quiet window, so a dip in the tail
        // does not cut the time short. With levels 0, 1, 0.5, 0.005, 0.02, 0.001 and a 40 dB drop,
        // window 3 is at -46 dB but window 4 at -34 dB, so last is 4 and the result 0.25 s.
        for (size_t i = last; i < levels.size(); ++i)
            if (toDb (levels[i] / *loudest) > -drop)
                last = i;
        return (double) (last + 1) * 0.05;
    }

    // An impulse through the processor, fully wet; both channels' output.
    std::vector<std::vector<float>> impulseResponse (const std::vector<std::pair<const char*, float>>& settings, double seconds)
    {
        ProcessorRig rig;
        // The wet output starts one block late, here 4096 samples; a test that measures from the
        // start of the response has to add them.
        rig.prepare (rate, 4096);
        for (const auto& [id, v] : settings)
            rig.set (id, v);
        const auto pulse = impulse ((size_t) (seconds * rate));
        return rig.run (stereo (pulse, pulse));
    }
}

TEST (HalcyraProcessor, InstancesReadTheBuiltInResponsesInPlace)
{
    // The three responses are about 9 MB of audio files; an instance made after the first
    // (the first also makes what the process keeps once) allocates far less than that.
    auto first = std::make_unique<ProcessorRig>();
    size_t bytes = 0;
    {
        // The scope opens before the second rig is built and is read before that rig is destroyed,
        // so the count covers construction alone. The first rig stays alive throughout.
        RealtimeScope scope;
        ProcessorRig second;
        bytes = scope.allocatedBytes();
    }
    // 4 MiB is less than half of the responses' size, so an instance that copied all three would
    // fail.
    EXPECT_LT (bytes, 4u << 20);
}

TEST (HalcyraProcessor, BypassAndMixZeroLeaveTheInputBitForBit)
{
    const auto left = noise (8192, 1, 0.5f), right = noise (8192, 2, 0.5f);
    for (const char* id : { "GlobalBypass", "GlobalMix" })
    {
        ProcessorRig rig;
        rig.prepare (rate, block);
        rig.set (id, std::string (id) == "GlobalBypass" ? 1.0f : 0.0f);
        // These three settings change the wet signal strongly, so any of it leaking into the
        // output breaks the exact comparison below.
        rig.set ("HalcyraDistortion", 0.5f);
        rig.set ("HalcyraFXDepth", 1.0f);
        rig.set ("OutputGain", 6.0f);
        rig.run (stereo (left, right)); // the 15 ms ramp settles
        // The settled pass gets the same input and is compared without an offset, so the dry path
        // must add no delay either.
        const auto out = rig.run (stereo (left, right));
        EXPECT_EQ (out[0], left) << id;
        EXPECT_EQ (out[1], right) << id;
    }
}

TEST (HalcyraProcessor, ImpulseIsSilentForOneBlockThenReverberates)
{
    ProcessorRig rig;
    rig.prepare (rate, block);
    rig.set ("GlobalMix", 1.0f);
    const auto pulse = impulse (8 * block);
    const auto out = rig.run (stereo (pulse, pulse));
    for (int c = 0; c < 2; ++c)
    {
        // Exactly zero, not merely quiet, for the first 512 samples; the response then has to show
        // within the next 1024.
        EXPECT_EQ (peak (out[(size_t) c].data(), block), 0.0) << c;
        EXPECT_GT (peak (out[(size_t) c].data() + block, 2 * block), 1.0e-3) << c;
    }
}

TEST (HalcyraProcessor, PredelayMovesTheOnset)
{
    const auto plain = impulseResponse ({ { "GlobalMix", 1.0f } }, 0.5);
    const auto delayed = impulseResponse ({ { "GlobalMix", 1.0f }, { "HalcyraPredelay", 100.0f } }, 0.5);
    // One threshold, 1 % of the plain peak, serves both renders, so the same point of the response
    // is found in each and the difference is the predelay alone: 100 ms at 44.1 kHz is 4410
    // samples. An onset that came earlier would wrap the unsigned difference to a huge number and
    // fail.
    const float threshold = (float) peak (plain[0].data(), plain[0].size()) * 0.01f;
    EXPECT_EQ (firstAbove (delayed[0], threshold) - firstAbove (plain[0], threshold), 4410u);
}

TEST (HalcyraProcessor, DecayOfModesDecayAndSize)
{
    const auto seconds = [] (std::vector<std::pair<const char*, float>> settings)
    {
        // Fully wet, so the dry impulse cannot be taken for the loudest window.
        settings.push_back ({ "GlobalMix", 1.0f });
        return decaySeconds (impulseResponse (settings, 14.0)[0]);
    };

    const double halcyra = seconds ({});
    const double hallLong = seconds ({ { "HalcyraMode", 1.0f } });
    const double spring = seconds ({ { "HalcyraMode", 2.0f } });
    EXPECT_GT (hallLong, halcyra);
    EXPECT_GT (halcyra, spring);

    // Decay 0 fades the response out over its first half second.
    const auto cut = impulseResponse ({ { "GlobalMix", 1.0f }, { "HalcyraImpulseDecay", 0.0f } }, 3.0)[0];
    // Half a second of fade, 0.1 s to spare and the one block of delay: 26460 + 4096 = 30556
    // samples.
    const size_t from = (size_t) (0.6 * rate) + 4096;
    EXPECT_LT (rmsDb (cut.data() + from, cut.size() - from), rmsDb (cut.data(), from) - 100.0);

    const double wide = seconds ({ { "HalcyraSize", 1.0f } });
    // Both times are whole multiples of 50 ms, so the ratio carries that rounding and needs a
    // loose tolerance.
    EXPECT_NEAR (wide / halcyra, 1.5, 0.2);
}

TEST (HalcyraProcessor, OfflineModeChangeAppliesOnTheNextBlock)
{
    ProcessorRig rig;
    rig.prepare (rate, block);
    const auto quiet = std::vector<float> (block, 0.0f);
    // A block of silence is enough to bring the response in; the tail length is read only after
    // it.
    rig.run (stereo (quiet, quiet));
    const double before = rig.processor.getTailLengthSeconds();
    EXPECT_NEAR (before, 219395.0 / rate, 0.5);

    rig.set ("HalcyraMode", 2.0f);
    rig.set ("HalcyraPredelay", 200.0f);
    rig.run (stereo (quiet, quiet));
    // About 3.45 s, against 4.97 s before. The gap is three times the tolerance, so a tail still
    // belonging to the old mode fails.
    EXPECT_NEAR (rig.processor.getTailLengthSeconds(), 143156.0 / rate + 0.2, 0.5);
}

TEST (HalcyraProcessor, EqWidthAndOutputGainOnTheWetSignal)
{
    const auto tone = sine (1000.0, rate, 32768, 0.25f);
    const auto left = noise (32768, 3, 0.25f), right = noise (32768, 4, 0.25f);
    const auto render = [&] (std::vector<std::pair<const char*, float>> settings, const std::vector<std::vector<float>>& in)
    {
        ProcessorRig rig;
        rig.prepare (rate, block);
        rig.set ("GlobalMix", 1.0f);
        for (const auto& [id, v] : settings)
            rig.set (id, v);
        return rig.run (in);
    };

    const auto flat = render ({}, stereo (tone, tone))[0];
    const auto lifted = render ({ { "EQGain2", 10.0f } }, stereo (tone, tone))[0];
    // Measures the second half only, once the reverberation of the steady tone has built up.
    // Dividing by the flat render cancels the reverb's own gain at 1 kHz and leaves the band's 10
    // dB.
    const size_t from = 16384;
    EXPECT_NEAR (toDb (magnitudeAt (lifted.data() + from, 16384, 1000.0, rate) / magnitudeAt (flat.data() + from, 16384, 1000.0, rate)),
                 10.0, 0.1);

    const auto narrow = render ({ { "WidthAmount", 0.0f } }, stereo (left, right));
    // Two silent channels would also be equal, so the level is checked first. At amount 0 each
    // side becomes the same sum of left and right.
    EXPECT_GT (rms (narrow[0].data(), narrow[0].size()), 1.0e-3);
    EXPECT_EQ (narrow[0], narrow[1]);

    const auto loud = render ({}, stereo (left, right))[0];
    const auto soft = render ({ { "OutputGain", -10.0f } }, stereo (left, right))[0];
    // -10 dB is a factor of 0.316228. A step of 97 moves the checked samples through different
    // positions in the blocks.
    for (size_t i = 0; i < loud.size(); i += 97)
        ASSERT_NEAR (soft[i], loud[i] * 0.316228f, 1.0e-5f) << i;
}

TEST (HalcyraProcessor, MonoStaysBoundedAndDecaysToSilence)
{
    ProcessorRig rig;
    rig.prepare (rate, block, true);
    rig.set ("GlobalMix", 0.5f);
    rig.set ("WidthAmount", 0.3f);
    rig.set ("HalcyraMode", 2.0f);
    auto in = noise ((size_t) (8.0 * rate), 7, 0.5f);
    // One second of noise, then seven of silence, so whatever sounds after the first second is the
    // reverb's tail.
    std::fill (in.begin() + (long) rate, in.end(), 0.0f);
    const auto out = rig.run ({ in })[0];
    EXPECT_TRUE (allFinite (out.data(), out.size()));
    EXPECT_LT (peak (out.data(), out.size()), 4.0);
    EXPECT_GT (rms (out.data() + (size_t) rate, (size_t) rate), 1.0e-3);
    // The last second of eight. The response of mode 2 lasts about 3.25 s, so the tail is over
    // well before this point.
    const size_t tail = (size_t) (7.0 * rate);
    EXPECT_LT (rmsDb (out.data() + tail, out.size() - tail), -100.0);
}

TEST (HalcyraProcessor, NonFiniteInputLeavesNoTrace)
{
    // Fully wet, and fully dry: at Mix 0 the wet path still runs and is mixed in at 0.
    for (const float mix : { 1.0f, 0.0f })
    {
        ProcessorRig rig;
        rig.prepare (rate, block);
        rig.set ("GlobalMix", mix);
        auto in = noise ((size_t) (2.0 * rate), 3, 0.3f);
        // Sample 10247, and the infinity at 15460. They fall in different blocks, ten apart, so
        // the processor has to recover from each in turn.
        in[20 * block + 7] = std::numeric_limits<float>::quiet_NaN();
        in[30 * block + 100] = std::numeric_limits<float>::infinity();
        rig.run (stereo (in, in));

        // The output of the poisoned pass is not judged; only what follows it must be finite, and
        // loud enough to show that the processor has not simply gone silent.
        const auto out = rig.run (stereo (noise ((size_t) rate, 4, 0.3f), noise ((size_t) rate, 5, 0.3f)));
        for (const auto& channel : out)
        {
            EXPECT_TRUE (allFinite (channel.data(), channel.size())) << "mix " << mix;
            EXPECT_GT (rmsDb (channel.data(), channel.size()), -40.0) << "mix " << mix;
        }
    }
}

TEST (HalcyraProcessor, NonFiniteValuesFromTheHostLeaveNoTrace)
{
    // Each parameter in turn gets a NaN from the host, half a second of audio, and its value back.
    ProcessorRig rig;
    rig.prepare (rate, block);
    const auto in = noise ((size_t) rate / 2, 3, 0.3f);
    // One rig serves all parameters, so damage left behind by one would also show in the passes of
    // those after it.
    for (auto* parameter : rig.processor.getParameters())
    {
        const auto normalised = parameter->getValue();
        // Goes to the parameter directly, since the rig's set would first convert the value from
        // plain units.
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        const auto during = rig.run (stereo (in, in));
        parameter->setValueNotifyingHost (normalised);
        const auto after = rig.run (stereo (in, in));
        for (const auto* out : { &during, &after })
            for (const auto& channel : *out)
                ASSERT_TRUE (allFinite (channel.data(), channel.size())) << parameter->getName (30);
    }
}

TEST (HalcyraProcessor, FloatingPointControlModeIsTheSameAfterABlock)
{
    ProcessorRig rig;
    rig.prepare (rate, block);
    juce::AudioBuffer<float> buffer (2, block);
    buffer.clear();
    // 1e-39 is below the smallest normal float, about 1.18e-38, so the block contains a subnormal.
    buffer.setSample (0, 0, 1.0e-39f);
    juce::MidiBuffer midi;
    const unsigned before = _mm_getcsr();
    rig.processor.processBlock (buffer, midi);
    // Compares the whole register, so its sticky exception flags have to come back as well as the
    // rounding and denormal modes.
    EXPECT_EQ (_mm_getcsr(), before);
}

TEST (HalcyraProcessor, ModeChangesUnderAutomationNeverPassTheDrySignal)
{
    // In real time the worker applies each new response while blocks keep coming; a
    // skipped block must carry silence, not the input.
    ProcessorRig rig (false);
    rig.prepare (rate, 256);
    rig.set ("GlobalMix", 1.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    double worst = 0.0;
    for (int b = 0; b < 600; ++b)
    {
        if (b % 40 == 0)
            rig.set ("HalcyraMode", (float) ((b / 40) % 3));
        // Each block gets its own seed, so reverberation of earlier blocks is unrelated to the
        // current input and only the dry signal itself can correlate with it.
        const auto in = noise (256, (unsigned) b + 100, 0.5f);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in.data(), 256);
        rig.processor.processBlock (buffer, midi);
        const float* out = buffer.getReadPointer (0);
        const double energy = std::inner_product (out, out + 256, out, 0.0);
        // Normalised to the range -1 to 1: a scaled copy of the input gives 1 in magnitude, while
        // unrelated noise over 256 samples scatters by about 1/16. The floor keeps a silent block
        // at 0 instead of dividing zero by zero.
        const double correlation = std::inner_product (out, out + 256, in.data(), 0.0)
                                   / std::sqrt (std::max (1.0e-30, energy * std::inner_product (in.begin(), in.end(), in.begin(), 0.0)));
        worst = std::max (worst, std::abs (correlation));
        // The pauses give the worker time to apply responses at varying points between blocks.
        juce::Thread::sleep (b % 7 == 0 ? 2 : 0);
    }
    EXPECT_LT (worst, 0.3);
}

TEST (HalcyraReverbModule, BlocksSkippedWhileTheWorkerHoldsTheEngineGlideOutAndFadeBackIn)
{
    // The test holds the busy flag as the worker does while it applies: the blocks in the
    // gap are skipped, gliding from the last convolved sample to silence over 5 ms, and the
    // first convolved block after it fades in from silence over the same time.
    brivane::Halcyra_ReverbModule module;
    halcyra::test::ModuleRig rig (module, 64);
    // Filters and effect before the reverb, so the module's output is the convolution's.
    rig.set (brivane::Halcyra_ReverbModule::filterPreReverb, 1.0f);
    rig.set (brivane::Halcyra_ReverbModule::fxPreReverb, 1.0f);
    rig.prepare (rate);
    const int fade = (int) (brivane::Halcyra_ReverbModule::gapFadeSeconds * rate); // 220 samples

    juce::AudioBuffer<float> buffer (2, 64);
    int seed = 1;
    const auto render = [&]
    {
        const auto in = noise (64, (unsigned) seed++, 0.5f);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in.data(), 64);
        rig.info.numSamples = 64;
        module.render (buffer, rig.info);
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 64);
    };

    // Until the worker has brought in the response, then a moment of steady reverberation.
    for (int i = 0; i < 5000 && rms (render().data(), 64) == 0.0; ++i)
        juce::Thread::sleep (1);
    // Ends up holding the last steady block, whose final sample is where the glide has to start.
    std::vector<float> last;
    for (int i = 0; i < 200; ++i)
        last = render();
    ASSERT_GT (rms (last.data(), 64), 1.0e-4);

    auto& worker = module.getConvolution();
    // The worker may be holding the flag itself, so this retries until it is free.
    while (! worker.tryAcquire())
        std::this_thread::yield();
    std::vector<float> gap;
    // 384 samples: the 220 of the glide and 164 of silence after it.
    for (int b = 0; b < 6; ++b)
    {
        const auto out = render();
        gap.insert (gap.end(), out.begin(), out.end());
    }
    worker.release();

    // Sample 0 still equals the last convolved sample, sample 110 is half of it, and from 220 on
    // the output is exactly zero.
    for (int i = 0; i < (int) gap.size(); ++i)
        ASSERT_FLOAT_EQ (gap[(size_t) i], i < fade ? last.back() * (1.0f - (float) i / (float) fade) : 0.0f) << i;

    std::vector<float> after;
    // 512 samples, enough for the window from 220 to 440 that is compared below.
    for (int b = 0; b < 8; ++b)
    {
        const auto out = render();
        after.insert (after.end(), out.begin(), out.end());
    }
    EXPECT_EQ (after[0], 0.0f);
    const auto meanAbs = [&after] (size_t from, size_t to)
    {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i)
            sum += std::abs (after[i]);
        return sum / (double) (to - from);
    };
    // A linear rise over 220 samples has an average gain of about 0.04 over the first 20, far
    // below a quarter. The check after this one rules out a module that stayed silent.
    EXPECT_LT (meanAbs (0, 20), 0.25 * meanAbs ((size_t) fade, 2 * (size_t) fade));
    EXPECT_GT (meanAbs ((size_t) fade, 2 * (size_t) fade), 1.0e-4);
}

TEST (HalcyraProcessor, RealTimeBlocksNeitherAllocateNorLock)
{
    // Mode and Decay requests reach the worker without a lock or an allocation.
    ProcessorRig rig (false);
    rig.prepare (48000.0, 64);
    auto& reverb = *rig.processor.getReverbModule();
    // Built before the loop, so that making the strings is not counted against the audio thread.
    const juce::String modeId ("HalcyraMode"), decayId ("HalcyraImpulseDecay");
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    std::size_t allocations = 0, locks = 0;
    for (int b = 0; b < 400; ++b)
    {
        const int n = b % 2 == 0 ? 1 : 64;
        // The last argument keeps the existing storage when the size switches between 1 and 64.
        buffer.setSize (2, n, false, false, true);
        const auto in = noise ((size_t) n, (unsigned) b + 1, 0.5f);
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, in.data(), n);
        // At block 75 this gives mode 0 and decay 0.75, at block 100 mode 1 and decay 0.
        const float mode = (float) (b / 25 % 3), decay = (float) (b % 100) / 100.0f;
        if (b % 25 == 0)
        {
            rig.set ("HalcyraMode", mode);
            rig.set ("HalcyraImpulseDecay", decay);
            rig.set ("HalcyraFXMode", (float) (b / 25 % 4));
        }
        // Opens after the host's side of the work, so only the parameter callbacks and the block
        // itself are counted.
        brivane::test::RealtimeScope scope;
        // What the parameter tree calls on the audio thread when a host automates them.
        if (b % 25 == 0)
        {
            reverb.parameterChanged (modeId, mode);
            reverb.parameterChanged (decayId, decay);
        }
        rig.processor.processBlock (buffer, midi);
        // Block 0 is rendered but not counted, which leaves out work done once on the first call.
        if (b > 0)
        {
            allocations += scope.allocations();
            locks += scope.locks();
        }
    }
    EXPECT_EQ (allocations, 0u);
    if (brivane::test::lockCountingAvailable())
        EXPECT_EQ (locks, 0u);
}

TEST (HalcyraProcessor, HostStateRoundTripUnderItsTag)
{
    ProcessorRig source;
    source.set ("HalcyraPredelay", 125.0f);
    source.set ("GlobalMixLock", 1.0f);
    juce::MemoryBlock state;
    source.processor.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Halcyra_Velk");

    ProcessorRig target;
    // Refused blobs change nothing: too short, wrong magic.
    const char shortBlob[8] {};
    target.processor.setStateInformation (shortBlob, 8);
    target.processor.setStateInformation ("XXXXXXXXXXXXXXXX", 16);
    // Still at 0 after both refusals, so the 125 found later can only come from the real state.
    EXPECT_FLOAT_EQ (target.parameter ("HalcyraPredelay").convertFrom0to1 (target.parameter ("HalcyraPredelay").getValue()), 0.0f);

    target.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (target.parameter ("HalcyraPredelay").convertFrom0to1 (target.parameter ("HalcyraPredelay").getValue()), 125.0f, 1.0e-3f);
    EXPECT_EQ (target.parameter ("GlobalMixLock").getValue(), 1.0f);
}

TEST (HalcyraProcessor, HostBlocksBeyondTheEngineLimitGoThroughInPieces)
{
    // Prepared for 32768, a block runs as two pieces of 16384: the same as a host that
    // sends 16384 at a time.
    const auto left = noise (65536, 11, 0.5f), right = noise (65536, 12, 0.5f);
    std::vector<std::vector<float>> outputs[2];
    const int sizes[] { 32768, 16384 };
    for (int k = 0; k < 2; ++k)
    {
        ProcessorRig rig;
        rig.prepare (rate, sizes[k]);
        // Mix, effect and filter are all active, so state that is not carried correctly from one
        // piece to the next would make the two outputs differ.
        rig.set ("GlobalMix", 0.7f);
        rig.set ("HalcyraFXDepth", 0.5f);
        rig.set ("HalcyraFXMode", 3.0f);
        rig.set ("HalcyraLPF", 5000.0f);
        outputs[k] = rig.run (stereo (left, right));
    }
    EXPECT_GT (rms (outputs[0][0].data(), 65536), 1.0e-2);
    // Exact equality, so the wet delay must be the same for both host block sizes too.
    EXPECT_EQ (outputs[0], outputs[1]);
}
