#include "DefaultFont.h"

namespace brivane::platform
{
juce::Typeface::Ptr pinnedTypefaceFor (const juce::Font& font)
{
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return nullptr;
    juce::Font pinned (font);
    pinned.setTypefaceName (defaultSansSerifName);
    return juce::Typeface::createSystemTypefaceFor (pinned);
}

void pinSansSerif (juce::LookAndFeel& lookAndFeel)
{
    // Setting the name makes JUCE drop every cached face and glyph of the process (and a
    // fresh look always changes it), so only a look that would resolve another face gets it.
    const auto face = lookAndFeel.getTypefaceForFont (juce::Font());
    if (face == nullptr || face->getName() != defaultSansSerifName)
        lookAndFeel.setDefaultSansSerifTypefaceName (defaultSansSerifName);
}

void pinDefaultSansSerif()
{
    pinSansSerif (juce::LookAndFeel::getDefaultLookAndFeel());
}

void setDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    if (lookAndFeel != nullptr)
        pinSansSerif (*lookAndFeel);
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    pinDefaultSansSerif();
}
}
