/*
 * Creates files that are awkward to read, and gives tests the means to survive code that hangs or
 * allocates too much on them. makeSpecialFile builds the file; exitStatusWithin runs a body in a
 * child process under a deadline. PipeWatchdog works within the process, releasing a reader stuck
 * on a named pipe, and ScopedAddressSpaceLimit caps the process's address space while it lives.
 */
#include "SpecialFiles.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brivane::test
{
const char* describe (SpecialFile kind)
{
    switch (kind)
    {
        case SpecialFile::namedPipe:        return "named pipe";
        case SpecialFile::linkToZeroDevice: return "link to /dev/zero";
        case SpecialFile::oversized:        return "oversized document";
    }
    return "?";
}

bool makeSpecialFile (SpecialFile kind, const juce::File& file, const juce::String& document, juce::int64 bytes)
{
    // exists follows links and so misses a dangling one, which isSymbolicLink catches. The parent
    // folder is created when needed.
    if (file.exists() || file.isSymbolicLink() || ! file.getParentDirectory().createDirectory())
        return false;

    const auto path = file.getFullPathName();
    switch (kind)
    {
        case SpecialFile::namedPipe:
            return ::mkfifo (path.toRawUTF8(), 0600) == 0;

        case SpecialFile::linkToZeroDevice:
            return ::symlink ("/dev/zero", path.toRawUTF8()) == 0;

        case SpecialFile::oversized:
        {
            // The comment goes after the XML declaration, when there is one.
            const auto declarationEnd = document.startsWith ("<?xml") ? document.indexOf ("?>") + 2 : 0;
            const auto head = document.substring (0, declarationEnd) + "<!-- ";
            const auto tail = " -->" + document.substring (declarationEnd);
            // The padding brings the file to exactly the wanted size: for "<a/>" and 100 bytes,
            // head takes 5 and tail 8, leaving 87. A size too small for the document and the
            // comment marks is refused.
            const auto padding = bytes - (juce::int64) head.getNumBytesAsUTF8() - (juce::int64) tail.getNumBytesAsUTF8();
            if (padding < 0)
                return false;

            juce::FileOutputStream out (file);
            if (! out.openedOk())
                return false;
            out << head;
            // One block of at most 1 MiB is written repeatedly, so a huge file needs little
            // memory. The last write is cut to what is left.
            juce::MemoryBlock fill ((size_t) juce::jmin<juce::int64> (padding, 1 << 20));
            fill.fillWith ('x');
            for (auto left = padding; left > 0; left -= (juce::int64) fill.getSize())
                out.write (fill.getData(), (size_t) juce::jmin<juce::int64> (left, (juce::int64) fill.getSize()));
            out << tail;
            out.flush();
            // The file is new, so the end position is its size, and a short write shows up here.
            return out.getStatus().wasOk() && out.getPosition() == bytes;
        }
    }
    return false;
}

// Returns nothing when the fork fails, the deadline passes or a signal ends the child. Only the
// low 8 bits of the body's result survive: 300 comes back as 44.
std::optional<int> exitStatusWithin (int timeoutMs, const std::function<int()>& body)
{
    const auto child = ::fork();
    if (child < 0)
        return {};
    // _exit skips the exit handlers and stream buffers the child has copied from the parent.
    if (child == 0)
        ::_exit (body());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    for (;;)
    {
        int status = 0;
        const auto ended = ::waitpid (child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED (status) ? std::optional<int> (WEXITSTATUS (status)) : std::nullopt;
        if (ended < 0 || std::chrono::steady_clock::now() > deadline)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, &status, 0);
            return {};
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

// The thread starts during construction and uses done and hasFired, so both must be initialised
// before it. The path is copied, as the thread outlives the constructor's argument.
PipeWatchdog::PipeWatchdog (const juce::File& pipe, int timeoutMs)
    : thread ([this, path = pipe.getFullPathName(), timeoutMs]
      {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
          while (! done.load() && std::chrono::steady_clock::now() < deadline)
              std::this_thread::sleep_for (std::chrono::milliseconds (10));

          while (! done.load())
          {
              // Fails while no reader has the pipe open; a blocked reader has.
              const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
              {
                  // Opening the write end wakes a reader blocked in open, and closing it gives
                  // that reader end of file. The loop goes on, so a later reader is released too.
                  hasFired = true;
                  ::close (fd);
              }
              std::this_thread::sleep_for (std::chrono::milliseconds (10));
          }
      })
{
}

PipeWatchdog::~PipeWatchdog()
{
    // Must come before join, since the thread leaves its loops only once done is set.
    done = true;
    thread.join();
}

namespace
{
    // These sanitizers reserve far more address space than the limit allows, so it is not applied
    // under them.
    constexpr bool sanitized =
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
        true;
#else
        false;
#endif
}

ScopedAddressSpaceLimit::ScopedAddressSpaceLimit()
{
    rlimit limit {};
    if (sanitized || ::getrlimit (RLIMIT_AS, &limit) != 0)
        return;
    previous = limit.rlim_cur;
    // 8,192,000,000 bytes, or the hard limit if lower, because a soft limit above the hard one is
    // rejected. The hard limit stays as it is, so the old value can be restored.
    limit.rlim_cur = std::min<rlim_t> (8000000ULL * 1024ULL, limit.rlim_max);
    set = ::setrlimit (RLIMIT_AS, &limit) == 0;
}

ScopedAddressSpaceLimit::~ScopedAddressSpaceLimit()
{
    rlimit limit {};
    if (set && ::getrlimit (RLIMIT_AS, &limit) == 0)
    {
        limit.rlim_cur = (rlim_t) previous;
        ::setrlimit (RLIMIT_AS, &limit);
    }
}
}
