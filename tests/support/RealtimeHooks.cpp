// Interposes the C allocator and pthread mutex locking for the whole process.
// glibc exports its own implementations under __libc_* names, which these forward to
// without any lookup that could itself allocate. Under a sanitizer, which owns malloc
// and the mutex functions itself, allocations are counted through its hooks instead
// and mutex locks are not counted.
#include "RealtimeCheck.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/resource.h>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define BRIVANE_SANITIZER_OWNS_MALLOC 1
#else
 #define BRIVANE_SANITIZER_OWNS_MALLOC 0
#endif

namespace
{
    // Plain thread-locals in the executable: no allocation on first use.
    thread_local int armed = 0;
    thread_local std::size_t allocationCount = 0;
    thread_local std::size_t allocatedByteCount = 0;
    thread_local std::size_t freeCount = 0;
    thread_local std::size_t lockCount = 0;
    thread_local std::size_t lockWaitCount = 0;

    // Blocks the whole process holds, counted always (a leak needs no scope to be seen).
    std::atomic<std::int64_t> liveBlocks { 0 };

    inline void countAllocation (std::size_t bytes)
    {
        liveBlocks.fetch_add (1, std::memory_order_relaxed);
        if (armed > 0)
        {
            ++allocationCount;
            allocatedByteCount += bytes;
        }
    }

    inline void countFree (const void* p)
    {
        if (p == nullptr)
            return;
        liveBlocks.fetch_sub (1, std::memory_order_relaxed);
        if (armed > 0) ++freeCount;
    }
}

#if BRIVANE_SANITIZER_OWNS_MALLOC

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                         void (*) (const volatile void*));

namespace
{
    void onMalloc (const volatile void*, size_t size) { countAllocation (size); }
    void onFree (const volatile void* p)         { countFree (const_cast<const void*> (p)); }

    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
}

#else

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
    void* __libc_memalign (size_t, size_t);
}

namespace
{
    using MutexLock = int (*) (pthread_mutex_t*);

    MutexLock realMutexLock()
    {
        // Resolved once; dlsym takes the loader's own lock, not a pthread mutex.
        static MutexLock real = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        return real;
    }

    [[maybe_unused]] const MutexLock resolvedAtStartup = realMutexLock();

    // Xlib keeps the nodes of a display's event queue for reuse and frees them only when the
    // display closes, so how many it holds follows the longest queue the window system's
    // timing ever produced, not the code under test: they stay out of the live count.
    struct CodeRange
    {
        const char* start = nullptr;
        std::size_t size = 0;
        bool contains (const void* p) const noexcept
        {
            const auto* c = static_cast<const char*> (p);
            return start != nullptr && c >= start && c < start + size;
        }
    };

    CodeRange functionNamed (const char* name)
    {
        CodeRange range;
        if (void* address = dlsym (RTLD_DEFAULT, name))
        {
            Dl_info info;
            void* entry = nullptr;
            if (dladdr1 (address, &info, &entry, RTLD_DL_SYMENT) != 0 && entry != nullptr)
                range = { static_cast<const char*> (address), (std::size_t) static_cast<const ElfW (Sym)*> (entry)->st_size };
        }
        return range;
    }

    const CodeRange xlibEnqueue = functionNamed ("_XEnq");
}

extern "C"
{
    void* malloc (size_t size)
    {
        if (xlibEnqueue.contains (__builtin_return_address (0)))
        {
            if (armed > 0)
            {
                ++allocationCount;
                allocatedByteCount += size;
            }
        }
        else
        {
            countAllocation (size);
        }
        return __libc_malloc (size);
    }

    void* calloc (size_t n, size_t size)
    {
        countAllocation (n * size);
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size)
    {
        // Counted as an allocation (it may move the block); for the live count a grown or
        // moved block stays one block, a new one adds one, a zero size frees one.
        if (armed > 0)
        {
            ++allocationCount;
            allocatedByteCount += size;
        }
        if (p == nullptr)
            liveBlocks.fetch_add (1, std::memory_order_relaxed);
        else if (size == 0)
            liveBlocks.fetch_sub (1, std::memory_order_relaxed);
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        countFree (p);
        __libc_free (p);
    }

    void* memalign (size_t alignment, size_t size)
    {
        countAllocation (size);
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        countAllocation (size);
        void* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (armed > 0)
        {
            ++lockCount;
            // A lock that is free costs little; one held by another thread makes this one wait.
            if (pthread_mutex_trylock (mutex) == 0)
                return 0;
            ++lockWaitCount;
        }
        return realMutexLock() (mutex);
    }
}

#endif

namespace brivane::test
{
namespace
{
    std::size_t threadPageFaults()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return (std::size_t) usage.ru_minflt;
    }
}

RealtimeScope::RealtimeScope()
    : startAllocations (allocationCount), startAllocatedBytes (allocatedByteCount), startFrees (freeCount), startLocks (lockCount), startLockWaits (lockWaitCount),
      startPageFaults (threadPageFaults())
{
    ++armed;
}

RealtimeScope::~RealtimeScope() { --armed; }

std::size_t RealtimeScope::allocations() const { return allocationCount - startAllocations; }
std::size_t RealtimeScope::allocatedBytes() const { return allocatedByteCount - startAllocatedBytes; }
std::size_t RealtimeScope::frees() const       { return freeCount - startFrees; }
std::size_t RealtimeScope::locks() const       { return lockCount - startLocks; }
std::size_t RealtimeScope::lockWaits() const   { return lockWaitCount - startLockWaits; }
std::size_t RealtimeScope::pageFaults() const  { return threadPageFaults() - startPageFaults; }

bool lockCountingAvailable() { return ! BRIVANE_SANITIZER_OWNS_MALLOC; }

std::int64_t liveAllocations() { return liveBlocks.load(); }

std::size_t threadAllocations() { return allocationCount; }
std::size_t threadFrees()       { return freeCount; }
std::size_t threadLocks()       { return lockCount; }
}
