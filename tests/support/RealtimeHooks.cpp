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
#include <X11/Xlib.h>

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

    // Of those, the blocks that the X client libraries allocated, told by the caller's
    // address once findWindowSystemCode() has found their code, and kept by address, so
    // that their frees count whoever makes them (and Xlib's frees of blocks others
    // allocated, such as image data, count as those others').
    std::atomic<std::int64_t> liveWindowSystemBlocks { 0 };

    struct CodeRange
    {
        std::uintptr_t begin = 0, end = 0;
    };

    constexpr int maxCodeRanges = 64;
    CodeRange windowSystemCode[maxCodeRanges];
    std::atomic<int> numWindowSystemRanges { 0 };

    inline bool fromWindowSystem (const void* caller)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (caller);
        const int n = numWindowSystemRanges.load (std::memory_order_acquire);
        for (int i = 0; i < n; ++i)
            if (address >= windowSystemCode[i].begin && address < windowSystemCode[i].end)
                return true;
        return false;
    }

    // An open-addressing set of block addresses (linear probing, deletion by backward
    // shift), in static memory, behind a spin lock: the allocator cannot allocate or take
    // a mutex for itself.
    class BlockSet
    {
    public:
        // False when full: the block then stays counted as the process's own.
        bool insert (const void* p)
        {
            Guard guard (busy);
            if (count >= capacity / 4 * 3)
                return false;
            auto i = slotOf (p);
            while (slots[i] != nullptr)
                i = (i + 1) & mask;
            slots[i] = p;
            ++count;
            return true;
        }

        bool erase (const void* p)
        {
            Guard guard (busy);
            auto i = slotOf (p);
            while (slots[i] != p)
            {
                if (slots[i] == nullptr)
                    return false;
                i = (i + 1) & mask;
            }
            // Moves back every later entry of the run whose home lies at or before the hole.
            for (auto j = (i + 1) & mask; slots[j] != nullptr; j = (j + 1) & mask)
            {
                const auto home = slotOf (slots[j]);
                const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
                if (movable)
                {
                    slots[i] = slots[j];
                    i = j;
                }
            }
            slots[i] = nullptr;
            --count;
            return true;
        }

    private:
        struct Guard
        {
            explicit Guard (std::atomic_flag& f) : flag (f)
            {
                while (flag.test_and_set (std::memory_order_acquire)) {}
            }
            ~Guard() { flag.clear (std::memory_order_release); }
            std::atomic_flag& flag;
        };

        static constexpr std::size_t capacity = std::size_t (1) << 18, mask = capacity - 1;
        static std::size_t slotOf (const void* p) { return (reinterpret_cast<std::uintptr_t> (p) >> 4) * 0x9E3779B1u & mask; }

        const void* slots[capacity] {};
        std::size_t count = 0;
        std::atomic_flag busy = ATOMIC_FLAG_INIT;
    };

    BlockSet windowSystemBlocks;

    // Xlib keeps the nodes of a display's event queue for reuse and frees them only when the
    // display closes, so how many it holds follows the longest queue the window system's
    // timing ever produced, not the code under test: they stay out of the live count.
    struct FunctionRange
    {
        const char* start = nullptr;
        std::size_t size = 0;
        bool contains (const void* p) const noexcept
        {
            const auto* c = static_cast<const char*> (p);
            return start != nullptr && c >= start && c < start + size;
        }
    };

    FunctionRange functionNamed (const char* name)
    {
        FunctionRange range;
        if (void* address = dlsym (RTLD_DEFAULT, name))
        {
            Dl_info info;
            void* entry = nullptr;
            if (dladdr1 (address, &info, &entry, RTLD_DL_SYMENT) != 0 && entry != nullptr)
                range = { static_cast<const char*> (address), (std::size_t) static_cast<const ElfW (Sym)*> (entry)->st_size };
        }
        return range;
    }

    const FunctionRange xlibEnqueue = functionNamed ("_XEnq");

    // The node _XEnq allocates (Xlib's private _XQEvent): a link, the event, its serial.
    struct XlibQueueNode
    {
        void* next;
        XEvent event;
        unsigned long serial;
    };

    // What an open scope on this thread sees of an allocation. Xlib's queue nodes count
    // here too (the scope's thread did allocate), only not as live blocks.
    inline void countInOpenScope (std::size_t bytes)
    {
        if (armed > 0)
        {
            ++allocationCount;
            allocatedByteCount += bytes;
        }
    }

    inline void countAllocation (std::size_t bytes, const void* p, const void* caller)
    {
        liveBlocks.fetch_add (1, std::memory_order_relaxed);
        countInOpenScope (bytes);
        if (p != nullptr && fromWindowSystem (caller) && windowSystemBlocks.insert (p))
            liveWindowSystemBlocks.fetch_add (1, std::memory_order_relaxed);
    }

    inline void countFree (const void* p)
    {
        if (p == nullptr)
            return;
        liveBlocks.fetch_sub (1, std::memory_order_relaxed);
        if (armed > 0) ++freeCount;
        if (numWindowSystemRanges.load (std::memory_order_relaxed) > 0 && windowSystemBlocks.erase (p))
            liveWindowSystemBlocks.fetch_sub (1, std::memory_order_relaxed);
    }
}

