#pragma once

#include <juce_events/juce_events.h>
#include <platform/FolderWalk.h>

#include <atomic>

namespace brivane::test
{
    // Sees every folder a guarded walk enters (platform::setFolderEntryProbe) while it
    // exists and, while `hold` is set, keeps a walk on a worker at its folder until its
    // thread is asked to exit (at most 20 s). A walk on the message thread is recorded and
    // never held. One at a time.
    struct WalkProbe
    {
        WalkProbe()
        {
            hold = false;
            entered = 0;
            onMessageThread = false;
            platform::setFolderEntryProbe (&probe);
        }

        ~WalkProbe()
        {
            hold = false;
            platform::setFolderEntryProbe (nullptr);
        }

        WalkProbe (const WalkProbe&) = delete;
        WalkProbe& operator= (const WalkProbe&) = delete;

        static void probe (const juce::File&)
        {
            ++entered;
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                onMessageThread = true;
                return;
            }
            for (int i = 0; i < 4000 && hold.load() && ! juce::Thread::currentThreadShouldExit(); ++i)
                juce::Thread::sleep (5);
        }

        static inline std::atomic<bool> hold { false };
        static inline std::atomic<int> entered { 0 };
        static inline std::atomic<bool> onMessageThread { false };
    };
}
