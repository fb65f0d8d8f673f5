/*
 * Shows a two-state parameter as a toggle drawn from an off and an on picture. setParameterId ties
 * the toggle state to the parameter through a ButtonBinding, while setImages and setSVGs fill the
 * button's own look and install it. The two halves don't depend on each other and may be set up in
 * either order.
 */
#include "Brivane_ToggleButton.h"

#include "Drawing.h"

#include <core/Colours.h>

namespace brivane
{
void Brivane_ToggleButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                    bool highlighted, bool down)
{
    if (! useImages && ! useDrawables)
        juce::LookAndFeel_V4::drawButtonBackground (g, button, colour, highlighted, down);
}

void Brivane_ToggleButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    if (useImages)
        drawStretched (g, down ? onImage : offImage, button.getLocalBounds());
    else
        juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
}

void Brivane_ToggleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const auto on = button.getToggleState();
    if (useImages)
        drawStretched (g, on ? onImage : offImage, button.getLocalBounds());
    else if (useDrawables)
    {
        // A null drawable, which drawableFromSVG returns for a null element, leaves that state
        // blank.
        if (auto* drawable = (on ? onDrawable : offDrawable).get())
            drawable->draw (g, 1.0f);
    }
    else
        juce::LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
}

Brivane_ToggleButton::Brivane_ToggleButton (juce::AudioProcessorValueTreeState& tree, CoreRevision r)
    : treeState (tree), revision (r)
{
    setColour (juce::ToggleButton::textColourId, Colours::text);
    setColour (juce::ToggleButton::tickColourId, Colours::text);
    setColour (juce::ToggleButton::tickDisabledColourId, Colours::text);
}

Brivane_ToggleButton::~Brivane_ToggleButton()
{
    // Detaches the look before the members go, since it is destroyed while the Component base
    // still exists.
    setLookAndFeel (nullptr);
}

void Brivane_ToggleButton::setParameterId (juce::String id)
{
    // The old binding goes first, so it never writes the new parameter's state into the
    // old parameter.
    attachment.reset();

    if (auto* parameter = treeState.getParameter (id))
    {
        setButtonText (parameter->getName (100));
        // Building the binding sets the toggle state from the parameter at once, before it listens
        // for clicks.
        attachment = std::make_unique<ButtonBinding> (*parameter, *this);
    }
}

void Brivane_ToggleButton::setImages (juce::Image& off, juce::Image& on, bool)
{
    if (revision == CoreRevision::reverb)
    {
        lookAndFeel.useImages = true;
        lookAndFeel.offImage = off;
        lookAndFeel.onImage = on;
    }
    else
    {
        lookAndFeel.useDrawables = true;
        auto drawableOf = [] (const juce::Image& image) {
            // Wrapping the image gives both states the type that setSVGs fills too, so one branch
            // of drawToggleButton serves both.
            auto drawable = std::make_unique<juce::DrawableImage>();
            drawable->setImage (image);
            return drawable;
        };
        lookAndFeel.offDrawable = drawableOf (off);
        lookAndFeel.onDrawable = drawableOf (on);
    }

    setLookAndFeel (&lookAndFeel);
    // Only the off image counts: an on image of another size is stretched to fit in image mode,
    // but keeps its own size as a drawable.
    setSize (off.getWidth(), off.getHeight());
    repaint();
}

void Brivane_ToggleButton::setSVGs (juce::XmlElement* off, juce::XmlElement* on)
{
    lookAndFeel.useDrawables = true;
    lookAndFeel.offDrawable = drawableFromSVG (off);
    lookAndFeel.onDrawable = drawableFromSVG (on);
    setLookAndFeel (&lookAndFeel);
    repaint();
}
}
