#pragma once

#include <cstdint>

// Bandlimited interpolation with a Kaiser-windowed sinc table (256 entries per zero
// crossing, linearly interpolated) read at a fixed-point time register.
class CResampleBase
{
public:
    // sampleType 0: 32-bit float samples, the only kind there is.
    static int Create (CResampleBase*& resampler, int sampleType, unsigned zeroCrossings, int maxFrames, int channels, int reserved);
    static int Destroy (CResampleBase*& resampler);

    // sin(rolloff x pi x) / (pi x), rolloff at x = 0.
    static double sinc (double x, double rolloff);
    static double window (int i, int length, double beta);

    // Input frames to pass so that the next Process call yields outFrames frames.
    int getNumOfSamplesNeeded (int outFrames, float inRate, float outRate) const;

    // Interleaved frames in, interleaved frames out (in and out may be the same
    // buffer when out has room); returns the frames written.
    virtual int Process (const float* in, float* out, int channels, int frames, float inRate, float outRate) = 0;
    virtual void Reset() = 0;
    virtual int Init() = 0;
    virtual void DeInit() = 0;
    virtual ~CResampleBase() = default;
    virtual void InitTables() = 0;

protected:
    CResampleBase (unsigned zeroCrossings, int maxFrames, int channels);

    int lookaheadFor (double inRate, double outRate) const;

    const int Nz, maxFrames, channels;
    int32_t Xoff = 0;       // history kept before, and look-ahead kept after, the first unprocessed frame
    int32_t Xp = 0;         // first unprocessed frame in the buffer
    int32_t Xread = 0;      // frames in the buffer
    double Time = 0.0;      // next output time, input frames from the buffer start
    bool firstCall = true;
    int32_t lastOutput = 0;
};

class CResampleFloat final : public CResampleBase
{
public:
    CResampleFloat (unsigned zeroCrossings, int maxFrames, int channels);
    ~CResampleFloat() override;

    int Process (const float* in, float* out, int channels, int frames, float inRate, float outRate) override;
    void Reset() override;
    int Init() override;
    void DeInit() override;
    void InitTables() override;

private:
    int processChunk (const float* in, float* out, int frames, double inRate, double outRate);
    void filter (int channel, int outputs, double factor, float* out) const;

    float* imp = nullptr;
    float* impD = nullptr;
    float* buffer = nullptr;
    int32_t capacityFrames = 0;
};

// Entry points through a handle. The engine uses 32-bit float samples only
// (sampleType 0); other types are refused.
int ResampleCreateInstance (CResampleBase*& handle, unsigned zeroCrossings, int maxFrames, int channels, int sampleType, int reserved);
int Resample (CResampleBase* handle, const float* in, float* out, int channels, int frames, float inRate, float outRate);
int ResampleGetSamplesNeeded (CResampleBase* handle, int outFrames, float inRate, float outRate);
void ResampleReset (CResampleBase* handle);
int ResampleDestroyInstance (CResampleBase*& handle);
