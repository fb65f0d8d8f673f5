/*
 * Drives a complete plugin processor through processBlock with scripted play heads, a settable
 * millisecond clock and changed parameters, then checks its output and the state left in its
 * chain. The transport tests read the countdown to the next loop restart: a restart at position p
 * leaves the interval minus p modulo the interval, and the samples run since then come off that. A
 * value set with setPlain waits for the next block, reset or preparation, so a test sets it first
 * and runs a block afterwards. The other tests compare renderings sample by sample, watch the
 * hand-off to the view, count allocations and locks, and round-trip the saved state.
 */
#include "ProcessorHarness.h"

#include <products/revalo/RevaloParameterIds.h>
#include <support/RealtimeCheck.h>
#include <support/Signals.h>

#include <framework/qvt/QVTKeys.h>

#include <atomic>
#include <thread>

using namespace revalo::test;

namespace
{
    constexpr int interval = 88200; // "1 Bar" at 120 BPM and 44.1 kHz

    // The range is half-open, so an empty one gives true. Samples are compared as float values:
    // 0.0 and -0.0 pass as equal, while a NaN differs even from itself and makes the result false.
    bool bitEqual (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB,
                   int start, int end)
    {
        for (int i = start; i < end; ++i)
            if (a.getSample (channelA, i) != b.getSample (channelB, i))
                return false;
        return true;
    }

    // A stand-in for the editor's waveform view: keeps what it was handed.
    struct RecordingView : VisualizerComponentBase
    {
        // The inside flag is raised first and lowered last, so another thread can tell that a
        // hand-off is running. Only pushes and inside are atomic; last and lastSamplesPerBlock are
        // plain and are to be read on the thread that called processBlock, after it has returned.
        void pushAudioBuffer (const juce::AudioBuffer<float>& block, int samplesPerBlock) override
        {
            inside = true;
            if (delay)
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            // A deep copy lets a test look at the block after processBlock has returned. The copy
            // may allocate, so the tests that count allocations attach no such view.
            last.makeCopyOf (block);
            lastSamplesPerBlock = samplesPerBlock;
            ++pushes;
            inside = false;
        }

        juce::AudioBuffer<float> last;
        int lastSamplesPerBlock = 0;
        std::atomic<int> pushes { 0 };
        std::atomic<bool> inside { false };
        // Stretches a hand-off by at least 200 microseconds, which gives a detach a wide window to
        // meet one. It is a plain bool, so it must be set before an audio thread starts.
        bool delay = false;
    };

    // Blocks are 512 samples at 44.1 kHz, so an expectation of interval - 1024 reads as two blocks
    // since a restart at position 0.
    class TransportTest : public ProcessorFixture
    {
    protected:
        void SetUp() override { prepare (44100.0, 512); }

        // One block of noise with the play head as given (none when head is null).
        void block (ScriptedPlayHead* head)
        {
            processor->setPlayHead (head);
            auto input = noiseBuffer (2, 512, seed++);
            run (*processor, input, 512);
        }

        // Goes up with each block, so successive blocks carry different noise. GoogleTest makes a
        // new fixture object for each test, so the sequence starts at 1 again there.
        unsigned seed = 1;
        ScriptedPlayHead head;
    };
}

// The loop engine restarts (the interval countdown realigns to the transport) exactly when
// the host's transport or a pause asks for it.
TEST_F (TransportTest, FirstBlockWithoutPlayHeadTakes120AndRestarts)
{
    // A planted value tells a realignment from a countdown that merely runs out: the latter would
    // restart 7 samples into the block and end at interval - 505 instead of interval - 512.
    processor->revaloProcessor.playbackRateStage.intervalCountdown = 7;
    block (nullptr);
    EXPECT_EQ (processor->lastHostTempo, 120.0);
    EXPECT_EQ (processor->revaloProcessor.bpm, 120.0);
    EXPECT_EQ (countdown(), interval - 512);
}

