/*
 * Checks how the engine answers control calls made through ehalcyraIf: result codes, values read
 * back, and which calls are accepted in which state. The normal path is create, initialise, load a
 * response, prepare it with ApplyParameterChanges, then let a Process call take the preparation
 * over. Codes are compared as literals: 0 for an accepted call, 5000004 for a refused rate,
 * 5000002 for a call that cannot be served at that moment, and usually 5000003 for bad arguments.
 * Each test builds its own engine, so nothing carries over between them.
 */
#include "EngineFixture.h"

#include <support/Signals.h>

#include <atomic>
#include <cmath>
#include <thread>

using engine_test::Engine;
using engine_test::Signal;

TEST (EngineControl, CreateInitializeAndDestroyResults)
{
    ehalcyraIf* engine = nullptr;
    EXPECT_EQ (ehalcyraIf::DestroyInstance (engine), 5000003);
    ASSERT_EQ (ehalcyraIf::CreateInstance (engine), 0);
    // A refused Initialize leaves the instance usable, since the valid call further down succeeds
    // on the same object. Rate and channel count have separate codes.
    EXPECT_EQ (engine->Initialize (0, 2, 512), 5000004);
    EXPECT_EQ (engine->Initialize (48000, 0, 512), 5000005);

    // Before anything is loaded: silence and "not possible now".
    std::vector<float> l (64, 1.0f), r (64, 1.0f);
    // Input and output share buffers prefilled with 1.0, so zeros found later must have been
    // written by Process.
    const float* in[] = { l.data(), r.data() };
    float* out[] = { l.data(), r.data() };
    EXPECT_EQ (engine->Process (in, out, 64), 5000002);

    // A block size of 300 is taken up as 512, which parameter 108 reports. Parameter 1 then reads
    // 512 / 48000, about 0.01067 s.
    ASSERT_EQ (engine->Initialize (48000, 2, 300), 0);
    EXPECT_EQ (engine->GetParameter (108), 512.0f);
    EXPECT_NEAR (engine->GetParameter (1), 512.0f / 48000.0f, 1e-9f);
    EXPECT_EQ (engine->Process (in, out, 64), 5000002);
    // The samples are zero although both Process calls returned 5000002: a refused block still
    // clears its output.
    EXPECT_EQ (l, std::vector<float> (64, 0.0f));
    EXPECT_EQ (engine->ApplyParameterChanges (nullptr, nullptr), 5000002);

    EXPECT_EQ (ehalcyraIf::DestroyInstance (engine), 0);
    EXPECT_EQ (engine, nullptr);
}

TEST (EngineControl, ParameterResults)
{
    Engine e (48000, 2, 512);
    ASSERT_EQ (e.load ({ brivane::test::noise (4800, 1), brivane::test::noise (4800, 2) }, 48000), 0);
    auto& engine = *e.engine;

    struct Case { int id; float value; int result; float readBack; };
    // The rows run in order on one engine, so a refused or ignored value reads back what stood
    // there before. A result of 0 does not prove that the value is in use: 24000 for 109 is
    // accepted while 48000 still reads back, and 1.5 for 111 returns 0 but leaves 0.05.
    const Case cases[] = {
        { 102, 1.7f, 0, 1.0f },        // wet mix clamped
        { 102, -0.2f, 0, 0.0f },
        { 103, 500.0f, 0, 300.0f },    // pre-delay clamped
        { 104, 0.0f, 0, 0.0f },
        { 105, 1.0f, 0, 1.0f },
        { 107, 0.7f, 0, 1.0f },
        { 108, 16385.0f, 5000003, 512.0f },
        { 108, 16384.0f, 0, 512.0f },  // takes effect with the next preparation
        { 108, 0.0f, 5000003, 512.0f },
        { 108, -64.0f, 5000003, 512.0f },
        { 109, 48001.0f, 5000003, 48000.0f },
        { 109, 0.0f, 5000003, 48000.0f },
        { 109, -1.0f, 5000003, 48000.0f },
        { 109, 24000.0f, 0, 48000.0f },
        { 110, 1.0f, 0, 1.0f },
        { 111, 1.5f, 0, 0.05f },       // ignored
        { 111, 0.2f, 0, 0.2f },
        { 101, 1.5f, 0, 0.0f },        // ignored; nothing processed yet
        { 112, 1.0f, 5000003, 0.0f },
        { 115, 1.0f, 5000003, 0.0f },
        { 42, 1.0f, 5000003, -1000.0f },
    };
    for (const auto& c : cases)
    {
        // EXPECT lets the remaining rows run after a mismatch, and the streamed id and value tell
        // which row failed.
        EXPECT_EQ (engine.SetParameter (c.id, c.value), c.result) << "id " << c.id << " value " << c.value;
        EXPECT_NEAR (engine.GetParameter (c.id), c.readBack, 1e-6f) << "id " << c.id << " value " << c.value;
    }

    // Trimming: -120 on a fresh load changes nothing; -40 stores 0.01 and reads back -40.
    EXPECT_EQ (engine.SetParameter (106, -120.0f), 0);
    EXPECT_EQ (engine.GetParameter (106), -96.0f);
    EXPECT_EQ (engine.SetParameter (106, -40.0f), 0);
    // The decibel value passes through a gain, 10^(-40/20) = 0.01, and back through a logarithm,
    // hence the tolerance.
    EXPECT_NEAR (engine.GetParameter (106), -40.0f, 1e-4f);

    // A refused pair stores nothing: parameter 6 still reads 1.0 after the 1.6 here, while the
    // accepted late pair shows up in 8 and 9.
    EXPECT_EQ (engine.SetStretchnPitch (1.6f, 1.0f, ehalcyraIf::kEarlyPart), 5000003);
    EXPECT_EQ (engine.SetStretchnPitch (1.2f, 0.4f, ehalcyraIf::kLatePart), 5000003);
    EXPECT_EQ (engine.SetStretchnPitch (1.2f, 0.9f, ehalcyraIf::kLatePart), 0);
    EXPECT_EQ (engine.GetParameter (8), 1.2f);
    EXPECT_EQ (engine.GetParameter (9), 0.9f);
    EXPECT_EQ (engine.GetParameter (6), 1.0f);
    EXPECT_EQ (engine.GetParameter (11), 2.0f);
}

