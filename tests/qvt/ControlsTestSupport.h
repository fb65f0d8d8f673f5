#pragma once

// Small fixtures of the QVT control tests: a parameter state with the ids the controls
// are bound to in the product, what a host hears of a parameter, film strips of known
// content registered with the image loader, pictures.

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qvt::test
{
    // A processor holding only a parameter state: "paramMix" (0 to 100 in steps of 1,
    // default 100, "%"), "paramSplitLow" and "paramSplitHigh" (20 to 20000 Hz, interval
    // 0.1, defaults 20 and 20000) and "paramLongName", whose name is 44 characters long.
    class ControlsProcessor : public juce::AudioProcessor
    {
    public:
        ControlsProcessor();

        const juce::String getName() const override { return "QVT controls"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::RangedAudioParameter& parameter (const juce::String& id) const { return *state.getParameter (id); }
        float plain (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

        // As a host automates: through the normalised value, on the calling thread.
        void hostSets (const juce::String& id, float plainValue) const;

        juce::AudioProcessorValueTreeState state;
    };

    // What a host hears of one parameter: "change", "begin" and "end", in order.
    class HostRecorder : private juce::AudioProcessorListener
    {
    public:
        HostRecorder (juce::AudioProcessor&, juce::AudioProcessorParameter& watched);
        ~HostRecorder() override;

        int count (const juce::String& event) const;
        // The events hold exactly one gesture with at least one change inside it.
        bool oneWholeGesture() const;
        void clear() { events.clear(); }

        juce::StringArray events;

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        const int index;
    };

    // PNG data of a vertical strip of `frames` frames, each `width` x `frameHeight`, frame k
    // filled with colourOf (k); kept alive for the whole run (the loader does not own it).
    struct EncodedImage
    {
        const void* data;
        int size;
    };
    EncodedImage encodedStrip (int width, int frameHeight, int frames, juce::Colour (*colourOf) (int));
    EncodedImage encodedImage (const juce::Image&);

    inline juce::Colour grey (int k) { return juce::Colour ((juce::uint8) k, (juce::uint8) k, (juce::uint8) k); }

    // Registers a strip with the process's image loader under a name not used before.
    juce::String registerStrip (int width, int frameHeight, int frames, juce::Colour (*colourOf) (int) = grey);

    // Moves the slider's typed-value editor into the slider's parent, as the control
    // set-up does.
    void moveEditorToParent (juce::Component& slider, juce::TextEditor& editor);

    // A hovering bubble closed less than 250 ms ago does not come back. This leaves `control`
    // for a point of `away` and returns to `over` on it, until a return comes within 250 ms
    // of the close the control stamped into `lastDismissal` (how long the two moves take is
    // the machine's to decide), at most `attempts` times. Gives whether a bubble showed on
    // that return (`bubbleShown`), or nothing when no return came that soon.
    std::optional<bool> bubbleOnAQuickReturn (brivane::test::GuiDriver&, juce::Component& away, juce::Point<float> awayPoint,
                                              juce::Component& control, juce::Point<float> over, const double& lastDismissal,
                                              const std::function<bool()>& bubbleShown, int attempts = 10);

    // The texts of a menu's items, section headers included, in order.
    juce::StringArray menuTexts (const juce::PopupMenu&);

    // A picture of what `draw` paints on a transparent image of that size.
    juce::Image drawn (int width, int height, const std::function<void (juce::Graphics&)>& draw);

    // The summed coverage (alpha / 255) of a column or row of pixels.
    float columnCoverage (const juce::Image&, int x);
    float rowCoverage (const juce::Image&, int y);
}
