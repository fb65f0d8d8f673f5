#pragma once

#include "QVTMainContainerComponent.h"
#include "QVTPluginSettings.h"

#include <framework/qvt/QVTAudioProcessorBase.h>
#include <framework/qvt/controls/ContextualHelpManager.h>
#include <framework/qvt/controls/PopupMenuLookAndFeel.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace qvt
{
    // The plug-in format of a JUCE wrapper type, as the about panel and help menu show it:
    // "Undefined", "VST", "VST3", "Audio Unit", "Audio Unit v3", "AAX", "Standalone",
    // "Unity", "LV2"; "Unknown" for any other value.
    juce::String wrapperTypeName (int wrapperType);
}

// Base of every QVT product editor. It builds the editor's skeleton before the product
// adds its view: the main container (top part, view container, bottom bar), the GUI
// settings, the GUI-size combo box and its popup look, a tooltip window and a 33 ms timer
// that drives updateUI. Products place the combo box where they want it, fill guiSizes
// and the combo box, set the container sizes and apply the stored size.
//
// GUI scaling: setGuiScale either rescales the components (their componentScale) or,
// with scaleWithTransform, draws mainContainer under a transform at its design size.
class QVTAudioProcessorEditorBase : public juce::AudioProcessorEditor,
                                   public juce::Button::Listener,
                                   public juce::Timer,
                                   public juce::ContextualHelpManager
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
    void showHelpBubble (juce::Component* target, const juce::String& text) override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;

    // Every 33 ms on the message thread; repaints the editor when repaintOnUpdate.
    virtual void updateUI();
    // Hook for products; does nothing here.
    virtual void componentAltClicked (juce::Component*);
    // Applies a GUI scale: the editor becomes the design size times scale, truncated.
    virtual void setGuiScale (float scale, bool force);

    //==============================================================================
    QVTMainContainerComponent mainContainer;
    QVTPluginSettings pluginSettings;
    bool repaintOnUpdate = true;
    bool scaleWithTransform = false;
    bool showPresetOptions = true;
    juce::ComboBox guiSizeComboBox;
    juce::HashMap<int, QVTGuiSize> guiSizes { 101 };
    QVT::PopupMenuLookAndFeel popupMenuLookAndFeel;
    float guiScale = -1.0f; // no scale applied yet
    bool midiLearnEnabled = false;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

protected:
    // The processor's framework side; null only for a processor of another kind.
    QVTAudioProcessorBase* frameworkProcessor() const;

    // The table entry of a GUI-size id; an id without one gets the default entry (id -1,
    // scale 1.0) added under it.
    QVTGuiSize guiSizeEntry (int id);

private:
    void guiSizeChosen();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTAudioProcessorEditorBase)
};
