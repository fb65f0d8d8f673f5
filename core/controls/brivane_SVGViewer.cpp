/*
 * Painting hands a helper the drawable, null until one is set.
 */
#include "brivane_SVGViewer.h"

#include "Drawing.h"

namespace brivane
{
void brivane_SVGViewer::paint (juce::Graphics& g)
{
    drawCentredAtOwnSize (g, drawable.get(), getLocalBounds());
}
}
