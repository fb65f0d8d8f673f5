/*
 * Paints and lays out overlay panels in fractions of the panel's size. The colour and font that
 * paintBackground leaves in the Graphics are the ones drawLine draws with, so the background has
 * to come first.
 */
#include "QVTOverlayLook.h"

namespace qvt::overlay
{
void paintBackground (juce::Graphics& g, const juce::Component& panel)
{
    g.setColour (juce::Colour (0xFF000000).withAlpha (0.8f));
    g.fillRect (panel.getLocalBounds());
    g.setColour (juce::Colour (0xFFFFFFFF));
    g.setFont ((float) panel.getHeight() * 0.05f);
}

void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box)
{
    g.drawText (text, box, juce::Justification::centred, true);
}

juce::Rectangle<int> textBox (const juce::Component& panel, double top)
{
    // Fractions of a pixel are cut off: a panel 405 pixels high gets a box 40 high.
    return { 0, (int) top, panel.getWidth(), (int) (panel.getHeight() * 0.1) };
}

void placeCentred (juce::Component& child, const juce::Component& panel, int width, int height, double top)
{
    child.setSize (width, height);
    child.setCentrePosition (panel.getLocalBounds().getCentre());
    // Only the y changes here; the centred x is kept, and it depends on the size set first.
    child.setTopLeftPosition (child.getX(), (int) top);
}

void placeButton (juce::Component& button, const juce::Component& panel, double top)
{
    placeCentred (button, panel, (int) (panel.getWidth() * 0.1), (int) (panel.getHeight() * 0.07), top);
}

void styleButton (juce::Button& button)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF000000));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xFFC0C0C0));
}
}
