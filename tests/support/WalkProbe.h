#pragma once

#include <juce_events/juce_events.h>
#include <platform/FolderWalk.h>

#include <atomic>
#include <mutex>

namespace brivane::test
{
    // Sees every folder a guarded walk enters (platform::setFolderEntryProbe) while it
    // exists and, while `hold` is set, keeps a walk on a worker at its folder until its
    // thread is asked to exit (at most 20 s). A walk on the message thread is recorded and
    // never held. One at a time.
    //
    // holdOnlyAt() narrows the hold to folders of one name; `holding` tells how many walks
    // it holds now.
    struct WalkProbe
    {
        WalkProbe()
        {
            hold = false;
            entered = 0;
            onMessageThread = false;
            holdOnlyAt ({});
            platform::setFolderEntryProbe (&probe);
        }

        ~WalkProbe()
        {
            hold = false;
            platform::setFolderEntryProbe (nullptr);
            holdOnlyAt ({});
        }

        WalkProbe (const WalkProbe&) = delete;
        WalkProbe& operator= (const WalkProbe&) = delete;

        // Empty: every folder.
        static void holdOnlyAt (const juce::String& folderName)
        {
            const std::lock_guard<std::mutex> guard (nameLock());
            heldName() = folderName;
        }

        static void probe (const juce::File& folder)
        {
            ++entered;
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                onMessageThread = true;
                return;
            }
            if (! hold.load())
                return;
            {
                const std::lock_guard<std::mutex> guard (nameLock());
                if (heldName().isNotEmpty() && folder.getFileName() != heldName())
                    return;
            }
            ++holding;
            for (int i = 0; i < 4000 && hold.load() && ! juce::Thread::currentThreadShouldExit(); ++i)
                juce::Thread::sleep (5);
            --holding;
        }

        static inline std::atomic<bool> hold { false };
        static inline std::atomic<int> entered { 0 };
        static inline std::atomic<bool> onMessageThread { false };
        static inline std::atomic<int> holding { 0 };

    private:
        static std::mutex& nameLock()
        {
            static std::mutex lock;
            return lock;
        }
        static juce::String& heldName()
        {
            static juce::String name;
            return name;
        }
    };
}
