/*
 * Shows a tempo as a number beside a picture, with a drag slider lying over the number. The slider
 * holds the value; a change runs tempoUpdated, which writes the label and then tells the listener,
 * if there is one.
 */
#include "QVTTempoBoxComponent.h"
#include "QVTLookAndFeel.h"

namespace juce
{
QVTTempoBoxComponent::QVTTempoBoxComponent()
    : image (String())
{
    image.setInterceptsMouseClicks (false, false);
    image.addMouseListener (this, false);
    addAndMakeVisible (image);

    tempoLabel.setText ("120", dontSendNotification);
    tempoLabel.setJustificationType (Justification::centred);
    addAndMakeVisible (tempoLabel);

    lookAndFeel = std::make_unique<QVTLookAndFeel> (String(), 0);

    addAndMakeVisible (tempoSlider);
    tempoSlider.setSliderStyle (Slider::RotaryVerticalDrag);
    tempoSlider.setTextBoxStyle (Slider::NoTextBox, true, 0, 0);
    tempoSlider.setLookAndFeel (lookAndFeel.get());

    // The typed-value editor opens over the number, in the box rather than in the slider.
    auto& editor = *tempoSlider.textEditor;
    // QVTSlider centres its editor with its own bounds, which are in its parent's coordinates, so
    // the editor has to be a sibling of the slider.
    tempoSlider.removeChildComponent (&editor);
    addChildComponent (editor);
    editor.setLookAndFeel (lookAndFeel.get());

    // The label already shows 120: the listener hears only tempi the user sets, not this one.
    tempoSlider.setRange (1.0, 960.0, 1.0);
    tempoSlider.setValue (120.0, dontSendNotification);
    tempoSlider.setMouseDragSensitivity (60);
    tempoSlider.onValueChange = [this] { tempoUpdated(); };
}

QVTTempoBoxComponent::~QVTTempoBoxComponent()
{
    // Both components must let go of the look-and-feel before it is destroyed.
    tempoSlider.textEditor->setLookAndFeel (nullptr);
    tempoSlider.setLookAndFeel (nullptr);
}

void QVTTempoBoxComponent::tempoUpdated()
{
    const auto value = tempoSlider.getValue();
    tempoLabel.setText (String ((int64) value), sendNotification);
    if (tempoListener != nullptr)
        tempoListener->tempoChanged ((float) value);
}

void QVTTempoBoxComponent::mouseDoubleClick (const MouseEvent& e)
{
    // Double-clicks heard from a child carry another eventComponent and are passed over. The
    // position is converted because the slider expects its own coordinates.
    if (e.eventComponent == this)
        tempoSlider.mouseDoubleClick (e.getEventRelativeTo (&tempoSlider));
}

void QVTTempoBoxComponent::resized()
{
    const auto s = componentScale;
    const auto picture = image.getImage();
    // Without a valid picture the size counts as 0, and the number moves to the left edge.
    const auto iw = (float) (picture.isValid() ? picture.getWidth() : 0);
    const auto ih = (float) (picture.isValid() ? picture.getHeight() : 0);

    image.setBounds (0, roundToInt (-s), roundToInt (iw * s), roundToInt (ih * s));
    // At a scale of 2 with a picture 40 wide, the number lies at x 80, y 34 and is 100 by 60.
    const Rectangle<int> number (roundToInt (iw * s), roundToInt (17.0f * s), roundToInt (50.0f * s), roundToInt (30.0f * s));
    tempoLabel.setBounds (number);
    tempoSlider.setBounds (number);
    // The lower limit keeps the font height above zero while the box has no width; a width of 200
    // gives 30.
    tempoLabel.setFont (Font (jlimit (0.1f, 10000.0f, (float) getWidth() * 0.15f)));
}
}
