/*
 * Gives the editor's four colours their values, each with full alpha, opaque.
 */
#include "Halcyra_Colours.h"

namespace halcyra::Colours
{
    const juce::Colour text { 0xFF7F8488 };
    const juce::Colour tooltips { 0xFF56585B };
    const juce::Colour menuFill { 0xFF202122 };
    const juce::Colour menuHighlight { 0xFF404142 };
}
