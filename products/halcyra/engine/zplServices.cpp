#include "zplServices.h"

#include <platform/LargeBlocks.h>

#include <fftw3.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define ZPL_HAS_AVX2_PATH 1
#else
 #define ZPL_HAS_AVX2_PATH 0
#endif
#if defined(__SSE2__)
 #define ZPL_HAS_SSE2_PATH 1
#else
 #define ZPL_HAS_SSE2_PATH 0
#endif

namespace
{
    constexpr std::size_t kFloatAlignment = 64;

    // FFTW's planner is not thread-safe; executing a plan is. A lock of our own would guard
    // only this binary: the VST3 and LV2 binaries (and any other plug-in) in one host's process
    // plan through the same libfftw3f. FFTW's threads library puts a lock around every planning
    // and plan destruction inside libfftw3f itself; it stays loaded for the life of the process,
    // since libfftw3f keeps pointers to its lock functions.
    void makePlannerThreadSafe()
    {
        static std::once_flag once;
        std::call_once (once, []
        {
            dlopen ("libfftw3f_threads.so.3", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            fftwf_make_planner_thread_safe();
        });
    }

    bool isPowerOfTwo (int n) { return n > 0 && (n & (n - 1)) == 0; }
}


namespace
{
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer every block is exactly its own allocation, so that an access
    // one float past its end is reported rather than landing in the alignment slack.
    constexpr bool kExactBlocks = true;
#else
    constexpr bool kExactBlocks = false;
#endif

    // Every block keeps the pointer the C allocator gave just before its aligned start.
    void* allocate (std::size_t bytes, std::size_t alignment, bool zeroed)
    {
        alignment = std::max (alignment, sizeof (void*));
        if constexpr (kExactBlocks)
        {
            void* block = nullptr;
            if (posix_memalign (&block, alignment, std::max<std::size_t> (bytes, 1)) != 0)
                return nullptr;
            if (zeroed)
                std::memset (block, 0, bytes);
            return block;
        }
        // A preparation allocates and fills tens of megabytes at once: large blocks go on
        // huge pages where the system offers them, and come zeroed from calloc, which
        // skips clearing memory fresh from the system.
        const bool large = bytes >= brivane::platform::kLargeBlockThreshold;
        if (large)
        {
            alignment = std::max (alignment, brivane::platform::kLargeBlockAlignment);
            bytes = (bytes + alignment - 1) / alignment * alignment;
        }
        const std::size_t total = bytes + alignment + sizeof (void*);
        if (total < bytes)
            return nullptr;
        void* raw = zeroed ? std::calloc (1, total) : std::malloc (total);
        if (raw == nullptr)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t> (raw) + sizeof (void*);
        auto* block = reinterpret_cast<void*> ((start + alignment - 1) / alignment * alignment);
        static_cast<void**> (block)[-1] = raw;
        if (large)
            brivane::platform::adviseLargeBlock (block, bytes);
        return block;
    }
}

void* zplAllocator::malloc (std::size_t bytes, std::size_t alignment) { return allocate (bytes, alignment, false); }

void zplAllocator::free (void* block)
{
    if (block != nullptr)
        std::free (kExactBlocks ? block : static_cast<void**> (block)[-1]);
}

float* zplfMalloc (int numFloats)
{
    if (numFloats < 0)
        return nullptr;
    return static_cast<float*> (allocate (static_cast<std::size_t> (numFloats) * sizeof (float), kFloatAlignment, false));
}

float* zplfCalloc (int numFloats)
{
    if (numFloats < 0)
        return nullptr;
    return static_cast<float*> (allocate (static_cast<std::size_t> (numFloats) * sizeof (float), kFloatAlignment, true));
}

void zplfFree (float* block) { zplAllocator::free (block); }

// ---------------------------------------------------------------------------------
// Vector routines: a baseline set and sets for AVX2 with FMA and for AVX-512, picked
// at run time.
//
// Spectra are kept split: the real parts of bins 0 .. n-1 (bin 0's is DC), then the
// imaginary parts (bin 0's place holds the Nyquist value), so that the multiply-
// accumulate is plain lane-wise arithmetic with no shuffling.

namespace
{
    using RealMulC = void (*) (float*, float, int);
    using RealAdd = void (*) (float*, const float*, int);
    using CompMac = void (*) (float*, const float*, const float*, int);
    using CompMacBlock = void (*) (float* const*, int, const float* const*, const float* const*, int, int);

