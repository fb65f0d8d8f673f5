#include "QVTImageButton.h"

namespace juce
{
QVTImageButton::QVTImageButton()
    : ImageButton (String())
{
}

QVTImageButton::~QVTImageButton()
{
    // The bubble stamps its closing time into this button: close it while the button is whole.
    popup.reset();
}

void QVTImageButton::setHint (const String& newHint)
{
    QVT::SettableHintClient::setHint (newHint);
    helpText = newHint;
}

void QVTImageButton::mouseMove (const MouseEvent& e)
{
    ImageButton::mouseMove (e);

    if (helpManager != nullptr && helpText.isNotEmpty() && helpEnabled)
        helpManager->showHelpBubble (this, helpText);

    if (! popupEnabled || ! qvt::ValueBubble::mayReopen (lastPopupDismissal))
        return;

    if (popup == nullptr)
    {
        popup = std::make_unique<PopupDisplayComponent> (*this);
        popup->place (parentForPopup);
        popup->updatePosition (getToggleState() ? popupTextOn : popupTextOff);
        popup->setVisible (true);
    }

    if (popupHoverTimeout != -1)
        popup->startTimer (popupHoverTimeout);
}

void QVTImageButton::mouseExit (const MouseEvent& e)
{
    ImageButton::mouseExit (e);
    if (popupEnabled)
        popup.reset();
}

bool QVTImageButton::hitTest (int x, int y)
{
    if (! customHitBox)
        return ImageButton::hitTest (x, y);
    return hitBoxLeft < x && x < getWidth() + hitBoxRight && hitBoxTop < y && y < getHeight() + hitBoxBottom;
}

void QVTImageButton::clicked()
{
    if (popup != nullptr)
        popup->updatePosition (getToggleState() ? popupTextOn : popupTextOff);
}

//==============================================================================
QVTImageButton::PopupDisplayComponent::PopupDisplayComponent (QVTImageButton& button)
    : qvt::ValueBubble (button, Font (14.0f), button.lastPopupDismissal), owner (button)
{
}

void QVTImageButton::PopupDisplayComponent::updatePosition (const String& newText)
{
    const auto area = controlArea();
    const auto inset = owner.popupOffset;
    show (newText, { area.getX() + inset.x, area.getY() + inset.y,
                     jmax (0, area.getWidth() - 2 * inset.x), jmax (0, area.getHeight() - 2 * inset.y) });
}

void QVTImageButton::PopupDisplayComponent::timerCallback()
{
    stopTimer();
    owner.popup.reset(); // deletes this bubble
}

//==============================================================================
void QVTImageButtonWithText::mouseDown (const MouseEvent& e)
{
    if (hitTest (e.x, e.y))
        QVTImageButton::mouseDown (e);
}

void QVTImageButtonWithText::mouseUp (const MouseEvent& e)
{
    if (hitTest (e.x, e.y))
        QVTImageButton::mouseUp (e);
}

void QVTImageButtonWithText::paint (Graphics& g)
{
    QVTImageButton::paint (g);

    g.setFont (textFont);
    g.setColour (getToggleState() ? textColourOn : textColourOff);
    g.drawText (text, Rectangle<int> (textOffset.x, textOffset.y, getWidth(), getHeight()), Justification::centred, true);
}
}
