#pragma once

#include <functional>
#include <limits>

// The test's own message loop. Modal loops are off in this build, so JUCE's public loops
// are not available; these run JUCE's dispatch step directly. Call them on the message
// thread (the test's main thread).
namespace brivane::test
{
    // Runs every message and window event already waiting, or at most `limit` of them when
    // another thread keeps posting; returns how many ran.
    int dispatchPendingMessages (int limit = std::numeric_limits<int>::max());

    // Runs the loop until `condition` holds or `timeoutMs` pass; returns whether it held.
    // Messages keep running while it waits, so timers and posted calls arrive.
    bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    // Runs the loop for a fixed time, for what arrives asynchronously without a condition
    // to wait for (a host's restart request, say).
    void dispatchMessagesFor (int milliseconds);
}
