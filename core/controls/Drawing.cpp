/*
 * Makes drawables from SVG elements and paints drawables or images into an area, passing over
 * missing pictures.
 */
#include "Drawing.h"

namespace brivane
{
std::unique_ptr<juce::Drawable> drawableFromSVG (const juce::XmlElement* svg)
{
    return svg != nullptr ? juce::Drawable::createFromSVG (*svg) : nullptr;
}

void drawCentredAtOwnSize (juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<int> area)
{
    if (drawable == nullptr)
        return;

    // A drawing's bounds need not start at zero: centred on (10, 10), in an area centred on (50,
    // 20), it moves by (40, 10).
    const auto bounds = drawable->getDrawableBounds();
    const auto centre = area.toFloat().getCentre();
    drawable->draw (g, 1.0f, juce::AffineTransform::translation (centre.x - bounds.getCentreX(),
                                                                  centre.y - bounds.getCentreY()));
}

void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    if (image.isValid())
        g.drawImage (image, area.toFloat());
}
}
