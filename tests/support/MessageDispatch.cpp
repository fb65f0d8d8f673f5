#include "MessageDispatch.h"

#include <juce_events/juce_events.h>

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
}