TEST_F (TransportTest, BackwardJumpRestartsAlignedAndForwardJumpDoesNot)
{
    head.set (120.0, 40000, true);
    block (&head);
    head.set (120.0, 40512, true);
    block (&head);
    // The second position follows on from the first by exactly one block, so nothing restarts:
    // 88200 - 40000 - 1024 = 47176.
    EXPECT_EQ (countdown(), interval - 40000 - 1024);

    head.set (120.0, 70000, true); // forward: the countdown runs on
    block (&head);
    // 46664, one more block off the old countdown. Realigning to 70000 would have left 88200 -
    // 70000 - 512 = 17688.
    EXPECT_EQ (countdown(), interval - 40000 - 1536);

    head.set (120.0, 10000, true); // backward: aligned to the new position
    block (&head);
    EXPECT_EQ (countdown(), interval - 10000 - 512);

    // A host that stops giving a time restarts once, at position 0, then keeps its last time.
    head.position->setTimeInSamples (juce::nullopt);
    block (&head);
    EXPECT_EQ (countdown(), interval - 512);
    // The restart at 0 shows in the countdown alone; the stored position still holds the 10000 the
    // host gave last. The next block without a time is no further jump, so the countdown just runs
    // on to 87176.
    EXPECT_EQ (processor->revaloProcessor.playbackRateStage.transportPosition, 10000);
    block (&head);
    EXPECT_EQ (countdown(), interval - 1024);
}

TEST_F (TransportTest, ChangesWhilePlayingRealignToTheBlockTheyArriveIn)
{
    // Each change lands in the block that starts at 10240: the next restart falls on the
    // host's grid of the new interval, not one block after it.
    struct Change
    {
        const char* what;
        double tempo;
        // Null when only the tempo changes; otherwise the parameter that is set to the plain value
        // below.
        const juce::String* id;
        float plain;
        int newInterval;
    };
    // The starting interval, "1/4" at 120 BPM, is 0.5 s or 22050 samples. At 100 BPM the same
    // choice lasts 0.6 s, 26460 samples; "1/2" at 120 BPM lasts 1 s, 44100 samples.
    const Change changes[] {
        { "tempo 100", 100.0, nullptr, 0.0f, 26460 },
        { "loop 1/2", 120.0, &kParamLoop, 4.0f, 44100 },
    };
    for (const auto& change : changes)
    {
        // A new processor for each case keeps the tempo and loop choice of the previous case out
        // of this one.
        processor = makeProcessor();
        prepare (44100.0, 512);
        setPlain (kParamLoop, 3.0f); // "1/4"
        juce::int64 time = 0;
        for (; time < 10240; time += 512)
        {
            head.set (120.0, time, true);
            block (&head);
        }
        if (change.id != nullptr)
            setPlain (*change.id, change.plain);
        head.set (change.tempo, time, true);
        block (&head);
        // For the tempo case 26460 - 10240 - 512 = 15708, for the loop case 44100 - 10240 - 512 =
        // 33348. A realignment one block late would be off by those 512 samples.
        EXPECT_EQ (countdown(), change.newInterval - (int) (time % change.newInterval) - 512) << change.what;
    }
}

TEST_F (TransportTest, NegativeTimeInTheFirstBlockCountsAsAJump)
{
    // Within a second of the clock's start, so the first block has no pause restart.
    for (const juce::int64 time : { (juce::int64) 0, (juce::int64) -1000 })
    {
        now = 500;
        processor = makeProcessor();
        prepare (44100.0, 512);
        head.set (120.0, time, false);
        block (&head);
        // From -1000 the next multiple of the interval is 0, which lies 1000 samples ahead, so 488
        // are left after the block. A plain remainder of a negative time is negative in C++ and
        // would put the restart beyond one interval.
        EXPECT_EQ (countdown(), time < 0 ? 1000 - 512 : interval - 512) << time;
    }
}

