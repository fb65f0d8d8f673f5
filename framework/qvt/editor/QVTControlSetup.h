#pragma once

#include <framework/qvt/controls/QVTSimpleImageButton.h>
#include <framework/qvt/controls/QVTSlider.h>

#include <functional>

// The editor's two control set-up functions, handed to the product's main view so that
// every slider and image button it builds is prepared alike (the editor base's
// setupQVTSlider and setupQVTButton). Both refer to the editor that made them.
struct QVTControlSetup
{
    // The slider, its parent, its look-and-feel (may be null) and its style.
    std::function<void (juce::QVTSlider&, juce::Component*, juce::LookAndFeel*, juce::Slider::SliderStyle)> setupSlider;
    // The button, its parent, and its normal, over and down images.
    std::function<void (juce::QVTSimpleImageButton&, juce::Component*, juce::Image&, juce::Image&, juce::Image&)> setupButton;
};
