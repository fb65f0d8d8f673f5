#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <mutex>

// Builds larger capture lines off the audio thread. The audio thread asks for a size
// and, at a block boundary, swaps ready lines in; the old ones go back to be freed here.
// Nothing the audio thread calls allocates, frees or locks.
class CaptureLineGrower : private juce::Thread
{
public:
    using Line = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None>;

    CaptureLineGrower();
    ~CaptureLineGrower() override;

    // Off the audio thread (prepare): forgets any pending work; lines now installed hold
    // installedMaxDelay samples of delay and have the given channel count.
    void configure (double sampleRate, int numChannels, int installedMaxDelay);

    // Any thread, lock-free: asks for lines of at least this maximum delay.
    void request (int maxDelay) noexcept;

    // Audio thread: when larger lines are ready, swaps them into a and b (reset, delay 0)
    // and returns their maximum delay; otherwise returns 0.
    int takeIfReady (Line& a, Line& b) noexcept;

private:
    enum State { idle, ready, taken };

    void run() override;
    void buildOrRelease();

    std::mutex mutex; // the worker and configure only
    std::atomic<int> state { idle };
    std::atomic<int> wantedMaxDelay { 0 };
    std::atomic<int> installedMaxDelay { 0 };
    Line spareA, spareB;
    int spareMaxDelay = 0;
    double rate = 44100.0;
    int channels = 2;
};
