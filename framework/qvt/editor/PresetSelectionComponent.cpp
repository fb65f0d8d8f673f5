/*
 * Places an editable label between two arrow buttons and turns their JUCE events into the four
 * callbacks its owner installs. A callback left unset makes its event do nothing. Nothing here
 * writes currentName: whoever shows a name must update it together with the label, because
 * editorHidden compares against it.
 */
#include "PresetSelectionComponent.h"

namespace juce
{
PresetSelectionComponent::PresetSelectionComponent()
{
    lookAndFeel.fontHeight = 32.0f;

    previousButton = std::make_unique<QVTArrowButton> ("previous", 0.0f, Colour (0xFFFFFFFF));
    previousButton->setBounds (0, 0, 40, 56);
    previousButton->addListener (this);
    previousButton->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*previousButton);

    nameLabel.setText ("Default", dontSendNotification);
    nameLabel.setBounds (previousButton->getRight(), 0, 390, 56);
    // A single click does not open the editor, which leaves it free for onNameClicked; a double
    // click does, and losing focus discards the typing.
    nameLabel.setEditable (false, true, true);
    nameLabel.addListener (this);
    nameLabel.addMouseListener (this, true);
    nameLabel.setJustificationType (Justification::centred);
    // The box has no parent and no look of its own yet: the application-wide default's.
    nameLabel.setColour (Label::backgroundColourId, findColour (ResizableWindow::backgroundColourId));
    nameLabel.setColour (Label::outlineColourId, Colours::lightgrey.darker());
    addAndMakeVisible (nameLabel);

    nextButton = std::make_unique<QVTArrowButton> ("next", 0.5f, Colour (0xFFFFFFFF));
    nextButton->setBounds (nameLabel.getRight(), 0, 40, 56);
    nextButton->addListener (this);
    nextButton->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*nextButton);
}

PresetSelectionComponent::~PresetSelectionComponent()
{
    nameLabel.removeMouseListener (this);
    previousButton->setLookAndFeel (nullptr);
    nextButton->setLookAndFeel (nullptr);
}

void PresetSelectionComponent::mouseDown (const MouseEvent& e)
{
    // The label is listened to with its children, so presses inside its open text editor arrive
    // here too and must be filtered out.
    if (e.originalComponent == &nameLabel && onNameClicked)
        onNameClicked (e);
}

void PresetSelectionComponent::resized()
{
    const auto width = getWidth();
    // At width 300 each arrow is 30 wide, the label runs from 31 with width 238, and its font
    // height is 20.
    const auto arrowWidth = (int) (0.1 * width);
    constexpr int gap = 1;

    previousButton->setBounds (0, 0, arrowWidth, getHeight());
    nameLabel.setBounds (arrowWidth + gap, 0, jmax (0, width - 2 * (arrowWidth + gap)), getHeight());
    nextButton->setBounds (width - arrowWidth, 0, arrowWidth, getHeight());

    nameLabel.setFont (nameLabel.getFont().withHeight ((float) width * 20.0f / 300.0f));
}

void PresetSelectionComponent::editorHidden (Label* label, TextEditor& editor)
{
    // JUCE hands over the editor's text however the edit ended: a committed edit has
    // already become the label's text, one given up has been set back to it.
    const auto text = editor.getText();
    // With "Bass" as currentName and on the label, typing "Lead" and pressing Return passes "Lead"
    // on; Escape puts "Bass" back, which equals currentName and stops here.
    if (label == &nameLabel && text == nameLabel.getText() && text != currentName && onNameEdited)
        onNameEdited (text);
}

void PresetSelectionComponent::buttonClicked (Button* button)
{
    if (button == previousButton.get() && onPrevious)
        onPrevious();
    else if (button == nextButton.get() && onNext)
        onNext();
}
}
