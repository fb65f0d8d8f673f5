#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's own colours; the menus take theirs from brivane::Colours.
namespace fennrow::Colours
{
    inline const juce::Colour text { 0xFF3F3F3F };     // every dark text of the view
    inline const juce::Colour tooltips { 0xFF595858 }; // the tooltip line
}
