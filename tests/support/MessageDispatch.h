#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include <sys/types.h>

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

    // Whether every thread of the process but the calling one and `except` is blocked, as a
    // worker is once it has nothing left to do (it runs while it works).
    bool otherThreadsAsleep (pid_t except = 0);

    // What `count` gives once the process is at rest: every message run, no other thread
    // (but `except`) running, and the same figure at two looks a worker's pass apart (60 ms,
    // messages running between them), so that nothing a worker holds while it works, nor a
    // message still on its way, is counted. Nothing when that never happens within
    // `timeoutMs`. (A count may be below zero: a sanitizer's allocation hooks miss aligned
    // allocations but not their frees.)
    std::optional<std::int64_t> settledCount (const std::function<std::int64_t()>& count, pid_t except = 0, int timeoutMs = 20000);
}