TEST_F (TransportTest, PlayAndStopEachRestart)
{
    head.set (120.0, 1000, false);
    block (&head);
    block (&head);
    // The position stands still while stopped, yet the countdown keeps falling: two blocks at 1000
    // take off 1024 and do not realign.
    EXPECT_EQ (countdown(), interval - 1000 - 1024);

    head.set (120.0, 1000, true);
    block (&head);
    // Only the playing flag differs from the block before. Without a restart the countdown would
    // have gone on to interval - 1000 - 1536.
    EXPECT_EQ (countdown(), interval - 1000 - 512);

    head.set (120.0, 1512, true);
    block (&head);
    head.set (120.0, 2024, false);
    block (&head);
    EXPECT_EQ (countdown(), interval - 2024 - 512);
}

TEST_F (TransportTest, PauseOf1000MsKeepsTheLoopAnd1001MsRestartsIt)
{
    block (nullptr);
    now += 1000;
    block (nullptr);
    // Exactly 1000 ms still counts as running on, so both blocks come off the same countdown; the
    // limit is exclusive.
    EXPECT_EQ (countdown(), interval - 1024);

    now += 1001;
    block (nullptr);
    EXPECT_EQ (countdown(), interval - 512);

    // The counter wraps at 2^32: a short pause across the wrap is still short.
    now = 0xffffff00u;
    block (nullptr);
    // Unsigned arithmetic takes 0xffffff00 + 0x200 round to 0x100, and the difference is still 512
    // ms. The block before it followed a very long gap and restarted, which is why two blocks are
    // off the countdown afterwards and not three.
    now += 0x200u;
    block (nullptr);
    EXPECT_EQ (countdown(), interval - 1024);
}

TEST_F (TransportTest, PositionsBeyond32BitsStayAligned)
{
    // About 15 hours in: a 32-bit position would have wrapped and misaligned the restart.
    const juce::int64 start = (juce::int64) 1 << 32;
    head.set (120.0, start + 5000, true);
    block (&head);
    // 2^32 leaves a remainder of 68296 by 88200, so the countdown is 88200 - 73296 - 512 = 14392.
    // A position cut to 32 bits would be 5000 and would give 82688.
    EXPECT_EQ (countdown(), interval - (int) ((start + 5000) % interval) - 512);

    head.set (120.0, start + 4000, true);
    block (&head);
    EXPECT_EQ (countdown(), interval - (int) ((start + 4000) % interval) - 512);
}

TEST_F (TransportTest, TempoFromHostFollowsAndStrangeTemposNeitherHangNorAllocate)
{
    head.set (90.0, 0, true);
    block (&head);
    EXPECT_EQ (processor->revaloProcessor.bpm, 90.0);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor->setPlayHead (&head);

    // The order of the pairs matters: -120 must come while 90 is the tempo held, as the second
    // pair moves it to 20.
    for (const auto [tempo, heldTempo] : { std::pair { -120.0, 90.0 }, std::pair { 1.0, 20.0 } })
    {
        head.set (tempo, 512, true);
        buffer.clear();
        std::size_t allocations = 0, locks = 0;
        {
            brivane::test::RealtimeScope scope;
            processor->processBlock (buffer, midi);
            processor->processBlock (buffer, midi);
            // The counts are copied out while the scope is alive and checked after it has ended,
            // so that work done by the assertions is not counted.
            allocations = scope.allocations();
            locks = scope.locks();
        }
        EXPECT_EQ (allocations, 0u) << tempo;
        EXPECT_EQ (locks, 0u) << tempo;
        EXPECT_TRUE (brivane::test::allFinite (buffer.getReadPointer (0), 512));
        // -120 keeps the last tempo; 1 BPM is held at the slowest tempo the chain takes.
        EXPECT_EQ (processor->revaloProcessor.bpm, heldTempo);
    }

    // One bar at 20 BPM is 12 s, 529200 samples. The requested length is read because the length
    // in use can stay shorter until larger lines have been built off the audio thread.
    EXPECT_EQ (processor->revaloProcessor.playbackRateStage.getRequestedIntervalLength(), 529200);
}

