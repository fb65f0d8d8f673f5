#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

#include <semaphore.h>

namespace brivane::platform
{
    // Wakes a worker thread that sleeps until it has work, instead of looking on a period.
    // Any thread may post, the audio thread included: a post is an atomic exchange and, when
    // the worker is not already due to wake, a semaphore post (a futex: no lock, no
    // allocation). Posts made before the worker wakes count as one. Added as a listener of
    // the worker's juce::Thread, it also wakes the worker when the thread is asked to exit.
    class WorkerWake : public juce::Thread::Listener
    {
    public:
        WorkerWake() noexcept;
        ~WorkerWake() override;

        void post() noexcept;

        // The worker: sleeps until a post made since it last returned. The worker looks for
        // work after it returns, so a post made while it works wakes it again at once.
        void wait() noexcept;

        void exitSignalSent() override { post(); }

    private:
        sem_t semaphore;
        std::atomic<bool> posted { false };

        JUCE_DECLARE_NON_COPYABLE (WorkerWake)
    };
}
