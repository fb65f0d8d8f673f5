/*
 * Tests the worker that feeds impulse responses and settings to a convolution engine, and the
 * decay envelope laid over a response. Requests enter through wantedSettings, requestImpulse or
 * setPendingImpulse, and a pass of applyPendingChanges, made while the busy flag is held, carries
 * them to the engine. Several tests put a RecordingEngine behind the worker with Recorded and run
 * that pass on the test thread, so engine calls can be compared one by one. Those that call
 * startThread leave the pass to the worker and watch the atomic applies count. Two more tests do
 * without the recording engine and call Process on the worker's engine while holding the flag.
 */
#include <products/halcyra/ConvolutionReverb.h>

#include <HalcyraImpulses.h>

#include <gtest/gtest.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>
#include <support/ThreadStats.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using brivane::ConvolutionReverb;

namespace
{
    // Records what the worker asks of the engine; SetImpulseResponse keeps a copy of channel 0.
    class RecordingEngine final : public ehalcyraIf
    {
    public:
        // One SetImpulseResponse call as the engine received it. samples holds length values of
        // the first channel, so a test can check the envelope's shape after the worker's own
        // buffers have gone.
        struct Load
        {
            int length, channels, rate;
            std::vector<float> samples;
        };

        int Initialize (int, int, int) override { return note ("Initialize"); }
        // The frame count is part of the text, so a call with no frames shows up as "Process 0"
        // and can be told from a real block.
        int Process (const float**, float**, int frames) override { return note ("Process " + std::to_string (frames)); }
        int Reset() override { return note ("Reset"); }
        int SetImpulseResponse (const float** ir, int length, int irChannelCount, int irSampleRate) override
        {
            // The worker's thread may be making this call while a test takes the list, so both
            // vectors are filled under the lock. Tests read loads directly, without the lock, but
            // just where the pass ran on their own thread.
            std::lock_guard<std::mutex> guard (mutex);
            loads.push_back ({ length, irChannelCount, irSampleRate, std::vector<float> (ir[0], ir[0] + length) });
            calls.push_back ("SetImpulseResponse");
            return 0;
        }
        // The getters below leave no entry in calls, so a query by the worker cannot upset a
        // comparison with an expected list.
        int GetProcessImpulseResponse (float**, int*, int*) override { return kNotPossible; }
        int SetParameter (int id, float value) override { return note ("SetParameter " + std::to_string (id) + " " + text (value)); }
        float GetParameter (int) override { return 0.0f; }
        int SetStretchnPitch (float stretch, float pitch, _IRPart_ part) override
        {
            return note ("SetStretchnPitch " + text (stretch) + " " + text (pitch) + " " + std::to_string (part));
        }
        int CreateFilter (void** handle, _FilterTypes_ type, _IRPart_ part) override
        {
            *handle = &filterSlots[nextSlot++ % 4];
            // The handle points at one of four slots, so it is non-null and differs between the
            // four filters of one preparation; the count then wraps to the first slot. The slot's
            // content is not used.
            return note ("CreateFilter " + std::to_string (type) + " " + std::to_string (part));
        }
        int DestroyFilter (void** handle) override
        {
            *handle = nullptr;
            return note ("DestroyFilter");
        }
        int SetFilterParameter (void*, float frequencyHz, float gainDb, float q) override
        {
            // The handle is dropped from the text, so which filter gets which values can be
            // checked just by the order of the calls.
            return note ("SetFilterParameter " + text (frequencyHz) + " " + text (gainDb) + " " + text (q));
        }
        int GetFilterParameter (void*, float*, float*, float*) override { return 0; }
        int SetEnvelope (_EnvelopePoint_**, int) override { return note ("SetEnvelope"); }
        int GetEnvelope (_EnvelopePoint_**) override { return 0; }
        int ApplyParameterChanges (void (*) (void*), void*) override
        {
            // Counted before the call is noted and while the pass is still running. A thread that
            // sees the new count must not conclude that the worker has released the busy flag.
            ++applies;
            return note ("ApplyParameterChanges");
        }