    void realMulCBaseline (float* x, float c, int n)
    {
        for (int i = 0; i < n; ++i)
            x[i] *= c;
    }

    void realAddBaseline (float* x, const float* y, int n)
    {
        for (int i = 0; i < n; ++i)
            x[i] += y[i];
    }

    // Bins first to last, one complex product each.
    inline void compMacBins (float* __restrict acc, const float* __restrict a, const float* __restrict b, int n, int first, int last)
    {
        for (int k = first; k < last; ++k)
        {
            const float ar = a[k], ai = a[n + k], br = b[k], bi = b[n + k];
            acc[k] += ar * br - ai * bi;
            acc[n + k] += ar * bi + ai * br;
        }
    }

    // Bin 0 holds two real values, DC and Nyquist.
    inline void compMacBinZero (float* acc, const float* a, const float* b, int n, float dc, float nyquist)
    {
        acc[0] = dc + a[0] * b[0];
        acc[n] = nyquist + a[n] * b[n];
    }

    void compMacBaseline (float* __restrict acc, const float* __restrict a, const float* __restrict b, int n)
    {
        if (n <= 0)
            return;
        compMacBinZero (acc, a, b, n, acc[0], acc[n]);
        compMacBins (acc, a, b, n, 1, n);
    }

    template <CompMac mac>
    void compMacBlockLoops (float* const* acc, int accCount, const float* const* x, const float* const* h, int hCount, int n)
    {
        for (int r = 0; r < hCount; ++r)
            for (int k = 0; k < accCount; ++k)
                mac (acc[k], x[r + accCount - 1 - k], h[r], n);
    }

    // The block routine in tiles of bins. Within a tile, each group of accumulators
    // (as many as the registers hold) runs over every partition a few bins (a column) at
    // a time, its sums in registers. A tile is narrow enough that the later groups still
    // find its spectra in the first-level cache. Spectra lie a partition apart, a stride
    // the hardware prefetch does not follow: the first group's pass asks for the lines of
    // the next tile.
    constexpr int kLineFloats = 16;
    constexpr int kMaxBlockAccumulators = 8;
    constexpr int kTileBytes = 16384;

    inline void prefetchLine (const float* spectrum, int n, int b)
    {
        __builtin_prefetch (spectrum + b, 0, 3);
        __builtin_prefetch (spectrum + n + b, 0, 3);
    }

    // The bins from `from` on (those no column took) and bin 0 of one accumulator, whose
    // DC and Nyquist values (dc, nyquist) were taken before the columns overwrote them.
    // Inlined into each set's own code, so that it rounds as that set's compMac does.
    __attribute__ ((always_inline)) inline void restOfBlock (float* acc, const float* const* x, const float* const* h, int hCount, int n, int from, float dc, float nyquist)
    {
        for (int r = 0; r < hCount; ++r)
        {
            compMacBins (acc, x[r], h[r], n, std::max (from, 1), n);
            dc += x[r][0] * h[r][0];
            nyquist += x[r][n] * h[r][n];
        }
        acc[0] = dc;
        acc[n] = nyquist;
    }

    // A Columns type's pass: column<K, prefetch> over the columns of [from, to) for a
    // group of K accumulators, compiled for the set's instructions (attributes); with
    // ahead above 0, each column that starts a cache line asks for the line `ahead`
    // floats on of every spectrum x[r] and h[r].
    #define ZPL_COLUMNS_PASS(attributes)                                                        \
        template <int K>                                                                        \
        attributes static void pass (float* const* acc, const float* const* x, const float* const* h, \
                                     int hCount, int n, int from, int to, int ahead)            \
        {                                                                                       \
            for (int b = from; b < to; b += kLanes)                                             \
                if (ahead > 0 && b % kLineFloats == 0)                                          \
                    column<K, true> (acc, x, h, hCount, n, b, ahead);                           \
                else                                                                            \
                    column<K, false> (acc, x, h, hCount, n, b, ahead);                          \
        }

