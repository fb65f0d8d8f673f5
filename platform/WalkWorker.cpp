#include "WalkWorker.h"

namespace brivane::platform
{
WalkWorker::WalkWorker (const juce::String& threadName)
    : juce::Thread (threadName)
{
    addListener (&wake);
    startThread (juce::Thread::Priority::background);
}

WalkWorker::~WalkWorker()
{
    // A walk stops at its next folder: waiting for it takes one folder's listing.
    signalThreadShouldExit();
    stopThread (-1);
    removeListener (&wake);
    cancelPendingUpdate();
}

void WalkWorker::post (Job job)
{
    {
        const juce::ScopedLock sl (lock);
        waiting = std::move (job);
    }
    wake.post();
}

bool WalkWorker::busy() const
{
    const juce::ScopedLock sl (lock);
    return waiting != nullptr || running || result != nullptr;
}

void WalkWorker::run()
{
    while (! threadShouldExit())
    {
        Job job;
        Delivery delivered;
        {
            const juce::ScopedLock sl (lock);
            std::swap (job, waiting);
            std::swap (delivered, spent);
            running = job != nullptr;
        }
        // What a delivery held (the menus its owner swapped out) is freed here.
        delivered = nullptr;

        if (job == nullptr)
        {
            wake.wait();
            continue;
        }

        auto delivery = job();

        const juce::ScopedLock sl (lock);
        running = false;
        // A walk cut short by the exit request lists only part of the tree.
        if (delivery != nullptr && ! threadShouldExit())
        {
            result = std::move (delivery);
            triggerAsyncUpdate();
        }
    }
}

void WalkWorker::handleAsyncUpdate()
{
    Delivery delivery;
    {
        const juce::ScopedLock sl (lock);
        std::swap (delivery, result);
    }
    if (delivery == nullptr)
        return;
    delivery();

    {
        const juce::ScopedLock sl (lock);
        spent = std::move (delivery);
    }
    wake.post();
}
}
