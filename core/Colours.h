#pragma once

#include <juce_graphics/juce_graphics.h>

// The core library's colours (ARGB), for the controls and both products' editors.
// The reverb revision uses the same set; only its editor reads splash_overlay, and
// it never reads the menu colours.
namespace brivane::Colours
{
    inline const juce::Colour text { 0xFF000000 };
    inline const juce::Colour background { 0xFFFFFFFF };
    inline const juce::Colour component_fill { 0xFFE1E1E1 };
    inline const juce::Colour component_value { 0xFF000000 };
    inline const juce::Colour transparent { 0x00000000 };
    inline const juce::Colour toolbar { 0xFFEFEFEF };
    inline const juce::Colour menu_background { 0xFF202122 };
    inline const juce::Colour menu_text { 0xFF7F8488 };
    inline const juce::Colour menu_highlight { 0xFF404142 };
    inline const juce::Colour splash_overlay { 0xC0222222 };
}
