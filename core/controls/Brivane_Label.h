#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // The core controls' label: centred, the core's text colour and font at height 13.
    class Brivane_Label : public juce::Label
    {
    public:
        Brivane_Label();
        ~Brivane_Label() override = default;
    };
}
