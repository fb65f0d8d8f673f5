#include "QVTContainers.h"

QVTViewContainerComponent::QVTViewContainerComponent()
{
    setOpaque (true);
}

void QVTViewContainerComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void QVTViewContainerComponent::resized()
{
    for (auto* child : getChildren())
        if (dynamic_cast<juce::QVTComponentBase*> (child) != nullptr)
            child->setBounds (getLocalBounds());
}

void QVTBottomBarComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}
