#pragma once

#include <platform/WorkerWake.h>
#include <products/revalo/CaptureLine.h>

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>

// Builds capture lines of another size off the audio thread: larger ones when the loop
// interval outgrows the lines in use, smaller ones when it falls well below them. The
// audio thread takes larger lines at a block boundary (both at once) and smaller ones each
// at its own reset, when nothing it holds is still to be read; the lines it gives back are
// freed here. Nothing the audio thread calls allocates, frees or locks. The thread sleeps
// until a new size is asked for or the audio thread gives lines back.
class CaptureLineGrower : private juce::Thread
{
public:
    using Line = CaptureLine;

    // Lines are rebuilt smaller once they hold this many times what the interval needs.
    static constexpr int shrinkRatio = 4;

    // After building or freeing lines the worker looks again this much later.
    static constexpr int workIntervalMs = 20;

    CaptureLineGrower();
    ~CaptureLineGrower() override;

    // Off the audio thread (prepare): forgets any pending work; both lines now installed hold
    // installedMaxDelay samples of delay and have the given channel count.
    void configure (int numChannels, int installedMaxDelay);

    // Any thread, lock-free: the maximum delay the interval now needs.
    void request (int maxDelay) noexcept;

    // Audio thread, at a block boundary: when larger lines are ready, swaps them into a and b
    // (both empty) and returns their maximum delay; otherwise returns 0. Also lets go of
    // smaller lines that no longer hold what `needed` asks for.
    int takeLarger (Line& a, Line& b, int needed) noexcept;

    // Audio thread, just before line `which` (0 for a, 1 for b) is reset: when smaller lines
    // that still hold `needed` are ready, swaps that one in and returns true.
    bool takeSmaller (int which, Line& line, int needed) noexcept;

private:
    // idle: nothing built; ready: spares offered; claimed: the audio thread has taken one of
    // a pair of smaller lines and owns the spares; taken: the spares hold what is to be freed.
    enum State { idle, ready, claimed, taken };

    void run() override;
    // Any thread: the worker has something to look at.
    void wakeWorker() noexcept { wake.post(); }
    // True when it built, offered back or freed lines.
    bool buildOrRelease();
    int installedSmallest() const noexcept;
    int installedLargest() const noexcept;

    brivane::platform::WorkerWake wake;
    std::mutex mutex; // the worker and configure only
    std::atomic<int> state { idle };
    std::atomic<int> wantedMaxDelay { 0 };
    std::array<std::atomic<int>, 2> installedMaxDelay {};
    std::array<Line, 2> spares;
    std::array<bool, 2> spareTaken { false, false }; // audio thread, while it holds a claim
    std::atomic<int> spareMaxDelay { 0 };
    int channels = 2;
};
