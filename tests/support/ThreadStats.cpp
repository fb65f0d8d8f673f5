/*
 * Reads the kernel's per-thread files under /proc/self/task and judges from two looks, some
 * milliseconds apart, whether a thread ran in between. sampleThread parses one thread's figures,
 * and both the full listing and the timed waits build on it. startedThread compares a listing from
 * before a callback with one from after. A thread may end at any moment, so a failed read counts
 * as its end and not as an error.
 */
#include "ThreadStats.h"

#include <set>
#include <thread>

namespace brivane::test
{
namespace
{
    juce::File taskFolder (pid_t id) { return juce::File ("/proc/self/task").getChildFile (juce::String (id)); }

    // Whether the thread waits now, neither on a CPU nor ready for one.
    bool waiting (pid_t id)
    {
        const auto state = threadState (id);
        // The '?' of an ended thread matches neither letter, so it does not pass for a waiting
        // one.
        return state == 'S' || state == 'D';
    }
}

char threadState (pid_t id)
{
    // "pid (name) state ...": the name may hold spaces and brackets, the state follows the
    // last ')'.
    const auto stat = taskFolder (id).getChildFile ("stat").loadFileAsString();
    // With "12 (a) b) S 1" this leaves "S 1"; cutting at the first ')' would give 'b'.
    const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart();
    return state.isNotEmpty() ? (char) state[0] : '?';
}

bool sampleThread (pid_t id, ThreadSample& sample)
{
    const auto folder = taskFolder (id);
    // "<ns on a CPU> <ns waiting to run> <times run>"
    const auto fields = juce::StringArray::fromTokens (folder.getChildFile ("schedstat").loadFileAsString(), " \n", "");
    // A thread that has ended leaves no text and so no fields; `sample` then stays as it was.
    if (fields.size() < 3)
        return false;
    sample.id = id;
    sample.name = folder.getChildFile ("comm").loadFileAsString().trimEnd();
    sample.cpuNs = (std::uint64_t) fields[0].getLargeIntValue();
    sample.waitNs = (std::uint64_t) fields[1].getLargeIntValue();
    sample.runs = (std::uint64_t) fields[2].getLargeIntValue();
    return true;
}

std::vector<ThreadSample> sampleThreads()
{
    std::vector<ThreadSample> samples;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        ThreadSample sample;
        // A thread that ends between the listing and this read is left out.
        if (sampleThread ((pid_t) task.getFileName().getIntValue(), sample))
            samples.push_back (sample);
    }
    return samples;
}

void startSanitizerThread()
{
    // The static's initialiser runs once, even with several callers at a time; join() has the
    // thread finished before the caller goes on.
    static const bool started = [] { std::thread ([] {}).join(); return true; }();
    (void) started;
}

pid_t startedThread (const std::function<void()>& start)
{
    // Must come before the first listing, or the sanitizer's own thread could count as a second
    // newcomer and turn the result into 0.
    startSanitizerThread();
    std::set<pid_t> before;
    for (const auto& sample : sampleThreads())
        before.insert (sample.id);
    start();
    pid_t started = 0;
    for (const auto& sample : sampleThreads())
        if (before.count (sample.id) == 0)
        {
            if (started != 0)
                return 0;
            started = sample.id;
        }
    return started;
}

std::uint64_t runsOver (pid_t id, int milliseconds)
{
    ThreadSample before, after;
    if (! sampleThread (id, before))
        return 0;
    juce::Thread::sleep (milliseconds);
    // 0 also stands for a thread that ended meanwhile, so a caller that must tell the two apart
    // has to sample again.
    return sampleThread (id, after) ? after.runs - before.runs : 0;
}

bool waitUntilAsleep (pid_t id, int quietMs, int timeoutMs)
{
    ThreadSample sample;
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (sampleThread (id, sample))
    {
        if (runsOver (id, quietMs) == 0 && sampleThread (id, sample))
            return true;
        // Looked at only after a whole quiet interval, so the wait can pass `timeoutMs` by about
        // one `quietMs`: with 100 and 5000, a look begun at 4950 ends near 5050.
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
    }
    return false;
}

bool waitUntilBlocked (pid_t id, int quietMs, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        ThreadSample before, after;
        if (! sampleThread (id, before))
            return false;
        juce::Thread::sleep (quietMs);
        if (! sampleThread (id, after))
            return false;
        // Read last: a thread that waits now, and neither ran nor used a CPU since the first
        // look, has waited all along.
        if (after.runs == before.runs && after.cpuNs == before.cpuNs && waiting (id))
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
    }
}
}