TEST (EngineControl, ImpulseResponseArgumentsAreChecked)
{
    Engine e (48000, 2, 512);
    const auto ir = brivane::test::noise (1000, 1);
    const float* one[] = { ir.data() };
    const float* three[] = { ir.data(), ir.data(), ir.data() };
    const float* missing[] = { ir.data(), nullptr };
    EXPECT_EQ (e.engine->SetImpulseResponse (nullptr, 1000, 1, 48000), 5000003);
    EXPECT_EQ (e.engine->SetImpulseResponse (three, 1000, 3, 48000), 5000003);
    EXPECT_EQ (e.engine->SetImpulseResponse (missing, 1000, 2, 48000), 5000003);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 0, 1, 48000), 5000003);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, -5, 1, 48000), 5000003);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, 0), 5000004);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, -44100), 5000004);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, 48000), 0);

    // Rates more than 1000 times above or below the host rate are refused (a file header can
    // claim anything; the rate converter's buffers hold up to that ratio). 1000 itself is fine.
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, 48000 * 5000), 5000004);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, 48000 * 1001), 5000004);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, 47), 5000004);
    // At 1000 times the host rate the 1000 samples shrink to a single one at 48 kHz; at 48 Hz they
    // last about 20.8 s and grow to a million. 47 Hz is just outside, as 48000 / 47 is about 1021.
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, 48000 * 1000), 0);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, 48), 0);
    EXPECT_EQ (e.engine->SetImpulseResponse (one, 1000, 1, 48000), 0);

    // A response at 44.1 kHz is converted to the host rate: its duration stays.
    const auto long44 = brivane::test::noise (44100, 3);
    const float* l44[] = { long44.data() };
    ASSERT_EQ (e.engine->SetImpulseResponse (l44, 44100, 1, 44100), 0);
    // 44100 samples at 44.1 kHz last 1 s. The tolerance is 20 samples at the host rate, about 0.42
    // ms.
    EXPECT_NEAR (e.engine->GetParameter (2), 1.0f, 20.0f / 48000.0f);
}

