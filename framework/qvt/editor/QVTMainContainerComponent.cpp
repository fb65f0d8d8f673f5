/*
 * Places three stacked parts from design sizes times componentScale, rounded to whole pixels. The
 * sizes are plain fields read in resized(), so setting one moves nothing until that runs again.
 */
#include "QVTMainContainerComponent.h"

QVTMainContainerComponent::QVTMainContainerComponent()
{
    // An opaque component makes JUCE skip painting what lies behind it, so paint() must keep
    // filling the whole area.
    setOpaque (true);
    addAndMakeVisible (topComponent);
    addAndMakeVisible (viewContainer);
    addChildComponent (bottomBar);

    topComponent.setDebugFill (juce::Colour (0xFF008000));
    viewContainer.setDebugFill (juce::Colour (0xFFFF0000));
    bottomBar.setDebugFill (juce::Colour (0xFFFFFF00));
}

void QVTMainContainerComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF000000));
}

void QVTMainContainerComponent::resized()
{
    const auto s = componentScale;
    const auto scaled = [s] (int design) { return juce::roundToInt ((float) design * s); };

    topComponent.setBounds (0, 0, scaled (viewWidth), scaled (topHeight));
    viewContainer.setBounds (0, scaled (topHeight), scaled (viewWidth), scaled (viewHeight));
    bottomBar.setBounds (0, scaled (topHeight + viewHeight), scaled (bottomWidth), scaled (bottomHeight));
}
