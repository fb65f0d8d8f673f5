#pragma once

#include <juce_events/juce_events.h>
#include <platform/FolderWalk.h>

#include <atomic>
#include <mutex>

#include <sys/inotify.h>
#include <unistd.h>

namespace brivane::test
{
    // Sees every folder a guarded walk enters (platform::setFolderEntryProbe) while it
    // exists and, while `hold` is set, keeps a walk on a worker at its folder until its
    // thread is asked to exit (at most 20 s). A walk on the message thread is recorded and
    // never held. One at a time.
    //
    // With `holdAt` set as well (before any walk starts), or holdOnlyAt(), only a walk
    // entering a folder of that name is held there; `holding` counts the walks held at the
    // moment.
    struct WalkProbe
    {
        WalkProbe()
        {
            hold = false;
            holdAt = nullptr;
            holding = 0;
            entered = 0;
            onMessageThread = false;
            holdOnlyAt ({});
            platform::setFolderEntryProbe (&probe);
        }

        ~WalkProbe()
        {
            hold = false;
            platform::setFolderEntryProbe (nullptr);
            holdAt = nullptr;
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
            if (const auto* name = holdAt.load(); name != nullptr && folder.getFileName() != name)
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
        static inline std::atomic<const char*> holdAt { nullptr };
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

    // Counts what anything reads below a folder from its making on, through inotify: folders
    // listed (opened) and files opened. The kernel queues each open as it happens, so once a
    // walk has ended every read it made is counted. Every folder below is watched (links not
    // followed): keep the tree small.
    class TreeReads
    {
    public:
        explicit TreeReads (const juce::File& root)
        {
            // Listed before any watch is set, so that the listing itself is not counted.
            juce::Array<juce::File> tree { root };
            for (int i = 0; i < tree.size(); ++i)
                for (const auto& child : tree[i].findChildFiles (juce::File::findDirectories, false, "*"))
                    if (! child.isSymbolicLink())
                        tree.add (child);

            fd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
            for (const auto& folder : tree)
                allWatched = allWatched && fd >= 0
                             && inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_OPEN | IN_ONLYDIR) >= 0;
        }

        ~TreeReads()
        {
            if (fd >= 0)
                close (fd);
        }

        TreeReads (const TreeReads&) = delete;
        TreeReads& operator= (const TreeReads&) = delete;

        // False when a folder could not be watched.
        bool watching() const noexcept { return allWatched; }

        int foldersListed() { read(); return folders; }
        int filesOpened() { read(); return files; }

    private:
        void read()
        {
            alignas (inotify_event) char buffer[4096];
            for (ssize_t n; fd >= 0 && (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
            {
                for (ssize_t offset = 0; offset < n;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
                    // A folder's own watch tells of its opening; its parent's names it too.
                    if ((event->mask & IN_OPEN) != 0 && (event->mask & IN_ISDIR) == 0)
                        ++files;
                    else if ((event->mask & IN_OPEN) != 0 && event->len == 0)
                        ++folders;
                    offset += (ssize_t) (sizeof (inotify_event) + event->len);
                }
            }
        }

        int fd = -1, folders = 0, files = 0;
        bool allWatched = true;
    };
}
