/*
 * Shows a calibration message, a progress bar and a cancel button over the editor. The bar holds a
 * reference to the progress member and polls it on its own timer, so the owner only writes the
 * number. The panel's own timer works as a one-shot that hides it.
 */
#include "InputCalibrationComponent.h"
#include "QVTOverlayLook.h"

namespace juce
{
InputCalibrationComponent::InputCalibrationComponent()
{
    progressBar.setColour (ProgressBar::backgroundColourId, Colour (0xFF808080));
    progressBar.setColour (ProgressBar::foregroundColourId, Colour (0xFF3C3C3C)); // JUCE's dark grey, darker
    // JUCE's bar runs a 30 ms timer while its own flag says visible, whether or not the
    // panel shows: it is made visible only with the panel.
    addChildComponent (progressBar);

    cancelButton.setButtonText ("Cancel");
    qvt::overlay::styleButton (cancelButton);
    cancelButton.addListener (this);
    addAndMakeVisible (cancelButton);
}

InputCalibrationComponent::~InputCalibrationComponent()
{
    cancelButton.removeListener (this);
}

Rectangle<int> InputCalibrationComponent::textArea() const
{
    // Text, bar and button share a row step of 0.13 of the height: at height 600 the text is
    // placed with 156, the bar with 249.6 and the button with 436.8.
    return qvt::overlay::textBox (*this, 0.13 * getHeight() * 2.0);
}

void InputCalibrationComponent::paint (Graphics& g)
{
    qvt::overlay::paintBackground (g, *this);
    qvt::overlay::drawLine (g, complete ? String ("Process complete") : message, textArea());
}

void InputCalibrationComponent::resized()
{
    qvt::overlay::placeCentred (progressBar, *this, (int) (getWidth() * 0.5), (int) (getHeight() * 0.07),
                                getHeight() * 0.13 * 3.2);
    qvt::overlay::placeButton (cancelButton, *this, getHeight() * 0.13 * 5.6);
}

void InputCalibrationComponent::visibilityChanged()
{
    progressBar.setVisible (isVisible());
}

void InputCalibrationComponent::timerCallback()
{
    setVisible (false);
    stopTimer();
}

void InputCalibrationComponent::buttonClicked (Button* button)
{
    if (button != &cancelButton || listener == nullptr)
        return;
    // The panel is used again after this call, so the listener must not delete it from here.
    listener->inputCalibrationRequested();
    setVisible (false);
}
}
