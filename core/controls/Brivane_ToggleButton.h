#pragma once

#include "ParameterBinding.h"

#include <core/CoreRevision.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // The toggles' look: the picture of the on or off state and no background or text.
    // Drawables (images or SVG documents of the vintage revision) are drawn unscaled from
    // the top-left corner; images (the reverb revision) are stretched over the bounds, and
    // then a plain text button is drawn as a momentary two-image button (on while pressed).
    // Without pictures it draws as LookAndFeel_V4 does.
    class Brivane_ToggleButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        ~Brivane_ToggleButtonLAF() override = default;

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

        bool useDrawables = false;
        std::unique_ptr<juce::Drawable> offDrawable, onDrawable;

        bool useImages = false;
        juce::Image offImage, onImage;
    };

    // The core library's on/off control for a switch or two-state parameter, drawn from
    // two pictures. The revision decides what setImages keeps (see the look).
    class Brivane_ToggleButton : public juce::ToggleButton
    {
    public:
        explicit Brivane_ToggleButton (juce::AudioProcessorValueTreeState& tree,
                                       CoreRevision revision = CoreRevision::vintage);
        ~Brivane_ToggleButton() override;

        // Names the button after the parameter and binds it; an id the tree does not hold
        // keeps the text and binds nothing.
        void setParameterId (juce::String id);

        // The button takes the off image's size at its position. The flag has no effect.
        void setImages (juce::Image& off, juce::Image& on, bool = false);

        // The size is left alone.
        void setSVGs (juce::XmlElement* off, juce::XmlElement* on);

        juce::AudioProcessorValueTreeState& treeState;
        std::unique_ptr<ButtonBinding> attachment;
        Brivane_ToggleButtonLAF lookAndFeel;
        const CoreRevision revision;
    };
}
