#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The one look of the framework's overlay panels (MIDI learn, MIDI mappings, input
// calibration): the panel black at 0.8 opacity, white text 0.05 of the panel's height high
// in full-width boxes 0.1 of the height high at multiples of 0.13 of the height, buttons a
// tenth of the width by 0.07 of the height.
namespace qvt::overlay
{
    // Fills the panel and sets the text colour and font.
    void paintBackground (juce::Graphics&, const juce::Component& panel);

    // One line centred in the box, with an ellipsis when too long.
    void drawLine (juce::Graphics&, const juce::String& text, juce::Rectangle<int> box);

    // A full-width text box whose top is `top`.
    juce::Rectangle<int> textBox (const juce::Component& panel, double top);

    // A child of that size centred in the panel, then moved down so its top is `top`.
    void placeCentred (juce::Component& child, const juce::Component& panel, int width, int height, double top);

    // A button's size: a tenth of the panel's width by 0.07 of its height.
    void placeButton (juce::Component& button, const juce::Component& panel, double top);

    // The panel's button colours: black, light grey while on.
    void styleButton (juce::Button& button);
}
