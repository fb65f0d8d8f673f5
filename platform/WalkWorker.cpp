#include "WalkWorker.h"

namespace brivane::platform
{
WalkWorker::WalkWorker (const juce::String& threadName)
    : juce::Thread (threadName)
{
    addListener (&wake);
    // Not in the idle class, nor niced: the owner going waits for the walk to reach its next
    // check and free what it listed, and a thread kept behind every other on a busy machine
    // would keep the host's message thread waiting that long.
    startThread (juce::Thread::Priority::normal);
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

void WalkWorker::handOver (Delivery part)
{
    std::vector<Delivery> delivered;
    {
        const juce::ScopedLock sl (lock);
        std::swap (delivered, spent);
        if (threadShouldExit())
            return;
        std::swap (result, part);
        triggerAsyncUpdate();
    }
    // An earlier part not yet delivered goes with `part`, here on the worker.
}

void WalkWorker::run()
{
    while (! threadShouldExit())
    {
        Job job;
        std::vector<Delivery> delivered;
        {
            const juce::ScopedLock sl (lock);
            std::swap (job, waiting);
            std::swap (delivered, spent);
            running = job != nullptr;
        }
        // What a delivery held (the menus its owner swapped out) is freed here.
        delivered.clear();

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
            // A first part not yet delivered goes with `delivery`, after the lock.
            std::swap (result, delivery);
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
        spent.push_back (std::move (delivery));
    }
    wake.post();
}
}
