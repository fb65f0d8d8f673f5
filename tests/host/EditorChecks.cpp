#include "EditorChecks.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/RealtimeCheck.h>

#include <atomic>
#include <functional>
#include <cmath>
#include <random>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

namespace brivane::test
{
namespace
{
    // Automated values are drawn from this many evenly spaced levels, ends included. An
    // editor shows each value's text, and JUCE keeps the layout of each text drawn in a
    // cache of 128 per kind of drawing call (GlyphArrangementCache, juce_GraphicsContext.cpp)
    // that fills as new texts appear: with any value possible, a control's hundred texts
    // kept coming for hundreds of openings, held blocks the count could not tell from a
    // leak. A few levels give each control a few texts, all seen in the warm-up, while
    // every parameter still takes a random level at every block, the ends included.
    constexpr int automationLevels = 5;

    // Processes blocks until stopped, at the pace of a sound card, and counts what each
    // block costs the thread. It parks between blocks when asked, so the message thread
    // can count live allocations with nothing in flight.
    class AudioThread
    {
    public:
        AudioThread (juce::AudioPluginInstance& p, const EditorCheckOptions& o)
            : instance (p), options (o), worker ([this] { run(); })
        {
        }

        ~AudioThread() { stop(); }

        void stop()
        {
            stopping = true;
            if (worker.joinable())
                worker.join();
        }

        // Message thread: waits until the audio thread sits between blocks, its last block
        // processed with every parameter at its default.
        void park()
        {
            parkRequested = true;
            dispatchUntil ([this] { return parked.load() || ! worker.joinable(); }, 5000);
        }

        void resume() { parkRequested = false; }

        // Whether the window-size parameter stays at its default (see EditorCheckOptions).
        void holdWindowSize (bool held) { windowSizeHeld = held; }

        pid_t threadId() const { return tid.load(); }

        int blocks() const { return blockCount; }
        std::size_t allocations() const { return allocationCount; }
        std::size_t lockWaits() const { return lockWaitCount; }
        bool allFinite() const { return finite; }

    private:
        void run()
        {
            tid = gettid();
            const int channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, options.blockSize);
            juce::MidiBuffer midi;
            const auto& parameters = instance.getParameters();
            std::vector<float> values ((size_t) parameters.size());
            std::mt19937 random (7);
            std::uniform_int_distribution<int> level (0, automationLevels - 1);
            const auto period = std::chrono::microseconds ((long long) (1.0e6 * options.blockSize / options.sampleRate));
            auto due = std::chrono::steady_clock::now();

            std::vector<float> defaults;
            std::vector<bool> windowSize;
            for (auto* parameter : parameters)
            {
                defaults.push_back (parameter->getDefaultValue());
                windowSize.push_back (parameter->getName (256) == options.windowSizeParameter);
            }

            for (int block = 0; ! stopping; ++block)
            {
                // Asked to park: one more block with every parameter at its default, so that
                // the plug-in settles in the same state for every count, then none until resumed.
                const bool parking = parkRequested;

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < options.blockSize; ++i)
                        buffer.setSample (c, i, 0.25f * (float) std::sin (0.0627 * (block * options.blockSize + i)));
                if (options.automateEveryParameter)
                    for (size_t p = 0; p < values.size(); ++p)
                        values[p] = parking || (windowSize[p] && windowSizeHeld) ? defaults[p]
                                                                                 : (float) level (random) / (float) (automationLevels - 1);

                std::size_t allocations = 0, lockWaits = 0;
                {
                    RealtimeScope scope;
                    if (options.automateEveryParameter)
                        for (int p = 0; p < parameters.size(); ++p)
                            parameters[p]->setValue (values[(size_t) p]);
                    instance.processBlock (buffer, midi);
                    allocations = scope.allocations();
                    lockWaits = scope.lockWaits();
                }
                if (block > 0)
                {
                    allocationCount += allocations;
                    lockWaitCount += lockWaits;
                }
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    for (int i = 0; i < options.blockSize; ++i)
                        finite = finite && std::isfinite (buffer.getSample (c, i));
                ++blockCount;

                // A sound card asks for the next block one period later.
                due += period;
                std::this_thread::sleep_until (due);

                while (parking && parkRequested && ! stopping)
                {
                    parked = true;
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
                parked = false;
            }
        }

        juce::AudioPluginInstance& instance;
        const EditorCheckOptions options;
        std::atomic<bool> stopping { false }, parkRequested { false }, parked { false }, finite { true }, windowSizeHeld { false };
        std::atomic<int> blockCount { 0 };
        std::atomic<std::size_t> allocationCount { 0 }, lockWaitCount { 0 };
        std::atomic<pid_t> tid { 0 };
        std::thread worker;
    };

