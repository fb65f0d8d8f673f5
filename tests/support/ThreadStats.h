#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

#include <sys/types.h>

// What the kernel counts for each thread of this process (/proc/self/task): its name, the
// CPU time it has used and how many times it has been put on a CPU. A thread that sleeps
// until it is woken keeps its run count while nothing wakes it; one that looks on a period
// adds a run every period.
namespace brivane::test
{
    struct ThreadSample
    {
        pid_t id = 0;
        juce::String name;        // as the thread named itself (the kernel keeps 15 bytes)
        std::uint64_t cpuNs = 0;  // time on a CPU
        std::uint64_t waitNs = 0; // time ready to run, waiting for a CPU
        std::uint64_t runs = 0;   // times put on a CPU
    };

    // Every thread of the process now.
    std::vector<ThreadSample> sampleThreads();

    // The thread sanitizer starts a thread of its own with the process's first new thread; it
    // carries the program's name and wakes every 100 ms. Starts and ends one thread, once per
    // process, so that a list of the threads taken afterwards holds the sanitizer's: a test
    // that judges the threads something starts takes its list of those before after this.
    void startSanitizerThread();

    // The one thread that `start` started (a thread that names itself with more than 15
    // characters keeps its creator's name, so threads are told apart by appearing); 0 when
    // no thread or more than one appeared.
    pid_t startedThread (const std::function<void()>& start);

    // One thread's figures now; false once it has ended.
    bool sampleThread (pid_t id, ThreadSample& sample);

    // The kernel's letter for the thread's state now: R on a CPU or ready for one, S asleep,
    // D in uninterruptible I/O...; '?' once it has ended.
    char threadState (pid_t id);

    // How many times the thread ran while the caller slept for that long.
    std::uint64_t runsOver (pid_t id, int milliseconds);

    // Waits until the thread has not run for `quietMs`, at most `timeoutMs`; false when it
    // kept running (or has ended). A thread that looks for work on a shorter period never
    // comes to rest.
    bool waitUntilAsleep (pid_t id, int quietMs = 100, int timeoutMs = 5000);

    // Waits until the thread has neither run nor used CPU time for `quietMs` and waits at the
    // end of them (for a semaphore, a lock, a time: neither on a CPU nor ready for one), at
    // most `timeoutMs`; false when it kept running (or has ended). Unlike
    // waitUntilAsleep, a thread with work left that a busy machine keeps off the CPUs (it
    // waits ready to run), or that computes on one CPU without a switch, is not taken for
    // one at rest.
    bool waitUntilBlocked (pid_t id, int quietMs = 100, int timeoutMs = 5000);
}
