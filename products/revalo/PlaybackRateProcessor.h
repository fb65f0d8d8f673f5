#pragma once

#include <products/revalo/CaptureLineGrower.h>
#include <products/revalo/QVTStereoFilterProcessor.h>
#include <products/revalo/ThreeBandMultibandProcessor.h>

#include <array>

struct SRC_STATE_tag;

// The three-band stage with the loop engine: over loop intervals aligned to the host's
// timeline it records the mid band slowed by the playback rate and plays it back from the
// interval's start; a crossfade whose length follows the Smooth amount hides each seam.
class PlaybackRateProcessor : public QVT::ThreeBandMultibandProcessor
{
public:
    // One four-point (Catmull-Rom) frame stretcher.
    struct Stretcher
    {
        static constexpr int historyCapacity = 50;

        int inputFrames = 0;
        int outputFrames = 0;
        const float* input = nullptr; // none: silence is fed
        float* output = nullptr;      // none: output is counted, not written
        int channels = 1;
        int capacity = historyCapacity;
        int windowStart = 0;
        int framesNeeded = 4;
        int silentFrames = 0;
        double position = 0.0;
        double ratio = 0.5;
        float history[historyCapacity + 3] = {};
    };

    struct RateFilterCoefficients
    {
        double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    };

    using Line = CaptureLineGrower::Line;

    static constexpr int defaultLineMaxDelay = 600000;

    PlaybackRateProcessor();
    ~PlaybackRateProcessor() override;

    using QVT::ThreeBandMultibandProcessor::prepare;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void setEnabled (bool on) override;
    void processBlock (const float* const* input, float* const* output,
                       int numSamples, int numInputChannels, int numChannels) override;

    void processLowBand (const float* const* input, float* const* output, int numSamples, int numChannels) override;
    void processMidBand (const float* const* input, float* const* output, int numSamples, int numChannels) override;
    void processHighBand (const float* const* input, float* const* output, int numSamples, int numChannels) override;

    void setPlaybackRate (double rate);
    void setIntervalLength (int samples);
    void setBandSolo (bool solo)        { bandSolo = solo; }
    void setSmoothing (float amount)    { smoothingAmount.setTargetValue (amount); }

    // Restarts the countdown so that intervals begin at multiples of the interval on the timeline.
    void alignToTransport() noexcept;

    static void interpolateFrames (Stretcher& stretcher) noexcept;
    // The steps interpolateFrames takes through all of the input, as if its frames and the
    // history were zeros, with no output written: returns the frames it would give.
    static int stretchSilence (Stretcher& stretcher) noexcept;
    static RateFilterCoefficients rateFilterCoefficients (double rate) noexcept;

    // The interval asked for; intervalLength is what is in use (less while larger lines are built).
    int getRequestedIntervalLength() const noexcept { return requestedIntervalLength; }
    int getLineMaxDelay() const noexcept            { return lineMaxDelay; }

    Line captureLineA { defaultLineMaxDelay };
    Line captureLineB { defaultLineMaxDelay };
    float smoothingMinMs = 4.4f;
    float smoothingMaxMs = 100.0f;
    int intervalCountdown = 0;
    double playbackRate = 0.5;
    int intervalLength = 88500;
    juce::QVTStereoFilterProcessor captureBFilter;
    bool bandSolo = false;
    float smoothingMs = 0.0f;
    bool dryCrossfade = false;
    bool crossfading = false;
    bool returning = false;
    float crossfadeLength = 0.0f;
    float halfCrossfadeLength = 0.0f;
    juce::int64 transportPosition = 0; // written by the owner before each block
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> crossfadeGains[maxChannels] { 1.0, 1.0 };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoothingAmount { 0.0f };
    double filterRate = 0.5;      // under rateLock
    double lastFilterRate = 1.0;
    juce::SpinLock rateLock;
    Stretcher stretchers[maxChannels];

private:
    void updateCrossfade() noexcept;
    void deriveSmoothing (float amount) noexcept;
    void applyIntervalLength() noexcept;
    void restartLoop() noexcept;
    int neededLineDelay() const noexcept;
    void resetLine (Line& line, int which) noexcept;
    void resetStretcher (Stretcher& stretcher) const noexcept;
    bool keepsRestingBand (float gain) const noexcept;
    void silenceIfSolo (float* const* band, int numSamples, int numChannels) const noexcept;
    template <bool atRest> static void stretchFrames (Stretcher& stretcher) noexcept;
    int restingRun (int limit, int numChannels) const noexcept;
    template <bool atRest> void stretchSegment (const float* const* band, int start, int length, int numChannels) noexcept;
    template <bool atRest> void runMidBand (float* const* band, int numSamples, int numChannels) noexcept;
    double rateFilterSample (int channel, double x) noexcept;

    RateFilterCoefficients filterCoefficients;
    std::array<double, maxChannels * 4> filterState {}; // per channel: x1, x2, y1, y2

    int requestedIntervalLength = 88500;
    int lineMaxDelay = defaultLineMaxDelay;
    CaptureLineGrower grower;

    juce::AudioBuffer<float> midDry;
    static constexpr int stretchAreaSize = 256;
    float stretchArea[stretchAreaSize] = {};

    // Created, reset and freed with the stage; no audio passes through them.
    SRC_STATE_tag* converters[2] = {};
};
