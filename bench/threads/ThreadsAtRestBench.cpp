#include "ThreadOrigins.h"

#include <support/ThreadStats.h>

#include "BenchHost.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

#include <climits>
#include <cstdlib>

#include <unistd.h>

// What a plug-in costs while nothing happens, as a host sees it: each built binary loaded
// through JUCE's hosting, fed silence at the pace of a sound card for a while with its
// editor closed, then as long with the editor open in a window, nobody touching it. For
// each phase, from its second second on, every thread of the process: CPU time and the
// number of times the kernel put it on a CPU, per second. Threads are told apart by the
// code that started them (see ThreadOrigins.h):
//   ours   - started by the plug-in's own code (its workers);
//   juce   - JUCE's threads inside the plug-in (its timer thread, its message thread);
//   audio  - the host's audio thread, which runs the plug-in's processing;
//   host   - every other thread (the host's message thread, the host's JUCE).
// Counters per phase (closed_, open_): <class>_runs_per_s, <class>_cpu_pct (percent of one
// core) and process_cpu_pct (the whole process, threads that ended included); stderr lists
// every thread. Needs a display for the open phase (xvfb-run).
using brivane::bench::rebased;
using brivane::bench::Binary;
using brivane::bench::load;
using brivane::test::Format;
using brivane::test::formatName;

namespace
{
    const Binary builtBinaries[] {
#include "ThreadBenchPlugins.inc"
    };

    double secondsFromEnvironment (const char* name, double fallback)
    {
        const char* value = std::getenv (name);
        return value != nullptr && std::atof (value) > 1.0 ? std::atof (value) : fallback;
    }

    // The longest wait between the ticks of a 10 ms timer on the host's message thread: how
    // long anything kept that thread from its messages (a plug-in's editor included, which
    // runs there).
    class MessageThreadProbe : private juce::Timer
    {
    public:
        MessageThreadProbe() { restart(); startTimer (10); }
        ~MessageThreadProbe() override { stopTimer(); }

        void restart()
        {
            last = juce::Time::getMillisecondCounterHiRes();
            longest = 0.0;
        }

        // Up to now, a wait still going included.
        double longestGapMs() const { return juce::jmax (longest, juce::Time::getMillisecondCounterHiRes() - last); }

    private:
        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            longest = juce::jmax (longest, now - last);
            last = now;
        }

