#pragma once

#include <juce_core/juce_core.h>

// Counts the opens of one file by any code in any process, through inotify. The kernel
// queues each open as the open happens, so once a call has returned every open it made
// is counted: a test can show that something never opened a file. The kernel merges an
// event into an identical one still last in the queue, so closes are watched too: opens one
// after another each count (two opens of the file held at the same time may count as one).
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
