#pragma once

#include "FennrowEditor.h"

#include <platform/WindowColormap.h>

class BrivaneFennrowAudioProcessor;

// The window the host shows: the view at its base size, scaled as a whole to the
// interface size in the view's EditorInfo. It lays nothing out; a host that resizes it
// uncovers the window's fill.
class BrivaneFennrowAudioProcessorEditor : public juce::AudioProcessorEditor,
                                           public juce::ChangeListener
{
public:
    explicit BrivaneFennrowAudioProcessorEditor (BrivaneFennrowAudioProcessor& p);
    ~BrivaneFennrowAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    BrivaneFennrowAudioProcessor& audioProcessor;
    fennrow::FennrowEditor content;

private:
    void applyScale();

    brivane::platform::WindowColormaps windowColormaps { *this };

    JUCE_DECLARE_NON_COPYABLE (BrivaneFennrowAudioProcessorEditor)
};