    template <typename Columns>
    void compMacBlockColumns (float* const* acc, int accCount, const float* const* x, const float* const* h, int hCount, int n)
    {
        constexpr int lanes = Columns::kLanes;
        float dc[kMaxBlockAccumulators], nyquist[kMaxBlockAccumulators];
        for (int k = 0; k < accCount; ++k)
        {
            dc[k] = acc[k][0];
            nyquist[k] = acc[k][n];
        }
        const int xCount = hCount + accCount - 1;
        const int columnsEnd = n / lanes * lanes;
        const int width = std::max (kLineFloats, kTileBytes / (8 * (hCount + xCount)) / kLineFloats * kLineFloats);
        for (int from = 0; from < columnsEnd; from += width)
        {
            const int to = std::min (from + width, columnsEnd);
            // The group that takes x from 0 on goes first: it asks for the next tile of
            // every spectrum but the last accCount - 1 input spectra, asked for after.
            for (int k = accCount; k > 0;)
            {
                const int g = std::min (Columns::kGroup, k);
                k -= g;
                const int ahead = k + g == accCount ? width : 0;
                const float* const* xs = x + (accCount - k - g);
                switch (g)
                {
                    case 1: Columns::template pass<1> (acc + k, xs, h, hCount, n, from, to, ahead); break;
                    case 2: Columns::template pass<2> (acc + k, xs, h, hCount, n, from, to, ahead); break;
                    case 3: Columns::template pass<3> (acc + k, xs, h, hCount, n, from, to, ahead); break;
                    default: Columns::template pass<4> (acc + k, xs, h, hCount, n, from, to, ahead); break;
                }
            }
            for (int q = hCount; q < xCount; ++q)
                for (int b = from; b < to; b += kLineFloats)
                    prefetchLine (x[q], n, b + width);
        }
        for (int k = 0; k < accCount; ++k)
            Columns::rest (acc[k], x + (accCount - 1 - k), h, hCount, n, columnsEnd, dc[k], nyquist[k]);
    }

    // Accumulators beyond kMaxBlockAccumulators go in further blocks: acc[k0 .. k0 + m - 1]
    // takes the spectra from x[accCount - k0 - m] on.
    template <typename Columns>
    void compMacBlockInColumns (float* const* acc, int accCount, const float* const* x, const float* const* h, int hCount, int n)
    {
        if (n <= 0 || hCount <= 0)
            return;
        for (int k0 = 0; k0 < accCount; k0 += kMaxBlockAccumulators)
        {
            const int m = std::min (kMaxBlockAccumulators, accCount - k0);
            compMacBlockColumns<Columns> (acc + k0, m, x + (accCount - k0 - m), h, hCount, n);
        }
    }

#if ZPL_HAS_SSE2_PATH
    // The baseline columns: four bins, in the same operations as compMacBaseline (SSE2 is
    // part of every x86-64 processor).
    struct ColumnsBaseline
    {
        static constexpr int kLanes = 4;
        static constexpr int kGroup = 4;

        template <int K, bool prefetch>
        __attribute__ ((always_inline)) static inline void column (float* const* acc, const float* const* x, const float* const* h, int hCount, int n, int b, int ahead)
        {
            __m128 re[K], im[K];
            for (int k = 0; k < K; ++k)
            {
                re[k] = _mm_loadu_ps (acc[k] + b);
                im[k] = _mm_loadu_ps (acc[k] + n + b);
            }
            for (int r = 0; r < hCount; ++r)
            {
                if constexpr (prefetch)
                {
                    prefetchLine (h[r], n, b + ahead);
                    prefetchLine (x[r], n, b + ahead);
                }
                const __m128 br = _mm_loadu_ps (h[r] + b), bi = _mm_loadu_ps (h[r] + n + b);
                for (int k = 0; k < K; ++k)
                {
                    const float* a = x[r + K - 1 - k];
                    const __m128 ar = _mm_loadu_ps (a + b), ai = _mm_loadu_ps (a + n + b);
                    re[k] = _mm_add_ps (re[k], _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi)));
                    im[k] = _mm_add_ps (im[k], _mm_add_ps (_mm_mul_ps (ar, bi), _mm_mul_ps (ai, br)));
                }
            }
            for (int k = 0; k < K; ++k)
            {
                _mm_storeu_ps (acc[k] + b, re[k]);
                _mm_storeu_ps (acc[k] + n + b, im[k]);
            }
        }

