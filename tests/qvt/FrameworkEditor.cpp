/*
 * Builds a small editor by hand for the tests and passes single MIDI messages to the processor.
 * The constructor places the controls, binds them to parameters in the processor's tree and sets
 * the GUI scale last, when the layout is complete. The two send methods call the processor's MIDI
 * handling directly, so they work with or without an open editor.
 */
#include "FrameworkEditor.h"

namespace qvt::test
{
FrameworkEditor::FrameworkEditor (TestProcessor& p, bool learn, bool transform)
    : QVTAudioProcessorEditorBase (&p, "Brivane", "Test", "1.0.0", "0")
{
    scaleWithTransform = transform;
    midiLearnEnabled = learn;
    mainContainer.viewWidth = 870;
    mainContainer.viewHeight = 615;
    mainContainer.viewContainer.addAndMakeVisible (view);

    controlSetup->setupSlider (knob, &view, &knobLook, juce::Slider::RotaryVerticalDrag);
    knob.setBounds (100, 100, 80, 80);
    knobAttachment = std::make_unique<juce::QVTSlider::SliderAttachment> (p.parameters, "paramMix", knob);
    knob.setHint ("Mix: how much of the processed signal you hear");
    knob.helpManager = this;

    view.addAndMakeVisible (nested);
    // Bounds are relative to the parent: 400 + 50 and 300 + 40 put the nested knob at (450, 340)
    // in the view.
    nested.setBounds (400, 300, 300, 200);
    controlSetup->setupSlider (nestedKnob, &nested, &knobLook, juce::Slider::RotaryVerticalDrag);
    nestedKnob.setBounds (50, 40, 60, 60);
    nestedAttachment = std::make_unique<juce::QVTSlider::SliderAttachment> (p.parameters, "paramMode", nestedKnob);
    nestedKnob.setHint ("Mode");
    nestedKnob.helpManager = this;

    normal = filledImage (40, 24, juce::Colours::red);
    over = filledImage (40, 24, juce::Colours::green);
    down = filledImage (40, 24, juce::Colours::blue);
    controlSetup->setupButton (button, &view, normal, over, down);
    button.setTopLeftPosition (300, 100);
    button.setParameter (p.parameters.getParameter ("paramPower"));
    button.setHint ("Power");
    button.onClick = [this] { ++buttonClicks; };

    view.addAndMakeVisible (counter);
    counter.setBounds (600, 100, 100, 100);

    setGuiScale (1.0f, true);
}

void FrameworkEditorFixture::sendNoteOn (int note, int velocity)
{
    juce::MidiBuffer midi;
    // The cast picks the overload that takes a velocity from 0 to 127; a plain int would be
    // ambiguous with the float one.
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
    processor->handleMidiEvents (midi);
}

void FrameworkEditorFixture::sendController (int controller, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
    processor->handleMidiEvents (midi);
}

juce::Image filledImage (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}
}
