#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// Names that stand for something other than a small regular file, which every reader of
// outside files must refuse at once: a named pipe (opening or reading it blocks until some
// program writes), a link to the zero device (it never ends) and a real document of the
// right kind padded past the size its kind allows.
namespace brivane::test
{
    enum class SpecialFile { namedPipe, linkToZeroDevice, oversized };

    constexpr SpecialFile allSpecialFiles[] { SpecialFile::namedPipe, SpecialFile::linkToZeroDevice, SpecialFile::oversized };

    const char* describe (SpecialFile);

    // Makes it at `file`, which must not exist yet; the oversized kind holds `document` with
    // a comment in front of its root element, `bytes` bytes in all. False when it could not
    // be made.
    bool makeSpecialFile (SpecialFile, const juce::File& file, const juce::String& document = {}, juce::int64 bytes = 0);

    // Runs `body` in a child process and gives its exit status, or nothing when it had not
    // ended within `timeoutMs` (it is then killed) or ended by a signal: a read that blocks
    // or never ends fails the test instead of stopping the run. Only the calling thread
    // runs in the child, so the body must not post messages, wait for other threads or
    // start any.
    std::optional<int> exitStatusWithin (int timeoutMs, const std::function<int()>& body);

    // For what must run in the test's own process (a plug-in binary opening its editor):
    // once `timeoutMs` have passed it opens and closes the named pipe's writing end again
    // and again until it is destroyed, so that a reader blocked on the pipe gets its end
    // and returns. fired() tells whether it had to.
    class PipeWatchdog
    {
    public:
        PipeWatchdog (const juce::File& pipe, int timeoutMs);
        ~PipeWatchdog();

        PipeWatchdog (const PipeWatchdog&) = delete;
        PipeWatchdog& operator= (const PipeWatchdog&) = delete;

        bool fired() const noexcept { return hasFired.load(); }

    private:
        std::atomic<bool> done { false }, hasFired { false };
        std::thread thread;
    };

    // What a host run under `ulimit -v 8000000` may map (8,192,000,000 bytes), for as long as
    // it lives; the limit before comes back after. Nothing under a sanitizer, whose shadow
    // memory alone maps far more. An allocation past the limit fails as in such a host.
    class ScopedAddressSpaceLimit
    {
    public:
        ScopedAddressSpaceLimit();
        ~ScopedAddressSpaceLimit();

        ScopedAddressSpaceLimit (const ScopedAddressSpaceLimit&) = delete;
        ScopedAddressSpaceLimit& operator= (const ScopedAddressSpaceLimit&) = delete;

    private:
        unsigned long long previous = 0;
        bool set = false;
    };
}