        std::vector<std::string> takeCalls()
        {
            // Hands over the calls made since the last take and leaves the list empty, so a test
            // can discard the set-up calls and look at a single pass.
            std::lock_guard<std::mutex> guard (mutex);
            return std::exchange (calls, {});
        }

        // Atomic because tests poll it while the worker's thread increments it.
        std::atomic<int> applies { 0 };
        std::vector<Load> loads;

    private:
        // Numbers appear as juce::String prints them, which is why expected calls read "1.5" or
        // "2000" without padding.
        static std::string text (float v) { return juce::String (v).toStdString(); }
        int note (std::string call)
        {
            std::lock_guard<std::mutex> guard (mutex);
            calls.push_back (std::move (call));
            return 0;
        }

        std::mutex mutex;
        std::vector<std::string> calls;
        int filterSlots[4] = {};
        int nextSlot = 0;
    };

    // A flat signal makes decoded samples easy to judge: each one is the constant times the
    // envelope's gain at that place.
    juce::AudioBuffer<float> constant (int channels, int length, float value)
    {
        juce::AudioBuffer<float> b (channels, length);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, length);
        return b;
    }

    juce::MemoryBlock encode (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate, int bits)
    {
        juce::MemoryBlock block;
        // The writer takes ownership of the stream if it is created. When createWriterFor returns
        // null the stream still belongs to this function, hence the delete on that path.
        auto* out = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out, rate, static_cast<unsigned> (audio.getNumChannels()), bits, {}, 0));
        if (writer == nullptr)
        {
            delete out;
            ADD_FAILURE() << "no writer for " << format.getFormatName();
            return block;
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        // Destroying the writer completes the header and flushes the stream into block. It has to
        // happen before the return, because the writer's stream refers to this local block.
        writer.reset();
        return block;
    }

    juce::MemoryBlock wav (const juce::AudioBuffer<float>& audio, double rate = 44100.0)
    {
        juce::WavAudioFormat format;
        return encode (format, audio, rate, 24);
    }

    std::unique_ptr<juce::InputStream> streamOf (const juce::MemoryBlock& block)
    {
        // The true makes the stream keep its own copy of the data, so callers can pass a temporary
        // block.
        return std::make_unique<juce::MemoryInputStream> (block, true);
    }

    ConvolutionReverb::ImpulseFile builtIn (const char* fileName)
    {
        // Looks the response up by its original file name, as the resource names are identifiers
        // derived from it. With no match the test is marked as failed and an empty entry comes
        // back, so the caller still runs on.
        for (int i = 0; i < HalcyraImpulses::namedResourceListSize; ++i)
            if (juce::String (HalcyraImpulses::getNamedResourceOriginalFilename (HalcyraImpulses::namedResourceList[i])) == fileName)
            {
                int size = 0;
                const char* data = HalcyraImpulses::getNamedResource (HalcyraImpulses::namedResourceList[i], size);
                return { data, static_cast<size_t> (size) };
            }
        ADD_FAILURE() << "no built-in " << fileName;
        return {};
    }

    // Files the worker reads in place: the blocks must outlive it.
    std::vector<ConvolutionReverb::ImpulseFile> filesIn (const std::vector<juce::MemoryBlock>& blocks)
    {
        std::vector<ConvolutionReverb::ImpulseFile> files;
        for (const auto& block : blocks)
            files.push_back ({ block.getData(), block.getSize() });
        return files;
    }

    // A worker with a recording engine, driven the way the offline path drives it.
    struct Recorded
    {
        Recorded()
        {
            worker.setEngine (engine);
        }

        bool apply()
        {
            // The worker's thread is not running in the tests that call this, so the flag must be
            // free. EXPECT is used because ASSERT cannot return from a function with a result.
            EXPECT_TRUE (worker.tryAcquire());
            const bool applied = worker.applyPendingChanges();
            worker.release();
            return applied;
        }

        // Declared before worker, so it exists when the constructor body hands it over. The raw
        // pointer stays here for the tests to inspect the calls.
        RecordingEngine* engine = new RecordingEngine();
        ConvolutionReverb worker;
    };

    bool contains (const std::vector<std::string>& calls, const std::string& call)
    {
        // Matches a whole recorded call, arguments included, not a part of one.
        return std::find (calls.begin(), calls.end(), call) != calls.end();
    }

    template <typename Condition>
    bool waitFor (Condition condition)
    {
        // Up to 1000 sleeps of 5 ms, so it gives up after 5 seconds or a little more. The
        // condition is evaluated once more for the result, so it must be free of side effects.
        for (int i = 0; i < 1000 && ! condition(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        return condition();
    }
}

// From 1 towards decay^3 over N = (L - R/2) x decay + R/2 samples, then held.
TEST (DecayEnvelope, ReachesTheCubeOfTheDecayAfterItsLength)
{
    brivane::DecayEnvelope env;
    env.setUp (0.5f, 44100.0, 219395);
    // (219395 - 22050) x 0.5 + 22050 = 120722.5, cut to 120722 whole steps.
    EXPECT_EQ (env.stepsLeft, 120722);
    for (int n = 0; n < 120722; ++n)
        env.next();
    // The first next() returns the gain at step 0, so after 120722 calls this one returns step
    // 120722, where 0.5^3 = 0.125 is reached. The second call shows that the value is held.
    EXPECT_NEAR (env.next(), 0.125f, 1e-6f);
    EXPECT_NEAR (env.next(), 0.125f, 1e-6f);

    env.setUp (0.0f, 44100.0, 219395);
    float g = 1.0f;
    // With no decay the length term vanishes and N is half a second, 22050 samples. The loop makes
    // 22051 calls, so g ends as the gain at step 22050. The small bound allows for rounding
    // residue around zero.
    for (int n = 0; n <= 22050; ++n)
        g = env.next();
    EXPECT_LT (std::abs (g), 1e-12f);
    for (int n = 0; n < 1000; ++n)
        ASSERT_LT (std::abs (env.next()), 1e-12f);

    env.setUp (1.0f, 44100.0, 219395);
    // A decay of 1 aims at 1^3, so the curve has no distance to cover and has to stay at exactly
    // 1, without rounding drift; hence the comparison without a tolerance.
    for (int n = 0; n < 219395; n += 1)
        ASSERT_EQ (env.next(), 1.0f) << n;

    // Shorter than half a second: the curve stops short of decay^3.
    env.setUp (0.5f, 44100.0, 10000);
    // 10000 samples are fewer than R/2, and the negative difference must not shorten the curve:
    // the formula alone would give (10000 - 22050) x 0.5 + 22050 = 16025. The length stays at
    // 22050 steps.
    EXPECT_EQ (env.stepsLeft, 22050);
    for (int n = 0; n < 9999; ++n)
        env.next();
    // The 10000th call returns step 9999, about 0.21 and still well above 0.125. 0.99326205 is 1 -
    // exp(-5), which scales the exponential so that it arrives at its target exactly at step N.
    EXPECT_NEAR (env.next(), 1.0f - 0.875f * (1.0f - std::exp (-5.0f * 9999.0f / 22050.0f)) / 0.99326205f, 1e-5f);
}

// WAV, AIFF, FLAC and Ogg-Vorbis decode to the engine's response with the decay
// envelope applied; AIFC through the long built-in response.
TEST (ConvolutionReverb, DecodesTheBasicFormatsAndShapesTheDecay)
{
    juce::WavAudioFormat wavFormat;
    juce::AiffAudioFormat aiffFormat;
    juce::FlacAudioFormat flacFormat;
    juce::OggVorbisAudioFormat oggFormat;
    // The tolerance follows the precision of the coding: one 16-bit step is about 3e-5, a 24-bit
    // step is far finer, and Vorbis is lossy and so needs much more room.
    struct Case { juce::AudioFormat* format; int bits; float tolerance; };
    for (const Case c : { Case { &wavFormat, 24, 1e-5f }, Case { &aiffFormat, 16, 1e-4f }, Case { &flacFormat, 24, 1e-5f }, Case { &oggFormat, 16, 0.05f } })
    {
        SCOPED_TRACE (c.format->getFormatName());
        Recorded r;
        r.worker.wantedSettings.setDecay (0.5f);
        r.worker.setPendingImpulse (streamOf (encode (*c.format, constant (2, 30000, 0.5f), 44100.0, c.bits)));
        ASSERT_TRUE (r.apply());
        ASSERT_EQ (r.engine->loads.size(), 1u);
        const auto& load = r.engine->loads[0];
        EXPECT_EQ (load.channels, 2);
        EXPECT_EQ (load.rate, 44100);
        ASSERT_EQ (load.length, 30000);
        // N = (30000 - 22050) x 0.5 + 22050 = 26025 samples to 0.125.
        EXPECT_NEAR (load.samples[5000], 0.5f * (1.0f + (0.125f - 1.0f) * (1.0f - std::exp (-5.0f * 5000.0f / 26025.0f)) / 0.99326205f), c.tolerance);
        // Sample 29000 lies beyond the 26025 steps, in the held part: 0.5 x 0.125 = 0.0625.
        EXPECT_NEAR (load.samples[29000], 0.5f * 0.125f, c.tolerance);
    }

    Recorded r;
    r.worker.setBuiltInImpulses ({ builtIn ("Hall Long.aif") });
    r.worker.requestImpulse (0);
    ASSERT_TRUE (r.apply());
    ASSERT_EQ (r.engine->loads.size(), 1u);
    EXPECT_EQ (r.engine->loads[0].length, 1157192);
    EXPECT_EQ (r.engine->loads[0].channels, 2);
    EXPECT_EQ (r.engine->loads[0].rate, 44100);
}

// Filters, stretch, pre-delay and reverse follow a new response; then the engine
// prepares and the holder of the busy flag takes the preparation over.
TEST (ConvolutionReverb, AppliesSettingsOnlyWhenTheyChange)
{
    Recorded r;
    // Nothing has been asked for yet, so the pass reports no change and must not touch the engine.
    EXPECT_FALSE (r.apply());
    EXPECT_TRUE (r.engine->takeCalls().empty());

    auto& wanted = r.worker.wantedSettings;
    wanted.setStretch (1.5f);
    wanted.setPredelayMs (100);
    wanted.setLowPassHz (2000.0f);
    wanted.setHighPassHz (760.0f);
    ASSERT_TRUE (r.apply());
    // The order matters as much as the values: filters exist before they are set, all settings
    // precede ApplyParameterChanges, and the filters are destroyed after Process has run. The
    // requested 2000 and 760 Hz go to the second pair, which was created for part 1.
    const std::vector<std::string> expected {
        "CreateFilter 0 0", "CreateFilter 1 0", "CreateFilter 0 1", "CreateFilter 1 1",
        "SetFilterParameter 3220 0 0", "SetFilterParameter 570 0 0", "SetFilterParameter 2000 0 0", "SetFilterParameter 760 0 0",
        "SetStretchnPitch 1.5 1 0", "SetStretchnPitch 1.5 1 1", "SetParameter 103 100", "SetParameter 105 0",
        "ApplyParameterChanges", "Process 0", "DestroyFilter", "DestroyFilter", "DestroyFilter", "DestroyFilter"
    };
    EXPECT_EQ (r.engine->takeCalls(), expected);

    // The wanted settings now equal the applied ones, so a second pass has nothing to send.
    EXPECT_FALSE (r.apply());
    // Malformed host values are ignored instead of differing forever.
    wanted.setStretch (std::nanf (""));
    wanted.setDecay (std::numeric_limits<float>::infinity());
    wanted.setLowPassHz (-std::numeric_limits<float>::infinity());
    EXPECT_FALSE (r.apply());
    EXPECT_EQ (r.worker.getAppliedSettings().stretch, 1.5f);
    EXPECT_EQ (r.engine->applies.load(), 1);

    // A decay change alone sends the settings again.
    wanted.setDecay (0.3f);
    EXPECT_TRUE (r.apply());
    EXPECT_EQ (r.engine->applies.load(), 2);
    // No response was ever requested here, so the decay change has none to reshape and sends
    // settings alone.
    EXPECT_TRUE (r.engine->loads.empty());
}

TEST (ConvolutionReverb, NewestPendingResponseWins)
{
    // The lengths differ so that load.length tells which response reached the engine.
    const std::vector<juce::MemoryBlock> files { wav (constant (1, 1000, 0.1f)), wav (constant (1, 2000, 0.1f)), wav (constant (1, 3000, 0.1f)) };
    Recorded r;
    r.worker.setBuiltInImpulses (filesIn (files));
    auto lastLoad = [&r] { return r.engine->loads.back().length; };

    r.worker.requestImpulse (0);
    r.worker.requestImpulse (2);
    // An index past the last response is ignored and must not cancel the valid request for index 2
    // made before it.
    r.worker.requestImpulse (3); // no such response
    ASSERT_TRUE (r.apply());
    ASSERT_EQ (r.engine->loads.size(), 1u);
    EXPECT_EQ (lastLoad(), 3000);

    // A stream and a built-in request compete for the same place, and the later one wins whichever
    // kind it is. This pair is tried in both orders.
    r.worker.setPendingImpulse (streamOf (wav (constant (1, 4000, 0.1f))));
    r.worker.requestImpulse (1);
    ASSERT_TRUE (r.apply());
    EXPECT_EQ (lastLoad(), 2000);

    r.worker.requestImpulse (1);
    r.worker.setPendingImpulse (streamOf (wav (constant (1, 4000, 0.1f))));
    ASSERT_TRUE (r.apply());
    EXPECT_EQ (lastLoad(), 4000);
    EXPECT_EQ (r.engine->loads.size(), 3u);
    // The requests that lost were dropped, not queued: after three loads nothing is left to apply.
    EXPECT_FALSE (r.apply());
}

TEST (ConvolutionReverb, UndecodableStreamKeepsTheResponseAndStillAppliesTheSettings)
{
    Recorded r;
    r.worker.setPendingImpulse (streamOf (wav (constant (2, 1000, 0.1f))));
    ASSERT_TRUE (r.apply());
    // Discards the calls of the first load, so that a SetImpulseResponse found below could come
    // just from the second pass.
    r.engine->takeCalls();

    // The bytes open like a WAV header, but what follows describes no usable audio.
    const char garbage[] = "RIFF....WAVEfmt this is not audio";
    r.worker.setPendingImpulse (streamOf (juce::MemoryBlock (garbage, sizeof (garbage))));
    r.worker.wantedSettings.setStretch (1.2f);
    ASSERT_TRUE (r.apply());
    const auto calls = r.engine->takeCalls();
    EXPECT_FALSE (contains (calls, "SetImpulseResponse"));
    EXPECT_TRUE (contains (calls, "SetStretchnPitch 1.2 1 1"));
    EXPECT_TRUE (contains (calls, "ApplyParameterChanges"));
    // loads is not cleared by takeCalls, so the one entry is still the response from the first
    // pass.
    EXPECT_EQ (r.engine->loads.size(), 1u);
}

// Loading resets the engine's pre-delay and stretch; the worker's settings follow it.
TEST (ConvolutionReverb, NewResponseRunsWithTheCurrentSettings)
{
    const std::vector<juce::MemoryBlock> files { wav (constant (2, 22050, 0.01f)) };
    ConvolutionReverb worker;
    worker.setBuiltInImpulses (filesIn (files));
    ehalcyraIf* engine = nullptr;
    ASSERT_EQ (ehalcyraIf::CreateInstance (engine), 0);
    ASSERT_EQ (engine->Initialize (48000, 2, 512), 0);
    worker.setEngine (engine);
    worker.wantedSettings.setPredelayMs (100);
    worker.wantedSettings.setStretch (1.5f);
    worker.requestImpulse (0);
    // The flag stays held from here to the release after Process, covering the pass, the parameter
    // reads and the block, as the engine may be used just by the holder.
    ASSERT_TRUE (worker.tryAcquire());
    EXPECT_TRUE (worker.applyPendingChanges());
    EXPECT_EQ (engine->GetParameter (103), 100.0f);
    EXPECT_EQ (engine->GetParameter (6), 1.5f);
    EXPECT_EQ (engine->GetParameter (8), 1.5f);
    // 22050 samples at 44100 Hz last 0.5 s, and the tolerance is one sample at the engine's 48000
    // Hz. The stretch of 1.5 must not show in this value.
    EXPECT_NEAR (engine->GetParameter (2), 0.5f, 1.0f / 48000.0f);

    std::vector<float> l (512, 0.0f), rr (512, 0.0f);
    l[0] = rr[0] = 1.0f;
    const float* in[] = { l.data(), rr.data() };
    // Input and output share the same buffers, so the block is processed in place.
    float* out[] = { l.data(), rr.data() };
    EXPECT_EQ (engine->Process (in, out, 512), 0);
    worker.release();
}

// The thread applies a change by itself; an exit request while it waits ends it
// without another pass.
TEST (ConvolutionReverb, WorkerAppliesChangesAndExitsWithoutAnotherPass)
{
    Recorded r;
    r.worker.startThread();
    r.worker.wantedSettings.setStretch (1.3f);
    EXPECT_TRUE (waitFor ([&r] { return r.engine->applies.load() == 1; }));

    // applies rises in the middle of a pass, so the worker may still hold the flag for a moment.
    while (! r.worker.tryAcquire())
        std::this_thread::yield();
    // The exit request comes before the new setting, and both are made while the flag is held
    // here. The worker therefore cannot apply 0.7 before it learns that it should end, and applies
    // has to stay at 1.
    r.worker.signalThreadShouldExit();
    r.worker.wantedSettings.setStretch (0.7f);
    r.worker.release();
    EXPECT_TRUE (r.worker.stopThread (5000));
    EXPECT_EQ (r.engine->applies.load(), 1);
}

// The flag makes the audio thread skip its convolution, so passes with nothing to
// apply must leave it alone.
TEST (ConvolutionReverb, IdleWorkerLeavesTheFlagAlone)
{
    Recorded r;
    r.worker.startThread();
    r.worker.wantedSettings.setStretch (1.3f);
    EXPECT_TRUE (waitFor ([&r] { return r.engine->applies.load() == 1; }));
    // One change should have cost exactly one taking of the flag.
    const int taken = r.worker.getFlagTakenPasses();
    EXPECT_EQ (taken, 1);

    // Leaves time for several passes, so that a worker taking the flag while idle would be
    // counted.
    std::this_thread::sleep_for (std::chrono::milliseconds (6 * ConvolutionReverb::kWaitMs));
    EXPECT_EQ (r.worker.getFlagTakenPasses(), taken);

    r.worker.wantedSettings.setStretch (0.8f);
    EXPECT_TRUE (waitFor ([&r] { return r.engine->applies.load() == 2; }));
    EXPECT_EQ (r.worker.getFlagTakenPasses(), taken + 1);
    EXPECT_TRUE (r.worker.stopThread (5000));
}

// Idle, the worker is never put on a CPU; each kind of request wakes it at once. It
// sleeps without a timeout, so nothing but the request can wake it for the work.
TEST (ConvolutionReverb, WorkerSleepsUntilSomethingIsAskedOfIt)
{
    const std::vector<juce::MemoryBlock> files { wav (constant (1, 4000, 0.1f)) };
    Recorded r;
    r.worker.setBuiltInImpulses (filesIn (files));
    // Yields the identifier of the thread that the call starts, which the CPU checks below need; 0
    // means none was found.
    const auto thread = brivane::test::startedThread ([&r] { r.worker.startThread(); });
    ASSERT_NE (thread, 0);

    struct Request
    {
        const char* what;
        std::function<void()> ask;
    };
    const Request requests[] {
        { "a changed setting", [&r] { r.worker.wantedSettings.setPredelayMs (20); } },
        { "a built-in response", [&r] { r.worker.requestImpulse (0); } },
        { "a response file", [&] { r.worker.setPendingImpulse (streamOf (files[0])); } },
    };
    int applies = 0;
    for (const auto& request : requests)
    {
        // The worker must have gone to sleep after the previous request, or the tail of that work
        // would be counted as an idle run.
        ASSERT_TRUE (brivane::test::waitUntilBlocked (thread)) << "before " << request.what;
        r.worker.wantedSettings.setStretch (1.0f); // as it is: nothing to do
        EXPECT_EQ (brivane::test::runsOver (thread, 300), 0u) << "before " << request.what;

        request.ask();
        EXPECT_TRUE (waitFor ([&] { return r.engine->applies.load() == applies + 1; })) << request.what;
        // Takes over the actual count, so a surplus pass fails this request without upsetting the
        // next one.
        applies = r.engine->applies.load();
    }
    EXPECT_TRUE (r.worker.stopThread (5000));
}

// Mode and setting changes hammered from the audio thread while the worker decodes
// and prepares: the audio side never allocates, never locks and so never waits. The
// audio side goes on past its 600 blocks until it has seen both outcomes, however long
// a preparation takes on a loaded machine.
TEST (ConvolutionReverb, AudioThreadNeverWaitsForTheWorker)
{
    std::vector<juce::MemoryBlock> files;
    for (unsigned i = 0; i < 3; ++i)
    {
        // Three responses of 12000, 15000 and 18000 samples, each with other noise, at the
        // engine's own rate of 48000 Hz.
        const auto noise = brivane::test::noise (12000 + 3000 * i, 1 + i, 0.3f);
        juce::AudioBuffer<float> audio (2, static_cast<int> (noise.size()));
        for (int c = 0; c < 2; ++c)
            audio.copyFrom (c, 0, noise.data(), static_cast<int> (noise.size()));
        files.push_back (wav (audio, 48000.0));
    }
    ConvolutionReverb worker;
    worker.setBuiltInImpulses (filesIn (files));
    ASSERT_EQ (worker.prepareEngine (48000, 2, 256), 0);
    worker.requestImpulse (0);

    // Totals over all blocks, atomic because the audio thread writes them; they are read after the
    // join.
    std::atomic<size_t> allocations { 0 }, locks { 0 }, lockWaits { 0 };
    std::atomic<int> convolved { 0 }, skipped { 0 };
    std::thread audio ([&]
    {
        std::vector<float> l (256, 0.0f), rr (256, 0.0f);
        // The upper limit ends the run if one outcome never appears: a million blocks with 500
        // microseconds of sleep each take at least 500 seconds.
        constexpr int minimumBlocks = 600, maximumBlocks = 1000000;
        for (int block = 0; block < maximumBlocks && (block < minimumBlocks || convolved == 0 || skipped == 0); ++block)
        {
            {
                // Counts allocations and locks on this thread while it lives. The buffers are
                // allocated before it and the sleep comes after its block, so neither is charged
                // to the audio work.
                brivane::test::RealtimeScope scope;
                if (block % 20 == 0)
                    worker.requestImpulse (block / 20 % 3);
                // Stretch runs from 0.5 to 1.5 in 11 steps and decay from 0 to 1 in 7, so every
                // block asks for something other than the one before.
                worker.wantedSettings.setStretch (0.5f + static_cast<float> (block % 11) * 0.1f);
                worker.wantedSettings.setDecay (static_cast<float> (block % 7) / 6.0f);
                if (worker.tryAcquire())
                {
                    l[0] = rr[0] = 1.0f;
                    const float* in[] = { l.data(), rr.data() };
                    float* out[] = { l.data(), rr.data() };
                    // A result other than 0 counts as neither outcome, so convolved stands for
                    // blocks the engine really processed.
                    if (worker.getEngine()->Process (in, out, 256) == 0)
                        ++convolved;
                    worker.release();
                }
                else
                    ++skipped;
                allocations += scope.allocations();
                locks += scope.locks();
                lockWaits += scope.lockWaits();
            }
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });
    audio.join();
    // The audio side has finished, so no new request can arrive. A negative timeout waits as long
    // as the current preparation takes instead of killing the thread.
    worker.stopThread (-1);

    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_EQ (locks.load(), 0u);
    EXPECT_EQ (lockWaits.load(), 0u);
    // Both sides ran: blocks went through the engine and others passed while the worker held it.
    EXPECT_GT (convolved.load(), 0);
    // skipped can rise just when something else holds the flag, which here means the worker's
    // thread.
    EXPECT_GT (skipped.load(), 0);
}