#if BRIVANE_SANITIZER_OWNS_MALLOC

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                         void (*) (const volatile void*));
#if defined (__SANITIZE_ADDRESS__)
extern "C" size_t __asan_get_alloc_stack (void* address, void** trace, size_t size, int* threadId);
#else
extern "C" int __tsan_get_alloc_stack (void* address, void** trace, size_t size, int* threadId, std::uint64_t* osThreadId);
#endif

namespace
{
    // The sanitizer records every block's allocating stack before it calls the hook: its
    // first frames (the allocator's entry, then its caller) tell an Xlib queue node.
    bool fromXlibEnqueue (const volatile void* p)
    {
        void* trace[2] = {};
        int thread = 0;
       #if defined (__SANITIZE_ADDRESS__)
        const auto frames = __asan_get_alloc_stack (const_cast<void*> (p), trace, 2, &thread);
       #else
        std::uint64_t osThread = 0;
        const auto frames = __tsan_get_alloc_stack (const_cast<void*> (p), trace, 2, &thread, &osThread);
       #endif
        for (int i = 0; i < (int) frames; ++i)
            if (xlibEnqueue.contains (trace[i]))
                return true;
        return false;
    }

    void onMalloc (const volatile void* p, size_t size)
    {
        // Only a block of the node's size is worth the look-up.
        if (size == sizeof (XlibQueueNode) && xlibEnqueue.start != nullptr && fromXlibEnqueue (p))
            countInOpenScope (size);
        else
            countAllocation (size, nullptr, nullptr);
    }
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
}

extern "C"
{
    void* malloc (size_t size)
    {
        const void* caller = __builtin_return_address (0);
        void* p = __libc_malloc (size);
        if (xlibEnqueue.contains (caller))
            countInOpenScope (size);
        else
            countAllocation (size, p, caller);
        return p;
    }

    void* calloc (size_t n, size_t size)
    {
        void* p = __libc_calloc (n, size);
        countAllocation (n * size, p, __builtin_return_address (0));
        return p;
    }

    void* realloc (void* p, size_t size)
    {
        // Counted as an allocation (it may move the block); for the live count a grown or
        // moved block stays one block, a new one adds one, a zero size frees one.
        if (p == nullptr)
        {
            void* fresh = __libc_realloc (p, size);
            countAllocation (size, fresh, __builtin_return_address (0));
            return fresh;
        }
        countInOpenScope (size);
        if (size == 0)
        {
            liveBlocks.fetch_sub (1, std::memory_order_relaxed);
            if (numWindowSystemRanges.load (std::memory_order_relaxed) > 0 && windowSystemBlocks.erase (p))
                liveWindowSystemBlocks.fetch_sub (1, std::memory_order_relaxed);
            return __libc_realloc (p, size);
        }
        const bool windowSystemBlock = numWindowSystemRanges.load (std::memory_order_relaxed) > 0 && windowSystemBlocks.erase (p);
        void* moved = __libc_realloc (p, size);
        if (windowSystemBlock && ! windowSystemBlocks.insert (moved != nullptr ? moved : p))
            liveWindowSystemBlocks.fetch_sub (1, std::memory_order_relaxed);
        return moved;
    }

    void free (void* p)
    {
        countFree (p);
        __libc_free (p);
    }

    void* memalign (size_t alignment, size_t size)
    {
        void* p = __libc_memalign (alignment, size);
        countAllocation (size, p, __builtin_return_address (0));
        return p;
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        void* p = __libc_memalign (alignment, size);
        countAllocation (size, p, __builtin_return_address (0));
        return p;
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        void* p = __libc_memalign (alignment, size);
        countAllocation (size, p, __builtin_return_address (0));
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

std::int64_t liveWindowSystemAllocations() { return liveWindowSystemBlocks.load(); }

bool findWindowSystemCode()
{
    if (BRIVANE_SANITIZER_OWNS_MALLOC)
        return false;

    // The executable code of the X client libraries (libX11, libxcb and the X extension
    // libraries) loaded so far. Called on one thread, outside the allocator.
    struct Found
    {
        CodeRange ranges[maxCodeRanges];
        int count = 0;
    } found;

    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) -> int {
        auto& f = *static_cast<Found*> (data);
        const char* slash = info->dlpi_name != nullptr ? std::strrchr (info->dlpi_name, '/') : nullptr;
        const char* name = slash != nullptr ? slash + 1 : info->dlpi_name;
        if (name == nullptr || (std::strncmp (name, "libX", 4) != 0 && std::strncmp (name, "libxcb", 6) != 0))
            return 0;
        for (int i = 0; i < info->dlpi_phnum && f.count < maxCodeRanges; ++i)
        {
            const auto& header = info->dlpi_phdr[i];
            if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
                f.ranges[f.count++] = { info->dlpi_addr + header.p_vaddr, info->dlpi_addr + header.p_vaddr + header.p_memsz };
        }
        return 0;
    }, &found);

    // The libraries stay loaded, so published ranges stay valid: new ones are appended
    // after them while other threads read.
    int published = numWindowSystemRanges.load();
    for (int i = 0; i < found.count && published < maxCodeRanges; ++i)
    {
        bool known = false;
        for (int j = 0; j < published; ++j)
            known = known || windowSystemCode[j].begin == found.ranges[i].begin;
        if (! known)
            windowSystemCode[published++] = found.ranges[i];
    }
    numWindowSystemRanges.store (published, std::memory_order_release);
    return published > 0;
}

std::size_t threadAllocations() { return allocationCount; }
std::size_t threadFrees()       { return freeCount; }
std::size_t threadLocks()       { return lockCount; }
}
