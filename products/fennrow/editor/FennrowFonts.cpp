#include "FennrowFonts.h"

#include <InterFonts.h>

namespace fennrow
{
    const juce::Font& SFLightTypeface()
    {
        static const juce::Font font (juce::Typeface::createSystemTypefaceFor (InterFonts::InterDisplayLight_otf,
                                                                              (size_t) InterFonts::InterDisplayLight_otfSize));
        return font;
    }

    const juce::Font& SFRegularTypeface()
    {
        static const juce::Font font (juce::Typeface::createSystemTypefaceFor (InterFonts::InterDisplayRegular_otf,
                                                                              (size_t) InterFonts::InterDisplayRegular_otfSize));
        return font;
    }

    juce::Font regularAtPoints (float points)
    {
        return SFRegularTypeface().withPointHeight (points).withStyle (juce::Font::plain);
    }

    juce::Font lightAtHeight (float height)
    {
        auto font = SFLightTypeface();
        font.setHeight (height);
        font.setStyleFlags (juce::Font::plain);
        return font;
    }
}
