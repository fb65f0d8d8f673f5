#pragma once

#include <controls/ControlsTestSupport.h>
#include <support/RecordingLauncher.h>
#include <support/ScriptedDialogs.h>
#include <support/TestFolders.h>

#include <products/halcyra/editor/PluginEditor.h>
#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

#include <memory>

// The reverb's editor on the real processor, opened as a host opens it.
namespace halcyra::test
{
    using namespace brivane::test;

    class EditorRig
    {
    public:
        EditorRig() : processor (std::make_unique<BrivaneHalcyraVelkAudioProcessor>()) {}

        ~EditorRig()
        {
            close();
            processor.reset();
        }

        juce::AudioProcessorValueTreeState& tree() { return processor->getPluginCore().getParameterTree(); }
        juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree().getParameter (id); }
        float plain (const juce::String& id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

        // As a host sets it (on the calling thread).
        void hostSetsPlain (const juce::String& id, float value)
        {
            parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
        }

        // Asks the processor for its editor, as a host does, and lets its first posted steps run.
        BrivaneHalcyraVelkAudioProcessorEditor& open()
        {
            editor.reset (dynamic_cast<BrivaneHalcyraVelkAudioProcessorEditor*> (processor->createEditorIfNeeded()));
            settle();
            return *editor;
        }

        // Until the preset toolbar's walk of the (empty) preset tree has handed its listing
        // over: a listing that arrives between two pictures would make them differ.
        void waitForPresetListing()
        {
            EXPECT_TRUE (dispatchUntil ([this] { return ! view().presetToolbar.walkPending(); }));
            settle();
        }

        // The editor in a native window of its own (needs a display).
        void showInWindow() { window = std::make_unique<TestWindow> (*editor); settle(); }

        void close()
        {
            window.reset();
            editor.reset();
        }

        halcyra::Halcyra_Editor& view() { return editor->mainView; }
        brivane::IImageManager& images() { return processor->getPluginCore().getImageManager(); }

        // Runs what is waiting, including JUCE's follow-up mouse moves and the combo boxes'
        // posted notifications.
        static void settle()
        {
            for (int i = 0; i < 4; ++i)
                dispatchPendingMessages();
        }

        // Opens a combo box's list through the dialogs service (as Return on it does).
        const brivane::platform::DialogRequest& openList (juce::ComboBox& box)
        {
            const auto before = dialogs.count();
            box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            EXPECT_TRUE (dispatchUntil ([this, before] { return dialogs.count() > before; }));
            return dialogs.pending();
        }

        void choose (juce::ComboBox& box, int itemId)
        {
            openList (box);
            dialogs.chooseMenuItem (itemId);
        }

        // The centre of a component in the main view's coordinates.
        juce::Point<float> centreInView (juce::Component& c)
        {
            return view().getLocalPoint (&c, c.getLocalBounds().toFloat().getCentre());
        }

        // Fresh preferences and presets for each rig: an editor stores its interface size.
        ScopedXdgFolders folders;
        ScriptedDialogs dialogs;
        RecordingLauncher launcher;
        std::unique_ptr<BrivaneHalcyraVelkAudioProcessor> processor;
        std::unique_ptr<BrivaneHalcyraVelkAudioProcessorEditor> editor;
        std::unique_ptr<TestWindow> window;
        GuiDriver mouse;
    };

    // A knob unit of the main view with the parameter it is bound to.
    struct KnobOfView
    {
        const char* parameterId;
        brivane::Brivane_SliderComposite halcyra::Halcyra_Editor::*knob;
    };

    inline const KnobOfView knobsOfView[] {
        { "GlobalMix", &Halcyra_Editor::dryWetKnob },
        { "HalcyraImpulseDecay", &Halcyra_Editor::decayKnob },
        { "HalcyraSize", &Halcyra_Editor::sizeKnob },
        { "HalcyraPredelay", &Halcyra_Editor::predelayKnob },
        { "HalcyraDamping", &Halcyra_Editor::dampingKnob },
        { "HalcyraFXMode", &Halcyra_Editor::fxModeKnob },
        { "HalcyraFXDepth", &Halcyra_Editor::fxDepthKnob },
        { "HalcyraFXRate", &Halcyra_Editor::fxRateKnob },
        { "HalcyraDistortion", &Halcyra_Editor::distortionKnob },
        { "InputGain", &Halcyra_Editor::inKnob },
        { "OutputGain", &Halcyra_Editor::outKnob },
        { "EQGain1", &Halcyra_Editor::lowEqGainKnob },
        { "EQFrequency1", &Halcyra_Editor::lowEqFrequencyKnob },
        { "EQGain2", &Halcyra_Editor::midEqGainKnob },
        { "EQFrequency2", &Halcyra_Editor::midEqFrequencyKnob },
        { "EQGain3", &Halcyra_Editor::highEqGainKnob },
        { "EQFrequency3", &Halcyra_Editor::highEqFrequencyKnob },
        { "HalcyraHPF", &Halcyra_Editor::hpKnob },
        { "HalcyraLPF", &Halcyra_Editor::lpKnob },
        { "WidthAmount", &Halcyra_Editor::widthKnob },
    };

    // The placement and lock toggles by the names of the artwork's dots.
    struct ToggleOfView
    {
        const char* dotName;
        brivane::Brivane_ToggleButton halcyra::Halcyra_Editor::*toggle;
    };

    inline const ToggleOfView togglesOfView[] {
        { "mix lock", &Halcyra_Editor::mixLockToggle },
        { "FX pre", &Halcyra_Editor::fxPreToggle },
        { "FX post", &Halcyra_Editor::fxPostToggle },
        { "filter pre", &Halcyra_Editor::filterPreToggle },
        { "filter post", &Halcyra_Editor::filterPostToggle },
    };
}
