#pragma once

#include "BrivaneRevaloPresetMenuComponent.h"
#include "RevaloComponent.h"

#include <framework/qvt/controls/DefaultLookAndFeel.h>
#include <framework/qvt/editor/QVTAudioProcessorEditorBase.h>

#include <memory>

class BrivaneRevaloAudioProcessor;

// The editor window of "Brivane Revalo": the framework editor base with the product's main
// view in its view container, three GUI sizes applied by a transform and kept in
// "plugin.settings", the editor-wide colour scheme, the help menu under the view's manual
// button, the product preset bar (laid out beside the view, outside the window, so it is
// kept up to date but never seen), and a 33 ms update that fades the view's overlay and
// waveform with the processor's power fade.
class BrivaneRevaloAudioProcessorEditor : public QVTAudioProcessorEditorBase,
                                          public juce::AudioProcessorValueTreeState::Listener
{
public:
    BrivaneRevaloAudioProcessorEditor (BrivaneRevaloAudioProcessor& processor,
                                       juce::AudioProcessorValueTreeState& parameterState);
    // Withdraws the view from the processor first, then writes the settings file.
    ~BrivaneRevaloAudioProcessorEditor() override;

    void resized() override;
    void updateUI() override;
    // Nothing to show: no MIDI learn, both opacities shown as the power level has them.
    bool updateCanRest() override;
    // The base's set-up; the typed-value editor is then 80 x 40 with a centred 18-pixel text.
    void setupQVTSlider (juce::QVTSlider&, juce::Component* parent, juce::LookAndFeel*,
                         juce::Slider::SliderStyle) override;
    // The editor does not listen to the parameter state.
    void parameterChanged (const juce::String&, float) override {}

    // Connects the main view (help menu, size popup, size selector, mouse listening) and
    // puts it and the preset bar into the view container.
    void initializeComponents();

    // "Open manual", a separator and the greyed format line ("VST3 64-bit v1.0.0").
    void recreateHelpPopupMenu();

    // The manual of a product of that name: <XDG data folder>/doc/Brivane/<name>/<name> Manual.pdf.
    static juce::File manualFile (const juce::String& productName);

    //==============================================================================
    BrivaneRevaloAudioProcessor& audioProcessor;
    // Shared by every open editor of the process, the default look while one is open.
    std::shared_ptr<DefaultLookAndFeel> defaultLookAndFeel;
    RevaloComponent mainView;
    juce::PopupMenu helpPopupMenu;
    BrivaneRevaloPresetMenuComponent productPresetMenu;

    static constexpr int openManualItemId = 1, formatLineItemId = -1;

    // The unscaled editor area, and where the preset bar lies in it.
    static constexpr int designWidth = 870, designHeight = 615;
    static inline const juce::Rectangle<int> presetBarBounds { 971, 0, 329, 41 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrivaneRevaloAudioProcessorEditor)
};
