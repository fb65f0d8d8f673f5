#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QVT
{
    // Look of the framework's menus, combo boxes and dialogs: JUCE's V4 with a menu font
    // height the owner changes as the GUI scale changes (read each time a menu opens).
    // Colours are the owner's, set with the usual colour ids.
    class PopupMenuLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        PopupMenuLookAndFeel() = default;
        ~PopupMenuLookAndFeel() override = default;

        juce::Font getPopupMenuFont() override;

        float fontHeight = 32.0f;
    };
}
