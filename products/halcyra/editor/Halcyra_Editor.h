#pragma once

#include "Halcyra_AboutSplash.h"
#include "Halcyra_Fonts.h"
#include "Halcyra_LookAndFeel.h"

#include <core/PluginCore.h>
#include <core/controls/include_brivane_controls.h>
#include <platform/ParameterHop.h>
#include <products/halcyra/modules/Halcyra_ReverbModule.h>

#include <memory>

namespace halcyra
{
    inline const juce::String kTooltip_MixLock { "Locks the Dry/Wet mix level when loading new presets." };
    inline const juce::String kTooltip_DryWet { "Sets the balance between dry (input) and wet (reverb) signals." };
    inline const juce::String kTooltip_Decay { "Sets the decay length of the reverb" };
    inline const juce::String kTooltip_Size { "Sets the perceived size of the room modeled by the reverb." };
    inline const juce::String kTooltip_Predelay { "Delays the reverberated signal by the set amount of time." };
    inline const juce::String kTooltip_Damping { "Negative values darken the reverb, while positive values brighten it." };
    inline const juce::String kTooltip_FXPre { "Positions the modulation FX before the reverb wet signal." };
    inline const juce::String kTooltip_FXPost { "Positions the modulation FX after the reverb wet signal." };
    inline const juce::String kTooltip_FXMode { "Selects between 4 modulation types." };
    inline const juce::String kTooltip_FXRate { "Rate of the selected modulation effect." };
    inline const juce::String kTooltip_FXDepth { "Depth of the selected modulation effect." };
    inline const juce::String kTooltip_Distortion { "Applies distortion to the input signal for a colored reverb sound." };
    inline const juce::String kTooltip_Mode { "Selects between the different reverb modes." };
    inline const juce::String kTooltip_In { "Adjusts the input gain to the reverb." };
    inline const juce::String kTooltip_Out { "Adjusts the reverb output gain." };
    inline const juce::String kTooltip_LowEQGain { "Boosts or cuts the low end of the reverb signal." };
    inline const juce::String kTooltip_LowEQFreq { "Controls the low EQ frequency." };
    inline const juce::String kTooltip_MidEQGain { "Boosts or cuts the mid-range of the reverb signal." };
    inline const juce::String kTooltip_MidEQFreq { "Controls the mid EQ frequency." };
    inline const juce::String kTooltip_HighEQGain { "Boosts or cuts the high end of the reverb signal." };
    inline const juce::String kTooltip_HighEQFreq { "Controls the high EQ frequency." };
    inline const juce::String kTooltip_FilterPre { "Positions the filter before the reverb wet signal." };
    inline const juce::String kTooltip_FilterPost { "Positions the filter after the reverb wet signal." };
    inline const juce::String kTooltip_HP { "Adjusts the reverb highpass filter cutoff." };
    inline const juce::String kTooltip_LP { "Adjusts the reverb lowpass filter cutoff." };
    inline const juce::String kTooltip_Width { "Adjusts the stereo width of the reverb." };

    // The product's edition word, shown after the title.
    inline const juce::String kReverbText { "VELK" };

    // The maker's page, opened by the logo.
    inline const juce::String kMakerPage { BRIVANE_COMPANY_WEBSITE };

    // Keys of the main view's images in the core's image manager. A key written with
    // "+ m" holds three images, one per reverb mode m (green, red, purple).
    namespace ImageKey
    {
        enum
        {
            background = 0,
            logo = 1,           // normal, pressed, mouse-over: 1, 2, 3
            powerBypassed = 4,
            powerActive = 5,
            menu = 7,           // 7, 8, 9
            disk = 10,          // 10, 11, 12
            arrowUp = 16,       // 16, 17, 18
            arrowDown = 19,     // 19, 20, 21
            arcDryWet = 22,     // + m
            arcLarge = 25,      // + m
            arcSmall = 28,      // + m
            arcCentre = 31,     // + m
            glow = 37,          // + m
            glowOff = 40,
            divider = 47        // + m
        };
    }

