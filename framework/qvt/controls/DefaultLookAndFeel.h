#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The product editor's application-wide look: JUCE's V4 drawing under the colour scheme
// its owner writes into it before making it the default.
class DefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    DefaultLookAndFeel() = default;
    ~DefaultLookAndFeel() override = default;
};
