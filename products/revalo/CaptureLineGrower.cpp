#include "CaptureLineGrower.h"

#include <algorithm>
#include <new>

CaptureLineGrower::CaptureLineGrower() : juce::Thread ("Capture line grower")
{
    addListener (&wake);
}

CaptureLineGrower::~CaptureLineGrower()
{
    // Waits out a line being built: a thread killed by force may die inside the allocator.
    stopThread (-1);
    removeListener (&wake);
}

void CaptureLineGrower::configure (int numChannels, int installed)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        spares = {};
        spareTaken = { false, false };
        spareMaxDelay = 0;
        channels = numChannels;
        for (auto& size : installedMaxDelay)
            size = installed;
        wantedMaxDelay = 0;
        state = idle;
    }

    if (! isThreadRunning())
        startThread();
    else
        wakeWorker();
}

void CaptureLineGrower::request (int maxDelay) noexcept
{
    if (wantedMaxDelay.exchange (maxDelay) != maxDelay)
        wakeWorker();
}

int CaptureLineGrower::installedSmallest() const noexcept
{
    return std::min (installedMaxDelay[0].load(), installedMaxDelay[1].load());
}

int CaptureLineGrower::installedLargest() const noexcept
{
    return std::max (installedMaxDelay[0].load(), installedMaxDelay[1].load());
}

int CaptureLineGrower::takeLarger (Line& a, Line& b, int needed) noexcept
{
    const auto current = state.load (std::memory_order_acquire);

    // Smaller lines half taken that no longer hold what is needed: the rest is freed, and
    // larger ones can be built.
    if (current == claimed)
    {
        if (spareMaxDelay.load() < needed)
        {
            state.store (taken, std::memory_order_release);
            wakeWorker();
        }
        return 0;
    }

    if (current != ready || spareMaxDelay.load() <= installedSmallest())
        return 0;

    auto expected = (int) ready;
    if (! state.compare_exchange_strong (expected, claimed, std::memory_order_acq_rel))
        return 0;

    // Between the looks above and the claim the worker may have taken that offer back and
    // made another: the size is read again now that the claim holds it still.
    const auto size = spareMaxDelay.load();
    if (size <= installedSmallest())
    {
        state.store (ready, std::memory_order_release);
        return 0;
    }

    // Moves only: the old buffers end up in the spares without being freed here.
    std::swap (a, spares[0]);
    std::swap (b, spares[1]);
    for (auto& installed : installedMaxDelay)
        installed = size;
    state.store (taken, std::memory_order_release);
    wakeWorker();
    return size;
}

bool CaptureLineGrower::takeSmaller (int which, Line& line, int needed) noexcept
{
    const auto current = state.load (std::memory_order_acquire);
    const auto size = spareMaxDelay.load();
    if (size >= line.getMaximumDelayInSamples() || size < needed)
        return false;

    if (current == ready)
    {
        auto expected = (int) ready;
        if (! state.compare_exchange_strong (expected, claimed, std::memory_order_acq_rel))
            return false;

        // As in takeLarger: the offer claimed may be another than the one looked at.
        if (spareMaxDelay.load() != size)
        {
            state.store (ready, std::memory_order_release);
            return false;
        }

        // A line already no larger than these has nothing to give up.
        for (size_t i = 0; i < spareTaken.size(); ++i)
            spareTaken[i] = installedMaxDelay[i].load() <= size;
    }
    else if (current != claimed || spareTaken[(size_t) which])
    {
        return false;
    }

    std::swap (line, spares[(size_t) which]);
    installedMaxDelay[(size_t) which] = size;
    spareTaken[(size_t) which] = true;

    if (spareTaken[0] && spareTaken[1])
    {
        state.store (taken, std::memory_order_release);
        wakeWorker();
    }
    return true;
}

void CaptureLineGrower::run()
{
    while (! threadShouldExit())
    {
        // After work, the next look comes a wait later, as before: a loop length automated
        // at every block does not keep the thread building lines back to back.
        if (buildOrRelease())
            wait (workIntervalMs);
        else
            wake.wait();
    }
}

bool CaptureLineGrower::buildOrRelease()
{
    const std::lock_guard<std::mutex> lock (mutex);
    bool worked = false;

    if (state.load (std::memory_order_acquire) == taken)
    {
        spares = {};
        state = idle;
        worked = true;
    }

    const auto wanted = wantedMaxDelay.load();
    const auto smallest = installedSmallest();
    int target = 0;
    if (wanted > smallest)
        target = wanted;
    else if (wanted > 0 && (juce::int64) installedLargest() >= (juce::int64) shrinkRatio * wanted)
        target = wanted;

    // Lines on offer that the interval no longer asks for go back, unless just taken.
    if (state.load (std::memory_order_acquire) == ready && spareMaxDelay.load() != target)
    {
        auto expected = (int) ready;
        if (state.compare_exchange_strong (expected, idle, std::memory_order_acq_rel))
        {
            spares = {};
            worked = true;
        }
    }

    if (state.load() != idle || target == 0)
        return worked;

    try
    {
        for (auto& line : spares)
        {
            line = Line (target);
            line.prepare (channels);
        }
        spareMaxDelay = target;
        state.store (ready, std::memory_order_release);
    }
    catch (const std::bad_alloc&)
    {
        // Too large for this machine: keep the lines in use, and stop asking for this size.
        spares = {};
        wantedMaxDelay.compare_exchange_strong (target, 0);
    }
    return true;
}
