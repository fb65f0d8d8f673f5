#pragma once

#include <cstddef>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

// Large blocks that a preparation allocates and fills at once: on Linux they are
// backed by huge pages where the system allows it, so that first touching them takes
// a few hundred page faults instead of hundreds of thousands. Header-only and free
// of the framework, so that the convolution engine can use it.
namespace brivane::platform
{
    // Alignment and size granule that let a block be backed by huge pages.
    constexpr std::size_t kLargeBlockAlignment = std::size_t { 2 } << 20;

    // Blocks at least this large are worth it.
    constexpr std::size_t kLargeBlockThreshold = std::size_t { 4 } << 20;

    // Asks for huge pages for a block aligned to kLargeBlockAlignment; a hint only.
    inline void adviseLargeBlock ([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes) noexcept
    {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise (block, bytes, MADV_HUGEPAGE);
#endif
    }
}
