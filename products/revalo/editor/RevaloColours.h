/*
 * Holds the editor's colours as a constant table of JUCE colour ids and ARGB values, and copies
 * them into a look-and-feel on request. Components that use that look pick the colours up unless
 * they set their own.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace revalo
{
    // The colour is kept as a plain number so that the table can be constexpr; it becomes a
    // juce::Colour when it is applied. The top byte is the opacity: 0xDC2A2A2A is a slightly
    // see-through grey and 0x00FFFFFF draws nothing.
    struct ColourSetting
    {
        int colourId;
        juce::uint32 argb;
    };

    // The editor-wide colour scheme that the product editor writes into its default look.
    inline constexpr std::array<ColourSetting, 17> defaultLookColours {{
        { juce::AlertWindow::backgroundColourId,               0xFF17191A },
        { juce::AlertWindow::outlineColourId,                  0xFFDBDBDB },
        { juce::AlertWindow::textColourId,                     0xFFAAAAAA },
        { juce::TextEditor::backgroundColourId,                0xFF17191A },
        { juce::TextEditor::outlineColourId,                   0xFF969696 }, // light grey, darker (0.4)
        { juce::TextEditor::highlightColourId,                 0xFF969696 },
        { juce::TextButton::buttonColourId,                    0xFF17191A },
        { juce::TextButton::buttonOnColourId,                  0xFF595A5B },
        { juce::TextButton::textColourOffId,                   0xFFAAAAAA },
        { juce::TextButton::textColourOnId,                    0xFFAAAAAA },
        { juce::ComboBox::backgroundColourId,                  0xFF17191A },
        { juce::Label::textColourId,                           0xFF747D81 },
        { juce::PopupMenu::backgroundColourId,                 0xDC2A2A2A },
        { juce::PopupMenu::highlightedBackgroundColourId,      0xFF464646 },
        { juce::TooltipWindow::backgroundColourId,             0x00FFFFFF },
        { juce::TooltipWindow::textColourId,                   0xFF2B2D34 },
        { juce::TooltipWindow::outlineColourId,                0x00FFFFFF },
    }};

    // Overwrites the listed ids and leaves the look's other colours as they are, so calling it
    // again changes nothing.
    inline void applyDefaultLookColours (juce::LookAndFeel& look)
    {
        for (const auto& setting : defaultLookColours)
            look.setColour (setting.colourId, juce::Colour (setting.argb));
    }
}
