#pragma once

#include "AudioFileWriter.h"

#include <array>

// The three impulse responses built into the reverb plug-in, synthesised from fixed seeds:
// a large bright room, a very long hall and a spring tank. All stereo, 24-bit, 44.1 kHz.
namespace brivane::audiogen
{
    struct ImpulseResponseInfo
    {
        const char* name;     // the reverb mode
        const char* fileName; // the file (and binary resource) that holds it
        int frames;
    };

    constexpr int numImpulseResponses = 3;
    constexpr int impulseResponseRate = 44100;

    // In the order of the reverb's modes.
    const std::array<ImpulseResponseInfo, numImpulseResponses>& impulseResponses();

    // The complete file of response `index`: WAVE for the room and the spring, AIFC for the hall.
    Bytes makeImpulseResponse (int index);
}
