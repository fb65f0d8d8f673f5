#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's looks: the popup-menu colours and four look-and-feels over the two faces
// of FennrowFonts and the colours of FennrowColours.
namespace fennrow
{
    // Dark grey menus with grey text and a lighter grey highlight (brivane::Colours).
    void SetPopupMenuColours (juce::LookAndFeel* lookAndFeel);

    // The preset toolbar's menus: only their text, in the box's own colour and justification.
    class FennrowComboBoxLAF : public juce::LookAndFeel_V4
    {
    public:
        FennrowComboBoxLAF();
        ~FennrowComboBoxLAF() override = default;

        juce::Font getPopupMenuFont() override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    };

    // The noise-source box: only its text, centred over the whole box in the view's text colour.
    class FennrowNoiseComboBoxLAF : public juce::LookAndFeel_V4
    {
    public:
        FennrowNoiseComboBoxLAF();
        ~FennrowNoiseComboBoxLAF() override = default;

        juce::Font getPopupMenuFont() override;
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    };

    // "PRE" and "POST": the caption alone, the same in every state (the key below shows it).
    class FennrowTextToggleButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        ~FennrowTextToggleButtonLAF() override = default;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    };

    // A toggle drawn as a tick (no box) and its text, for menu-like lists of options.
    class FennrowMenuToggleButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        ~FennrowMenuToggleButtonLAF() override = default;

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked,
                          bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };
}
