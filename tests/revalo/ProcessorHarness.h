#pragma once

#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

namespace revalo::test
{
    // A play head whose answers the test writes before each block.
    struct ScriptedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }

        // Tempo, time in samples and playing state of the next block.
        void set (double bpm, juce::int64 timeInSamples, bool playing);

        juce::Optional<PositionInfo> position;
    };

    // Temporary XDG folders, then a processor on a clock the test moves by hand.
    class ProcessorFixture : public ::testing::Test
    {
    protected:
        brivane::test::ScopedXdgFolders folders;
        juce::uint32 now = 5000;
        std::unique_ptr<BrivaneRevaloAudioProcessor> processor = makeProcessor();

        std::unique_ptr<BrivaneRevaloAudioProcessor> makeProcessor();

        void prepare (double sampleRate, int blockSize);

        // Sets a parameter as a host does, through its normalised value, from its plain value.
        void setPlain (BrivaneRevaloAudioProcessor&, const juce::String& id, float plain);
        void setPlain (const juce::String& id, float plain) { setPlain (*processor, id, plain); }

        // Runs the signal (one channel per input) through in blocks; returns the output.
        juce::AudioBuffer<float> run (BrivaneRevaloAudioProcessor&, const juce::AudioBuffer<float>& input,
                                      int blockSize);

        int countdown() const { return processor->revaloProcessor.playbackRateStage.intervalCountdown; }
    };

    juce::AudioBuffer<float> noiseBuffer (int channels, int numSamples, unsigned seed = 1);

    // Processes silent stereo blocks back to back on a thread of its own, as a host's audio
    // thread does, until it goes.
    class AudioThread
    {
    public:
        AudioThread (juce::AudioProcessor&, int blockSize);
        ~AudioThread();

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };
}
