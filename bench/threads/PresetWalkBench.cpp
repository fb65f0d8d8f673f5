#include "PresetTrees.h"

#include <support/ThreadStats.h>

#include "BenchHost.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

// The preset-folder walks of the editors with a large user tree (PresetTrees.h), each built
// VST3 binary hosted through JUCE with its editor in a window, as a small host sees them.
// The host's message thread is measured as such a host would: a thread posts it a message
// every 5 ms, and how late each one runs is how long something kept the thread (a stall is
// one such wait, however many messages queued behind it). Walks are counted from outside:
// every walk opens each folder it lists, so an inotify watch with IN_OPEN on a few folders of
// the tree counts them; the same watches, every folder of the linked side and a listing of
// the stats of the whole tree before and after tell whether anything in the tree changed.
//
//   CloseDuringFirstWalk/<target>/<deep|flat>: opens the editor, closes it after a random
//     delay while its first walk runs, for many cycles: how long the close kept the message
//     thread (close_ms, the call itself; close_stall_ms, the longest lateness of the pulse).
//   AtRest/<target>/<tree|empty>: opens the editor, waits for its first walk to end, then
//     leaves it alone: the message thread's stalls, the process's CPU (and within it the
//     bench's own threads', the pulse and the watches' reader), the walks after the first and
//     the changes seen in the tree. "empty" is the same editor with an empty User
//     folder, for the CPU it takes at rest.
//
// Environment: the tree's sizes (PresetTrees.h); BRIVANE_BENCH_TREE_DATA and
// BRIVANE_BENCH_FLAT_TREE_DATA name data folders made beforehand with --make-tree (else each
// process makes its own); BRIVANE_BENCH_CLOSE_CYCLES (30), BRIVANE_BENCH_CLOSE_DELAY_MIN_MS
// (100), _MAX_MS (2000), BRIVANE_BENCH_SEED; BRIVANE_BENCH_REST_SECONDS (300),
// BRIVANE_BENCH_FIRST_WALK_LIMIT_SECONDS (300); BRIVANE_BENCH_PLUGIN_BUILD hosts another
// build's binaries; BRIVANE_BENCH_STALL_PROBE=<ms> says at rest where each wait of the message
// thread that long or longer came from (StallProbe). Needs a display (xvfb-run).
using brivane::bench::rebased;

namespace
{
    using brivane::bench::PresetTree;
    using brivane::bench::Product;

    struct Binary
    {
        const char* target;
        const char* bundleBinaryFolder;
    };

    enum class Format { vst3, vst2, lv2 };

    struct BuiltBinary
    {
        const char* target;
        Format format;
        const char* fileOrIdentifier;
        const char* lv2Bundle;
    };

    const BuiltBinary builtBinaries[] {
#include "ThreadBenchPlugins.inc"
    };

    double numberFromEnvironment (const char* name, double fallback)
    {
        const char* value = std::getenv (name);
        return value != nullptr && std::atof (value) > 0.0 ? std::atof (value) : fallback;
    }

    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // The bench's own threads, whose CPU time is told apart from the host's and the product's.
    const char* const harnessThreadNames[] { "Host pulse", "Tree watch", "Stall probe" };

