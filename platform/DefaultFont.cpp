#include "DefaultFont.h"

namespace brivane::platform
{
void pinSansSerif (juce::LookAndFeel& lookAndFeel)
{
    // JUCE drops its cached faces when the name changes, and only then.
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