TEST (EngineControl, FiltersByHandle)
{
    Engine e (48000, 2, 512);
    ASSERT_EQ (e.load ({ brivane::test::noise (4800, 1) }, 48000), 0);
    auto& engine = *e.engine;

    void* late = nullptr;
    EXPECT_EQ (engine.CreateFilter (&late, ehalcyraIf::kHighPass, ehalcyraIf::kLatePart), 0);
    ASSERT_NE (late, nullptr);
    void* bad = nullptr;
    EXPECT_EQ (engine.CreateFilter (&bad, static_cast<ehalcyraIf::_FilterTypes_> (6), ehalcyraIf::kEarlyPart), 5000003);

    // Ten early filters fit although a late one already exists, so the late filter takes none of
    // their places. The eleventh is refused with 5000002, not as a bad argument.
    std::vector<void*> early (10, nullptr);
    for (auto& h : early)
        EXPECT_EQ (engine.CreateFilter (&h, ehalcyraIf::kLowPass, ehalcyraIf::kEarlyPart), 0);
    EXPECT_EQ (engine.CreateFilter (&bad, ehalcyraIf::kLowPass, ehalcyraIf::kEarlyPart), 5000002);

    EXPECT_EQ (engine.SetFilterParameter (late, 120.0f, 0.0f, 0.7f), 0);
    // The address of a local is non-null but was never handed out by CreateFilter, so a mere null
    // check would not refuse it.
    int foreign = 0;
    EXPECT_EQ (engine.SetFilterParameter (&foreign, 120.0f, 0.0f, 0.7f), 5000003);
    EXPECT_EQ (engine.GetFilterParameter (nullptr, nullptr, nullptr, nullptr), 5000003);
    float hz = -1.0f;
    EXPECT_EQ (engine.GetFilterParameter (late, &hz, nullptr, nullptr), 0);
    EXPECT_EQ (hz, 0.0f); // not yet applied: a new high-pass reads 0 Hz

    // DestroyFilter sets the caller's variable to null, so a copy is needed to try the old handle
    // afterwards.
    void* stale = early[3];
    EXPECT_EQ (engine.DestroyFilter (&early[3]), 0);
    EXPECT_EQ (early[3], nullptr);
    EXPECT_EQ (engine.SetFilterParameter (stale, 100.0f, 0.0f, 1.0f), 5000003);
    void* invalid = &foreign;
    // Destroying an unknown handle also returns 0 and clears the variable, unlike
    // SetFilterParameter, which refuses one.
    EXPECT_EQ (engine.DestroyFilter (&invalid), 0);
    EXPECT_EQ (invalid, nullptr);

    // A new response destroys every filter.
    ASSERT_EQ (e.load ({ brivane::test::noise (4800, 1) }, 48000), 0);
    // Loading cannot reach the caller's variable: late still holds its old value and must be
    // dropped by whoever keeps it.
    EXPECT_EQ (engine.SetFilterParameter (late, 100.0f, 0.0f, 1.0f), 5000003);
}

TEST (EngineControl, EnvelopeIsSortedAndClamped)
{
    Engine e (48000, 1, 512);
    auto& engine = *e.engine;
    // Sorted by position the order becomes c, a, b: 0.1, 0.7 and 1.2, the last clamped to 1.0. The
    // level moves with its point, so -6 ends up last.
    ehalcyraIf::_EnvelopePoint_ a { 0.0f, 0.7f }, b { -6.0f, 1.2f }, c { -3.0f, 0.1f };
    ehalcyraIf::_EnvelopePoint_* one[] = { &a };
    EXPECT_EQ (engine.SetEnvelope (one, 1), 5000003);
    // With a null array GetEnvelope only returns the number of points, here 0 because the single
    // point was refused and not stored.
    EXPECT_EQ (engine.GetEnvelope (nullptr), 0);

    ehalcyraIf::_EnvelopePoint_* three[] = { &a, &b, &c };
    EXPECT_EQ (engine.SetEnvelope (three, 3), 5000003); // clamped, stored all the same
    ASSERT_EQ (engine.GetEnvelope (nullptr), 3);
    ehalcyraIf::_EnvelopePoint_ got[3] {};
    ehalcyraIf::_EnvelopePoint_* dst[] = { &got[0], &got[1], &got[2] };
    EXPECT_EQ (engine.GetEnvelope (dst), 3);
    EXPECT_EQ (got[0].position, 0.1f);
    EXPECT_EQ (got[1].position, 0.7f);
    EXPECT_EQ (got[2].position, 1.0f);
    EXPECT_EQ (got[2].level, -6.0f);
}

