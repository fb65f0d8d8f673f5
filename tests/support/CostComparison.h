#pragma once

#include <gtest/gtest.h>

#include <functional>

// What a piece of work costs, told apart from how busy the machine is: the processor time of
// the thread that does it, against the same work on an input ten times smaller, measured in the
// same process, in turn, the least of a few rounds of each. Work in proportion to its input
// costs about ten times the smaller one, work in the square of it about a hundred times,
// however slow the processor or however many other programs share it.
namespace brivane::test
{
    // Processor seconds the calling thread spends on `work`.
    double processorSecondsOf (const std::function<void()>& work);

    // Between the ten times of work in proportion and the hundred times of work in the
    // square of its input, with room on both sides.
    constexpr double proportionalCostRatio = 30.0;

    // measure (true) does the work on the larger input and gives its processor seconds (what
    // it does to set the work up, left out: processorSecondsOf around the work alone);
    // measure (false) the same on the input ten times smaller. One run of each first, not
    // counted, then three of each in turn, the larger last. Passes where the least of the
    // larger is at most proportionalCostRatio times the least of the smaller. A comparison
    // past that is made once more, and the lesser ratio counts: a cost out of proportion shows
    // in every comparison, a stretch of a busy machine that slowed the larger runs (seen at
    // twice their usual ratio, one comparison in a few hundred) seldom in two.
    ::testing::AssertionResult costsInProportion (const std::function<double (bool larger)>& measure);
}
