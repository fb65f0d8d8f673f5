// The QVT editor's overlay pieces, for review: the MIDI-learn panel listening and with a
// detection, the MIDI-mappings panel, the input-calibration panel and a help bubble, each
// over Revalo's editor at its "Medium" size (the product keeps them out of reach, later
// products of the framework show them); and the tempo box alone.
#include "SnapshotRegistry.h"

#include <framework/qvt/controls/QVTTempoBoxComponent.h>
#include <framework/qvt/editor/QVTAudioProcessorEditorBase.h>
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <products/revalo/editor/BrivaneRevaloAudioProcessorEditor.h>
#include <support/GuiTestKit.h>

#include <limits>

namespace brivane::snapshots
{
namespace
{
    using Stage = std::function<void (QVTAudioProcessorEditorBase&, QVTAudioProcessorBase&)>;
    // After the late stage: why the picture would not show what the shot says, or nothing.
    using Check = std::function<juce::String (QVTAudioProcessorEditorBase&)>;

    // An editor staged twice: when it is made (what may settle while the program lets the
    // editor's timers run) and just before it is photographed (what those timers would
    // hide: a detection shows for 1500 ms, a help bubble for 500 ms).
    class StagedEditor : public Subject
    {
    public:
        StagedEditor (std::unique_ptr<Subject> editorSubject, Stage early, Stage late, Check checkShot)
            : inner (std::move (editorSubject)), lateStage (std::move (late)), check (std::move (checkShot))
        {
            if (early)
                early (editor(), processor());
        }

        juce::Component& component() override
        {
            if (lateStage)
                std::exchange (lateStage, {}) (editor(), processor());
            return editor();
        }

        juce::String problem() override { return check ? check (editor()) : juce::String(); }

    private:
        QVTAudioProcessorEditorBase& editor() { return dynamic_cast<QVTAudioProcessorEditorBase&> (inner->component()); }
        QVTAudioProcessorBase& processor() { return dynamic_cast<QVTAudioProcessorBase&> (*editor().getAudioProcessor()); }

        std::unique_ptr<Subject> inner;
        Stage lateStage;
        Check check;
    };

    std::unique_ptr<Subject> revaloAtMedium (Stage early, Stage late, Check check = {})
    {
        auto subject = editorOf (std::make_unique<::BrivaneRevaloAudioProcessor>(), [] (juce::AudioProcessor&)
        {
            QVTPluginSettings settings;
            settings.setGuiSize (2);
            settings.writeToFile();
        });
        if (subject == nullptr)
            return nullptr;
        return std::make_unique<StagedEditor> (std::move (subject), std::move (early), std::move (late), std::move (check));
    }

    void armLearn (QVTAudioProcessorEditorBase& editor, QVTAudioProcessorBase& processor)
    {
        processor.armMidiLearn ({ juce::QVTMidiMapping::setParameter, 0, "paramMix", -1, -1, -1 });
        editor.updateUI();
    }

    void showOverContainer (QVTAudioProcessorEditorBase& editor, juce::Component& panel)
    {
        panel.setBounds (editor.mainContainer.getLocalBounds());
        panel.setVisible (true);
        panel.toFront (false);
    }

    std::unique_ptr<Subject> panelShot (const Shot& shot)
    {
        if (shot.mode == "learn-listening")
            return revaloAtMedium (armLearn, {});

        if (shot.mode == "learn-detected")
            return revaloAtMedium ({}, [] (QVTAudioProcessorEditorBase& editor, QVTAudioProcessorBase& processor)
            {
                armLearn (editor, processor);
                juce::MidiBuffer midi;
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                processor.handleMidiEvents (midi);
                editor.updateUI();
            });

        if (shot.mode == "mappings")
            return revaloAtMedium ([] (QVTAudioProcessorEditorBase& editor, QVTAudioProcessorBase&)
            {
                editor.midiMappingsComponent.setVisible (true);
            }, {});

        if (shot.mode == "calibration")
            return revaloAtMedium ([] (QVTAudioProcessorEditorBase& editor, QVTAudioProcessorBase&)
            {
                editor.inputCalibrationComponent.progress = 0.4;
                showOverContainer (editor, editor.inputCalibrationComponent);
            }, {});

        // A help bubble beside the view's "SMOOTH" knob with that knob's own description, as
        // a control that carries a hint shows it when the mouse moves over it. The shot
        // fails unless the bubble lies nearer that knob than any other.
        return revaloAtMedium ({}, [] (QVTAudioProcessorEditorBase& editor, QVTAudioProcessorBase&)
        {
            if (auto* revalo = dynamic_cast<BrivaneRevaloAudioProcessorEditor*> (&editor))
                editor.showHelpBubble (&revalo->mainView.smoothKnob, revalo->mainView.smoothKnob.getDescription());
        },
        [] (QVTAudioProcessorEditorBase& editor) -> juce::String
        {
            auto* revalo = dynamic_cast<BrivaneRevaloAudioProcessorEditor*> (&editor);
            if (revalo == nullptr || ! editor.helpBubble.isVisible())
                return "no help bubble on Revalo's editor";

            auto& view = revalo->mainView;
            const auto bubble = editor.getLocalArea (editor.helpBubble.getParentComponent(), editor.helpBubble.getBounds()).toFloat();
            const std::pair<const char*, juce::Component*> knobs[] { { "FADE IN", &view.fadeInKnob }, { "FADE OUT", &view.fadeOutKnob },
                                                                     { "SMOOTH", &view.smoothKnob }, { "MIX", &view.mixKnob } };
            const char* nearest = nullptr;
            auto shortest = std::numeric_limits<float>::max();
            for (const auto& [caption, knob] : knobs)
            {
                const auto centre = editor.getLocalArea (knob->getParentComponent(), knob->getBounds()).toFloat().getCentre();
                if (const auto distance = bubble.getCentre().getDistanceFrom (centre); distance < shortest)
                {
                    shortest = distance;
                    nearest = caption;
                }
            }
            return juce::String (nearest) == "SMOOTH" ? juce::String() : "the help bubble points at " + juce::String (nearest) + ", not SMOOTH";
        });
    }

    const Registration panels { { "qvt-panels", { "Medium" },
                                  { "learn-listening", "learn-detected", "mappings", "calibration", "help-bubble" },
                                  panelShot,
                                  [] (const Shot&) { return juce::Rectangle<int> (0, 0, 783, 553); } } };

    // The tempo box on the editor's dark ground, as a product would place it.
    struct TempoBoxOnGround : juce::Component
    {
        TempoBoxOnGround()
        {
            setOpaque (true);
            addAndMakeVisible (box);
            setSize (120, 64);
            box.setBounds (getLocalBounds());
        }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF17191A)); }
        juce::QVTTempoBoxComponent box;
    };

    const Registration tempoBox { { "qvt-tempo-box", { "Default" }, { "default" }, [] (const Shot&)
    {
        return componentOf<TempoBoxOnGround> (std::make_unique<TempoBoxOnGround>(), [] (TempoBoxOnGround& c) -> juce::Component& { return c; });
    } } };
}
}
