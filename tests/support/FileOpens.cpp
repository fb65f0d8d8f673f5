/*
 * Holds one inotify watch for the object's lifetime; count() drains its queue into a running
 * total, because events once read are gone.
 */
#include "FileOpens.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace brivane::test
{
FileOpens::FileOpens (const juce::File& file)
{
    fd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0)
        watch = inotify_add_watch (fd, file.getFullPathName().toRawUTF8(), IN_OPEN | IN_CLOSE);
}

FileOpens::~FileOpens()
{
    if (fd >= 0)
        close (fd);
}

int FileOpens::count()
{
    alignas (inotify_event) char buffer[4096];

    // The descriptor is non-blocking, so an empty queue makes read return -1 and ends the loop.
    for (ssize_t n; fd >= 0 && (n = read (fd, buffer, sizeof (buffer))) > 0;)
    {
        for (ssize_t offset = 0; offset < n;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
            if ((event->mask & IN_OPEN) != 0)
                ++opens;
            offset += (ssize_t) (sizeof (inotify_event) + event->len);
        }
    }
    return opens;
}
}
