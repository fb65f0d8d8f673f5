/*
 * Draws the slider as one rounded line with a bar laid over it from the lower to the upper thumb
 * position, and the value bubble as a body without regard to its tip. The colours come from the
 * slider at each painting, so a change of them needs only a repaint.
 */
#include "TwoValueSliderLookAndFeel.h"
#include "QVTEditorFont.h"

TwoValueSliderLookAndFeel::TwoValueSliderLookAndFeel (juce::Image image)
    : font (qvt::editorFont (popupFontHeight)), sliderImage (std::move (image))
{
}

void TwoValueSliderLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>&,
                                            const juce::Rectangle<float>& body)
{
    drawBubbleBody (g, body, false);
}

void TwoValueSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float,
                                                  float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                                  juce::Slider& slider)
{
    using Slider = juce::Slider;
    const auto horizontal = style == Slider::LinearHorizontal || style == Slider::LinearBar
                            || style == Slider::TwoValueHorizontal || style == Slider::ThreeValueHorizontal;
    // A quarter of the height, at most 6: a height of 20 gives 5, one of 40 gives 6 instead of 10.
    const auto thickness = juce::jmin (0.25f * (float) (horizontal ? height : width), 6.0f);

    juce::Path track;
    track.startNewSubPath ((float) x, (float) y + (float) height * 0.5f);
    track.lineTo ((float) (x + width), (float) y + (float) height * 0.5f);
    g.setColour (slider.findColour (Slider::backgroundColourId));
    g.strokePath (track, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The bar spans the slider's own height, whatever the drawing area.
    const auto sliderHeight = (float) slider.getHeight();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFFFFFFFF), 0.0f, 0.0f,
                                             slider.findColour (Slider::trackColourId), 0.0f, sliderHeight, false));
    // The bar reaches 3 beyond each thumb: positions 50 and 120 give a bar from 47 to 123, and two
    // equal positions still leave one 6 wide to grip.
    g.fillRoundedRectangle (minSliderPos - 3.0f, 3.0f, maxSliderPos - minSliderPos + 6.0f, sliderHeight - 6.0f, 2.0f);
}

juce::Font TwoValueSliderLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // The height is set again here, so a font put in later still gets popupFontHeight.
    return font.withHeight (popupFontHeight);
}
