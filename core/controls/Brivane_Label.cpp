/*
 * Sets the look once, at construction; "Label" is the component name, the text starts empty.
 */
#include "Brivane_Label.h"

#include "ControlFonts.h"

#include <core/Colours.h>

namespace brivane
{
Brivane_Label::Brivane_Label() : juce::Label ("Label", {})
{
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, Colours::text);
    setFont (controlFont());
}
}
