#include "QVTMidiLearnComponent.h"
#include "QVTOverlayLook.h"

namespace juce
{
QVTMidiLearnComponent::QVTMidiLearnComponent()
{
    qvt::overlay::styleButton (cancelButton);
    cancelButton.addListener (this);
    addAndMakeVisible (cancelButton);
}

QVTMidiLearnComponent::~QVTMidiLearnComponent()
{
    cancelButton.removeListener (this);
}

String QVTMidiLearnComponent::displayText() const
{
    if (! detected)
        return "Listening...";
    return kindText + " #" + String (number) + " " + targetText + " detected";
}

Rectangle<int> QVTMidiLearnComponent::textArea() const
{
    return qvt::overlay::textBox (*this, 0.18 * getHeight() * 2.0);
}

void QVTMidiLearnComponent::paint (Graphics& g)
{
    qvt::overlay::paintBackground (g, *this);
    qvt::overlay::drawLine (g, displayText(), textArea());
}

void QVTMidiLearnComponent::resized()
{
    qvt::overlay::placeButton (cancelButton, *this, getHeight() * 0.13 * 5.6);
}

void QVTMidiLearnComponent::timerCallback()
{
    setVisible (false);
    stopTimer();
}

void QVTMidiLearnComponent::buttonClicked (Button* button)
{
    if (button != &cancelButton)
        return;
    if (onCancel != nullptr)
        onCancel();
    setVisible (false);
}
}
