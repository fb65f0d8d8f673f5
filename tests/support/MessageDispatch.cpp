#include "MessageDispatch.h"

#include <juce_events/juce_events.h>

#include <unistd.h>

namespace juce
{
    // JUCE's own step of its Linux message loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace brivane::test
{
int dispatchPendingMessages (int limit)
{
    JUCE_ASSERT_MESSAGE_THREAD
    int count = 0;
    while (count < limit && juce::dispatchNextMessageOnSystemQueue (true))
        ++count;
    return count;
}

bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return condition();
        // Nothing waiting: the condition depends on another thread or a timer; poll it
        // each millisecond rather than spin on a shared machine.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
}

void dispatchMessagesFor (int milliseconds)
{
    dispatchUntil ([] { return false; }, milliseconds);
}

bool otherThreadsAsleep (pid_t except)
{
    const auto self = gettid();
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto id = (pid_t) task.getFileName().getIntValue();
        if (id == self || id == except)
            continue;
        // "pid (name) state ...": the name may hold spaces and brackets, the state follows the last ')'.
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart();
        if (state.startsWithChar ('R'))
            return false;
    }
    return true;
}

std::optional<std::int64_t> settledCount (const std::function<std::int64_t()>& count, pid_t except, int timeoutMs)
{
    std::int64_t settled = 0;
    const auto quiet = dispatchUntil ([&]
    {
        dispatchPendingMessages();
        const auto before = otherThreadsAsleep (except) ? std::optional<std::int64_t> (count()) : std::nullopt;
        dispatchMessagesFor (60);
        dispatchPendingMessages();
        settled = count();
        return before == settled && otherThreadsAsleep (except);
    }, timeoutMs);
    if (! quiet)
        return std::nullopt;
    return settled;
}
}
