#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // What a control with a hint points at to have it shown: the editor base, which shows
    // its help bubble next to the control.
    class ContextualHelpManager
    {
    public:
        virtual ~ContextualHelpManager() = default;
        virtual void showHelpBubble (Component* target, const String& text) = 0;
    };
}
