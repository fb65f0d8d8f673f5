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

    struct CostComparison
    {
        double larger = 0.0, smaller = 0.0; // the least processor seconds of the rounds
        double ratio() const;
    };

    // measure (true) does the work on the larger input and gives its processor seconds (what
    // it does to set the work up, left out: processorSecondsOf around the work alone);
    // measure (false) the same on the input ten times smaller. One run of each first, not
    // counted, then both in turn, the larger last.
    CostComparison compareCosts (const std::function<double (bool larger)>& measure, int rounds = 3);

    // Between the ten times of work in proportion and the hundred times of work in the
    // square of its input, with room on both sides.
    constexpr double proportionalCostRatio = 30.0;

    // Passes where the larger input cost at most proportionalCostRatio times the smaller.
    ::testing::AssertionResult inProportion (const CostComparison&);
}
