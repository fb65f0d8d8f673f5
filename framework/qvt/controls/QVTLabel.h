#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // The framework's label for captions and help lines; its owners set font, colours and text.
    class QVTLabel : public Label
    {
    public:
        QVTLabel() : Label (String(), String()) {}
        ~QVTLabel() override = default;
    };
}