        ZPL_COLUMNS_PASS ()

        static void rest (float* acc, const float* const* x, const float* const* h, int hCount, int n, int from, float dc, float nyquist)
        {
            restOfBlock (acc, x, h, hCount, n, from, dc, nyquist);
        }
    };

    constexpr CompMacBlock compMacBlockBaseline = compMacBlockInColumns<ColumnsBaseline>;
#else
    constexpr CompMacBlock compMacBlockBaseline = compMacBlockLoops<compMacBaseline>;
#endif

#if ZPL_HAS_AVX2_PATH
    __attribute__ ((target ("avx2,fma"))) void realMulCAvx2 (float* x, float c, int n)
    {
        for (int i = 0; i < n; ++i)
            x[i] *= c;
    }

    __attribute__ ((target ("avx2,fma"))) void realAddAvx2 (float* x, const float* y, int n)
    {
        for (int i = 0; i < n; ++i)
            x[i] += y[i];
    }

    // Eight bins per step; bin 0 goes through the vectors too and is put right after.
    __attribute__ ((target ("avx2,fma"))) void compMacAvx2 (float* __restrict acc, const float* __restrict a, const float* __restrict b, int n)
    {
        if (n <= 0)
            return;
        const float dc = acc[0], nyquist = acc[n];
        int k = 0;
        for (; k + 8 <= n; k += 8)
        {
            const __m256 ar = _mm256_loadu_ps (a + k), ai = _mm256_loadu_ps (a + n + k);
            const __m256 br = _mm256_loadu_ps (b + k), bi = _mm256_loadu_ps (b + n + k);
            const __m256 re = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, _mm256_loadu_ps (acc + k)));
            const __m256 im = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, _mm256_loadu_ps (acc + n + k)));
            _mm256_storeu_ps (acc + k, re);
            _mm256_storeu_ps (acc + n + k, im);
        }
        compMacBins (acc, a, b, n, std::max (k, 1), n);
        compMacBinZero (acc, a, b, n, dc, nyquist);
    }

    // The AVX2 columns of the block routine (compMacBlockColumns): eight bins of up to
    // four accumulators stay in registers while all hCount partitions pass, in the same
    // operations as compMacAvx2.
    struct ColumnsAvx2
    {
        static constexpr int kLanes = 8;
        static constexpr int kGroup = 4;   // sixteen registers hold no more

        template <int K, bool prefetch>
        __attribute__ ((target ("avx2,fma"), always_inline)) static inline void column (float* const* acc, const float* const* x, const float* const* h, int hCount, int n, int b, int ahead)
        {
            __m256 re[K], im[K];
            for (int k = 0; k < K; ++k)
            {
                re[k] = _mm256_loadu_ps (acc[k] + b);
                im[k] = _mm256_loadu_ps (acc[k] + n + b);
            }
            for (int r = 0; r < hCount; ++r)
            {
                if constexpr (prefetch)
                {
                    prefetchLine (h[r], n, b + ahead);
                    prefetchLine (x[r], n, b + ahead);
                }
                const __m256 br = _mm256_loadu_ps (h[r] + b), bi = _mm256_loadu_ps (h[r] + n + b);
                for (int k = 0; k < K; ++k)
                {
                    const float* a = x[r + K - 1 - k];
                    const __m256 ar = _mm256_loadu_ps (a + b), ai = _mm256_loadu_ps (a + n + b);
                    re[k] = _mm256_fnmadd_ps (ai, bi, _mm256_fmadd_ps (ar, br, re[k]));
                    im[k] = _mm256_fmadd_ps (ai, br, _mm256_fmadd_ps (ar, bi, im[k]));
                }
            }
            for (int k = 0; k < K; ++k)
            {
                _mm256_storeu_ps (acc[k] + b, re[k]);
                _mm256_storeu_ps (acc[k] + n + b, im[k]);
            }
        }

        ZPL_COLUMNS_PASS (__attribute__ ((target ("avx2,fma"))))

        __attribute__ ((target ("avx2,fma"))) static void rest (float* acc, const float* const* x, const float* const* h, int hCount, int n, int from, float dc, float nyquist)
        {
            restOfBlock (acc, x, h, hCount, n, from, dc, nyquist);
        }
    };

    __attribute__ ((target ("avx512f"))) void realMulCAvx512 (float* x, float c, int n)
    {
        for (int i = 0; i < n; ++i)
            x[i] *= c;
    }

    __attribute__ ((target ("avx512f"))) void realAddAvx512 (float* x, const float* y, int n)
    {
        for (int i = 0; i < n; ++i)
            x[i] += y[i];
    }

    __attribute__ ((target ("avx512f"))) void compMacAvx512 (float* __restrict acc, const float* __restrict a, const float* __restrict b, int n)
    {
        if (n <= 0)
            return;
        const float dc = acc[0], nyquist = acc[n];
        int k = 0;
        for (; k + 16 <= n; k += 16)
        {
            const __m512 ar = _mm512_loadu_ps (a + k), ai = _mm512_loadu_ps (a + n + k);
            const __m512 br = _mm512_loadu_ps (b + k), bi = _mm512_loadu_ps (b + n + k);
            const __m512 re = _mm512_fnmadd_ps (ai, bi, _mm512_fmadd_ps (ar, br, _mm512_loadu_ps (acc + k)));
            const __m512 im = _mm512_fmadd_ps (ai, br, _mm512_fmadd_ps (ar, bi, _mm512_loadu_ps (acc + n + k)));
            _mm512_storeu_ps (acc + k, re);
            _mm512_storeu_ps (acc + n + k, im);
        }
        compMacBins (acc, a, b, n, std::max (k, 1), n);
        compMacBinZero (acc, a, b, n, dc, nyquist);
    }

    // The AVX-512 block routine asks for the lines a few partitions ahead.
    constexpr int kPrefetchAhead = 4;

    // Sixteen bins of every accumulator stay in registers while all hCount partitions
    // pass, in the same operations as compMacAvx512.
    template <int K>
    __attribute__ ((target ("avx512f"))) void compMacBlockAvx512K (float* const* acc, const float* const* x, const float* const* h, int hCount, int n)
    {
        float dc[K], nyquist[K];
        for (int k = 0; k < K; ++k)
        {
            dc[k] = acc[k][0];
            nyquist[k] = acc[k][n];
        }
        int b = 0;
        for (; b + 16 <= n; b += 16)
        {
            __m512 re[K], im[K];
            for (int k = 0; k < K; ++k)
            {
                re[k] = _mm512_loadu_ps (acc[k] + b);
                im[k] = _mm512_loadu_ps (acc[k] + n + b);
            }
            for (int r = 0; r < hCount; ++r)
            {
                if (r + kPrefetchAhead < hCount)
                {
                    const float* hn = h[r + kPrefetchAhead];
                    const float* xn = x[r + kPrefetchAhead + K - 1];
                    _mm_prefetch (reinterpret_cast<const char*> (hn + b), _MM_HINT_T0);
                    _mm_prefetch (reinterpret_cast<const char*> (hn + n + b), _MM_HINT_T0);
                    _mm_prefetch (reinterpret_cast<const char*> (xn + b), _MM_HINT_T0);
                    _mm_prefetch (reinterpret_cast<const char*> (xn + n + b), _MM_HINT_T0);
                }
                const __m512 br = _mm512_loadu_ps (h[r] + b), bi = _mm512_loadu_ps (h[r] + n + b);
                for (int k = 0; k < K; ++k)
                {
                    const float* a = x[r + K - 1 - k];
                    const __m512 ar = _mm512_loadu_ps (a + b), ai = _mm512_loadu_ps (a + n + b);
                    re[k] = _mm512_fnmadd_ps (ai, bi, _mm512_fmadd_ps (ar, br, re[k]));
                    im[k] = _mm512_fmadd_ps (ai, br, _mm512_fmadd_ps (ar, bi, im[k]));
                }
            }
            for (int k = 0; k < K; ++k)
            {
                _mm512_storeu_ps (acc[k] + b, re[k]);
                _mm512_storeu_ps (acc[k] + n + b, im[k]);
            }
        }
        for (int k = 0; k < K; ++k)
        {
            for (int r = 0; r < hCount; ++r)
            {
                const float* a = x[r + K - 1 - k];
                compMacBins (acc[k], a, h[r], n, std::max (b, 1), n);
                dc[k] += a[0] * h[r][0];
                nyquist[k] += a[n] * h[r][n];
            }
            acc[k][0] = dc[k];
            acc[k][n] = nyquist[k];
        }
    }

    __attribute__ ((target ("avx512f"))) void compMacBlockAvx512 (float* const* acc, int accCount, const float* const* x, const float* const* h, int hCount, int n)
    {
        if (n <= 0 || hCount <= 0)
            return;
        switch (accCount)
        {
            case 1: compMacBlockAvx512K<1> (acc, x, h, hCount, n); break;
            case 2: compMacBlockAvx512K<2> (acc, x, h, hCount, n); break;
            case 4: compMacBlockAvx512K<4> (acc, x, h, hCount, n); break;
            case 8: compMacBlockAvx512K<8> (acc, x, h, hCount, n); break;
            default: compMacBlockLoops<compMacAvx512> (acc, accCount, x, h, hCount, n); break;
        }
    }

    bool runs (zplVecLibSet set)
    {
        __builtin_cpu_init();
        switch (set)
        {
            case kZplVecLibBaseline: return true;
            case kZplVecLibAvx2Fma:  return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
            case kZplVecLibAvx512:   return __builtin_cpu_supports ("avx512f");
            default:                 return false;
        }
    }
