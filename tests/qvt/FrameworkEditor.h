#pragma once

#include "QvtTestSupport.h"

#include <framework/qvt/controls/QVTLookAndFeel.h>
#include <framework/qvt/controls/QVTSliderAttachment.h>
#include <framework/qvt/editor/QVTAudioProcessorEditorBase.h>
#include <support/GuiTestKit.h>

#include <memory>

namespace qvt::test
{
    // Counts the presses that reach it.
    struct PressCounter : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };

    // A small product editor that offers every piece of the framework the products built
    // here keep out of reach: learn on, the editor as help manager of its controls, the
    // processor's live-set and MIDI switches on (set by the fixture before it opens).
    // An 870 x 615 view holds a knob bound to "paramMix", a nested container with a
    // knob bound to "paramMode", a simple image button bound to "paramPower" and a press
    // counter; every control is prepared through the editor's control set-up.
    class FrameworkEditor : public QVTAudioProcessorEditorBase
    {
    public:
        explicit FrameworkEditor (TestProcessor&, bool learn = true, bool transform = false);

        juce::QVTComponentBase view, nested;
        juce::QVTLookAndFeel knobLook { {}, 0 };
        juce::QVTSlider knob, nestedKnob;
        std::unique_ptr<juce::QVTSlider::SliderAttachment> knobAttachment, nestedAttachment;
        juce::Image normal, over, down;
        juce::QVTSimpleImageButton button;
        PressCounter counter;
        int buttonClicks = 0;
    };

    // A processor with both file switches on, and its framework editor.
    class FrameworkEditorFixture : public ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            processor->liveSetsEnabled = true;
            processor->midiMappingsEnabled = true;
        }

        std::unique_ptr<FrameworkEditor> open (bool learn = true, bool transform = false)
        {
            return std::make_unique<FrameworkEditor> (*processor, learn, transform);
        }

        // A note-on or a controller through the processor's MIDI handling, as a block brings it.
        void sendNoteOn (int note, int velocity = 100);
        void sendController (int controller, int value = 64);
    };

    // A one-colour image.
    juce::Image filledImage (int width, int height, juce::Colour);
}
