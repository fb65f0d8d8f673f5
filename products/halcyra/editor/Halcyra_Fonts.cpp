/*
 * Builds the font in a function-local static from the font data linked into InterFonts; C++ runs
 * that initialisation only once, even with several threads calling.
 */
#include "Halcyra_Fonts.h"

#include <InterFonts.h>

namespace halcyra
{
const juce::Font& Halcyra_DefaultTypeface()
{
    static const juce::Font font = juce::Font (juce::Typeface::createSystemTypefaceFor (InterFonts::InterDisplayLight_otf,
                                                                                      (size_t) InterFonts::InterDisplayLight_otfSize))
                                       .withHeight (14.0f)
                                       .withStyle (juce::Font::plain);
    return font;
}
}