    // Live blocks with the audio thread between blocks, every message run and the plug-in's
    // own threads idle, less those the X client libraries hold for themselves (JUCE's
    // windows keep some for good, in the host and in the plug-in: see RealtimeCheck.h).
    // A reverb whose worker is still building the response the last automated values asked
    // for holds a thousand blocks or more in flight. Quiet means the same count at two looks
    // a worker's wait apart (its next pass would have started), no other thread running.
    std::int64_t quietLiveAllocations (AudioThread& audio)
    {
        findWindowSystemCode();
        audio.park();
        const auto live = settledCount ([] { return liveAllocations() - liveWindowSystemAllocations(); }, audio.threadId());
        EXPECT_TRUE (live.has_value()) << "the process's threads never came to rest";
        audio.resume();
        return live.value_or (0);
    }
}

namespace
{
    // Opens `openings` windows one after the other, each showing what `open` makes, and
    // returns the live blocks left behind after the warm-up's closings and after the last.
    // Stops at the first opening that `open` cannot make or `shown` finds wrong: the check
    // has failed, and each further opening could only wait out the same failure.
    std::pair<std::int64_t, std::int64_t> openAndClose (AudioThread& audio, int openings, int warmUps,
                                                        const std::function<std::unique_ptr<juce::Component> (int)>& open,
                                                        const std::function<bool (juce::Component&, int)>& shown = {})
    {
        std::int64_t afterWarmUp = 0;
        audio.holdWindowSize (false);
        for (int opening = 0; opening < openings; ++opening)
        {
            if (warmUps > 1 && opening == warmUps / 2)
                audio.holdWindowSize (true);
            auto component = open (opening);
            if (component == nullptr)
                return { 0, 0 };
            {
                TestWindow window (*component);
                // Its first timer ticks and posted steps, with audio running.
                dispatchMessagesFor (50);
                if (shown && ! shown (*component, opening))
                    return { 0, 0 };
            }
            component.reset();
            dispatchPendingMessages();
            if (opening == juce::jmax (1, warmUps) - 1)
                afterWarmUp = quietLiveAllocations (audio);
        }
        return { afterWarmUp, quietLiveAllocations (audio) };
    }
}

EditorCheckResult checkEditorOpenings (juce::AudioPluginInstance& instance, const EditorCheckOptions& options)
{
    EditorCheckResult result;
    instance.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    instance.prepareToPlay (options.sampleRate, options.blockSize);

    // A plug-in's first opening decodes its editor's artwork and keeps it while it lives:
    // seconds on a loaded machine, in which the host's message thread does nothing else.
    // JUCE's LV2 hosting would meanwhile grow, on the audio thread, the buffer that carries
    // the plug-in's output of every block to the message thread: a cost of the test's host.
    // That opening comes before the audio, so the checks meet what a host meets afterwards.
    ScreenWatcher screen;
    // An editor's first mouse event and the controls the pointer rests on fill caches of
    // its own (3 to 41 blocks in Fennrow's, by where it rests): with the pointer where an
    // earlier test left it, the counted openings could get the mouse where the warm-up
    // did not. No window of the check gets any.
    screen.parkPointer();
    {
        screen.blacken();
        std::unique_ptr<juce::AudioProcessorEditor> first (instance.createEditorIfNeeded());
        if (first != nullptr)
        {
            TestWindow window (*first);
            screen.waitUntilDrawn (first->getScreenBounds());
        }
    }
    dispatchPendingMessages();

    {
        AudioThread audio (instance, options);

        // The same windows with a plain component in them: what the test's own windows,
        // the processor and the automation leave behind without any editor.
        const auto control = openAndClose (audio, options.openings, options.warmUpOpenings, [] (int)
        {
            auto plain = std::make_unique<juce::Component>();
            plain->setSize (400, 300);
            return plain;
        });

        // The plug-in paints its editor from its own copy of JUCE, on a thread of its own
        // where it has one; on a loaded machine a window can close before that has happened.
        // Each opening waits for the drawing: texts drawn for the first time in the counted
        // openings (their glyphs, their layouts) would fill JUCE's caches there.
        result.opened = true;
        result.drawn = true;
        const auto editor = openAndClose (audio, options.openings, options.warmUpOpenings, [&] (int opening) -> std::unique_ptr<juce::Component>
        {
            screen.blacken();
            std::unique_ptr<juce::AudioProcessorEditor> e (instance.createEditorIfNeeded());
            if (e == nullptr)
            {
                result.opened = false;
                return {};
            }
            return e;
        },
        [&result, &screen] (juce::Component& editor, int opening)
        {
            if (opening == 0)
                result.size = editor.getBounds();
            result.opened = editor.isShowing() && ! editor.getBounds().isEmpty();
            const auto start = juce::Time::getMillisecondCounterHiRes();
            result.drawn = result.opened && screen.waitUntilDrawn (editor.getScreenBounds());
            result.slowestDrawingMs = juce::jmax (result.slowestDrawingMs, juce::Time::getMillisecondCounterHiRes() - start);
            if (! result.drawn)
                result.firstFailedOpening = opening;
            return result.drawn;
        });

        result.liveGrowth = (editor.second - editor.first) - (control.second - control.first);
        audio.stop();
        result.blocks = audio.blocks();
        result.audioAllocations = audio.allocations();
        result.audioLockWaits = audio.lockWaits();
        result.allFinite = audio.allFinite();
    }

    instance.releaseResources();
    return result;
}
}
