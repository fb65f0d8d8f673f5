// The QVT editor's overlay pieces, for review: the MIDI-learn panel listening and with a
// detection, the MIDI-mappings panel, the input-calibration panel and a help bubble, each
// over Revalo's editor at its "Medium" size (the product keeps them out of reach, later
// products of the framework show them); and the tempo box alone.
#include "SnapshotRegistry.h"

#include <framework/qvt/controls/QVTTempoBoxComponent.h>
#include <framework/qvt/editor/QVTAudioProcessorEditorBase.h>
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <support/GuiTestKit.h>

namespace brivane::snapshots
{
namespace
{
    using Stage = std::function<void (QVTAudioProcessorEditorBase&, QVTAudioProcessorBase&)>;

    // An editor staged twice: when it is made (what may settle while the program lets the
    // editor's timers run) and just before it is photographed (what those timers would
    // hide: a detection shows for 1500 ms, a help bubble for 500 ms).
    class StagedEditor : public Subject
    {
    public:
        StagedEditor (std::unique_ptr<Subject> editorSubject, Stage early, Stage late)
            : inner (std::move (editorSubject)), lateStage (std::move (late))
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

    private:
        QVTAudioProcessorEditorBase& editor() { return dynamic_cast<QVTAudioProcessorEditorBase&> (inner->component()); }
        QVTAudioProcessorBase& processor() { return dynamic_cast<QVTAudioProcessorBase&> (*editor().getAudioProcessor()); }

        std::unique_ptr<Subject> inner;
        Stage lateStage;
    };

    std::unique_ptr<Subject> revaloAtMedium (Stage early, Stage late)
    {
        auto subject = editorOf (std::make_unique<::BrivaneRevaloAudioProcessor>(), [] (juce::AudioProcessor&)
        {
            QVTPluginSettings settings;
            settings.setGuiSize (2);
            settings.writeToFile();
        });
        if (subject == nullptr)
            return nullptr;
        return std::make_unique<StagedEditor> (std::move (subject), std::move (early), std::move (late));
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

        // A help bubble beside the first slider of the view (Smooth), as a control that carries a
        // hint shows it when the mouse moves over it.
        return revaloAtMedium ({}, [] (QVTAudioProcessorEditorBase& editor, QVTAudioProcessorBase&)
        {
            juce::Component* target = test::findChild<juce::Slider> (editor.mainContainer.viewContainer);
            if (target == nullptr)
                target = &editor.mainContainer.viewContainer;
            editor.showHelpBubble (target, "Smooth: how gently the playback speed glides into each new step, "
                                           "from 0 % (instant jumps) to 100 % (the softest glide).");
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
