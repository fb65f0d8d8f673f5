/*
 * Paints a button with an optional rounded background and a chevron on top. The constructor turns
 * the chevron once in unit coordinates; paintButton() scales a fresh copy to the current size each
 * time, so arrowPath never changes while painting.
 */
#include "QVTArrowButton.h"

namespace juce
{
QVTArrowButton::QVTArrowButton (const String& name, float direction, Colour colour)
    : Button (name), arrowColour (colour)
{
    arrowPath.startNewSubPath (1.0f, 0.0f);
    arrowPath.lineTo (0.0f, 0.5f);
    arrowPath.lineTo (1.0f, 1.0f);
    // The turn is clockwise about the centre of the unit square: 0.25 points up and 0.75 down.
    arrowPath.applyTransform (AffineTransform::rotation (MathConstants<float>::twoPi * direction, 0.5f, 0.5f));
}

void QVTArrowButton::paintButton (Graphics& g, bool highlighted, bool down)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // The half-pixel inset keeps the 1-pixel outline inside the button.
    const Rectangle<float> area (0.5f, 0.5f, jmax (0.0f, width - 1.0f), jmax (0.0f, height - 1.0f));

    const auto background = findColour (TextButton::buttonColourId);
    auto base = background.withMultipliedSaturation (hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f);
    if (down || highlighted)
        base = base.contrasting (down ? 0.2f : 0.05f);

    if (drawBackground)
    {
        constexpr float cornerSize = 6.0f;
        g.setColour (base);
        if (isConnectedOnLeft() || isConnectedOnRight())
        {
            // Corners on a connected side stay square, so neighbouring buttons meet without a gap.
            Path path;
            path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, cornerSize,
                                      ! isConnectedOnLeft(), ! isConnectedOnRight(), ! isConnectedOnLeft(), ! isConnectedOnRight());
            g.fillPath (path);
            g.setColour (findColour (ComboBox::outlineColourId));
            g.strokePath (path, PathStrokeType (1.0f));
        }
        else
        {
            g.fillRoundedRectangle (area, cornerSize);
            g.setColour (findColour (ComboBox::outlineColourId));
            g.drawRoundedRectangle (area, cornerSize, 1.0f);
        }
    }

    auto arrow = arrowPath;
    // The width and height are fitted separately: a 60 by 40 button gets a chevron 15 wide and 20
    // high at (20, 10).
    if (arrowStyle == 0)
        arrow.scaleToFit (width / 3.0f, height / 4.0f, width / 4.0f, height / 2.0f, false);
    else if (arrowStyle == 1)
        arrow.scaleToFit (6.0f, 6.0f, width - 12.0f, height - 12.0f, false);

    // The shadow follows what is drawn: the stroke of style 0, the filled shape otherwise.
    auto drawn = arrow;
    // Closing the chevron makes a triangle to fill. The other branch strokes after scaling, so the
    // line stays 2 pixels thick at every button size.
    if (arrowStyle == 1)
        drawn.closeSubPath();
    else
        PathStrokeType (2.0f).createStrokedPath (drawn, arrow);
    // Drawn before the arrow so that it lies beneath; it uses the unmodified background colour, so
    // hover and focus leave its tint alone.
    DropShadow (background.withAlpha ((uint8) 0x4C), down ? 2 : 4, {}).drawForPath (g, drawn);

    g.setColour (arrowColour);
    g.fillPath (drawn);
}
}
