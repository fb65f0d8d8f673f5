#pragma once

#include <framework/qvt/controls/QVTComponentBase.h>
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <products/revalo/VisualizerComponentBase.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace juce { class QVTImageButton; }

// The product's main view, 870 x 615 in design coordinates, placed by the editor in the
// framework's view container. For now it holds JUCE's generic parameter editor over its
// whole area, beside the members the editor drives: the size selector it places, the
// overlay image and the waveform view whose opacities follow the power fade, and the
// waveform feed from the audio thread.
class RevaloComponent : public juce::QVTComponentBase,
                        public VisualizerComponentBase
{
public:
    RevaloComponent (juce::AudioProcessorValueTreeState& parameterState, QVTPluginSettings& pluginSettings);
    ~RevaloComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // Audio thread. Counts the blocks it is handed, nothing more yet.
    void pushAudioBuffer (const juce::AudioBuffer<float>& block, int samplesPerBlock) override;

    //==============================================================================
    std::function<void (juce::QVTImageButton*)> onHelpClicked;
    std::function<void()> onSizeClicked;
    juce::AudioProcessorValueTreeState& parameterState;
    QVTPluginSettings& pluginSettings; // kept for the view's owner; the view does not read it
    float overlayOpacity = 1.0f;       // advanced and applied by the editor, never read here
    juce::ImageComponent overlayImage;
    juce::Component* sizeSelector = nullptr; // the editor's GUI-size combo box, placed here when set
    juce::Component visualiser;              // stands in for the waveform view

    // Blocks handed to this view, and blocks handed to any view whose destructor had
    // begun (which must stay 0: the editor withdraws the view from the processor first).
    std::atomic<int> pushes { 0 };
    static inline std::atomic<int> pushesDuringDestruction { 0 };

private:
    juce::GenericAudioProcessorEditor parameterEditor;
    std::atomic<bool> destroying { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RevaloComponent)
};