#else
    bool runs (zplVecLibSet set) { return set == kZplVecLibBaseline; }
#endif

    struct RoutineSet
    {
        std::atomic<RealMulC> realMulC { realMulCBaseline };
        std::atomic<RealAdd> realAdd { realAddBaseline };
        std::atomic<CompMac> compMac { compMacBaseline };
        std::atomic<CompMacBlock> compMacBlock { compMacBlockBaseline };
        std::atomic<int> selected { kZplVecLibBaseline };
        std::atomic<bool> chosen { false };
    };

    RoutineSet& routines()
    {
        static RoutineSet set;
        return set;
    }

    void install (zplVecLibSet set)
    {
        auto& r = routines();
        switch (set)
        {
#if ZPL_HAS_AVX2_PATH
            case kZplVecLibAvx512:
                r.realMulC = realMulCAvx512;
                r.realAdd = realAddAvx512;
                r.compMac = compMacAvx512;
                r.compMacBlock = compMacBlockAvx512;
                break;
            case kZplVecLibAvx2Fma:
                r.realMulC = realMulCAvx2;
                r.realAdd = realAddAvx2;
                r.compMac = compMacAvx2;
                r.compMacBlock = compMacBlockInColumns<ColumnsAvx2>;
                break;
#endif
            default:
                set = kZplVecLibBaseline;
                r.realMulC = realMulCBaseline;
                r.realAdd = realAddBaseline;
                r.compMac = compMacBaseline;
                r.compMacBlock = compMacBlockBaseline;
                break;
        }
        r.selected = set;
    }
}

