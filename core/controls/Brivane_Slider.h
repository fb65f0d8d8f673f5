#pragma once

#include "ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // Draws a rotary slider as one frame of a vertical filmstrip chosen by its position;
    // without a filmstrip, as a thin arc.
    class Brivane_SliderLAF : public juce::LookAndFeel_V4
    {
    public:
        ~Brivane_SliderLAF() override = default;

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

        // The frame a position shows: position 1 the last, just below 1 the one before.
        int frameIndexFor (float position) const noexcept { return (int) ((float) (numFrames - 1) * position); }

        int numFrames = 0;
        juce::Image filmstrip;
    };

    // The core controls' rotary knob, bound by parameter id and drawn from a filmstrip.
    class Brivane_Slider : public juce::Slider
    {
    public:
        // The flag has no effect.
        Brivane_Slider (juce::AudioProcessorValueTreeState& tree, bool = false);
        ~Brivane_Slider() override;

        // An id the tree does not hold keeps an earlier binding.
        void setParameterId (juce::String id);

        // 101 frames; the slider takes one frame's size at its position.
        void setImage (juce::Image& image) { setFilmstrip (image, 101); }

        // The same with a frame count (the reverb revision's strips have 91).
        void setFilmstrip (const juce::Image& image, int numFrames);

        juce::AudioProcessorValueTreeState& treeState;
        Brivane_SliderLAF lookAndFeel;
        std::unique_ptr<SliderBinding> attachment;
    };
}
