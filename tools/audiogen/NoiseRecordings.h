#pragma once

#include "AudioFileWriter.h"

#include <array>
#include <string>

// The thirteen loops of media noise built into the vintage-character plug-in: tape hiss,
// reel-to-reel hiss and vinyl surface noise, synthesised from fixed seeds.
namespace brivane::audiogen
{
    struct NoiseRecordingInfo
    {
        const char* name;
        int sampleRate;
        int frames;
    };

    constexpr int numNoiseRecordings = 13;

    // In the order of the plug-in's noise-source choice.
    const std::array<NoiseRecordingInfo, numNoiseRecordings>& noiseRecordings();

    // The name followed by ".wav": the file (and binary resource) that holds the recording.
    std::string noiseRecordingFileName (int index);

    // The complete WAVE file of recording `index`: 8-bit unsigned stereo.
    Bytes makeNoiseRecording (int index);
}
