// "Brivane Halcyra Velk": its editor at the three interface sizes in the three reverb modes,
// and at "Large" with the about splash shown and with the low equaliser group showing its
// frequency knob (as Shift over the group does).
#include "SnapshotRegistry.h"

#include <products/halcyra/editor/PluginEditor.h>
#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>
#include <products/halcyra/plugin/FactoryPresets.h>

namespace brivane::snapshots
{
namespace
{
    const juce::Rectangle<int> windowSizes[] { { 903, 592 }, { 1053, 691 }, { 1204, 790 } };

    void setPlain (juce::AudioProcessor& processor, const juce::String& id, float value)
    {
        auto& tree = static_cast<::BrivaneHalcyraVelkAudioProcessor&> (processor).getPluginCore().getParameterTree();
        auto* parameter = tree.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    const Registration sizesAndModes { { "halcyra-velk", { "Small", "Medium", "Large" }, { "Halcyra", "Hall Long", "Spring 1" },
        [] (const Shot& shot)
        {
            return editorOf (installed<::BrivaneHalcyraVelkAudioProcessor> (halcyra::writeFactoryPresets), [&shot] (juce::AudioProcessor& p)
            {
                setPlain (p, "GlobalUISize", (float) shot.sizeIndex);
                setPlain (p, "HalcyraMode", (float) shot.modeIndex);
            });
        },
        [] (const Shot& shot) { return windowSizes[shot.sizeIndex]; } } };

    const Registration details { { "halcyra-velk", { "Large" }, { "splash", "low-eq-frequency" },
        [] (const Shot& shot)
        {
            auto subject = editorOf (installed<::BrivaneHalcyraVelkAudioProcessor> (halcyra::writeFactoryPresets), [] (juce::AudioProcessor& p)
            {
                setPlain (p, "GlobalUISize", 2.0f);
            });
            if (auto* editor = subject != nullptr ? dynamic_cast<::BrivaneHalcyraVelkAudioProcessorEditor*> (&subject->component()) : nullptr)
            {
                auto& view = editor->mainView;
                if (shot.mode == "splash")
                {
                    view.aboutSplash.setVisible (true);
                }
                else
                {
                    // The pointer over the frequency knob with Shift held: its value shows above it.
                    view.lowEqGainKnob.setVisible (false);
                    view.lowEqFrequencyKnob.setVisible (true);
                    view.lowEqFrequencyKnob.numberBox.setVisible (true);
                    view.lowEqFrequencyKnob.label.setVisible (false);
                }
            }
            return subject;
        },
        [] (const Shot&) { return windowSizes[2]; } } };
}
}
