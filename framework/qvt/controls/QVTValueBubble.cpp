/*
 * Shows a short text in a bubble pointing at part of a control. The bubble is placed first, in a
 * parent or on the desktop, and then shown with a target in the coordinates controlArea uses. The
 * destructor stamps a record held outside the bubble, which mayReopen later compares with the
 * clock.
 */
#include "QVTValueBubble.h"

namespace qvt
{
ValueBubble::ValueBubble (juce::Component& c, juce::Font f, double& lastDismissal)
    : font (std::move (f)), control (c), dismissal (lastDismissal)
{
}

ValueBubble::~ValueBubble()
{
    dismissal = juce::Time::getMillisecondCounterHiRes();
}

bool ValueBubble::mayReopen (double lastDismissal)
{
    return juce::Time::getMillisecondCounterHiRes() - lastDismissal > reopenDelayMs;
}

void ValueBubble::place (juce::Component* parent)
{
    setAlwaysOnTop (true);
    setLookAndFeel (&control.getLookAndFeel());

    if (parent != nullptr)
    {
        parent->addChildComponent (this);
        return;
    }

    setTransform (juce::AffineTransform::scale (juce::Component::getApproximateScaleFactorForComponent (&control)));
    addToDesktop (juce::ComponentPeer::windowIsTemporary
                  | juce::ComponentPeer::windowIgnoresKeyPresses
                  | juce::ComponentPeer::windowIgnoresMouseClicks);
}

juce::Rectangle<int> ValueBubble::controlArea() const
{
    if (auto* parent = getParentComponent())
        return parent->getLocalArea (&control, control.getLocalBounds());
    // At a scale of 2, a control 300 across on the screen is 150 here, and the bubble's transform
    // doubles it again.
    return control.getScreenBounds().transformedBy (getTransform().inverted());
}

void ValueBubble::show (const juce::String& newText, juce::Rectangle<int> target)
{
    // The text goes in first, because setPosition asks getContentSize for the size at once.
    text = newText;
    setPosition (target, 15, 10);
    repaint();
}

void ValueBubble::getContentSize (int& width, int& height)
{
    width = (int) std::ceil (font.getStringWidthFloat (text)) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void ValueBubble::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (control.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}
}
