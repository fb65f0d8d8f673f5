#pragma once

namespace revalo
{
    // A "Loop" choice as a note-division code and a count of bars.
    struct LoopDivision
    {
        int code = 19;
        int multiplier = 1;
    };

    // Choices 0..8: "1/16", "1/8 T", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "8 Bars";
    // anything else is one bar.
    LoopDivision loopDivisionForChoice (int choice) noexcept;

    // Seconds of a note-division code (1: sixty-fourth triplet .. 19: whole note) at a tempo,
    // worked out in double from the beat length; 0 for a code outside 1..19.
    double noteDivisionSeconds (int code, double bpm) noexcept;
}
