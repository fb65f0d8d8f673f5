#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // A drawable from a parsed SVG document; null for a null element or one that is no
    // SVG document. The element stays the caller's.
    std::unique_ptr<juce::Drawable> drawableFromSVG (const juce::XmlElement* svg);

    // Draws a drawing at its own size (scale 1), centred in the area, at full opacity.
    void drawCentredAtOwnSize (juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<int> area);

    // Draws the whole image stretched over the area; an invalid image draws nothing.
    void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area);
}
