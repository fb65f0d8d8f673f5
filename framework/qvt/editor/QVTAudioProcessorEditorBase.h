#pragma once

#include "PresetMenuComponent.h"
#include "QVTControlSetup.h"
#include "QVTMainContainerComponent.h"
#include "QVTPluginSettings.h"

#include <framework/qvt/QVTAudioProcessorBase.h>
#include <framework/qvt/controls/AboutComponent.h>
#include <framework/qvt/controls/BubbleMessageComponent.h>
#include <framework/qvt/controls/ContextualHelpManager.h>
#include <framework/qvt/controls/InputCalibrationComponent.h>
#include <framework/qvt/controls/PopupMenuLookAndFeel.h>
#include <framework/qvt/controls/QVTMidiLearnComponent.h>
#include <framework/qvt/controls/QVTMidiMappingsComponent.h>
#include <framework/qvt/controls/QVTTempoBoxComponent.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <platform/ParameterHop.h>

#include <functional>
#include <memory>

namespace qvt
{
    // The plug-in format of a JUCE wrapper type, as the about panel and help menu show it:
    // "Undefined", "VST", "VST3", "Audio Unit", "Audio Unit v3", "AAX", "Standalone",
    // "Unity", "LV2"; "Unknown" for any other value.
    juce::String wrapperTypeName (int wrapperType);
}

