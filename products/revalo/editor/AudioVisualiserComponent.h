#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <platform/ParameterHop.h>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace brivane
{
    // A scrolling picture of a signal: for each run of `samplesPerLevel` input samples the
    // lowest and highest value, kept in a ring per channel and drawn as one filled band
    // (upper edge the highest values, lower edge the lowest) in a vertical gradient. The
    // audio thread pushes blocks; a timer on the message thread repaints from the ring when
    // the picture would change: new entries scroll the band, unless every entry holds the
    // same range (silence does), and nothing is repainted while the component is fully
    // transparent.
    //
    // The push takes no lock and allocates nothing: ring entries, the running minimum and
    // maximum and `samplesPerLevel` are relaxed atomics, so a repaint may read an entry
    // half written (the minimum of one round, the maximum of the next) for one frame.
    // Everything else (ring size, colours, clear) is for the message thread before blocks
    // arrive.
    class AudioVisualiserComponent : public juce::Component,
                                     public juce::Timer
    {
    public:
        struct Level
        {
            std::atomic<float> start { 0.0f }, end { 0.0f }; // minimum, maximum
        };

        class ChannelLevels
        {
        public:
            ChannelLevels (AudioVisualiserComponent& owner, int ringSize);

            void clear() noexcept;
            void setSize (int ringSize);
            // Audio thread.
            void push (const float* samples, int numSamples) noexcept;

            AudioVisualiserComponent& owner;
            std::unique_ptr<Level[]> levels;
            int size = 0;
            Level current;
            std::atomic<int> writePosition { 0 }; // the newest entry
            std::atomic<int> countdown { 0 };     // samples still to collect for the next entry

            // Message thread: what the picture last asked for shows.
            int shownPosition = -1;
            std::optional<std::pair<float, float>> shownRange; // the range every entry held, if one did
            bool lookAgain = false;
        };

        AudioVisualiserComponent();
        ~AudioVisualiserComponent() override;

        // Every channel's ring and running range become (0, 0), the countdown 0.
        void clear();
        void setColours (juce::Colour background, juce::Colour waveformTop, juce::Colour waveformBottom);
        // Keeps the first n entries, adds empty ones at the end.
        void setRingSize (int n);

        // Audio thread: the first min(block channels, channels) channels of the block.
        void pushBuffer (const juce::AudioBuffer<float>& block, int newSamplesPerLevel) noexcept;

        void paint (juce::Graphics&) override;
        virtual void paintChannel (juce::Graphics&, juce::Rectangle<float> strip, const Level* ring, int numLevels,
                                   int newest);
        // Repaints when the picture changed; rests while it stays the same.
        void timerCallback() override;

        // Message thread: whether the picture differs from the one last asked for (and takes
        // the present one as asked for).
        bool pictureChanged();

        // The band of a ring in ring units: x 0 .. n, y -1 (top) .. +1 (bottom), the newest
        // entry at x 0, then oldest to newest from x 1; empty ends are drawn 0.01 off the axis.
        static juce::Path channelPath (const Level* ring, int numLevels, int newest);

        juce::OwnedArray<ChannelLevels> channels;
        int ringSize = 1024;
        std::atomic<int> samplesPerLevel { 256 };
        juce::Colour backgroundColour { 0xFF000000 };
        juce::Colour waveformTopColour { 0xFFFFFFFF };
        juce::Colour waveformBottomColour { 0xFFFFFFFF };

        bool isResting() const noexcept { return pictureRest.isResting(); }

    private:
        // Whether the tick repainted.
        bool repaintIfChanged();

        // Last: it goes first.
        brivane::platform::TimerRest pictureRest { *this, [this] { return repaintIfChanged(); } };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualiserComponent)
    };
}