//==============================================================================
TEST_F (ProcessorFixture, PowerOffWithInstantFadeOutGivesTheInputBitForBitOnceTheRampIsThrough)
{
    prepare (44100.0, 64);
    setPlain (kParamFadeOut, 0.0f); // "Inst"
    setPlain (kParamPower, 0.0f);

    const auto input = noiseBuffer (2, 64 * 10);
    const auto output = run (*processor, input, 64);

    // The float 0.01f lies just under 0.01, so times 44100 it comes to just under 441 and gives
    // 440 whole steps. Six blocks use 390 of them and the seventh, samples 384 to 447, uses up the
    // last 50.
    EXPECT_EQ (processor->revaloProcessor.fadeOutSeconds, 0.01f);
    // 440 steps, 65 per fading block: the seventh block still fades, the eighth is dry.
    EXPECT_FALSE (bitEqual (output, 0, input, 0, 384, 448));
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (bitEqual (output, c, input, c, 448, input.getNumSamples())) << c;

    // Switching on fades in over "1/2" at 120 BPM: 1 s, 44100 steps.
    setPlain (kParamPower, 1.0f);
    run (*processor, noiseBuffer (2, 64), 64);
    const auto& gain = processor->revaloProcessor.enableGain;
    EXPECT_EQ (processor->revaloProcessor.fadeInSeconds, 1.0f);
    EXPECT_TRUE (gain.isSmoothing());
    // One block of 64 samples moves the gain 65 steps, one more than it has samples.
    EXPECT_NEAR (gain.getCurrentValue(), 65.0 / 44100.0, 1.0e-9);
}

TEST_F (ProcessorFixture, PowerOnAfterAFinishedFadeOutPlaysNothingCapturedBeforeIt)
{
    // The chain rests while off: switched on, its lines still held the audio of before the
    // switch-off, which it played until it reached the fresh audio, with a jump there.
    prepare (44100.0, 512);
    // An instant fade-in matters here: a slow one would start near zero gain and could hide old
    // audio still in the lines.
    setPlain (kParamFadeIn, 0.0f); // "Inst"
    setPlain (kParamFadeOut, 0.0f);
    juce::AudioBuffer<float> tone (2, 44100);
    for (int c = 0; c < 2; ++c)
    {
        const auto sine = brivane::test::sine (220.0, 44100.0, 44100, 0.5f);
        tone.copyFrom (c, 0, sine.data(), 44100);
    }
    run (*processor, tone, 512);
    setPlain (kParamPower, 0.0f);
    // The fade-out ends early in this second of tone, so the chain is at rest well before it is
    // switched on again.
    run (*processor, tone, 512);

    setPlain (kParamPower, 1.0f);
    juce::AudioBuffer<float> silence (2, 44100);
    silence.clear();
    // With silence going in, whatever comes out above the threshold must have been captured
    // earlier.
    const auto output = run (*processor, silence, 512);
    for (int c = 0; c < 2; ++c)
        EXPECT_LT (brivane::test::peak (output.getReadPointer (c), 44100), 1.0e-6) << c;
}

TEST_F (ProcessorFixture, BlockOfNoSamplesStepsARunningFadeAndReachesTheView)
{
    prepare (44100.0, 64);
    RecordingView view;
    processor->visualiser = &view;
    processor->editorVisible = true;
    setPlain (kParamFadeOut, 0.0f); // "Inst": 440 steps
    setPlain (kParamPower, 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);
    const auto& gain = processor->revaloProcessor.enableGain;
    ASSERT_TRUE (gain.isSmoothing());
    // An empty block still takes the one extra step a fading block has, so the gain falls by 1/440
    // and 440 such blocks finish the fade.
    EXPECT_NEAR (gain.getCurrentValue(), 1.0 - 1.0 / 440.0, 1.0e-6);
    EXPECT_EQ (view.pushes.load(), 1);
    EXPECT_EQ (view.last.getNumSamples(), 0);

    for (int i = 1; i < 440; ++i)
        processor->processBlock (empty, midi);
    EXPECT_FALSE (gain.isSmoothing());
    EXPECT_EQ (view.pushes.load(), 440);
    // The view is a local that goes away before the fixture's processor does, so the processor
    // must let go of it here.
    processor->detachVisualiser();
}

