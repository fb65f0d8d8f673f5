/*
 * Keeps one function-local static font, which C++ initialises once even under concurrent first
 * calls.
 */
#include "DefaultTypeface.h"

namespace brivane
{
const juce::Font& Brivane_DefaultTypeface()
{
    static const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    return font;
}
}
