#pragma once

#include <core/DefaultTypeface.h>

namespace brivane
{
    // The controls' text: a copy of the default typeface at height 13, plain.
    inline juce::Font controlFont()
    {
        return Brivane_DefaultTypeface().withHeight (13.0f).withStyle (juce::Font::plain);
    }
}