bool zplVecLibDispatcher (int selection)
{
    auto& r = routines();
    if (selection == kZplVecLibBest)
    {
        static std::once_flag once;
        std::call_once (once, [&r]
        {
            if (! r.chosen.exchange (true))
                install (runs (kZplVecLibAvx512) ? kZplVecLibAvx512 : runs (kZplVecLibAvx2Fma) ? kZplVecLibAvx2Fma : kZplVecLibBaseline);
        });
        return true;
    }
    if (! runs (static_cast<zplVecLibSet> (selection)))
        return false;
    r.chosen = true;
    install (static_cast<zplVecLibSet> (selection));
    return true;
}

zplVecLibSet zplVecLibSelected() { return static_cast<zplVecLibSet> (routines().selected.load()); }

void zplfRealMulC_I (float* x, float c, int n) { routines().realMulC.load (std::memory_order_relaxed) (x, c, n); }

void zplfRealAdd_I (float* x, const float* y, int n) { routines().realAdd.load (std::memory_order_relaxed) (x, y, n); }

void zplfSetZero (float* x, int n)
{
    if (n > 0)
        std::memset (x, 0, static_cast<size_t> (n) * sizeof (float));
}

void zplfCompMac_I (float* acc, const float* a, const float* b, int n) { routines().compMac.load (std::memory_order_relaxed) (acc, a, b, n); }

