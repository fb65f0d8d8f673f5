/*
 * Joins a knob, a number box and a caption into one unit, with both controls bound to the same
 * parameter. Caption and number box share one row and swap as the pointer enters and leaves. With
 * linked display on, both controls hold back their write until release, and each shows the other's
 * pending value meanwhile. Set the label height before setImage, which works out the unit's size
 * from it.
 */
#include "Brivane_SliderComposite.h"

#include "ControlFonts.h"

#include <core/Colours.h>

namespace brivane
{
Brivane_SliderComposite::Brivane_SliderComposite (juce::AudioProcessorValueTreeState& tree, CoreRevision r)
    : treeState (tree), slider (tree), numberBox (tree), revision (r)
{
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // Clockwise from twelve o'clock, 1.06 pi is 190.8 degrees and 2.94 pi is 529.2: a sweep of
    // 338.4 with a gap of 21.6 at the bottom. The last argument stops a drag at the ends.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.06f, juce::MathConstants<float>::pi * 2.94f, true);

    slider.setColour (juce::Slider::backgroundColourId, Colours::background);
    slider.setColour (juce::Slider::trackColourId, Colours::component_fill);
    slider.setColour (juce::Slider::thumbColourId, Colours::transparent);
    slider.setColour (juce::Slider::rotarySliderFillColourId, Colours::component_value);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, Colours::component_fill);

    label.setFont (controlFont());
    label.setJustificationType (juce::Justification::centred);
    numberBox.setFont (controlFont());
    numberBox.setJustification (juce::Justification::centred);

    addAndMakeVisible (slider);
    addChildComponent (numberBox);
    addAndMakeVisible (label);

    // The children cover the unit, so their enter and exit events must count too. Passing from one
    // child to another sends the exit first and then the enter, which leaves the number box
    // showing.
    addMouseListener (this, true);
}

Brivane_SliderComposite::~Brivane_SliderComposite()
{
    slider.removeListener (this);
    numberBox.removeListener (this);
}

void Brivane_SliderComposite::setParameterId (juce::String id)
{
    slider.setParameterId (id);
    numberBox.setParameterId (id);

    // A caption given by setLabelText is kept; otherwise the vintage revision shows the
    // parameter's name.
    if (revision == CoreRevision::vintage && ! labelTextSet)
        if (auto* parameter = treeState.getParameter (id))
            label.setText (parameter->getName (100), juce::dontSendNotification);

    // Calling this again with another id does not register the unit twice, as the listener lists
    // ignore duplicates.
    slider.addListener (this);
    numberBox.addListener (this);
}

void Brivane_SliderComposite::setImage (juce::Image& filmstrip, int margin, bool, int)
{
    const auto reverb = revision == CoreRevision::reverb;
    const auto frames = reverb ? 91 : 101;
    // The margin counts for the reverb revision only: a strip 60 wide with margin 4 makes a unit
    // 68 wide.
    const auto m = reverb ? margin : 0;
    const auto frameHeight = filmstrip.getHeight() / frames;

    slider.setFilmstrip (filmstrip, frames);
    setSize (filmstrip.getWidth() + 2 * m, frameHeight + labelHeight);
    // Straight to its place: a move costs a round trip to the window system on Linux, and
    // the reverb's editor gives every knob new images at each change of mode.
    slider.setBounds (m, labelPosition == 1 ? labelHeight : 0, filmstrip.getWidth(), frameHeight);
    // Lays out the caption row also when the unit already had this size.
    resized();
    // A new strip of the same size moves nothing, so this is what brings it to the screen.
    repaint();
}

void Brivane_SliderComposite::setLabelText (juce::String text)
{
    labelTextSet = true;
    label.setText (text, juce::dontSendNotification);
}

void Brivane_SliderComposite::setLabelHeight (int height)
{
    // The unit keeps its size: the row changes within the present height.
    labelHeight = height;
    resized();
    repaint();
}

void Brivane_SliderComposite::setLabelPosition (int position)
{
    labelPosition = position;
    resized();
}

void Brivane_SliderComposite::setLabelOffset (int offset)
{
    labelOffset = offset;
    resized();
    repaint();
}

void Brivane_SliderComposite::setFont (juce::Font font)
{
    label.setFont (font);
    numberBox.setFont (font);
}

void Brivane_SliderComposite::setLinkedDisplay (bool shouldLink)
{
    linkedDisplay = shouldLink;
    slider.setChangeNotificationOnlyOnRelease (shouldLink);
    numberBox.commitOnRelease = shouldLink;
    // Needed when linking is switched off during a drag: sliderDragEnded would then no longer stop
    // the timer.
    if (! shouldLink)
        stopTimer();
}

void Brivane_SliderComposite::setTooltip (const juce::String& newTooltip)
{
    slider.setTooltip (newTooltip);
    numberBox.setTooltip (newTooltip);
    label.setTooltip (newTooltip);
}

void Brivane_SliderComposite::mouseEnter (const juce::MouseEvent&)
{
    numberBox.setVisible (true);
    label.setVisible (false);
}

void Brivane_SliderComposite::mouseExit (const juce::MouseEvent&)
{
    numberBox.setVisible (false);
    label.setVisible (true);
}

void Brivane_SliderComposite::resized()
{
    juce::Rectangle<int> row;
    if (labelPosition == 0)
    {
        // The x set by setImage is kept, since it holds the margin.
        slider.setTopLeftPosition (slider.getX(), 0);
        // Height 80, label height 20 and offset -3 put the row at y 57. The offset has no effect
        // when the caption is on top.
        row = { 0, getHeight() - labelHeight + labelOffset, getWidth(), labelHeight };
    }
    else if (labelPosition == 1)
    {
        slider.setTopLeftPosition (slider.getX(), labelHeight);
        row = { 0, 0, getWidth(), labelHeight };
    }
    else
    {
        // Any other position leaves the knob and the row where they are.
        return;
    }

    label.setBounds (row);
    numberBox.setBounds (row);
}

void Brivane_SliderComposite::colourChanged()
{
    // JUCE calls this after a setColour on the unit; the children hold their own colours, so the
    // new one is passed on.
    const auto colour = findColour (textColourId);
    label.setColour (juce::Label::textColourId, colour);
    numberBox.setColour (Brivane_NumberBox::textColourId, colour);
}

void Brivane_SliderComposite::sliderDragStarted (juce::Slider*)
{
    // While linked, the parameter stays still during a drag and sends the number box nothing, so
    // the knob is polled about 30 times a second.
    if (linkedDisplay)
        startTimer (33);
}

void Brivane_SliderComposite::sliderDragEnded (juce::Slider*)
{
    if (linkedDisplay)
        stopTimer();
}

void Brivane_SliderComposite::numberBoxChanged (Brivane_NumberBox*, float value)
{
    // Without notification, or the slider would write the value itself; the number box commits it
    // at mouse-up.
    if (linkedDisplay)
        slider.setValue (value, juce::dontSendNotification);
}

void Brivane_SliderComposite::timerCallback()
{
    // Changes the shown text only, never the parameter.
    if (linkedDisplay)
        numberBox.setDisplayValue ((float) slider.getValue());
}
}
