#include "CaptureLineGrower.h"

CaptureLineGrower::CaptureLineGrower() : juce::Thread ("Capture line grower") {}

CaptureLineGrower::~CaptureLineGrower()
{
    stopThread (2000);
}

void CaptureLineGrower::configure (double sampleRate, int numChannels, int installed)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        spareA = Line();
        spareB = Line();
        spareMaxDelay = 0;
        rate = sampleRate;
        channels = numChannels;
        installedMaxDelay = installed;
        wantedMaxDelay = 0;
        state = idle;
    }

    if (! isThreadRunning())
        startThread();
}

void CaptureLineGrower::request (int maxDelay) noexcept
{
    auto wanted = wantedMaxDelay.load();
    while (maxDelay > wanted && ! wantedMaxDelay.compare_exchange_weak (wanted, maxDelay)) {}
}

int CaptureLineGrower::takeIfReady (Line& a, Line& b) noexcept
{
    if (state.load (std::memory_order_acquire) != ready)
        return 0;

    // Moves only: the old buffers end up in the spares without being freed here.
    std::swap (a, spareA);
    std::swap (b, spareB);
    installedMaxDelay = spareMaxDelay;
    const auto size = spareMaxDelay;
    state.store (taken, std::memory_order_release);
    return size;
}

void CaptureLineGrower::run()
{
    while (! threadShouldExit())
    {
        buildOrRelease();
        wait (20);
    }
}

void CaptureLineGrower::buildOrRelease()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (state.load (std::memory_order_acquire) == taken)
    {
        spareA = Line();
        spareB = Line();
        state = idle;
    }

    const auto wanted = wantedMaxDelay.load();
    if (state.load() != idle || wanted <= installedMaxDelay.load())
        return;

    try
    {
        const juce::dsp::ProcessSpec spec { rate, 1, (juce::uint32) channels };
        for (auto* line : { &spareA, &spareB })
        {
            *line = Line (wanted);
            line->prepare (spec);
            line->setDelay (0.0f);
        }
        spareMaxDelay = wanted;
        state.store (ready, std::memory_order_release);
    }
    catch (const std::bad_alloc&)
    {
        // Too large for this machine: keep the lines in use, and stop asking for this size.
        spareA = Line();
        spareB = Line();
        wantedMaxDelay = installedMaxDelay.load();
    }
}