TEST_F (ProcessorFixture, MixZeroGivesTheInputBitForBitAfterTheMixRamp)
{
    prepare (44100.0, 512);
    setPlain (kParamMix, 0.0f);

    const auto input = noiseBuffer (2, 4096);
    const auto output = run (*processor, input, 512);

    // The change to zero is ramped, so the first block still contains processed signal.
    EXPECT_FALSE (bitEqual (output, 0, input, 0, 0, 512));
    // 2205 samples are 50 ms at 44.1 kHz. From there on the dry signal must come through unscaled,
    // since even a gain slightly off 1 would change some samples.
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (bitEqual (output, c, input, c, 2205, input.getNumSamples())) << c;
}

TEST_F (ProcessorFixture, ParameterChangesReachTheChainAtTheNextBlock)
{
    prepare (44100.0, 512);
    auto& chain = processor->revaloProcessor;

    setPlain (kParamMix, 25.0f);
    setPlain (kParamMode, 0.0f);
    // Before a block runs the chain still shows the old settings, full mix and half rate.
    EXPECT_EQ (chain.mixStage.mixAmount.getTargetValue(), 1.0f);
    EXPECT_EQ (chain.modeRate, 0.5);

    run (*processor, noiseBuffer (2, 512), 512);
    EXPECT_EQ (chain.mixStage.mixAmount.getTargetValue(), 0.25f);
    EXPECT_EQ (chain.modeRate, 0.749);
    EXPECT_EQ (chain.playbackRateStage.playbackRate, 0.749);

    // A host reset applies what is pending too.
    setPlain (kParamLoop, 3.0f);
    processor->reset();
    EXPECT_EQ (chain.loopChoice, 3);
    // "1/4" at 120 BPM is 0.5 s, 22050 samples. No block has run since the change, so the value
    // can only have come through reset.
    EXPECT_EQ (chain.playbackRateStage.getRequestedIntervalLength(), 22050);
}

TEST_F (ProcessorFixture, NonFiniteInputBecomesSilenceAndDoesNotLatch)
{
    prepare (44100.0, 512);
    auto input = noiseBuffer (2, 4096);
    input.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, 200, std::numeric_limits<float>::infinity());
    // Below the float maximum of about 3.4e38, so a check of the input for NaN and infinity alone
    // would let it through.
    input.setSample (0, 300, 1.0e38f); // finite, but it overflows in the chain's filters
    input.setSample (1, 400, -1.0e38f);
    // Each kind alone in a block as well.
    input.setSample (0, 700, std::numeric_limits<float>::quiet_NaN());
    // In blocks of 512 the first four bad samples all fall in block 0, the lone NaN at 700 in
    // block 1 and this one in block 2.
    input.setSample (1, 1300, 1.0e38f);

    const auto output = run (*processor, input, 512);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (brivane::test::allFinite (output.getReadPointer (c), (size_t) output.getNumSamples())) << c;
    // The second half of the input is ordinary noise. Audible output there shows that no bad value
    // stayed in a filter's memory and that the chain did not stay muted.
    EXPECT_GT (brivane::test::rms (output.getReadPointer (0, 2048), 2048), 0.01);
}

