#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // The text buttons' look: the picture of the button's state (pressed first, else under
    // the pointer, else normal) and no background or text, from three images stretched
    // over the button (image mode, which wins) or three drawables at their own size,
    // centred (SVG mode). In image mode it also draws a toggle button: the first image off,
    // the second on. Without pictures it draws as LookAndFeel_V4 does.
    class Brivane_TextButtonLAF : public juce::LookAndFeel_V4
    {
    public:
        ~Brivane_TextButtonLAF() override = default;

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down) override;

        bool useImages = false;
        juce::Image normalImage, downImage, overImage;
        bool useSVGs = false;
        std::unique_ptr<juce::Drawable> normalSVG, downSVG, overSVG;
    };

    // The core library's push button: a plain text button in the core's colours until it
    // is given pictures.
    class Brivane_TextButton : public juce::TextButton
    {
    public:
        Brivane_TextButton();
        ~Brivane_TextButton() override;

        // SVG mode: normal, pressed, mouse over; the size is left alone.
        void setSVGs (juce::XmlElement* normal, juce::XmlElement* down, juce::XmlElement* over);

        // Image mode: normal, pressed, mouse over; the button takes the first image's size
        // at its position. The flag has no effect.
        void setImages (juce::Image& normal, juce::Image& down, juce::Image& over, bool = false);

        Brivane_TextButtonLAF lookAndFeel;
    };
}
