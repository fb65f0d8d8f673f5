#pragma once

#include "FennrowLookAndFeel.h"

#include <core/controls/include_brivane_controls.h>

// The one view of the Fennrow editor: 978 x 615, placed once in base coordinates and
// scaled as a whole by the window.
namespace fennrow
{
    inline const juce::String kTooltip_SaturationDepth { "Sets the amount of the saturation effect" };
    inline const juce::String kTooltip_SaturationMode { "Switches between tube and drive saturation modes" };
    inline const juce::String kTooltip_MovementDepth { "Sets the amount of the (wow/flutter) effect" };
    inline const juce::String kTooltip_MovementMode { "Switches between random and fixed wow/flutter modes" };
    inline const juce::String kTooltip_Resample { "Resamples the signal to the selected sample rate" };
    inline const juce::String kTooltip_PreFilter { "Enables the pre-resampler approximative filter" };
    inline const juce::String kTooltip_PostFilter { "Enables the post-resampler images filter" };
    inline const juce::String kTooltip_HighPassFilter { "Enables a high pass filter" };
    inline const juce::String kTooltip_NoiseLevel { "Sets the level of noise (cassette, vinyl, etc" };
    inline const juce::String kTooltip_NoiseSource { "Sets the noise source type" };
    inline const juce::String kTooltip_NoiseMode { "Sets the noise to pre or post resampler" };
    inline const juce::String kTooltip_ChorusDepth { "Sets the amount of the chorus effect" };
    inline const juce::String kTooltip_ChorusMode { "Switches between slow and fast chorus modes" };

    class FennrowEditor : public juce::Component,
                          public juce::ComboBox::Listener,
                          public juce::Button::Listener
    {
    public:
        explicit FennrowEditor (brivane::IPluginCore& core);
        ~FennrowEditor() override;

        void paint (juce::Graphics& g) override;

        // The settings menu: interface size, manual, version.
        void comboBoxChanged (juce::ComboBox* box) override;

        // The arrows beside the noise source step it down or up.
        void buttonClicked (juce::Button* button) override;

        // Hands the stored images and freshly parsed drawings to the controls.
        void setImages();

        // Settings menu item ids: the sizes are 1, 2, 3.
        enum SettingsIds { firstSizeId = 1, openManualId = 101, versionId = 102 };

        // Where the manual would lie: the product's folder below the platform's stand-in
        // for the applications folder. No manual ships with the product.
        static juce::File manualFile (const brivane::ProductInfo& info);

        // The maker's home page, which the logo opens.
        static juce::URL makerWebsite();

        brivane::IPluginCore& core;
        brivane::EditorInfo editorInfo { 978.0f, 615.0f };
        FennrowComboBoxLAF comboLookAndFeel;
        brivane::Brivane_ComboBoxLAF settingsComboLookAndFeel;
        FennrowTextToggleButtonLAF textToggleLookAndFeel;
        FennrowNoiseComboBoxLAF noiseComboLookAndFeel;
        brivane::PresetManagerToolbar presetToolbar { core };
        // A core combo box, unbound, so that its list goes through the dialogs service as
        // every menu does.
        brivane::Brivane_ComboBox settingsCombo { core.getParameterTree() };
        brivane::Brivane_ToggleButton bypassToggle { core.getParameterTree() };
        brivane::Brivane_TextButton logoButton;
        juce::Label titleLabel;
        juce::Label subtitleLabel;
        brivane::Brivane_ToggleButton saturationModeToggle { core.getParameterTree() };
        brivane::Brivane_SliderComposite saturationDepthKnob { core.getParameterTree() };
        brivane::Brivane_ToggleButton movementModeToggle { core.getParameterTree() };
        brivane::Brivane_SliderComposite movementDepthKnob { core.getParameterTree() };
        brivane::brivane_SVGViewer artworkViewer;
        brivane::Brivane_SliderComposite resampleRateKnob { core.getParameterTree() };
        brivane::Brivane_ToggleButton preFilterToggle { core.getParameterTree() };
        brivane::Brivane_ToggleButton preFilterTextToggle { core.getParameterTree() };
        brivane::Brivane_ToggleButton postFilterToggle { core.getParameterTree() };
        brivane::Brivane_ToggleButton postFilterTextToggle { core.getParameterTree() };
        brivane::Brivane_ToggleButton highPassToggle { core.getParameterTree() };
        brivane::Brivane_ToggleButton highPassIndicator { core.getParameterTree() };
        brivane::Brivane_Slider noiseLevelKnob { core.getParameterTree() };
        brivane::Brivane_ComboBox noiseSourceCombo { core.getParameterTree() };
        brivane::Brivane_ToggleButton noisePostToggle { core.getParameterTree() };
        brivane::Brivane_TextButton noiseSourceDownButton;
        brivane::Brivane_TextButton noiseSourceUpButton;
        brivane::Brivane_ToggleButton chorusModeToggle { core.getParameterTree() };
        brivane::Brivane_SliderComposite chorusDepthKnob { core.getParameterTree() };
        brivane::TooltipViewer tooltipViewer;

    private:
        void placeToolbarControls();
        void placeControls (juce::XmlElement* highPassMark);
        void placeTooltipLine();
        void storeImages();

        JUCE_DECLARE_NON_COPYABLE (FennrowEditor)
    };
}
