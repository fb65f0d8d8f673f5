#include "CostComparison.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <malloc.h>

namespace brivane::test
{
namespace
{
    // The calling thread's: a plug-in's own threads (an impulse response prepared after a
    // state changed its parameters) work beside it, whatever the input.
    double processorSeconds()
    {
        timespec now {};
        ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
    }

    // glibc maps each block past its threshold (128 KiB at first) from the system anew, a page
    // fault a page, and gives it back when freed, while smaller blocks reuse the heap: a larger
    // input whose blocks cross the threshold would pay what the smaller one does not, in every
    // round (a 400 KB text cost 40 times a 40 KB one). The heap keeps what it was given, up to
    // blocks of 32 MiB. Sanitizers bring allocators of their own.
    void keepMemory()
    {
       #if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
        ::mallopt (M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        ::mallopt (M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
       #endif
    }

    struct Least
    {
        double larger = std::numeric_limits<double>::max(), smaller = std::numeric_limits<double>::max();
        double ratio() const { return larger / std::max (smaller, 1.0e-6); }
    };

    Least compare (const std::function<double (bool larger)>& measure)
    {
        Least least;
        measure (true);
        measure (false);
        for (int round = 0; round < 3; ++round)
        {
            least.smaller = std::min (least.smaller, measure (false));
            least.larger = std::min (least.larger, measure (true));
        }
        return least;
    }
}

double processorSecondsOf (const std::function<void()>& work)
{
    const auto start = processorSeconds();
    work();
    return processorSeconds() - start;
}

::testing::AssertionResult costsInProportion (const std::function<double (bool larger)>& measure)
{
    keepMemory();
    auto least = compare (measure);
    if (least.ratio() > proportionalCostRatio)
        if (const auto again = compare (measure); again.ratio() < least.ratio())
            least = again;

    auto result = least.ratio() <= proportionalCostRatio ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    return result << "ten times the input cost " << least.ratio() << " times as much (" << least.larger << " s of processor time against "
                  << least.smaller << " s; at most " << proportionalCostRatio << " times)";
}
}
