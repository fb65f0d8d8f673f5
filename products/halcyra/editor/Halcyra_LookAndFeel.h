#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{
    // The editor's default look: JUCE's version-4 look with the reverb's colours for what JUCE
    // draws itself (popup menus, alert windows, plain text buttons, combo-box text). The
    // window owns it and makes it the default while it exists.
    class Halcyra_LookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        Halcyra_LookAndFeel();
        ~Halcyra_LookAndFeel() override = default;
    };

    // The look of combo boxes whose text sits on drawn artwork: no box, outline or arrow, only
    // the text in the 24-pixel face, and popups in the reverb's menu colours with 18-pixel rows.
    class Halcyra_ComboBoxLAF : public juce::LookAndFeel_V4
    {
    public:
        Halcyra_ComboBoxLAF();
        ~Halcyra_ComboBoxLAF() override = default;

        juce::Font getPopupMenuFont() override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        // The text label at (5, 0, width - 10, height), with the box's justification and text colour.
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    };

    // Gives a look the reverb's five popup-menu colours. The look must not be null.
    void Halcyra_SetPopupMenuColours (juce::LookAndFeel* lookAndFeel);
}