TEST (EngineControl, PreparationHandshake)
{
    Engine e (48000, 2, 256);
    auto& engine = *e.engine;
    ASSERT_EQ (e.load ({ brivane::test::noise (2000, 1) }, 48000), 0);
    float* none[] = { nullptr };
    EXPECT_EQ (engine.GetProcessImpulseResponse (none, nullptr, nullptr), 5000002);

    int calls = 0;
    // The counter is a plain int read straight after the call, so the callback must have run,
    // exactly once, before ApplyParameterChanges returns.
    ASSERT_EQ (engine.ApplyParameterChanges ([] (void* c) { ++*static_cast<int*> (c); }, &calls), 0);
    EXPECT_EQ (calls, 1);
    // Not yet taken over: a second preparation is refused.
    EXPECT_EQ (engine.ApplyParameterChanges (nullptr, nullptr), 5000002);
    // Process takes a waiting preparation over before it rejects the null buffers. That is why the
    // next ApplyParameterChanges succeeds despite the 5000003.
    EXPECT_EQ (engine.Process (nullptr, nullptr, 0), 5000003);
    EXPECT_EQ (engine.ApplyParameterChanges (nullptr, nullptr), 0);
    EXPECT_EQ (engine.Process (nullptr, nullptr, 0), 5000003);

    int length = 0, channels = 0;
    // Length and channel count are filled in even though the missing data array makes the call
    // return 5000003.
    EXPECT_EQ (engine.GetProcessImpulseResponse (nullptr, &length, &channels), 5000003);
    EXPECT_EQ (length, 2000);
    EXPECT_EQ (channels, 1);

    std::vector<float> l (16, 0.0f);
    const float* in[] = { l.data(), l.data() };
    float* out[] = { l.data(), l.data() };
    // The buffers hold 16 samples, so the count of 16385 must be refused before any of them is
    // touched.
    EXPECT_EQ (engine.Process (in, out, 16385), 5000003);
    EXPECT_EQ (engine.Process (in, out, 0), 0);

    engine.SetParameter (102, 0.5f); // live: no preparation needed
    // Only 5000002 is ruled out here, since none still holds a null channel pointer.
    EXPECT_NE (engine.GetProcessImpulseResponse (none, nullptr, nullptr), 5000002);
    void* filter = nullptr;
    ASSERT_EQ (engine.CreateFilter (&filter, ehalcyraIf::kLowPass, ehalcyraIf::kEarlyPart), 0);
    engine.SetFilterParameter (filter, 1000.0f, 0.0f, 1.0f);
    // Once a filter has been created and set, the prepared response is unavailable again, as
    // before the first preparation.
    EXPECT_EQ (engine.GetProcessImpulseResponse (none, nullptr, nullptr), 5000002);
}

// New responses, mono and stereo, loaded and prepared while the audio thread keeps
// calling Process: each load waits for a running block, and every block comes out
// finite (under the thread sanitizer this is the check that the load is ordered with it).
TEST (EngineControl, LoadingWhileTheAudioThreadProcesses)
{
    Engine e (48000, 2, 64);
    auto& engine = *e.engine;
    const Signal stereo { brivane::test::noise (6000, 1), brivane::test::noise (6000, 2) };
    const Signal mono { brivane::test::noise (3000, 3) };
    ASSERT_EQ (e.load (stereo, 48000), 0);
    // This calls Process on the test's own thread, so it must finish before the audio thread
    // starts.
    e.prepare();

    std::atomic<bool> stop { false }, finite { true };
    std::atomic<int> blocks { 0 };
    // From here to join only EXPECT is used: a failing ASSERT would return with the thread still
    // joinable, and its destructor would end the whole program.
    std::thread audio ([&] {
        const Signal input { brivane::test::noise (64, 4), brivane::test::noise (64, 5) };
        Signal output (2, std::vector<float> (64));
        const float* in[] = { input[0].data(), input[1].data() };
        float* out[] = { output[0].data(), output[1].data() };
        while (! stop.load())
        {
            engine.Process (in, out, 64);
            for (const auto& channel : output)
                for (float v : channel)
                    if (! std::isfinite (v))
                        finite = false;
            ++blocks;
        }
    });
    // The first block counted may have begun before the call, so waiting for 3 guarantees at least
    // two that start afterwards. This gives Process time to take a preparation over before the
    // next one is requested.
    const auto blocksGoBy = [&blocks] (int count)
    {
        const int seen = blocks.load();
        while (blocks.load() < seen + count)
            std::this_thread::yield();
    };

    for (int round = 0; round < 8; ++round)
    {
        blocksGoBy (3);
        const bool useMono = round % 2 == 0;
        // Even rounds load mono at 44.1 kHz, odd ones stereo at 48 kHz, so channel count and rate
        // conversion change every time. Round 7 is the last and loads stereo, hence the 2 channels
        // expected at the end.
        EXPECT_EQ (e.load (useMono ? mono : stereo, useMono ? 44100 : 48000), 0);
        blocksGoBy (3);
        EXPECT_EQ (engine.ApplyParameterChanges (nullptr, nullptr), 0);
    }
    blocksGoBy (3);
    stop = true;
    audio.join();
    EXPECT_TRUE (finite.load());
    int channels = 0;
    EXPECT_EQ (engine.GetProcessImpulseResponse (nullptr, nullptr, &channels), 5000003);
    EXPECT_EQ (channels, 2);
}
