/*
 * Draws a drop-down list as an outline with an arrow, or as a picture of its state, and fills it
 * from a choice parameter. The constructor does not install the lookAndFeel member: the box has
 * that look once setLookAndFeel is given it. A pick in the menu travels through setSelectedId to
 * the box's listeners.
 */
#include "Brivane_ComboBox.h"

#include "ControlFonts.h"
#include "Drawing.h"

#include <core/Colours.h>
#include <platform/Dialogs.h>

namespace brivane
{
void Brivane_ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                        int, int, int, int, juce::ComboBox& box)
{
    // With false, a pointer over a child of the box does not count as over the box.
    const auto over = box.isMouseOver (false);

    // Images win when both picture flags are on, and pressed wins over hover.
    if (useImages)
    {
        g.drawImageAt (isButtonDown ? downImage : over ? overImage : normalImage, 0, 0);
        return;
    }

    if (useSVGs)
    {
        // A state without a drawable paints nothing; the outline does not stand in for it.
        if (auto* drawable = (isButtonDown ? downSVG : over ? overSVG : normalSVG).get())
            drawable->draw (g, 1.0f);
        return;
    }

    g.setColour (Colours::text);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), 6.0f, 0.5f);

    const auto w = (float) box.getWidth();
    // Cut to a whole pixel: at height 24, 19 * 0.5 = 9.5 gives 9, so the arrow runs from y 9 to
    // its tip at 14.
    const auto top = (float) (int) ((float) (box.getHeight() - 5) * 0.5f);
    juce::Path arrow;
    arrow.addTriangle (w - 16.0f, top, w - 12.0f, top + 5.0f, w - 8.0f, top);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

juce::Font Brivane_ComboBoxLAF::getComboBoxFont (juce::ComboBox&)
{
    return controlFont();
}

void Brivane_ComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (drawsPictures())
    {
        // The picture is the whole box: its item text is not shown.
        label.setColour (juce::Label::textColourId, Colours::transparent);
        return;
    }

    label.setBounds (5, 0, box.getWidth() - 15, box.getHeight());
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setFont (box.getLookAndFeel().getComboBoxFont (box));
}

void Brivane_ComboBoxLAF::setSVGs (juce::XmlElement* normal, juce::XmlElement* down, juce::XmlElement* over)
{
    // Set even when no element gives a drawable. Nothing is repainted or laid out here, so a box
    // already on screen changes at its next paint and layout.
    useSVGs = true;
    normalSVG = drawableFromSVG (normal);
    downSVG = drawableFromSVG (down);
    overSVG = drawableFromSVG (over);
}

Brivane_ComboBox::Brivane_ComboBox (juce::AudioProcessorValueTreeState& tree) : juce::ComboBox (juce::String()), treeState (tree)
{
    setColour (juce::ComboBox::backgroundColourId, Colours::transparent);
    for (auto id : { juce::ComboBox::textColourId, juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId,
                     juce::ComboBox::arrowColourId, juce::ComboBox::focusedOutlineColourId })
        setColour (id, Colours::text);
}

Brivane_ComboBox::~Brivane_ComboBox()
{
    // The look is a member and is destroyed before the ComboBox base, which must not point to it
    // by then.
    setLookAndFeel (nullptr);
    attachment.reset();
}

void Brivane_ComboBox::setParameterId (juce::String id)
{
    // The cast gives null for an unknown id and for a parameter of another type; an earlier
    // binding then stays.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (treeState.getParameter (id));
    if (choice == nullptr)
        return;

    // Ids start at 1 because 0 means no selection: choice index 3 becomes item 4.
    addItemList (choice->choices, 1);

    // The old binding goes first, so it never writes the new parameter's value into the
    // old parameter.
    attachment.reset();
    attachment = std::make_unique<ComboBoxBinding> (*choice, *this);
}

void Brivane_ComboBox::showPopup()
{
    // As the framework's own list: the selected item ticked, a note when there is none.
    auto menu = *getRootMenu();
    // With nothing selected this is 0, the id that separators and headings also have; the loop
    // skips id 0 so that they get no tick. The ticks go on a copy of the box's menu.
    const auto selectedId = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
        if (auto& item = iterator.getItem(); item.itemID != 0)
            item.isTicked = item.itemID == selectedId;
    if (menu.getNumItems() == 0)
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);

    auto options = juce::PopupMenu::Options().withTargetComponent (this)
                                             .withItemThatMustBeVisible (selectedId)
                                             .withInitiallySelectedItem (selectedId)
                                             .withMinimumWidth (getWidth())
                                             .withMaximumNumColumns (1)
                                             .withStandardItemHeight (getHeight());

    // The choice reaches the listeners before any other message can run: a listener that
    // rebuilds the items (a timer, say) would otherwise renumber them first.
    platform::dialogs().showMenu (this, menu, [this] (int itemId) {
        // Also needed when the menu is dismissed (id 0): it ends the box's pressed state and lets
        // the list open again.
        hidePopup();
        if (itemId != 0)
            setSelectedId (itemId, juce::sendNotificationSync);
    }, options);
}
}
