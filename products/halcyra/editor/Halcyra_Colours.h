#pragma once

#include <juce_graphics/juce_graphics.h>

// The reverb editor's own colours (ARGB). It also uses the core's background, splash veil
// and transparent colours (core/Colours.h).
namespace halcyra::Colours
{
    extern const juce::Colour text;          // all editor text, menus, alert text and outline
    extern const juce::Colour tooltips;      // the tooltip line at the bottom of the main view
    extern const juce::Colour menuFill;      // popup menus, text buttons, alert windows
    extern const juce::Colour menuHighlight; // the highlighted menu row, a text button when on
}
