/*
 * Draws a push button from pictures and switches it between plain, SVG and image drawing. The
 * setters store the pictures and a mode flag in the button's own look, then install that look;
 * until one of them runs, the button draws with the look it inherits. The drawing methods read the
 * flags at each paint, so the setter called last decides what shows.
 */
#include "Brivane_TextButton.h"

#include "Drawing.h"

#include <core/Colours.h>

namespace brivane
{
void Brivane_TextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                  bool highlighted, bool down)
{
    // With either flag set nothing is painted here; the picture comes from drawButtonText, which
    // JUCE calls after the background.
    if (! useImages && ! useSVGs)
        juce::LookAndFeel_V4::drawButtonBackground (g, button, colour, highlighted, down);
}

void Brivane_TextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    if (useImages)
        drawStretched (g, down ? downImage : highlighted ? overImage : normalImage, button.getLocalBounds());
    else if (useSVGs)
        drawCentredAtOwnSize (g, (down ? downSVG : highlighted ? overSVG : normalSVG).get(), button.getLocalBounds());
    else
        juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
}

void Brivane_TextButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    if (useImages)
        drawStretched (g, button.getToggleState() ? downImage : normalImage, button.getLocalBounds());
    else
        juce::LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
}

Brivane_TextButton::Brivane_TextButton() : juce::TextButton ("Brivane_TextButton")
{
    setColour (juce::TextButton::buttonColourId, Colours::transparent);
    setColour (juce::TextButton::buttonOnColourId, Colours::text);
    setColour (juce::TextButton::textColourOffId, Colours::text);
    setColour (juce::TextButton::textColourOnId, Colours::text);
}

Brivane_TextButton::~Brivane_TextButton()
{
    // The look is a member and is destroyed before the Component base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

void Brivane_TextButton::setSVGs (juce::XmlElement* normal, juce::XmlElement* down, juce::XmlElement* over)
{
    lookAndFeel.useSVGs = true;
    // Drawing tests useImages first, so a flag left over from setImages would hide these drawings.
    lookAndFeel.useImages = false;
    lookAndFeel.normalSVG = drawableFromSVG (normal);
    lookAndFeel.downSVG = drawableFromSVG (down);
    lookAndFeel.overSVG = drawableFromSVG (over);
    setLookAndFeel (&lookAndFeel);
    repaint();
}

void Brivane_TextButton::setImages (juce::Image& normal, juce::Image& down, juce::Image& over, bool)
{
    lookAndFeel.useImages = true;
    lookAndFeel.normalImage = normal;
    lookAndFeel.downImage = down;
    lookAndFeel.overImage = over;
    setLookAndFeel (&lookAndFeel);
    // The other two images are stretched to this size when drawn.
    setSize (normal.getWidth(), normal.getHeight());
    repaint();
}
}
