/*
 * Fits a vector shape into the middle of a button and paints it flat or with a glow. resized()
 * transforms the shape itself, and both paint paths fill it as it stands, so a newly loaded shape
 * needs another resize.
 */
#include "GlowButton.h"

GlowButton::GlowButton()
    : juce::Button (juce::String())
{
    glow.setGlowProperties (4.0f, juce::Colour (0xFFFFFFFF));
}

void GlowButton::resized()
{
    const auto halfWidth = (int) ((float) getWidth() * 0.5f);
    const auto halfHeight = (int) ((float) getHeight() * 0.5f);
    const auto bounds = shape.getBounds();
    // An empty shape or tiny button is skipped, because a shape scaled to nothing could not be
    // scaled back up.
    if (halfWidth < 1 || halfHeight < 1 || bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    const juce::Rectangle<int> area (halfWidth - halfWidth / 2, halfHeight - halfHeight / 2, halfWidth, halfHeight);
    shape.applyTransform (shape.getTransformToScaleToFit (area.toFloat(), true, juce::Justification::centred));
}

void GlowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Hover and press both hide the toggle state, which shows only in the flat colours.
    if (down)
        drawGlow (g, juce::Colour (0xFFFFFFFF), 4.0f);
    else if (highlighted)
        drawGlow (g, juce::Colour (0x80FFFFFF), 3.0f);
    else
    {
        g.setColour (getToggleState() ? juce::Colour (0xFFFFFFFF) : juce::Colour (0xFF9CA2B3));
        g.fillPath (shape);
    }
}

void GlowButton::drawGlow (juce::Graphics& g, juce::Colour colour, float radius)
{
    glow.setGlowProperties (radius, colour, {});

    juce::Image image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    {
        juce::Graphics imageGraphics (image);
        imageGraphics.setColour (juce::Colour (0xFFFFFFFF));
        imageGraphics.fillPath (shape);
    }
    // The glow is blended at half opacity, so the shape is filled again on top to stay solid
    // white.
    glow.applyEffect (image, g, 8.0f, 0.5f);

    g.setColour (juce::Colour (0xFFFFFFFF));
    g.fillPath (shape);
}