//==============================================================================
TEST_F (ProcessorFixture, MonoToStereoGivesTwoEqualProcessedOutputsAndTheViewTheInput)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor->setBusesLayout (layout));
    prepare (44100.0, 512);

    auto stereo = makeProcessor();
    // JUCE keeps the rate and block size that getSampleRate and getBlockSize report through this
    // call; prepareToPlay by itself does not store them.
    stereo->setRateAndBufferSizeDetails (44100.0, 512);
    stereo->prepareToPlay (44100.0, 512);

    RecordingView view;
    processor->visualiser = &view;

    const auto mono = noiseBuffer (1, 512 * 8);
    juce::AudioBuffer<float> both (2, mono.getNumSamples());
    // The reference processor gets the mono signal on both inputs, so a mono input must be
    // processed just as two equal channels are.
    both.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    both.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());

    // Not visible: nothing reaches the view.
    auto output = run (*processor, juce::AudioBuffer<float> (mono), 512);
    const auto reference = run (*stereo, both, 512);
    EXPECT_EQ (view.pushes.load(), 0);

    EXPECT_TRUE (bitEqual (output, 0, output, 1, 0, output.getNumSamples()));
    EXPECT_TRUE (bitEqual (output, 0, reference, 0, 0, output.getNumSamples()));
    // Guards the two checks above, which would tell little if the signal merely passed through
    // unprocessed.
    EXPECT_FALSE (bitEqual (output, 0, mono, 0, 0, 512));

    processor->editorVisible = true;
    const auto last = noiseBuffer (1, 512, 9);
    run (*processor, last, 512);
    // A total of 1 covers the eight earlier blocks too: they were not held back and delivered once
    // the editor became visible.
    EXPECT_EQ (view.pushes.load(), 1);
    ASSERT_EQ (view.last.getNumChannels(), 2);
    ASSERT_EQ (view.last.getNumSamples(), 512);
    EXPECT_EQ (view.lastSamplesPerBlock, 512);
    EXPECT_TRUE (bitEqual (view.last, 0, last, 0, 0, 512));
    // The view's second channel is silent rather than a copy of the mono input, and channel 0
    // holds the signal from before processing.
    EXPECT_EQ (view.last.getMagnitude (1, 0, 512), 0.0f);
}

TEST_F (ProcessorFixture, DetachingTheViewWaitsForARunningHandOff)
{
    prepare (44100.0, 64);
    RecordingView view;
    view.delay = true;
    processor->visualiser = &view;
    processor->editorVisible = true;

    bool insideAfterDetach = false;
    int pushesAfterDetach = 0;
    {
        AudioThread audio (*processor, 64);
        // Waiting for three hand-offs makes sure the audio thread is already running and pushing
        // when the detach comes.
        while (view.pushes.load() < 3)
            std::this_thread::yield();
        processor->detachVisualiser();
        // Both values are taken right after the detach returns, with the audio thread still
        // running. A hand-off in progress would show as inside, and a later one as a higher count
        // in the check below.
        insideAfterDetach = view.inside.load();
        pushesAfterDetach = view.pushes.load();

        for (int i = 0; i < 2000; ++i)
            std::this_thread::yield(); // the audio thread keeps processing meanwhile
    }

    EXPECT_FALSE (insideAfterDetach);
    EXPECT_EQ (view.pushes.load(), pushesAfterDetach);
    EXPECT_EQ (processor->visualiser.load(), nullptr);
    EXPECT_FALSE (processor->editorVisible.load());
}