    std::unique_ptr<juce::AudioPluginInstance> load (const Binary& binary, juce::String& error)
    {
        static juce::VST3PluginFormat format;
        const auto bundle = juce::File (rebased (binary.bundleBinaryFolder)).getParentDirectory().getParentDirectory();
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, bundle.getFullPathName());
        if (descriptions.isEmpty())
        {
            error = "no plug-in in " + bundle.getFullPathName();
            return nullptr;
        }
        auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
        if (instance != nullptr)
        {
            instance->setRateAndBufferSizeDetails (48000.0, 512);
            instance->prepareToPlay (48000.0, 512);
        }
        return instance;
    }

    // Runs the message loop on this thread (the host's message thread) for that long,
    // sleeping while nothing arrives.
    void runMessageLoopFor (double seconds)
    {
        auto done = std::make_shared<std::atomic<bool>> (false);
        juce::Timer::callAfterDelay (juce::jmax (1, (int) (seconds * 1000.0)), [done] { *done = true; });
        while (! *done)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    // The host's view of the plug-in's editor in a window on the desktop.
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

    std::unique_ptr<EditorWindow> openEditor (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::Component> editor (instance.createEditorIfNeeded());
        if (editor == nullptr)
            return {};
        return std::make_unique<EditorWindow> (std::move (editor));
    }

    //==============================================================================
    // Where the message thread's stalls come from (BRIVANE_BENCH_STALL_PROBE=<ms>, at rest; its
    // thread, one of the bench's own, looks every 3 ms and takes 1 to 3 % of a core). While a
    // pulse message has waited that long, every 3 ms (at most 12 looks a stall): the message
    // thread's state (R runnable, waiting for a processor; S asleep; D in I/O), the processor
    // time it took and the time it waited for a processor since the look before the stall
    // (schedstat; once it ends, the same over the whole stall), its system call, and its own
    // backtrace, taken by a signal (module and offset: addr2line names them; the signal cuts
    // short a poll or a sleep it waits in, which the loops around them take as an early
    // wake-up).
    class StallProbe
    {
    public:
        // On the message thread.
        explicit StallProbe (double thresholdMs)
            : threshold (thresholdMs), messageTid ((pid_t) ::gettid()), messageThread (pthread_self()), from (nowMs())
        {
            void* warm[4];
            backtrace (warm, 4); // loads what backtrace needs outside the handler
            struct sigaction action {};
            action.sa_handler = onSignal;
            action.sa_flags = SA_RESTART;
            sigaction (SIGUSR2, &action, nullptr);
            ranSeq = postedSeq.load();
            thread = std::thread ([this] { run(); });
        }

        ~StallProbe()
        {
            stopping = true;
            thread.join();
            signal (SIGUSR2, SIG_DFL);
        }

        // The pulse's thread as it posts, the message thread as the message runs.
        static void posted (long seq, double at) noexcept
        {
            postTimes[(size_t) seq & (postTimes.size() - 1)] = at;
            postedSeq = seq;
        }
        static void ran (long seq) noexcept { ranSeq = seq; }
        static long nextSeq() noexcept { return postedSeq.load() + 1; }

    private:
        static void onSignal (int)
        {
            const int saved = errno;
            frameCount = backtrace (frames.data(), (int) frames.size());
            errno = saved;
        }

        // Processor time and time waiting for a processor, ms.
        std::pair<double, double> schedule() const
        {
            brivane::test::ThreadSample sample;
            brivane::test::sampleThread (messageTid, sample);
            return { (double) sample.cpuNs * 1.0e-6, (double) sample.waitNs * 1.0e-6 };
        }

        static const char* callName (const juce::String& syscall)
        {
            if (syscall.startsWith ("running"))
                return "running";
            switch (syscall.getIntValue())
            {
                case 0: return "in read";
                case 1: return "in write";
                case 7: return "in poll";
                case 202: return "in futex";
                case 230: return "in clock_nanosleep";
                case 262: return "in newfstatat";
                default: return "in another call";
            }
        }

        void run()
        {
            pthread_setname_np (pthread_self(), harnessThreadNames[2]);
            double stallOf = 0.0;
            int looks = 0;
            auto before = schedule();
            while (! stopping)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (3));
                const long ran = ranSeq.load();
                const double since = postedSeq.load() > ran ? postTimes[(size_t) (ran + 1) & (postTimes.size() - 1)].load() : 0.0;
                const double late = since > 0.0 ? nowMs() - since : 0.0;
                if (late < threshold)
                {
                    const auto now = schedule();
                    if (stallOf > 0.0)
                    {
                        // Processor time against time waiting for one, from the look before the
                        // stall to the first look after it.
                        std::fprintf (stderr, "    over: ran %.1f ms, waited for a processor %.1f ms\n", now.first - before.first,
                                      now.second - before.second);
                        stallOf = 0.0;
                    }
                    before = now;
                    continue;
                }
                if (since != stallOf)
                {
                    if (stallOf > 0.0) // another message late at once: the same wait goes on
                        std::fprintf (stderr, "    (the next message is late too)\n");
                    stallOf = since;
                    looks = 0;
                    std::fprintf (stderr, "  probe: stall at %.2f s of the window\n", (since - from) / 1000.0);
                }
                if (++looks > 12)
                    continue;

                const char state = brivane::test::threadState (messageTid);
                const auto now = schedule();
                const auto call = juce::File ("/proc/self/task/" + juce::String (messageTid) + "/syscall").loadFileAsString();
                frameCount = -1;
                pthread_kill (messageThread, SIGUSR2);
                for (int i = 0; i < 200 && frameCount.load() < 0; ++i)
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
                std::fprintf (stderr, "    +%.1f ms: %c, ran %.1f ms, waited for a processor %.1f ms; %s\n", late, state,
                              now.first - before.first, now.second - before.second, callName (call));
                if (const int n = frameCount.load(); n > 2)
                {
                    // From the frame the signal interrupted.
                    char** names = backtrace_symbols (frames.data() + 2, n - 2);
                    for (int i = 0; names != nullptr && i < std::min (n - 2, 12); ++i)
                        std::fprintf (stderr, "      %s\n", names[i]);
                    std::free (names);
                }
            }
        }

        inline static std::atomic<long> postedSeq { 0 }, ranSeq { 0 };
        inline static std::array<std::atomic<double>, 1024> postTimes {};
        inline static std::array<void*, 48> frames {};
        inline static std::atomic<int> frameCount { -1 };

        const double threshold;
        const pid_t messageTid;
        const pthread_t messageThread;
        const double from;
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

    //==============================================================================
    // A message posted to the message thread every 5 ms; each one's lateness when it runs.
    // Messages that queued behind one wait make one stall, as long as the oldest one's lateness.
    class MessagePulse
    {
    public:
        struct Stall
        {
            double atSeconds, ms;
        };

        MessagePulse() : state (std::make_shared<State>()), thread ([this] { run(); })
        {
            restart();
        }

        ~MessagePulse()
        {
            stopping = true;
            thread.join();
        }

        // Message thread.
        void restart()
        {
            state->from = nowMs();
            state->longest = 0.0;
            state->stalls.clear();
            state->episodeEnd = 0.0;
        }

        double longestMs() const { return state->longest; }
        std::vector<Stall> stallsOver (double ms) const
        {
            std::vector<Stall> over;
            for (const auto& stall : state->stalls)
                if (stall.ms > ms)
                    over.push_back (stall);
            return over;
        }

    private:
        struct State
        {
            double from = 0.0, longest = 0.0, episodeEnd = 0.0;
            std::vector<Stall> stalls;
        };

        void run()
        {
            pthread_setname_np (pthread_self(), harnessThreadNames[0]);
            auto due = std::chrono::steady_clock::now();
            while (! stopping)
            {
                const auto posted = nowMs();
                const long seq = StallProbe::nextSeq();
                StallProbe::posted (seq, posted);
                juce::MessageManager::callAsync ([state = state, posted, seq]
                {
                    const auto now = nowMs();
                    StallProbe::ran (seq);
                    const auto late = now - posted;
                    state->longest = juce::jmax (state->longest, late);
                    if (posted < state->episodeEnd)
                        return; // waited behind the same stall
                    if (late > 10.0)
                    {
                        state->stalls.push_back ({ (posted - state->from) / 1000.0, late });
                        state->episodeEnd = now;
                    }
                });
                due = std::max (due + std::chrono::milliseconds (5), std::chrono::steady_clock::now());
                std::this_thread::sleep_until (due);
            }
        }

        std::shared_ptr<State> state;
        std::atomic<bool> stopping { false };
        std::thread thread;
    };

    //==============================================================================
    // inotify watches on the tree, read on a thread of their own: IN_OPEN of the watched folders
    // themselves (a walk's listing) and every change.
    class TreeWatch
    {
    public:
        static constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                            | IN_DELETE_SELF | IN_MOVE_SELF;

        TreeWatch() : queue (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC)) {}

        ~TreeWatch()
        {
            stop();
            if (queue >= 0)
                ::close (queue);
        }

        // Before start(). The index of the watch, for opens(); -1 when refused.
        int add (const juce::File& folder, bool opens)
        {
            const auto path = folder.getFullPathName().toStdString();
            const auto wd = ::inotify_add_watch (queue, path.c_str(), changes | IN_ONLYDIR | (opens ? IN_OPEN : 0u));
            if (wd < 0)
            {
                ++refused;
                return -1;
            }
            const auto index = (int) paths.size();
            paths.push_back (path);
            indexOf[wd] = index;
            return index;
        }

        // Every folder below `root` on its own file system, for changes; links not followed.
        void addForChanges (const juce::File& root)
        {
            char real[PATH_MAX];
            if (::realpath (root.getFullPathName().toRawUTF8(), real) == nullptr)
                return;
            struct stat top {};
            if (::lstat (real, &top) != 0)
                return;
            std::vector<std::string> pending { real };
            while (! pending.empty())
            {
                const auto folder = pending.back();
                pending.pop_back();
                add (juce::File (folder), false);
                if (auto* dir = ::opendir (folder.c_str()))
                {
                    while (auto* entry = ::readdir (dir))
                    {
                        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
                            continue;
                        const auto path = folder + "/" + entry->d_name;
                        struct stat info {};
                        if (::lstat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_dev == top.st_dev)
                            pending.push_back (path);
                    }
                    ::closedir (dir);
                }
            }
        }

        void start()
        {
            openCounts = std::make_unique<std::atomic<int>[]> (paths.size() + 1);
            for (size_t i = 0; i <= paths.size(); ++i)
                openCounts[i] = 0;
            reader = std::thread ([this] { run(); });
        }

        void stop()
        {
            if (! reader.joinable())
                return;
            stopping = true;
            reader.join();
        }

        int opens (int index) const { return index >= 0 ? openCounts[(size_t) index].load() : 0; }
        size_t watched() const { return paths.size(); }
        size_t refusedWatches() const { return refused; }
        size_t changeCount() const { return changesSeen.load(); }
        bool overflowed() const { return overflow.load(); }

        std::vector<std::string> changeExamples() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return examples;
        }

    private:
        void run()
        {
            pthread_setname_np (pthread_self(), harnessThreadNames[1]);
            alignas (inotify_event) char buffer[65536];
            while (! stopping)
            {
                pollfd wait { queue, POLLIN, 0 };
                if (::poll (&wait, 1, 100) <= 0)
                    continue;
                const auto length = ::read (queue, buffer, sizeof (buffer));
                for (ssize_t at = 0; at < length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                    at += (ssize_t) (sizeof (inotify_event) + event->len);
                    if ((event->mask & IN_Q_OVERFLOW) != 0)
                        overflow = true;
                    const auto found = indexOf.find (event->wd);
                    if (found == indexOf.end())
                        continue;
                    // A folder's own opening, not that of an entry in it.
                    if ((event->mask & IN_OPEN) != 0 && event->len == 0)
                        ++openCounts[(size_t) found->second];
                    if ((event->mask & changes) != 0)
                    {
                        ++changesSeen;
                        const std::lock_guard<std::mutex> guard (lock);
                        if (examples.size() < 30)
                        {
                            char mask[16];
                            std::snprintf (mask, sizeof (mask), "0x%x", event->mask);
                            examples.push_back (paths[(size_t) found->second] + (event->len > 0 ? "/" + std::string (event->name) : std::string())
                                                + " (" + mask + ")");
                        }
                    }
                }
            }
        }

        const int queue;
        std::vector<std::string> paths;
        std::unordered_map<int, int> indexOf;
        std::unique_ptr<std::atomic<int>[]> openCounts;
        size_t refused = 0;
        std::atomic<size_t> changesSeen { 0 };
        std::atomic<bool> overflow { false }, stopping { false };
        mutable std::mutex lock;
        std::vector<std::string> examples;
        std::thread reader;
    };

    //==============================================================================
    // The products' walk workers, told apart by their name.
    struct WalkThreads
    {
        int count = 0;
        std::uint64_t cpuNs = 0;
    };

    WalkThreads walkThreads()
    {
        WalkThreads threads;
        for (const auto& sample : brivane::test::sampleThreads())
        {
            if (sample.name == "Preset walk")
            {
                ++threads.count;
                threads.cpuNs += sample.cpuNs;
            }
        }
        return threads;
    }

    double processCpuSeconds()
    {
        timespec cpu {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &cpu);
        return (double) cpu.tv_sec + 1.0e-9 * (double) cpu.tv_nsec;
    }

    double median (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    //==============================================================================
    // Data folders (XDG_DATA_HOME) holding the trees, made once per process unless given.
    juce::File benchFolder;

    bool treeFor (const std::string& shape, const Product& product, juce::File& data, PresetTree& tree, juce::String& error)
    {
        const char* given = shape == "deep" ? std::getenv ("BRIVANE_BENCH_TREE_DATA")
                          : shape == "flat" ? std::getenv ("BRIVANE_BENCH_FLAT_TREE_DATA")
                                            : nullptr;
        data = given != nullptr ? juce::File (given) : benchFolder.getChildFile (juce::String (shape) + "-data");
        if (brivane::bench::readTree (data, product, tree))
            return true;
        if (given != nullptr)
        {
            error = "no tree of " + juce::String (product.target) + " in " + data.getFullPathName();
            return false;
        }
        data.createDirectory();
        const auto started = nowMs();
        if (! brivane::bench::makeTree (data, product, shape, brivane::bench::TreeSize::fromEnvironment (shape == "flat"), tree, error))
            return false;
        std::fprintf (stderr, "made the %s tree of %s: %lld folders, %lld presets, in %.1f s\n", shape.c_str(), product.target,
                      tree.folders, tree.files, (nowMs() - started) / 1000.0);
        return true;
    }

    // A folder stamped within the last seconds has its names read again at the product's next
    // look (FolderStamps): an opening that is no walk. The tree is left that long first.
    void waitUntilSettled (const PresetTree& tree)
    {
        while (::time (nullptr) < tree.madeAt + 5)
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }

    void useData (const juce::File& data)
    {
        setenv ("XDG_DATA_HOME", data.getFullPathName().toRawUTF8(), 1);
    }

    //==============================================================================
    void BM_CloseDuringFirstWalk (benchmark::State& state, const Binary binary, const std::string shape)
    {
        const auto* product = brivane::bench::productFor (binary.target);
        const int cycles = (int) numberFromEnvironment ("BRIVANE_BENCH_CLOSE_CYCLES", 30.0);
        const double delayMin = numberFromEnvironment ("BRIVANE_BENCH_CLOSE_DELAY_MIN_MS", 100.0);
        const double delayMax = juce::jmax (delayMin, numberFromEnvironment ("BRIVANE_BENCH_CLOSE_DELAY_MAX_MS", 2000.0));
        const auto seed = (unsigned) numberFromEnvironment ("BRIVANE_BENCH_SEED", (double) std::random_device {}());
        std::mt19937 random (seed);

        for (auto _ : state)
        {
            juce::File data;
            PresetTree tree;
            juce::String error;
            if (product == nullptr || ! treeFor (shape, *product, data, tree, error))
            {
                state.SkipWithError (("no tree: " + error).toRawUTF8());
                return;
            }
            useData (data);
            waitUntilSettled (tree);

            TreeWatch watch;
            const auto userWatch = watch.add (tree.user, true);
            std::vector<int> sampleWatches;
            for (const auto& sample : tree.samples)
                sampleWatches.push_back (watch.add (sample, true));
            watch.start();

            auto instance = load (binary, error);
            if (instance == nullptr)
            {
                state.SkipWithError (("not loaded: " + error).toRawUTF8());
                return;
            }
            std::fprintf (stderr, "%s VST3, %s tree (%lld folders, %lld presets), seed %u\n", binary.target, shape.c_str(),
                          tree.folders, tree.files, seed);

            MessagePulse pulse;
            std::vector<double> closeMs, stallMs;
            int duringWalk = 0;
            for (int cycle = 0; cycle < cycles; ++cycle)
            {
                const auto userBefore = watch.opens (userWatch);
                const auto lastBefore = sampleWatches.empty() ? 0 : watch.opens (sampleWatches.back());
                auto window = openEditor (*instance);
                const auto delayMs = std::uniform_real_distribution<double> (delayMin, delayMax) (random);
                const auto lastLook = juce::jmin (delayMs, 300.0);
                runMessageLoopFor ((delayMs - lastLook) / 1000.0);
                const auto walkersBefore = walkThreads();
                runMessageLoopFor (lastLook / 1000.0);

                // The first walk runs while the walkers have not all listed the last sampled
                // folder yet, or (on the linked side) still used CPU time in the last moments.
                const auto walkers = walkThreads();
                const bool walking = watch.opens (userWatch) > userBefore
                                     && ((! sampleWatches.empty() && watch.opens (sampleWatches.back()) - lastBefore < juce::jmax (1, walkers.count))
                                         || walkers.cpuNs != walkersBefore.cpuNs);
                duringWalk += walking ? 1 : 0;

                pulse.restart();
                const auto closing = nowMs();
                window.reset();
                const auto took = nowMs() - closing;
                runMessageLoopFor (0.1);
                closeMs.push_back (took);
                stallMs.push_back (pulse.longestMs());
                std::fprintf (stderr, "  cycle %2d: delay %6.0f ms, %s, close %8.1f ms, longest wait %8.1f ms\n", cycle + 1,
                              delayMs, walking ? "walking" : "not walking", took, pulse.longestMs());
                runMessageLoopFor (0.3);
            }

            state.counters["cycles"] = (double) cycles;
            state.counters["cycles_closed_while_walking"] = duringWalk;
            state.counters["close_ms_median"] = median (closeMs);
            state.counters["close_ms_max"] = closeMs.empty() ? 0.0 : *std::max_element (closeMs.begin(), closeMs.end());
            state.counters["close_stall_ms_median"] = median (stallMs);
            state.counters["close_stall_ms_max"] = stallMs.empty() ? 0.0 : *std::max_element (stallMs.begin(), stallMs.end());
            state.counters["tree_folders"] = (double) tree.folders;
            state.counters["tree_presets"] = (double) tree.files;

            instance->releaseResources();
            runMessageLoopFor (0.5);
            instance.reset();
            runMessageLoopFor (0.2);
        }
    }

    //==============================================================================
    void BM_AtRest (benchmark::State& state, const Binary binary, const std::string shape)
    {
        const auto* product = brivane::bench::productFor (binary.target);
        const double restSeconds = numberFromEnvironment ("BRIVANE_BENCH_REST_SECONDS", 300.0);
        const double walkLimit = numberFromEnvironment ("BRIVANE_BENCH_FIRST_WALK_LIMIT_SECONDS", 300.0);

        for (auto _ : state)
        {
            juce::File data;
            PresetTree tree;
            juce::String error;
            if (product == nullptr || ! treeFor (shape == "tree" ? "deep" : "empty", *product, data, tree, error))
            {
                state.SkipWithError (("no tree: " + error).toRawUTF8());
                return;
            }
            useData (data);
            waitUntilSettled (tree);

            const auto listedBefore = brivane::bench::listTree (tree);
            TreeWatch watch;
            watch.add (tree.productFolder, false);
            watch.add (tree.productFolder.getChildFile ("Factory"), false);
            watch.add (tree.user, true);
            for (const auto& bank : tree.banks)
                watch.add (bank, false);
            std::vector<int> sampleWatches;
            for (const auto& sample : tree.samples)
                sampleWatches.push_back (watch.add (sample, true));
            for (const auto& link : tree.links)
                watch.addForChanges (link.second);
            watch.start();

            auto instance = load (binary, error);
            if (instance == nullptr)
            {
                state.SkipWithError (("not loaded: " + error).toRawUTF8());
                return;
            }
            std::fprintf (stderr, "%s VST3, %s (%lld folders, %lld presets), %zu folders watched (%zu refused)\n", binary.target,
                          shape.c_str(), tree.folders, tree.files, watch.watched(), watch.refusedWatches());

            MessagePulse pulse;
            const auto opened = nowMs();
            auto window = openEditor (*instance);

            // The first walk: every walker has listed the last sampled folder, and the walkers
            // have not run for 2 s.
            const auto sampleOpens = [&]
            {
                std::vector<int> counts;
                for (const auto index : sampleWatches)
                    counts.push_back (watch.opens (index));
                return counts;
            };
            double listedAt = -1.0, doneAt = -1.0, lastBusy = nowMs();
            auto walkers = walkThreads();
            while (nowMs() - opened < walkLimit * 1000.0)
            {
                runMessageLoopFor (0.25);
                const auto now = walkThreads();
                if (now.cpuNs != walkers.cpuNs)
                    lastBusy = nowMs();
                walkers = now;
                const auto counts = sampleOpens();
                const bool listed = counts.empty() || *std::min_element (counts.begin(), counts.end()) >= juce::jmax (1, walkers.count);
                if (listed && listedAt < 0.0)
                    listedAt = (nowMs() - opened) / 1000.0;
                if (listed && nowMs() - lastBusy >= 2000.0)
                {
                    doneAt = (lastBusy - opened) / 1000.0;
                    break;
                }
            }
            const auto firstOpens = sampleOpens();

            pulse.restart();
            const auto probeMs = numberFromEnvironment ("BRIVANE_BENCH_STALL_PROBE", 0.0);
            auto probe = probeMs > 0.0 ? std::make_unique<StallProbe> (probeMs) : nullptr;
            const auto cpuFrom = processCpuSeconds();
            const auto walkFrom = walkThreads();
            const auto threadsFrom = brivane::test::sampleThreads();
            const auto windowFrom = nowMs();
            runMessageLoopFor (restSeconds);
            const auto windowSeconds = (nowMs() - windowFrom) / 1000.0;
            const auto cpu = processCpuSeconds() - cpuFrom;
            const auto threadsTo = brivane::test::sampleThreads();
            double harnessCpu = 0.0;
            for (const auto& to : threadsTo)
                for (const auto& from : threadsFrom)
                    if (from.id == to.id && std::any_of (std::begin (harnessThreadNames), std::end (harnessThreadNames),
                                                         [&to] (const char* name) { return to.name == name; }))
                        harnessCpu += (double) (to.cpuNs - from.cpuNs) * 1.0e-9;
            const auto walkCpu = (double) (walkThreads().cpuNs - walkFrom.cpuNs) * 1.0e-9;
            const auto lastOpens = sampleOpens();
            const auto stalls = pulse.stallsOver (20.0);
            const auto longest = pulse.longestMs();
            probe.reset();

            window.reset();
            runMessageLoopFor (0.3);
            watch.stop();
            const auto listedAfter = brivane::bench::listTree (tree);
            std::vector<std::string> listedChanges;
            const auto differences = brivane::bench::compareListings (listedBefore, listedAfter, listedChanges);

            // Walks: openings of a sampled folder beyond each walker's first; a walk of the whole
            // tree opens every sampled folder, one of a part of it only some.
            int firstMin = INT_MAX, firstMax = 0, inWindow = 0, afterFirst = 0, wholeAfterFirst = INT_MAX;
            for (size_t i = 0; i < firstOpens.size(); ++i)
            {
                firstMin = std::min (firstMin, firstOpens[i]);
                firstMax = std::max (firstMax, firstOpens[i]);
                inWindow = std::max (inWindow, lastOpens[i] - firstOpens[i]);
                afterFirst = std::max (afterFirst, lastOpens[i] - juce::jmax (1, walkers.count));
                wholeAfterFirst = std::min (wholeAfterFirst, lastOpens[i] - juce::jmax (1, walkers.count));
            }

            state.counters["walkers"] = walkers.count;
            state.counters["first_walk_listed_s"] = listedAt;
            state.counters["first_walk_done_s"] = doneAt;
            state.counters["first_walk_opens_min"] = firstOpens.empty() ? 0 : firstMin;
            state.counters["first_walk_opens_max"] = firstMax;
            state.counters["window_s"] = windowSeconds;
            state.counters["longest_stall_ms"] = longest;
            state.counters["stalls_over_20ms"] = (double) stalls.size();
            state.counters["process_cpu_pct"] = 100.0 * cpu / windowSeconds;
            state.counters["harness_cpu_pct"] = 100.0 * harnessCpu / windowSeconds;
            state.counters["walk_cpu_pct"] = 100.0 * walkCpu / windowSeconds;
            state.counters["walks_in_window"] = inWindow;
            state.counters["walks_after_first"] = afterFirst;
            state.counters["whole_walks_after_first"] = firstOpens.empty() ? 0 : juce::jmax (0, wholeAfterFirst);
            state.counters["tree_changes_watched"] = (double) watch.changeCount();
            state.counters["tree_changes_listed"] = (double) differences;
            state.counters["folders_watched"] = (double) watch.watched();
            state.counters["folders_unwatched"] = (double) watch.refusedWatches();
            state.counters["tree_folders"] = (double) tree.folders;
            state.counters["tree_presets"] = (double) tree.files;

            std::fprintf (stderr, "  first walk: listed at %.1f s, walkers at rest from %.1f s; openings of the sampled folders:", listedAt, doneAt);
            for (size_t i = 0; i < firstOpens.size(); ++i)
                std::fprintf (stderr, " %d->%d", firstOpens[i], lastOpens[i]);
            std::fprintf (stderr, "\n  %.0f s at rest: %zu stalls over 20 ms, longest wait %.1f ms\n", windowSeconds, stalls.size(), longest);
            for (size_t i = 0; i < stalls.size() && i < 40; ++i)
                std::fprintf (stderr, "    at %7.2f s: %6.1f ms\n", stalls[i].atSeconds, stalls[i].ms);
            // Where the CPU went: every thread that took a thousandth of a core or more.
            for (const auto& to : threadsTo)
            {
                for (const auto& from : threadsFrom)
                {
                    const auto share = 100.0e-9 * (double) (to.cpuNs - from.cpuNs) / windowSeconds;
                    if (from.id == to.id && share >= 0.1)
                        std::fprintf (stderr, "    thread %-16s %7d: %6.2f %% cpu, %7.1f runs/s\n", to.name.toRawUTF8(), (int) to.id,
                                      share, (double) (to.runs - from.runs) / windowSeconds);
                }
            }
            std::fprintf (stderr, "  changes seen by the watches: %zu%s\n", watch.changeCount(), watch.overflowed() ? " (queue overflowed)" : "");
            for (const auto& change : watch.changeExamples())
                std::fprintf (stderr, "    %s\n", change.c_str());
            std::fprintf (stderr, "  differences between the listings before and after: %zu\n", differences);
            for (const auto& change : listedChanges)
                std::fprintf (stderr, "    %s\n", change.c_str());

            instance->releaseResources();
            runMessageLoopFor (0.5);
            instance.reset();
            runMessageLoopFor (0.2);
        }
    }

    //==============================================================================
    // One editor open on the tree in BRIVANE_BENCH_TREE_DATA until standard input closes: for
    // a driver that looks at several such processes from outside.
    int hold (const Binary& binary)
    {
        const auto* product = brivane::bench::productFor (binary.target);
        const char* given = std::getenv ("BRIVANE_BENCH_TREE_DATA");
        PresetTree tree;
        if (product == nullptr || given == nullptr || ! brivane::bench::readTree (juce::File (given), *product, tree))
        {
            std::fprintf (stderr, "--hold needs BRIVANE_BENCH_TREE_DATA with a tree of %s\n", binary.target);
            return 1;
        }
        useData (juce::File (given));
        juce::String error;
        auto instance = load (binary, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "not loaded: %s\n", error.toRawUTF8());
            return 1;
        }
        auto window = openEditor (*instance);
        std::printf ("ready %d\n", (int) ::getpid());
        std::fflush (stdout);

        std::atomic<bool> ended { false };
        std::thread input ([&ended]
        {
            char c;
            while (::read (0, &c, 1) > 0) {}
            ended = true;
        });
        while (! ended)
            runMessageLoopFor (0.2);
        input.join();

        window.reset();
        runMessageLoopFor (0.3);
        instance->releaseResources();
        runMessageLoopFor (0.5);
        instance.reset();
        return 0;
    }

    std::vector<Binary> binaries()
    {
        std::vector<Binary> found;
        for (const auto& built : builtBinaries)
            if (built.format == Format::vst3 && brivane::bench::productFor (built.target) != nullptr)
                found.push_back ({ built.target, built.fileOrIdentifier });
        return found;
    }

    juce::String option (int argc, char** argv, const char* name)
    {
        for (int i = 1; i < argc; ++i)
            if (juce::String (argv[i]).startsWith (juce::String ("--") + name + "="))
                return juce::String (argv[i]).fromFirstOccurrenceOf ("=", false, false);
        return {};
    }
}

