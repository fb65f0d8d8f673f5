/*
 * Reduces JUCE's stock combo boxes and toggles to their text, or to a tick and text. The two combo
 * box classes draw an empty body and leave the visible text to the box's own label, which JUCE
 * hands to positionComboBoxText; their constructors also set the popup colours. The toggle classes
 * paint in drawToggleButton, and only the menu variant shows the toggle state, through
 * drawTickBox.
 */
#include "FennrowLookAndFeel.h"

#include "FennrowColours.h"
#include "FennrowFonts.h"

#include <core/Colours.h>

namespace fennrow
{
// The colours are stored in the look-and-feel passed in, so they affect only menus that resolve
// their colours through it. Null is ignored.
void SetPopupMenuColours (juce::LookAndFeel* lookAndFeel)
{
    if (lookAndFeel == nullptr)
        return;

    namespace core = brivane::Colours;
    lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, core::menu_background);
    lookAndFeel->setColour (juce::PopupMenu::textColourId, core::menu_text);
    lookAndFeel->setColour (juce::PopupMenu::headerTextColourId, core::menu_text);
    lookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, core::menu_highlight);
    lookAndFeel->setColour (juce::PopupMenu::highlightedTextColourId, core::menu_text);
}

//==============================================================================
FennrowComboBoxLAF::FennrowComboBoxLAF()
{
    SetPopupMenuColours (this);
}

juce::Font FennrowComboBoxLAF::getPopupMenuFont()
{
    return lightAtHeight (18.0f);
}

void FennrowComboBoxLAF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font FennrowComboBoxLAF::getComboBoxFont (juce::ComboBox&)
{
    return regularAtPoints (14.0f);
}

void FennrowComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Keeps 5 pixels free on both sides: a box 100 wide gets a label 90 wide starting at x = 5.
    label.setBounds (5, 0, box.getWidth() - 10, box.getHeight());
    label.setJustificationType (box.getJustificationType());
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
FennrowNoiseComboBoxLAF::FennrowNoiseComboBoxLAF()
{
    SetPopupMenuColours (this);
}

juce::Font FennrowNoiseComboBoxLAF::getPopupMenuFont()
{
    return regularAtPoints (14.0f);
}

void FennrowNoiseComboBoxLAF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font FennrowNoiseComboBoxLAF::getComboBoxFont (juce::ComboBox&)
{
    return regularAtPoints (14.0f);
}

void FennrowNoiseComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Colours::text);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void FennrowTextToggleButtonLAF::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

void FennrowTextToggleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    g.setFont (regularAtPoints (10.0f));
    g.setColour (Colours::text);
    // Allows two lines; a minimum scale of 0 selects JUCE's default limit for squashing text, not
    // unlimited squashing.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 2, 0.0f);
}

//==============================================================================
void FennrowMenuToggleButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto height = (float) button.getHeight();
    // Text takes three quarters of the height up to a cap of 15: a 16-high button gets 12, and
    // from 20 upwards it stays 15.
    const auto fontSize = juce::jmin (15.0f, height * 0.75f);

    // A tick 9 wide and 12 high, not a square, centred vertically.
    drawTickBox (g, button, 6.0f, (height - 12.0f) * 0.5f, 9.0f, 12.0f, button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);
    // Must follow setColour, which would replace the opacity again. The tick is already painted,
    // so only the text fades.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The tick's 9 pixels and a gap of 10; 2 stay free on the right.
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (19, 0, juce::jmax (0, button.getWidth() - 21), button.getHeight()),
                      juce::Justification::centredLeft, 10);
}

void FennrowMenuToggleButtonLAF::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                              float h, bool ticked, bool, bool, bool)
{
    // An unticked item draws nothing here, but its text still starts at x = 19, so the captions in
    // a list stay aligned.
    if (! ticked)
        return;

    g.setColour (component.findColour (juce::ToggleButton::tickColourId));
    const auto tick = getTickShape (1.0f);
    // The final false drops the shape's proportions, so the tick is stretched to fill the whole of
    // w by h.
    g.fillPath (tick, tick.getTransformToScaleToFit (x, y, w, h, false));
}
}
