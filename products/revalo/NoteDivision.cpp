#include "NoteDivision.h"

namespace revalo
{
    LoopDivision loopDivisionForChoice (int choice) noexcept
    {
        switch (choice)
        {
            case 0:  return { 8, 1 };
            case 1:  return { 10, 1 };
            case 2:  return { 11, 1 };
            case 3:  return { 14, 1 };
            case 4:  return { 17, 1 };
            case 5:  return { 19, 1 };
            case 6:  return { 19, 2 };
            case 7:  return { 19, 4 };
            case 8:  return { 19, 8 };
            default: return { 19, 1 };
        }
    }

    double noteDivisionSeconds (int code, double bpm) noexcept
    {
        const auto beat = 60.0 / bpm; // a quarter note

        switch (code)
        {
            case 1:  return beat / 24.0;          // sixty-fourth triplet
            case 2:  return beat / 16.0;          // sixty-fourth
            case 3:  return 3.0 * beat * 0.03125; // dotted sixty-fourth
            case 4:  return beat / 12.0;          // thirty-second triplet
            case 5:  return beat / 8.0;           // thirty-second
            case 6:  return 3.0 * beat * 0.0625;  // dotted thirty-second
            case 7:  return beat / 6.0;           // sixteenth triplet
            case 8:  return beat / 4.0;           // sixteenth
            case 9:  return 3.0 * beat * 0.125;   // dotted sixteenth
            case 10: return beat / 3.0;           // eighth triplet
            case 11: return beat / 2.0;           // eighth
            case 12: return 3.0 * beat * 0.25;    // dotted eighth
            case 13: return 2.0 * beat / 3.0;     // quarter triplet
            case 14: return beat;                 // quarter
            case 15: return 3.0 * beat * 0.5;     // dotted quarter
            case 16: return 4.0 * beat / 3.0;     // half triplet
            case 17: return 2.0 * beat;           // half
            case 18: return 3.0 * beat;           // dotted half
            case 19: return 4.0 * beat;           // whole: one bar of four beats
            default: return 0.0;
        }
    }
}
