#pragma once

#include <cstddef>
#include <cstdint>

// Counts heap allocations (malloc, calloc, realloc, aligned forms, and so operator new)
// and mutex locks made by the calling thread while a scope is open, how many of those
// locks had to wait for another thread, and the thread's minor page faults (memory
// touched for the first time). The hooks are
// linked into each test executable, so they also see code in plug-ins it loads.
namespace brivane::test
{
    class RealtimeScope
    {
    public:
        RealtimeScope();
        ~RealtimeScope();

        RealtimeScope (const RealtimeScope&) = delete;
        RealtimeScope& operator= (const RealtimeScope&) = delete;

        std::size_t allocations() const;
        std::size_t allocatedBytes() const; // what those allocations asked for
        std::size_t frees() const;
        std::size_t locks() const;      // every mutex lock taken
        std::size_t lockWaits() const;  // locks that were held by another thread when asked for
        std::size_t pageFaults() const;

    private:
        std::size_t startAllocations, startAllocatedBytes, startFrees, startLocks, startLockWaits, startPageFaults;
    };

    // False in sanitizer builds, where the sanitizer owns the mutex functions: locks read 0.
    bool lockCountingAvailable();

    // Heap blocks the whole process holds: every allocation since it started, less every
    // free. JUCE's leak detector exists only in debug builds; a Release test compares this
    // before and after repeating something.
    std::int64_t liveAllocations();

    // Counts since the calling thread started (only while some scope was open).
    std::size_t threadAllocations();
    std::size_t threadFrees();
    std::size_t threadLocks();
}
