/*
 * Draws a rotary knob from a filmstrip or as an arc, and binds it to a parameter. setFilmstrip
 * stores the strip in the slider's own look and installs that look; the constructor does not. From
 * then on a change of value repaints the slider, and its position from 0 to 1 picks the frame.
 */
#include "Brivane_Slider.h"

#include <core/Colours.h>

namespace brivane
{
void Brivane_SliderLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The count alone decides: with frames set but no valid image, nothing is drawn, not even the
    // arc.
    if (numFrames >= 1)
    {
        // The frame at its own size from the top-left corner; a narrower slider shows its
        // left part.
        const auto frameHeight = filmstrip.getHeight() / numFrames;
        // With 101 frames of height 60, position 0.5 gives frame 50, read from row 3000 of the
        // strip.
        const auto frame = frameIndexFor (sliderPos);
        if (filmstrip.isValid() && frameHeight > 0)
            g.drawImage (filmstrip, 0, 0, slider.getWidth(), frameHeight,
                         0, frame * frameHeight, slider.getWidth(), frameHeight);
        return;
    }

    const auto area = juce::Rectangle<int> (x + 2, y + 2, juce::jmax (0, width - 4), juce::jmax (0, height - 4)).toFloat();
    const auto centre = area.getCentre();
    const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
    // A 60 by 60 slider has radius 28, line width 4 and arc radius 26, so the stroke's outer edge
    // just reaches the area's edge.
    const auto lineWidth = juce::jmin (radius / 2.0f, 4.0f);
    const auto arcRadius = radius - lineWidth / 2.0f;
    const juce::PathStrokeType stroke (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (background, stroke);

    const auto valueAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // A disabled slider keeps its background arc and thumb but loses the value arc.
    if (slider.isEnabled())
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, valueAngle, true);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (value, stroke);
    }

    // Arc angles start at twelve o'clock, cos and sin at three, hence the quarter turn: angle 0
    // gives (0, -1), the top.
    const juce::Point<float> thumb (centre.x + arcRadius * std::cos (valueAngle - juce::MathConstants<float>::halfPi),
                                    centre.y + arcRadius * std::sin (valueAngle - juce::MathConstants<float>::halfPi));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (lineWidth * 2.0f, lineWidth * 2.0f).withCentre (thumb));
}

Brivane_Slider::Brivane_Slider (juce::AudioProcessorValueTreeState& tree, bool) : treeState (tree)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setColour (juce::Slider::backgroundColourId, Colours::component_fill);
    setColour (juce::Slider::trackColourId, Colours::component_value);
    setColour (juce::Slider::thumbColourId, Colours::transparent);
}

Brivane_Slider::~Brivane_Slider()
{
    // The look is a member and is gone before the Slider base is destroyed.
    setLookAndFeel (nullptr);
    attachment.reset();
}

void Brivane_Slider::setParameterId (juce::String id)
{
    auto* parameter = treeState.getParameter (id);
    if (parameter == nullptr)
        return;

    // The old binding goes first: it would otherwise hear the new parameter's value
    // reach the slider and write it into the old parameter.
    attachment.reset();
    attachment = std::make_unique<SliderBinding> (*parameter, *this);
}

void Brivane_Slider::setFilmstrip (const juce::Image& image, int frames)
{
    // The count must be at least 1, as it divides the height below: 6060 rows in 101 frames give a
    // slider 60 high.
    lookAndFeel.numFrames = frames;
    lookAndFeel.filmstrip = image;
    setLookAndFeel (&lookAndFeel);
    // A second strip of the same size changes neither look nor bounds, so it causes no repaint
    // here; the caller has to ask for one.
    setSize (image.getWidth(), image.getHeight() / frames);
}
}
