#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvt
{
    // What the framework's slider looks share of the value bubble: its colours, outline,
    // corners and font height as plain members the owner sets, and the drawing of its body
    // (the arrow tip is not drawn).
    struct BubbleLook
    {
        juce::Colour bubbleOutlineColour { 0xFFFFFF00 };
        juce::Colour bubbleFillColour { 0xFF000000 };
        float bubbleFillOpacity = 0.5f;   // replaces the fill colour's own alpha
        float bubbleLineThickness = 1.0f;
        int bubbleCornerSize = 0;         // below 1: square corners
        float popupFontHeight = 15.0f;

        // Fills the body less 0.1 on every side, then outlines the whole body; the outline
        // follows the rounded corners only when `roundedOutline`.
        void drawBubbleBody (juce::Graphics& g, juce::Rectangle<float> body, bool roundedOutline) const
        {
            const auto fill = juce::Rectangle<float> (body.getX() + 0.1f, body.getY() + 0.1f,
                                                      juce::jmax (0.0f, body.getWidth() - 0.2f),
                                                      juce::jmax (0.0f, body.getHeight() - 0.2f));
            g.setColour (bubbleFillColour.withAlpha (bubbleFillOpacity));
            if (bubbleCornerSize >= 1)
                g.fillRoundedRectangle (fill, (float) bubbleCornerSize);
            else
                g.fillRect (fill);

            g.setColour (bubbleOutlineColour);
            if (roundedOutline && bubbleCornerSize >= 1)
                g.drawRoundedRectangle (body, (float) bubbleCornerSize, bubbleLineThickness);
            else
                g.drawRect (body, bubbleLineThickness);
        }
    };
}