TEST_F (ProcessorFixture, LongBlockRunsInPreparedPiecesLikeHostBlocksOfThatSize)
{
    prepare (44100.0, 512);
    auto other = makeProcessor();
    other->setRateAndBufferSizeDetails (44100.0, 512);
    other->prepareToPlay (44100.0, 512);

    ScriptedPlayHead head, otherHead;
    processor->setPlayHead (&head);
    other->setPlayHead (&otherHead);

    const auto input = noiseBuffer (2, 4096);
    juce::AudioBuffer<float> longBlock (input);
    juce::MidiBuffer midi;

    head.set (120.0, 3000, true);
    std::size_t allocations = 0, locks = 0;
    {
        brivane::test::RealtimeScope scope;
        // One call with eight times the prepared block size; the buffers sized for 512 samples
        // must do without growing, hence the counts.
        processor->processBlock (longBlock, midi);
        allocations = scope.allocations();
        locks = scope.locks();
    }

    juce::AudioBuffer<float> pieces (2, 4096);
    for (int start = 0; start < 4096; start += 512)
    {
        // The second host moves its position on by 512 for each piece, from 3000 to 6584. The long
        // block reports only 3000, so equal output means its later pieces were not taken for jumps
        // or standstills.
        otherHead.set (120.0, 3000 + start, true);
        juce::AudioBuffer<float> piece (2, 512);
        for (int c = 0; c < 2; ++c)
            piece.copyFrom (c, 0, input, c, start, 512);
        other->processBlock (piece, midi);
        for (int c = 0; c < 2; ++c)
            pieces.copyFrom (c, start, piece, c, 0, 512);
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (bitEqual (longBlock, c, pieces, c, 0, 4096)) << c;
}

TEST_F (ProcessorFixture, BlocksWithEveryParameterChangingNeitherAllocateNorLock)
{
    prepare (44100.0, 256);
    ScriptedPlayHead head;
    processor->setPlayHead (&head);

    // The fixed seed repeats the same parameter changes and samples on each run, so a failure can
    // be reproduced.
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    std::size_t allocations = 0, locks = 0;

    for (int block = 0; block < 200; ++block)
    {
        // Changed from "the message thread" between blocks, applied inside the next block.
        for (auto* parameter : processor->getParameters())
            if (random.nextInt (4) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());

        head.set (120.0, (juce::int64) block * 256, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        // Opened only after the parameters and samples are set, because notifying the host may
        // itself allocate or lock. What is counted is the block that applies the changes.
        brivane::test::RealtimeScope scope;
        processor->processBlock (buffer, midi);
        allocations += scope.allocations();
        locks += scope.locks();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0u);
    EXPECT_TRUE (brivane::test::allFinite (buffer.getReadPointer (0), 256));
}

//==============================================================================
TEST_F (ProcessorFixture, StateCarriesPresetPathChangedFlagAndAdditionalData)
{
    const auto presetFile = processor->presetModel->getPresetFolder().getChildFile ("Warm.brivane");
    setPlain (kParamMix, 40.0f);
    processor->parameters.copyState(); // writes the values into the state tree, as the state's timer would
    {
        auto preset = processor->getPresetXml();
        ASSERT_NE (preset, nullptr);
        // The preset still loads without this attribute, as the mix value read back below shows.
        preset->removeAttribute ("type");
        ASSERT_TRUE (presetFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (preset->writeTo (presetFile));
    }
    // Moves the mix away from the saved 40, so that reading 40 after the load proves it came from
    // the file.
    setPlain (kParamMix, 100.0f);

    processor->presetModel->loadPreset (presetFile.getFullPathName(), false);
    EXPECT_EQ (processor->parameters.getRawParameterValue (kParamMix)->load(), 40.0f);
    EXPECT_FALSE (processor->presetModel->changed.load());

    // Set after the preset was written, so this value exists in the processor's state but not in
    // the file.
    setPlain (kParamSmooth, -30.0f);
    EXPECT_TRUE (processor->presetModel->changed.load());

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), kProductIdentifier);

    const auto* extra = xml->getChildByAttribute ("id", kAdditionalData);
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra->getStringAttribute (kPresetPath), presetFile.getFullPathName());
    EXPECT_EQ (extra->getStringAttribute (kPresetChanged), "changed");
    for (const auto* key : { &kParamScene, &kParamSceneGroup, &kGuiLastView, &kInputMode, &kLastLiveSetFile,
                             &kLastMidiMappingsFile })
        EXPECT_TRUE (extra->hasAttribute (*key)) << *key;

    auto restored = makeProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    // Reloading the preset named in the state would lose the -30 and clear the changed flag, so
    // both checks show that the saved values win over the file.
    EXPECT_EQ (restored->parameters.getRawParameterValue (kParamSmooth)->load(), -30.0f);
    EXPECT_EQ (restored->presetModel->getCurrentPresetPath(), presetFile.getFullPathName());
    EXPECT_TRUE (restored->presetModel->changed.load());

    // The restored values reach the chain with the next preparation.
    restored->prepareToPlay (44100.0, 512);
    // The plain 40 percent becomes a gain of 0.4 in the chain, while the smoothing amount keeps
    // its plain scale and sign.
    EXPECT_EQ (restored->revaloProcessor.mixStage.mixAmount.getTargetValue(), 0.4f);
    EXPECT_EQ (restored->revaloProcessor.playbackRateStage.smoothingAmount.getTargetValue(), -30.0f);
}