        double last = 0.0, longest = 0.0;
    };

    // Runs the message loop on this thread (the host's message thread) for that long,
    // sleeping while nothing arrives.
    void runMessageLoopFor (double seconds)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::Timer::callAfterDelay ((int) (seconds * 1000.0), [done] { *done = true; });
        while (! *done)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    // Feeds silence at the pace of a sound card (to nothing, without an instance).
    class AudioThread
    {
    public:
        AudioThread (juce::AudioPluginInstance* p, double rate, int size)
            : instance (p), sampleRate (rate), blockSize (size), worker ([this] { run(); })
        {
            while (id.load() == 0)
                std::this_thread::yield();
        }

        ~AudioThread()
        {
            stopping = true;
            worker.join();
        }

        pid_t threadId() const { return id.load(); }

    private:
        void run()
        {
            id = gettid();
            const int channels = instance == nullptr ? 2 : juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
            auto due = std::chrono::steady_clock::now();
            while (! stopping)
            {
                buffer.clear();
                if (instance != nullptr)
                    instance->processBlock (buffer, midi);
                due += period;
                std::this_thread::sleep_until (due);
            }
        }

        juce::AudioPluginInstance* const instance;
        const double sampleRate;
        const int blockSize;
        std::atomic<bool> stopping { false };
        std::atomic<pid_t> id { 0 };
        std::thread worker;
    };

    // A window on the desktop holding the host's view of the plug-in's editor (or a plain
    // component of an editor's size).
    class EditorWindow : public juce::Component, private juce::ComponentListener
    {
    public:
        explicit EditorWindow (std::unique_ptr<juce::Component> e) : editor (std::move (e))
        {
            addAndMakeVisible (*editor);
            editor->addComponentListener (this);
            setBounds (40, 40, juce::jmax (1, editor->getWidth()), juce::jmax (1, editor->getHeight()));
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);
        }

        ~EditorWindow() override
        {
            editor->removeComponentListener (this);
            removeFromDesktop();
        }

    private:
        void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
        {
            if (wasResized)
                setSize (juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()));
        }

        std::unique_ptr<juce::Component> editor;
    };

    struct Look
    {
        std::map<pid_t, brivane::test::ThreadSample> threads;
        double processCpuSeconds = 0.0;
    };

    Look look()
    {
        Look l;
        for (const auto& t : brivane::test::sampleThreads())
            l.threads[t.id] = t;
        timespec cpu {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &cpu);
        l.processCpuSeconds = (double) cpu.tv_sec + 1.0e-9 * (double) cpu.tv_nsec;
        return l;
    }

    std::string canonical (const std::string& path)
    {
        char resolved[PATH_MAX];
        return realpath (path.c_str(), resolved) != nullptr ? resolved : path;
    }

    const char* classOf (pid_t id, pid_t audio, const std::string& pluginObject, std::string& name)
    {
        if (id == audio)
            return "audio";
        const auto origin = brivane::bench::originOf (id);
        if (origin.juceThread)
            name = origin.juceName;
        if (! origin.known || canonical (origin.object) != pluginObject)
            return "host";
        return juce::String (name).startsWith ("JUCE") ? "juce" : "ours";
    }

    // Adds a phase's figures, from `from` to `to`, to the state's counters and lists every
    // thread on stderr.
    void report (benchmark::State& state, const char* phase, const Look& from, const Look& to, double seconds,
                 pid_t audio, const std::string& pluginObject)
    {
        std::map<std::string, std::pair<double, double>> perClass { { "ours", {} }, { "juce", {} }, { "audio", {} }, { "host", {} } };
        std::fprintf (stderr, "  %s, %.1f s:\n", phase, seconds);
        for (const auto& [id, end] : to.threads)
        {
            const auto found = from.threads.find (id);
            const auto start = found != from.threads.end() ? found->second : brivane::test::ThreadSample {};
            std::string name = end.name.toStdString();
            const char* kind = classOf (id, audio, pluginObject, name);
            const double runs = (double) (end.runs - start.runs) / seconds;
            const double cpu = 100.0e-9 * (double) (end.cpuNs - start.cpuNs) / seconds;
            perClass[kind].first += runs;
            perClass[kind].second += cpu;
            std::fprintf (stderr, "    %-6s %-28s %8d %9.1f runs/s %8.3f %% cpu\n", kind, name.c_str(), (int) id, runs, cpu);
        }
        const std::string prefix (phase);
        for (const auto& [kind, figures] : perClass)
        {
            state.counters[prefix + "_" + kind + "_runs_per_s"] = figures.first;
            state.counters[prefix + "_" + kind + "_cpu_pct"] = figures.second;
        }
        state.counters[prefix + "_process_cpu_pct"] = 100.0 * (to.processCpuSeconds - from.processCpuSeconds) / seconds;
    }

    // The library the plug-in's code lives in, as the loader names it.
    std::string pluginObjectOf (const Binary& binary)
    {
        if (binary.format == Format::vst2)
            return canonical (rebased (binary.fileOrIdentifier).toStdString());
        const auto folder = binary.format == Format::vst3 ? rebased (binary.fileOrIdentifier) : rebased (binary.lv2Bundle);
        const auto libraries = juce::File (folder).findChildFiles (juce::File::findFiles, false, "*.so");
        return libraries.isEmpty() ? std::string() : canonical (libraries[0].getFullPathName().toStdString());
    }

    // Both phases over one binary, or over none (`binary` null): the host's own share.
    void BM_ThreadsAtRest (benchmark::State& state, const Binary* binary)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        const double phaseSeconds = secondsFromEnvironment ("BRIVANE_BENCH_PHASE_SECONDS", 10.0);
        // Before the open phase is measured: long enough for a first walk of a linked folder.
        const double openSettleSeconds = secondsFromEnvironment ("BRIVANE_BENCH_OPEN_SETTLE_SECONDS", 1.0);
        const bool display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;

        for (auto _ : state)
        {
            std::unique_ptr<juce::AudioPluginInstance> instance;
            std::string pluginObject;
            if (binary != nullptr)
            {
                juce::String error;
                instance = load (*binary, rate, blockSize, error);
                if (instance == nullptr)
                {
                    state.SkipWithError (("not loaded: " + error).toRawUTF8());
                    return;
                }
                instance->setRateAndBufferSizeDetails (rate, blockSize);
                instance->prepareToPlay (rate, blockSize);
                pluginObject = pluginObjectOf (*binary);
                std::fprintf (stderr, "%s %s (%s)\n", binary->target, formatName (binary->format), pluginObject.c_str());
            }
            else
            {
                std::fprintf (stderr, "the host alone\n");
            }

            {
                AudioThread audio (instance.get(), rate, blockSize);
                MessageThreadProbe probe;

                // The first second of each phase settles (preparation, an editor's opening).
                runMessageLoopFor (1.0);
                const auto closedFrom = look();
                runMessageLoopFor (phaseSeconds - 1.0);
                report (state, "closed", closedFrom, look(), phaseSeconds - 1.0, audio.threadId(), pluginObject);
                state.counters["closed_longest_gap_ms"] = probe.longestGapMs();

                if (display)
                {
                    // The editor's making keeps the thread for its whole length; then the
                    // longest wait while it opens and refreshes.
                    const auto makingFrom = juce::Time::getMillisecondCounterHiRes();
                    std::unique_ptr<juce::Component> editor;
                    if (instance != nullptr)
                        editor.reset (instance->createEditorIfNeeded());
                    else
                        (editor = std::make_unique<juce::Component>())->setSize (900, 600);
                    const auto makingMs = juce::Time::getMillisecondCounterHiRes() - makingFrom;
                    auto window = std::make_unique<EditorWindow> (std::move (editor));
                    probe.restart();
                    runMessageLoopFor (openSettleSeconds);
                    const auto openFrom = look();
                    runMessageLoopFor (phaseSeconds - 1.0);
                    report (state, "open", openFrom, look(), phaseSeconds - 1.0, audio.threadId(), pluginObject);
                    state.counters["open_making_ms"] = makingMs;
                    state.counters["open_longest_gap_ms"] = probe.longestGapMs();
                    window.reset();
                    runMessageLoopFor (0.2);
                }
            }
            if (instance != nullptr)
                instance->releaseResources();
            instance.reset();
            runMessageLoopFor (0.2);
        }
    }
}

