/*
 * Sets up two looks for the reverb editor. One only fills in colours on top of JUCE's version-4
 * look; the other also overrides how combo boxes are drawn, measured and labelled. Both
 * constructors pass themselves to Halcyra_SetPopupMenuColours, so menus match whichever look opens
 * them.
 */
#include "Halcyra_LookAndFeel.h"

#include "Halcyra_Colours.h"
#include "Halcyra_Fonts.h"

#include <core/Colours.h>

namespace halcyra
{
Halcyra_LookAndFeel::Halcyra_LookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, brivane::Colours::transparent);
    setColour (juce::ComboBox::textColourId, Colours::text);
    setColour (juce::ComboBox::outlineColourId, Colours::text);
    setColour (juce::ComboBox::buttonColourId, Colours::text);
    setColour (juce::ComboBox::arrowColourId, Colours::text);
    setColour (juce::ComboBox::focusedOutlineColourId, Colours::text);
    setColour (juce::TextButton::buttonColourId, Colours::menuFill);
    setColour (juce::TextButton::buttonOnColourId, Colours::menuHighlight);
    setColour (juce::TextButton::textColourOffId, Colours::text);
    setColour (juce::TextButton::textColourOnId, Colours::text);
    setColour (juce::AlertWindow::backgroundColourId, Colours::menuFill);
    setColour (juce::AlertWindow::textColourId, Colours::text);
    setColour (juce::AlertWindow::outlineColourId, Colours::text);
    Halcyra_SetPopupMenuColours (this);
}

Halcyra_ComboBoxLAF::Halcyra_ComboBoxLAF()
{
    Halcyra_SetPopupMenuColours (this);
}

juce::Font Halcyra_ComboBoxLAF::getPopupMenuFont()
{
    // withHeight and withStyle return copies, so the font shared by the process stays as it is.
    return Halcyra_DefaultTypeface().withHeight (18.0f).withStyle (juce::Font::plain);
}

void Halcyra_ComboBoxLAF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
    // The artwork behind the box is its frame.
}

juce::Font Halcyra_ComboBoxLAF::getComboBoxFont (juce::ComboBox&)
{
    return Halcyra_DefaultTypeface().withHeight (24.0f).withStyle (juce::Font::plain);
}

void Halcyra_ComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves 5 pixels free on either side: a box 100 wide gets a label 90 wide.
    label.setBounds (5, 0, box.getWidth() - 10, box.getHeight());
    label.setJustificationType (box.getJustificationType());
    // findColour prefers a colour set on the box itself and falls back to its look, so single
    // boxes can differ in text colour.
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setFont (getComboBoxFont (box));
}

// Writes into the given look's own colour table, so it affects only components that use that look.
void Halcyra_SetPopupMenuColours (juce::LookAndFeel* lookAndFeel)
{
    jassert (lookAndFeel != nullptr);
    lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, Colours::menuFill);
    lookAndFeel->setColour (juce::PopupMenu::textColourId, Colours::text);
    lookAndFeel->setColour (juce::PopupMenu::headerTextColourId, Colours::text);
    lookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, Colours::menuHighlight);
    lookAndFeel->setColour (juce::PopupMenu::highlightedTextColourId, Colours::text);
}
}
