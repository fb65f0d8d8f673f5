/*
 * Fills its whole area with one colour and draws the product version centred on it. The text is
 * read from the referenced ProductInfo at each paint, so that object must outlive the component.
 */
#include "Halcyra_AboutSplash.h"

#include "Halcyra_Colours.h"
#include "Halcyra_Fonts.h"

#include <core/Colours.h>

namespace halcyra
{
Halcyra_AboutSplash::Halcyra_AboutSplash (brivane::ProductInfo& info) : productInfo (info)
{
}

void Halcyra_AboutSplash::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

void Halcyra_AboutSplash::paint (juce::Graphics& g)
{
    g.fillAll (brivane::Colours::splash_overlay);
    g.setFont (Halcyra_DefaultTypeface().withHeight (64.0f).withStyle (juce::Font::plain));
    g.setColour (Colours::text);
    g.drawText (productInfo.version, getLocalBounds().toFloat(), juce::Justification::centred, true);
}
}