// The plug-ins make their preset folders and settings in a temporary tree (privateFolders in
// BenchHost.h), never the user's own. BRIVANE_BENCH_PRESET_LINK names a folder that each
// product's User preset folder then links to (as "linked"), as a user may link a drive there;
// BRIVANE_BENCH_OPEN_SETTLE_SECONDS (1 s) is how long the open editor runs before its phase is
// measured (its first walk of such a folder takes seconds).
int main (int argc, char** argv)
{
    const auto folder = brivane::bench::privateFolders ("threads-bench", builtBinaries);
    if (const char* linked = std::getenv ("BRIVANE_BENCH_PRESET_LINK"))
    {
        for (const auto* product : { "Brivane Fennrow", "Brivane Halcyra Velk", "Brivane Revalo" })
        {
            const auto user = folder.getChildFile ("data/Audio/Presets/Brivane").getChildFile (product).getChildFile ("User");
            user.createDirectory();
            if (symlink (linked, user.getChildFile ("linked").getFullPathName().toRawUTF8()) != 0)
                std::fprintf (stderr, "no link to %s in %s\n", linked, user.getFullPathName().toRawUTF8());
        }
    }

    brivane::test::xpointer::ignoreErrors();
    // Nobody touches the editor: the pointer rests at the screen's far corner, outside the
    // window (at 40, 40), wherever the display left it.
    if (auto* pointer = brivane::test::xpointer::open())
    {
        brivane::test::xpointer::moveToFarCorner (pointer);
        brivane::test::xpointer::close (pointer);
    }
    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::vector<std::pair<juce::String, const Binary*>> cases { { "ThreadsAtRest/HostAlone", nullptr } };
        for (const auto& binary : builtBinaries)
            cases.push_back ({ juce::String ("ThreadsAtRest/") + binary.target + "/" + formatName (binary.format), &binary });
        for (const auto& [name, binary] : cases)
            benchmark::RegisterBenchmark (name.toRawUTF8(), [binary = binary] (benchmark::State& state) { BM_ThreadsAtRest (state, binary); })
                ->Iterations (1)
                ->Unit (benchmark::kSecond)
                ->UseRealTime();
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // The links go first: nothing below them is ever the bench's to remove.
    for (const auto* product : { "Brivane Fennrow", "Brivane Halcyra Velk", "Brivane Revalo" })
        unlink (folder.getChildFile ("data/Audio/Presets/Brivane").getChildFile (product).getChildFile ("User/linked").getFullPathName().toRawUTF8());
    folder.deleteRecursively();
    return 0;
}
