/*
 * Each face is built once, in a function-local static, from its embedded data. The first call
 * constructs it, thread-safely under C++11, and later calls return a reference to that same font.
 */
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
}
