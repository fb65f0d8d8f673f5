#pragma once

#include "RevaloComponent.h"

#include <framework/qvt/controls/DefaultLookAndFeel.h>
#include <framework/qvt/editor/QVTAudioProcessorEditorBase.h>

#include <memory>

class BrivaneRevaloAudioProcessor;

// The editor window of "Brivane Revalo": the framework editor base with the product's main
// view in its view container, three GUI sizes applied by a transform and kept in
// "plugin.settings", the editor-wide colour scheme, and a 33 ms update that fades the
// view's overlay and waveform with the processor's power fade.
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
    // The base's set-up; the typed-value editor is then 80 x 40 with a centred 18-pixel text.
    void setupQVTSlider (juce::QVTSlider&, juce::Component* parent, juce::LookAndFeel*,
                         juce::Slider::SliderStyle) override;
    // The editor does not listen to the parameter state.
    void parameterChanged (const juce::String&, float) override {}

    // Connects the main view: size popup, size selector, mouse listening, view container.
    void initializeComponents();

    //==============================================================================
    BrivaneRevaloAudioProcessor& audioProcessor;
    // Shared by every open editor of the process, the default look while one is open.
    std::shared_ptr<DefaultLookAndFeel> defaultLookAndFeel;
    RevaloComponent mainView;

    // The unscaled editor area.
    static constexpr int designWidth = 870, designHeight = 615;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrivaneRevaloAudioProcessorEditor)
};