// Settings and the trees' data live in a temporary folder, never the user's own.
//   --make-tree=<folder> [--shape=deep|flat] [--products=BrivaneFennrow,...]: makes the data
//     folder that BRIVANE_BENCH_TREE_DATA or BRIVANE_BENCH_FLAT_TREE_DATA can then name.
//   --hold=<target>: hold().
int main (int argc, char** argv)
{
    benchFolder = juce::File::createTempFile ("walk-bench");
    benchFolder.createDirectory();
    setenv ("XDG_CONFIG_HOME", benchFolder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    setenv ("HOME", benchFolder.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", benchFolder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    int result = 0;
    const auto makeTreeIn = option (argc, argv, "make-tree");
    const auto holding = option (argc, argv, "hold");
    if (makeTreeIn.isNotEmpty())
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto shape = option (argc, argv, "shape").isNotEmpty() ? option (argc, argv, "shape").toStdString() : std::string ("deep");
        auto targets = juce::StringArray::fromTokens (option (argc, argv, "products"), ",", "");
        targets.removeEmptyStrings();
        if (targets.isEmpty())
            for (const auto& binary : binaries())
                targets.add (binary.target);
        const juce::File data (juce::File::getCurrentWorkingDirectory().getChildFile (makeTreeIn));
        data.createDirectory();
        for (const auto& target : targets)
        {
            const auto* product = brivane::bench::productFor (target);
            PresetTree tree;
            juce::String error;
            const auto started = nowMs();
            if (product == nullptr || ! brivane::bench::makeTree (data, *product, shape, brivane::bench::TreeSize::fromEnvironment (shape == "flat"), tree, error))
            {
                std::fprintf (stderr, "%s: %s\n", target.toRawUTF8(), product == nullptr ? "unknown" : error.toRawUTF8());
                result = 1;
                break;
            }
            std::printf ("%s: %s tree, %lld folders, %lld presets, %.1f s\n", target.toRawUTF8(), shape.c_str(), tree.folders,
                         tree.files, (nowMs() - started) / 1000.0);
        }
    }
    else
    {
        brivane::test::xpointer::ignoreErrors();
        if (auto* pointer = brivane::test::xpointer::open())
        {
            brivane::test::xpointer::moveToFarCorner (pointer);
            brivane::test::xpointer::close (pointer);
        }
        juce::ScopedJuceInitialiser_GUI juce;
        if (holding.isNotEmpty())
        {
            result = 1;
            for (const auto& binary : binaries())
                if (holding == binary.target)
                    result = hold (binary);
        }
        else
        {
            for (const auto& binary : binaries())
            {
                for (const auto* shape : { "deep", "flat" })
                    benchmark::RegisterBenchmark ((juce::String ("PresetWalk/CloseDuringFirstWalk/") + binary.target + "/" + shape).toRawUTF8(),
                                                  [binary, shape = std::string (shape)] (benchmark::State& s) { BM_CloseDuringFirstWalk (s, binary, shape); })
                        ->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
                for (const auto* shape : { "tree", "empty" })
                    benchmark::RegisterBenchmark ((juce::String ("PresetWalk/AtRest/") + binary.target + "/" + shape).toRawUTF8(),
                                                  [binary, shape = std::string (shape)] (benchmark::State& s) { BM_AtRest (s, binary, shape); })
                        ->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
            }
            benchmark::Initialize (&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    // Never through a link: what one names is never the bench's to remove.
    brivane::bench::removeTree (benchFolder);
    return result;
}
