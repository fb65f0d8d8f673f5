/*
 * Sizes, paints and times out a text bubble, and finds a line width that evens out its text. The
 * owner fills textLayout before positioning the bubble, since the content size comes from it. Each
 * timer tick may then end in hide().
 */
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
    // The owner must store the current click count before starting the timer, or earlier clicks
    // hide the bubble at the first tick. A click wins over expiry and skips the fade.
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

    // This stays the last step, as no member may be touched afterwards; the bubble must then have
    // been created with new.
    if (deleteAfterUse)
        delete this;
}

namespace
{
    // Longest over shortest of the last two lines; 1 is even.
    float lastLinesRatio (const juce::TextLayout& layout)
    {
        // Needs at least two lines, which the caller checks. Lengths 200 and 50 give 4; an empty
        // line gives the largest float, so its width is never preferred.
        const auto n = layout.getNumLines();
        const auto a = layout.getLine (n - 1).getLineBoundsX().getLength();
        const auto b = layout.getLine (n - 2).getLineBoundsX().getLength();
        const auto shortest = juce::jmin (a, b);
        return shortest > 0.0f ? juce::jmax (a, b) / shortest : std::numeric_limits<float>::max();
    }
}

void layoutWithBalancedLines (juce::TextLayout& layout, const juce::AttributedString& text, float maxWidth)
{
    layout.createLayout (text, maxWidth);
    const auto lines = layout.getNumLines();
    if (lines < 2)
        return;

    auto bestWidth = maxWidth;
    auto bestRatio = lastLinesRatio (layout);
    // For maxWidth 300 this tries 290 down to 160. Only a strictly better ratio replaces the best,
    // so the wider layout wins a tie.
    for (auto width = maxWidth - 10.0f; width > maxWidth * 0.5f; width -= 10.0f)
    {
        layout.createLayout (text, width);
        if (layout.getNumLines() != lines)
            break; // narrower still would only add lines
        if (const auto ratio = lastLinesRatio (layout); ratio < bestRatio)
        {
            bestRatio = ratio;
            bestWidth = width;
        }
    }
    // The loop leaves the layout at the last width tried, which may even have more lines.
    layout.createLayout (text, bestWidth);
}
}
