#pragma once

#include "LiveModel.h"
#include "PresetManagerModel.h"
#include "PreseteableProcessor.h"
#include "QVTMidiMapping.h"
#include "QVTMidiMappingsModel.h"
#include "QVTPostedCalls.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>

// The QVT audio-processor base: parameter state, host state with its
// "additional_data" element, the preset, MIDI-mapping and live-set models, and MIDI
// mapping dispatch with MIDI learn. The product supplies its parameters, the state type,
// block processing, the editor and the product identifier.
class QVTAudioProcessorBase : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::PreseteableProcessor,
                              public juce::LiveModel::Listener
{
public:
    explicit QVTAudioProcessorBase (const BusesProperties& ioLayouts);
    ~QVTAudioProcessorBase() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Learns or dispatches the block's MIDI on the calling thread. Matching and setting
    // parameters neither allocate nor wait; preset loads and scene selections are posted
    // to the message thread.
    virtual void handleMidiEvents (juce::MidiBuffer& midi);
    virtual void saveExtraState (juce::ValueTree& additionalData) { juce::ignoreUnused (additionalData); }
    virtual void loadAdditionalData (juce::ValueTree additionalData);
    virtual void startInputCalibration() {}
    // A tempo typed into the editor's tempo box; products that follow one override it.
    virtual void setTempo (double bpm) { juce::ignoreUnused (bpm); }
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    std::unique_ptr<juce::XmlElement> getPresetXml() override;
    bool loadPreset (const juce::String& path, bool alreadyApplied) override;
    virtual void presetAboutToLoad (juce::ValueTree newState) { juce::ignoreUnused (newState); }
    virtual void presetLoaded (const juce::String& path, juce::ValueTree additionalData);
    void liveSetChanged() override {}
    void sceneSelected (int scene, int group) override;
    virtual void setInputMode (int mode) { inputMode = mode; }

    // The "additional_data" child of a parameter-state tree, appended when missing.
    // It refers into the tree.
    juce::ValueTree getAdditionalData (juce::ValueTree state);

    //==============================================================================
    // MIDI learn, for the editor side. Arming publishes the complete pending mapping
    // before raising midiLearnActive, so the MIDI thread never sees half of it.
    void armMidiLearn (const juce::QVTMidiMapping& pending);
    void cancelMidiLearn();
    // True until learning completes or is cancelled; midiLearnMapping may be read once false.
    bool isMidiLearnActive() const;

    //==============================================================================
    std::atomic<bool> editorVisible { false };
    double sampleRate = 44100.0;
    int blockSize = 1024;
    std::atomic<bool> midiLearnActive { false };
    juce::QVTMidiMapping midiLearnMapping;
    // The parameter state is not bound to the undo manager. Bound, every value a host's
    // automation sets reached the undo history at each flush, into one transaction without
    // end (a block per changed value for as long as the plug-in ran, since nothing here
    // begins transactions or offers undo), and the history's change messages ran on JUCE's
    // message thread while the host's thread saved, restored or destroyed the processor.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<juce::PresetManagerModel> presetModel;
    std::unique_ptr<juce::QVTMidiMappingsModel> midiMappingsModel;
    std::unique_ptr<juce::LiveModel> liveModel;
    int guiLastView = -1;
    int inputMode = 1;
    bool liveSetsEnabled = false;
    bool midiMappingsEnabled = false;

private:
    bool learnFrom (int signal, int number);
    void dispatch (const juce::QVTMidiMapping& mapping, int signal, int midiValue);

    // Raised by the MIDI thread while it completes a learn, so that arming waits for it.
    std::atomic<bool> midiLearnCompleting { false };
    qvt::PostedCalls postedCalls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTAudioProcessorBase)
};
