#pragma once

#include <framework/qvt/controls/QVTContainers.h>

// The editor's whole area: a top part, the view container holding the product's main
// view and a bottom bar, stacked at the container's GUI scale. Sizes are unscaled design
// sizes the product sets.
class QVTMainContainerComponent : public juce::QVTComponentBase
{
public:
    QVTMainContainerComponent();
    ~QVTMainContainerComponent() override = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    int viewWidth = 0;
    int viewHeight = 0;
    int topHeight = 0;
    int bottomWidth = 0;
    int bottomHeight = 0;
    juce::QVTComponentBase topComponent;
    QVTViewContainerComponent viewContainer;
    QVTBottomBarComponent bottomBar;
};
