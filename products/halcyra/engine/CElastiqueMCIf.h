#pragma once

// Multichannel time stretch and pitch shift as the engine's preparation uses it:
// input time t comes out at t x stretch (no leading delay), every call writes one
// block of output frames, and a flush reports the end once about input x stretch
// frames have been written in total.
class CElastiqueMCIf
{
public:
    static constexpr int kOutputBlock = 256;

    // Mode 0: the finest stretch. Mode 1: a short analysis window, about three times
    // faster; it smears an abrupt onset a few milliseconds ahead and the lowest octaves
    // of a diffuse tail in time (their decay lengthens).
    static constexpr int kModeStandard = 0;
    static constexpr int kModeShortWindow = 1;

    // blockSize is the output frames per call.
    static int CreateInstance (CElastiqueMCIf*& stretcher, int blockSize, int channels, float sampleRate, int mode);
    static int DestroyInstance (CElastiqueMCIf*& stretcher);

    virtual ~CElastiqueMCIf() = default;

    // stretch = output duration / input duration. Starts a new stream.
    virtual int SetStretchQPitchFactor (float stretch, float pitch, bool keepFormants) = 0;
    // Input frames the next ProcessData call consumes (0 when output is already held).
    virtual int GetFramesNeeded() = 0;
    // Consumes frames input frames per channel and writes a block of output frames,
    // never more than outCapacity. With no input and 0 frames it flushes: each call
    // writes the next block and returns -1 once nothing remains; otherwise 0.
    virtual int ProcessData (const float* const* in, int frames, float* const* out, int outCapacity = kOutputBlock) = 0;
    virtual int Reset() = 0;
};