void zplfCompMacBlock_I (float* const* acc, int accCount, const float* const* x, const float* const* h, int hCount, int n)
{
    routines().compMacBlock.load (std::memory_order_relaxed) (acc, accCount, x, h, hCount, n);
}

struct zplfFFTInstance
{
    int size = 0;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    float* bins = nullptr;   // size + 2 floats, FFTW's half-complex array
    float* time = nullptr;   // size floats, for callers' arrays of another alignment
    int planAlignment = 0;
};

int zplfFFTCreateInstance (zplfFFTInstance*& fft, int size, int overSampling, int window)
{
    fft = nullptr;
    if (! isPowerOfTwo (size) || size < 2 || overSampling != 1 || window != 0)
        return 5000003;

    auto* instance = new (std::nothrow) zplfFFTInstance;
    if (instance == nullptr)
        return 1000001;
    instance->size = size;
    instance->bins = zplfMalloc (size + 2);
    instance->time = zplfMalloc (size);
    if (instance->bins != nullptr && instance->time != nullptr)
    {
        makePlannerThreadSafe();
        auto* bins = reinterpret_cast<fftwf_complex*> (instance->bins);
        instance->forward = fftwf_plan_dft_r2c_1d (size, instance->time, bins, FFTW_ESTIMATE);
        instance->inverse = fftwf_plan_dft_c2r_1d (size, bins, instance->time, FFTW_ESTIMATE);
        instance->planAlignment = fftwf_alignment_of (instance->time);
    }
    if (instance->forward == nullptr || instance->inverse == nullptr)
    {
        zplfFFTDestroyInstance (instance);
        return 1000001;
    }
    fft = instance;
    return 0;
}

int zplfFFTDestroyInstance (zplfFFTInstance*& fft)
{
    if (fft == nullptr)
        return 5000003;
    if (fft->forward != nullptr)
        fftwf_destroy_plan (fft->forward);
    if (fft->inverse != nullptr)
        fftwf_destroy_plan (fft->inverse);
    zplfFree (fft->bins);
    zplfFree (fft->time);
    delete fft;
    fft = nullptr;
    return 0;
}

int zplfFFTGetLength (const zplfFFTInstance* fft) { return fft != nullptr ? fft->size : 0; }

void zplfFFT (zplfFFTInstance* fft, float* spectrum, const float* time)
{
    const int n = fft->size;
    auto* bins = reinterpret_cast<fftwf_complex*> (fft->bins);
    // r2c keeps its input; a caller array of another alignment goes through our own copy.
    if (fftwf_alignment_of (const_cast<float*> (time)) == fft->planAlignment)
        fftwf_execute_dft_r2c (fft->forward, const_cast<float*> (time), bins);
    else
    {
        std::memcpy (fft->time, time, static_cast<std::size_t> (n) * sizeof (float));
        fftwf_execute_dft_r2c (fft->forward, fft->time, bins);
    }
    // Split: real parts, then imaginary parts with the Nyquist value at the place of
    // bin 0's (always zero) imaginary part.
    const int half = n / 2;
    const float* complexBins = fft->bins;
    for (int k = 0; k < half; ++k)
    {
        spectrum[k] = complexBins[2 * k];
        spectrum[half + k] = complexBins[2 * k + 1];
    }
    spectrum[half] = complexBins[n];
}

void zplfIFFT (zplfFFTInstance* fft, float* time, const float* spectrum)
{
    const int n = fft->size;
    float* bins = fft->bins;
    const int half = n / 2;
    for (int k = 0; k < half; ++k)
    {
        bins[2 * k] = spectrum[k];
        bins[2 * k + 1] = spectrum[half + k];
    }
    bins[1] = 0.0f;
    bins[n] = spectrum[half];
    bins[n + 1] = 0.0f;
    // c2r overwrites its input, which is our own copy.
    auto* complexBins = reinterpret_cast<fftwf_complex*> (bins);
    if (fftwf_alignment_of (time) == fft->planAlignment)
        fftwf_execute_dft_c2r (fft->inverse, complexBins, time);
    else
    {
        fftwf_execute_dft_c2r (fft->inverse, complexBins, fft->time);
        std::memcpy (time, fft->time, static_cast<std::size_t> (n) * sizeof (float));
    }
}
