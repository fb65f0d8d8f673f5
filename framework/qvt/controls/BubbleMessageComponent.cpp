#include "BubbleMessageComponent.h"

namespace QVT
{
BubbleMessageComponent::BubbleMessageComponent (int fadeOutLengthMs)
    : fadeOutLength (fadeOutLengthMs)
{
}

void BubbleMessageComponent::getContentSize (int& width, int& height)
{
    width = (int) (textLayout.getWidth() + 20.0f);
    height = (int) (textLayout.getHeight() + 14.0f);
}

void BubbleMessageComponent::paintContent (juce::Graphics& g, int width, int height)
{
    // The bubble's own colour, not its parents'; runs of the layout keep their own colours.
    g.setColour (findColour (juce::TooltipWindow::textColourId, false));
    textLayout.draw (g, juce::Rectangle<float> (10.0f, 7.0f, (float) width - 20.0f, (float) height - 14.0f));
}

void BubbleMessageComponent::timerCallback()
{
    if (juce::Desktop::getInstance().getMouseButtonClickCounter() > mouseClickCounter)
        hide (false);
    else if (expiryTime != 0 && (juce::int64) juce::Time::getMillisecondCounter() > expiryTime)
        hide (true);
}

void BubbleMessageComponent::hide (bool fadeOut)
{
    stopTimer();

    if (fadeOut && fadeOutLength > 0)
        juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeOutLength);
    else
        setVisible (false);

    if (deleteAfterUse)
        delete this;
}
}