    // The whole user interface of the reverb, in its 1204 x 790 design size; the window
    // scales it. Every control is bound to the core's parameters; the main view itself drives
    // the mode selector and the size and help menu, and follows "HalcyraMode" with the
    // artwork of the mode.
    class Halcyra_Editor : public juce::Component,
                           public juce::ComboBox::Listener,
                           public juce::Button::Listener,
                           public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        explicit Halcyra_Editor (brivane::IPluginCore& core);
        ~Halcyra_Editor() override;

        void paint (juce::Graphics&) override;
        void comboBoxChanged (juce::ComboBox*) override;
        void buttonClicked (juce::Button*) override;

        // Message thread only: the view hears "HalcyraMode" through a hop that brings a
        // change made on another thread over at its next tick (at most 30 ms later).
        void parameterChanged (const juce::String& parameterId, float value) override;

        // Gives every image-drawn control the artwork of the current mode and its size.
        void setImages();

        // Ids of the size and help menu besides the sizes (1, 2, 3).
        enum SizeMenuIds { manualId = 100, versionId = 101 };

        // "<applications>/<company>/<full name>/<full name> Manual.pdf".
        juce::File manualFile() const;

        // Where the divider lies after the title: 10 pixels after the title's ink.
        int dividerX() const noexcept { return titleDividerX; }

        brivane::IPluginCore& core;
        Halcyra_ComboBoxLAF comboLook;
        brivane::PresetManagerToolbar presetToolbar;
        brivane::EditorInfo editorInfo;
        juce::DrawableImage background;
        Halcyra_AboutSplash aboutSplash;
        juce::Label titleLabel;
        juce::Label editionLabel;
        juce::DrawableImage titleDivider;
        brivane::Brivane_TextButton logoButton;
        brivane::Brivane_ComboBoxLAF imageComboLook;
        // Combo boxes of the core controls, so that their lists open through the platform's
        // dialogs service like every other menu; neither is bound to a parameter.
        brivane::Brivane_ComboBox sizeMenu;
        brivane::Brivane_ComboBox modeSelector;
        brivane::Brivane_Label modeLabel;
        brivane::Brivane_SliderComposite dryWetKnob;
        brivane::Brivane_ToggleButton bypassToggle;
        brivane::Brivane_ToggleButton mixLockToggle;
        brivane::Brivane_SliderComposite decayKnob, sizeKnob, predelayKnob, dampingKnob;
        brivane::Brivane_SliderComposite fxModeKnob, fxDepthKnob, fxRateKnob, distortionKnob;
        brivane::Brivane_SliderComposite inKnob, outKnob;
        brivane::Brivane_Label inOutLabel;
        brivane::Brivane_SliderComposite lowEqGainKnob, lowEqFrequencyKnob;
        brivane::Brivane_AltComponent lowEqGroup;
        brivane::Brivane_SliderComposite midEqGainKnob, midEqFrequencyKnob;
        brivane::Brivane_AltComponent midEqGroup;
        brivane::Brivane_SliderComposite highEqGainKnob, highEqFrequencyKnob;
        brivane::Brivane_AltComponent highEqGroup;
        brivane::Brivane_Label eqLabel;
        brivane::Brivane_SliderComposite hpKnob, lpKnob;
        brivane::Brivane_Label filterLabel;
        brivane::Brivane_SliderComposite widthKnob;
        brivane::Brivane_Label widthLabel;
        brivane::Brivane_ToggleButton fxPreToggle, fxPostToggle, filterPreToggle, filterPostToggle;
        brivane::TooltipViewer tooltipViewer;

    private:
        void storeImages();
        void applyInterfaceSize (int index);
        // Normalises, sets and tells the listeners and the host; no change gesture.
        void setParameter (const juce::String& id, float plainValue);
        int currentMode();

        int titleDividerX = 0;
        // Listens to "HalcyraMode" from step 9 of the construction until destruction.
        std::unique_ptr<brivane::platform::ParameterHop> modeHop;

        JUCE_DECLARE_NON_COPYABLE (Halcyra_Editor)
    };
}
