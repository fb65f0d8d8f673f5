#pragma once

#include "WorkerWake.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

namespace brivane::platform
{
    // A worker thread for walks of folder trees, which a user's links can make take seconds:
    // the message thread hands it a job and goes on; what the job returns then runs on the
    // message thread. It sleeps until a job comes.
    //
    // Only the latest job waiting counts (jobs bring something up to date), and only the
    // latest result not yet delivered. Going, the worker asks its thread to exit, which ends
    // a guarded walk at its next folder (FolderWalk.h), waits for it and drops what the job
    // would deliver: the owner destroys it before anything its jobs use. A delivery, once
    // run, is destroyed on the worker, so that what it holds (a large menu the owner swapped
    // out) is freed off the message thread: it may hold nothing bound to the message thread.
    class WalkWorker : private juce::Thread,
                       private juce::AsyncUpdater
    {
    public:
        // Runs on the message thread; empty when there is nothing to hand over.
        using Delivery = std::function<void()>;
        using Job = std::function<Delivery()>;

        explicit WalkWorker (const juce::String& threadName);
        ~WalkWorker() override;

        // Message thread.
        void post (Job job);

        // Worker thread, inside a job: hands a first part of what the job lists to the message
        // thread now (what is quick to list, while the rest takes long). What the job returns
        // comes after it, and replaces it when it has not been delivered yet.
        void handOver (Delivery part);

        // Whether a job waits or runs, or a result waits for the message thread.
        bool busy() const;

    private:
        void run() override;
        void handleAsyncUpdate() override;

        juce::CriticalSection lock;
        Job waiting;
        Delivery result;
        std::vector<Delivery> spent;
        bool running = false;
        WorkerWake wake;

        JUCE_DECLARE_NON_COPYABLE (WalkWorker)
    };
}
