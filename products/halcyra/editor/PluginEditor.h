#pragma once

#include "Halcyra_Editor.h"
#include "Halcyra_LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrivaneHalcyraVelkAudioProcessor;

// The reverb's editor window: the 1204 x 790 main view under a uniform scale for the
// interface size ("Small" 903 x 592, "Medium" 1053 x 691, "Large" 1204 x 790). Opaque and of
// fixed size; it follows the main view's EditorInfo. Its look-and-feel is the process's
// default while it exists (the last window opened wins).
class BrivaneHalcyraVelkAudioProcessorEditor : public juce::AudioProcessorEditor,
                                               public juce::ChangeListener
{
public:
    explicit BrivaneHalcyraVelkAudioProcessorEditor (BrivaneHalcyraVelkAudioProcessor& processor);
    ~BrivaneHalcyraVelkAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    BrivaneHalcyraVelkAudioProcessor& processorRef;
    halcyra::Halcyra_LookAndFeel lookAndFeel;
    halcyra::Halcyra_Editor mainView;

private:
    void rescale();

    JUCE_DECLARE_NON_COPYABLE (BrivaneHalcyraVelkAudioProcessorEditor)
};
