#pragma once

#include "QVTBubbleLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The look of a horizontal two-value slider: a rounded track in the slider's background
// colour and, over it, a bar spanning the selected range in a gradient from white at the
// slider's top edge to its track colour at the bottom edge; the bar's ends are the grips
// (no thumbs are drawn). Its value bubble is a plain or rounded box, written in the QVT
// editors' mono face. Options are plain members the owner sets after construction.
class TwoValueSliderLookAndFeel : public juce::LookAndFeel_V4,
                                  public qvt::BubbleLook
{
public:
    // Keeps the image for its lifetime; the look draws without it.
    explicit TwoValueSliderLookAndFeel (juce::Image image);
    ~TwoValueSliderLookAndFeel() override = default;

    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    juce::Font font;
    juce::Image sliderImage;

private:
    JUCE_DECLARE_NON_COPYABLE (TwoValueSliderLookAndFeel)
};
