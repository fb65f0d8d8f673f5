#pragma once

#include <juce_core/juce_core.h>

// Counts the opens of one file by any code in any process, through inotify. The kernel
// queues each open as the open happens, so once a call has returned every open it made
// is counted: a test can show that something never opened a file. It merges an event into
// the same event still last in its queue: closes are watched too, so that each of opens one
// after another counts (two opens of the file at once may count as one).
namespace brivane::test
{
    class FileOpens
    {
    public:
        // Watches an existing file; watching() is false when it could not.
        explicit FileOpens (const juce::File& file);
        ~FileOpens();

        FileOpens (const FileOpens&) = delete;
        FileOpens& operator= (const FileOpens&) = delete;

        bool watching() const noexcept { return watch >= 0; }

        // The opens since the watch began.
        int count();

    private:
        int fd = -1, watch = -1, opens = 0;
    };
}
