#pragma once

#include "ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // The combo boxes' look: a thin rounded outline with a small down arrow, or the picture
    // of the box's state (pressed, under the pointer, normal) with the item text hidden:
    // three drawables once setSVGs has run, or three images once the owner has put them
    // in and switched useImages on (the reverb revision), each drawn unscaled from the
    // box's top-left corner.
    class Brivane_ComboBoxLAF : public juce::LookAndFeel_V4
    {
    public:
        ~Brivane_ComboBoxLAF() override = default;

        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox& box) override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

        // Turns on the artwork look; a null element or one that is no SVG document leaves
        // that state without a picture. The elements stay the caller's.
        void setSVGs (juce::XmlElement* normal, juce::XmlElement* down, juce::XmlElement* over);

        bool useSVGs = false;
        std::unique_ptr<juce::Drawable> normalSVG, downSVG, overSVG;

        bool useImages = false;
        juce::Image normalImage, downImage, overImage;

    private:
        bool drawsPictures() const noexcept { return useImages || useSVGs; }
    };

    // The core controls' drop-down list; bound to a choice parameter it lists the choices
    // as items 1, 2, ... and keeps the selected index equal to the choice index.
    class Brivane_ComboBox : public juce::ComboBox
    {
    public:
        explicit Brivane_ComboBox (juce::AudioProcessorValueTreeState& tree);
        ~Brivane_ComboBox() override;

        // Only for a choice parameter: adds its choices (after any items already there)
        // and binds. Any other id changes nothing.
        void setParameterId (juce::String id);

        // The item list goes through the platform's dialogs service, as every menu does:
        // it belongs to this box (closes and is dropped with it) and uses its look.
        void showPopup() override;

        juce::AudioProcessorValueTreeState& treeState;
        std::unique_ptr<ComboBoxBinding> attachment;
        Brivane_ComboBoxLAF lookAndFeel;
    };
}
