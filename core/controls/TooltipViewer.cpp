/*
 * Entering a control with a tooltip copies it into text, leaving clears it, and both repaint.
 */
#include "TooltipViewer.h"

namespace brivane
{
void TooltipViewer::mouseEnter (const juce::MouseEvent& e)
{
    // The nested control that was entered, not the component listened to.
    auto* source = e.eventComponent;
    if (source == nullptr)
        return;

    auto* client = dynamic_cast<juce::TooltipClient*> (source);
    // Behind a modal component the text stays as it was.
    if (client == nullptr || source->isCurrentlyBlockedByAnotherModalComponent())
        return;

    text = client->getTooltip();
    repaint();
}

void TooltipViewer::mouseExit (const juce::MouseEvent&)
{
    text.clear();
    repaint();
}

void TooltipViewer::paint (juce::Graphics& g)
{
    g.setFont (font);
    g.setColour (findColour (textColourId));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}
}