// Base of every QVT product editor. It builds the editor's skeleton before the product
// adds its view: the main container (top part, view container, bottom bar), the framework
// preset bar, the overlay panels lying hidden in it (about, MIDI mappings, MIDI learn, input
// calibration, help bubble), the tempo box, the GUI settings, the GUI-size combo box and its
// popup look, the options menu, a tooltip window and a 33 ms timer that drives updateUI.
// Products place the preset bar, the tempo box and the combo box where they want them (or
// nowhere), fill guiSizes and the combo box, set the container sizes and apply the stored
// size.
//
// Controls: the product's view prepares its sliders and image buttons through
// controlSetup, so that all behave alike (value popup, typed-value editor in the parent,
// the host format's reset gesture, the right-click learn menu while midiLearnEnabled).
// A learn request arms the processor; while it listens, updateUI covers the editor with
// the MIDI-learn panel, and shows what was learned for 1500 ms. Controls given the editor
// as help manager have their hints shown in the help bubble.
//
// Options menu: built once by the constructor from showPresetOptions and the processor's
// switches, with a "Presets" section (run by the framework preset bar), a "Live" and a
// "MIDI" section whose entries open file choosers through the platform's dialogs service;
// nothing opens the menu here, the product decides where it shows.
//
// GUI scaling: setGuiScale either rescales the components (their componentScale) or,
// with scaleWithTransform, draws mainContainer under a transform at its design size.
class QVTAudioProcessorEditorBase : public juce::AudioProcessorEditor,
                                   public juce::Button::Listener,
                                   public juce::Timer,
                                   public juce::InputCalibrationListener,
                                   public juce::ContextualHelpManager,
                                   public juce::QVTTempoBoxComponent::TempoListener
{
public:
    QVTAudioProcessorEditorBase (QVTAudioProcessorBase* processor, juce::String makerName, juce::String productName,
                                 juce::String version, juce::String buildId);
    ~QVTAudioProcessorEditorBase() override;

    // A double click, or a click released with Control held, on the editor or on a
    // component it listens to reaches componentAltClicked.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    // The processor hands blocks to the editor's view only while this editor is visible.
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    // The parameter index of a bound QVT control, so hosts can map it; -1 otherwise.
    int getControlParameterIndex (juce::Component&) override;
    // Shows the hint in the help bubble beside the control for 500 ms, then fades it out;
    // an empty hint shows nothing.
    void showHelpBubble (juce::Component* target, const juce::String& text) override;
    // The calibration panel's "Cancel": the processor starts calibrating again.
    void inputCalibrationRequested() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    // A tempo typed into the tempo box goes to the processor.
    void tempoChanged (float bpm) override;

    // Every 33 ms on the message thread: the MIDI-learn display, then a repaint of the
    // editor when repaintOnUpdate.
    virtual void updateUI();
    // True when an update now would change nothing shown; it may settle at once what the
    // updates would only move unseen. The timer then rests until a look at the hops' pace,
    // or a parameter changed on the message thread, finds this false. Here: never, so an
    // editor that updates more than this base knows of keeps its timer.
    virtual bool updateCanRest() { return false; }
    // Hook for products; does nothing here.
    virtual void componentAltClicked (juce::Component*);
    // Adds the slider to the parent and prepares it: style, JUCE's value popup on drag and
    // hover in the parent, no text box, the look-and-feel, its typed-value editor moved
    // into the parent, the reset gesture of the host's format, the learn menu.
    virtual void setupQVTSlider (juce::QVTSlider&, juce::Component* parent, juce::LookAndFeel*,
                                 juce::Slider::SliderStyle);
    // Applies a GUI scale: the editor becomes the design size times scale, truncated.
    virtual void setGuiScale (float scale, bool force);

    // Gives the button its three images (it takes the normal one's size as its natural
    // size), adds it to the parent, prepares its learn menu and makes this editor its
    // help manager.
    void setupQVTButton (juce::QVTSimpleImageButton&, juce::Component* parent, juce::Image& normal,
                         juce::Image& over, juce::Image& down);

    // Refills the options menu from showPresetOptions and the processor's switches; the
    // constructor calls it.
    void buildOptionsMenu();
    // "Presets": load from a file, delete the current preset, import a folder, open the
    // preset folder, all through presetMenu.
    void addPresetOptionsToMenu (juce::PopupMenu*);
    // "Live": load, save and clear the live set.
    void addLiveOptionsToMenu (juce::PopupMenu*);
    // "MIDI": load and save the MIDI mappings.
    void addMIDIOptionsToMenu (juce::PopupMenu*);

    //==============================================================================
    std::unique_ptr<QVTControlSetup> controlSetup;
    QVTMainContainerComponent mainContainer;
    // Listens to the preset model and serves the options menu's preset entries even where
    // the product gives it no parent.
    juce::PresetMenuComponent presetMenu;
    juce::AboutComponent aboutComponent;
    juce::QVTMidiMappingsComponent midiMappingsComponent;
    juce::QVTMidiLearnComponent midiLearnComponent;
    juce::QVTTempoBoxComponent tempoBox;
    QVTPluginSettings pluginSettings;
    bool repaintOnUpdate = true;
    bool scaleWithTransform = false;
    bool showPresetOptions = true;
    juce::ComboBox guiSizeComboBox;
    std::unique_ptr<juce::PopupMenu> optionsMenu;
    juce::InputCalibrationComponent inputCalibrationComponent;
    juce::HashMap<int, QVTGuiSize> guiSizes { 101 };
    QVT::PopupMenuLookAndFeel popupMenuLookAndFeel;
    QVT::BubbleMessageComponent helpBubble;
    float guiScale = -1.0f; // no scale applied yet
    bool midiLearnEnabled = false;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

    // How long the help bubble stays after the last mouse move over its control.
    static constexpr int helpBubbleMs = 500;
    // What the MIDI-learn panel names a learned message by: "CC", "PC" or "Note", and for
    // a note its name in parentheses ("(C3)" for 60; octaves from -2).
    static juce::String learnedKindText (const juce::QVTMidiMapping&);
    static juce::String learnedTargetText (const juce::QVTMidiMapping&);

protected:
    // The processor's framework side; null only for a processor of another kind.
    QVTAudioProcessorBase* frameworkProcessor() const;

    // Neither a repaint at each update nor the MIDI-learn display has anything to do.
    bool baseUpdateCanRest();

    // The table entry of a GUI-size id; an id without one gives the default entry (id -1,
    // scale 1.0).
    QVTGuiSize guiSizeEntry (int id) const;

private:
    void guiSizeChosen();
    void updateMidiLearnDisplay();
    std::function<void (juce::QVTMidiMapping)> learnRequest();

    // The options menu's file choosers. Each starts in the model's folder (created first)
    // showing its files; `then` gets the chosen file, for a save with the model's extension.
    void chooseModelFile (const qvt::ModelFile&, juce::File folder, bool save, const juce::String& title,
                          std::function<void (const juce::File&)> then);
    void loadLiveSet();
    void saveLiveSet();
    void clearLiveSet();
    void loadMidiMappings();
    void saveMidiMappings();
    // A menu action that runs only while this editor exists.
    std::function<void()> menuAction (void (QVTAudioProcessorEditorBase::*action)());

    // Last: it goes first, while everything its look reads still exists.
    brivane::platform::TimerRest updateRest { *this, [this]
    {
        if (updateCanRest())
            return false;
        updateUI();
        return true;
    } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTAudioProcessorEditorBase)
};
