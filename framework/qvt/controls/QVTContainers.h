#pragma once

#include "QVTComponentBase.h"

// The view container holds the product's main view and stretches every QVT child over
// itself, so the view always covers it at the current scale; plain children stay put.
class QVTViewContainerComponent : public juce::QVTComponentBase
{
public:
    QVTViewContainerComponent();
    ~QVTViewContainerComponent() override = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Colour backgroundColour { 0xFF000000 };
};

// A strip below the view for products that want one; only fills itself.
class QVTBottomBarComponent : public juce::QVTComponentBase
{
public:
    QVTBottomBarComponent() = default;
    ~QVTBottomBarComponent() override = default;

    void paint (juce::Graphics&) override;

    juce::Colour backgroundColour { 0xFF000000 };
};
