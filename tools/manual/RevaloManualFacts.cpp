// Brivane Revalo in its manual: the size kept in the editor's settings file, the controls
// the picture names, its files and folders.
#include "ManualFacts.h"

#include <framework/qvt/editor/QVTPluginSettings.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <products/revalo/editor/BrivaneRevaloAudioProcessorEditor.h>
#include <products/revalo/editor/RevaloLayout.h>

namespace brivane::manual
{
ProductFacts revaloFacts()
{
    ProductFacts facts;
    facts.create = [] { return std::make_unique<BrivaneRevaloAudioProcessor>(); };
    facts.sizeNames = { "Small", "Medium", "Large" };
    facts.chooseSize = [] (juce::AudioProcessor&, int index)
    {
        // The editor takes its size from the settings file (ids 1 to 3).
        QVTPluginSettings settings;
        settings.setGuiSize (index + 1);
        settings.writeToFile();
    };
    facts.controls = [] (juce::AudioProcessorEditor& e)
    {
        auto& v = static_cast<BrivaneRevaloAudioProcessorEditor&> (e).mainView;
        // The interval and mode buttons are larger than the tabs they show: their marks go
        // left of the channels the tabs lie in, measured from the first button's corner.
        const auto beside = [] (juce::Rectangle<int> channel, juce::Rectangle<int> firstButton)
        {
            return juce::Point<float> ((float) (channel.getX() - 16 - firstButton.getX()), (float) (channel.getCentreY() - firstButton.getY()));
        };
        namespace layout = revalo::layout;
        return std::vector<NamedControl> {
            { "makerLogo", { &v.makerLogoButton }, { 1.0f, 0.5f }, { 14.0f, 0.0f } },
            { "sizeButton", { &v.sizeButton }, { 0.5f, 1.0f }, { 0.0f, 13.0f } },
            { "manualButton", { &v.manualButton }, { 0.5f, 1.0f }, { 0.0f, 13.0f } },
            { "power", { &v.powerButton }, { 1.0f, 0.5f }, { 14.0f, 0.0f } },
            { "waveform", { &v.visualiser }, { 0.1f, 0.2f } },
            { "loop", { &v.loopButtons[0] }, {}, beside (layout::loopChannel, layout::loopButton (0)) },
            { "mode", { &v.modeButtons[0] }, {}, beside (layout::modeChannel, layout::modeButton (0)) },
            { "band", { &v.bandSlider } },
            { "bandSolo", { &v.bandSoloButton }, { 1.0f, 0.5f }, { 14.0f, 0.0f } },
            { "fadeIn", { &v.fadeInKnob } },
            { "fadeOut", { &v.fadeOutKnob } },
            { "smooth", { &v.smoothKnob } },
            { "mix", { &v.mixKnob } },
            { "help", { &v.hintLabel } },
        };
    };
    // The display's overlay fades with each update towards the power level (on, so
    // unseen); the updates that ran while the editor opened depend on the machine's pace.
    // Twenty more leave less than one step of its 8-bit opacity, and any further ones
    // change nothing.
    facts.settle = [] (juce::AudioProcessorEditor& e)
    {
        for (int i = 0; i < 20; ++i)
            static_cast<BrivaneRevaloAudioProcessorEditor&> (e).updateUI();
    };
    facts.values = [] (juce::AudioProcessor& p, juce::AudioProcessorEditor& e)
    {
        auto& processor = static_cast<BrivaneRevaloAudioProcessor&> (p);
        auto& editor = static_cast<BrivaneRevaloAudioProcessorEditor&> (e);
        juce::StringPairArray values;
        // The help menu's last line ends in the version: "... v1.0.0".
        juce::String formatLine;
        for (juce::PopupMenu::MenuItemIterator it (editor.helpPopupMenu); it.next();)
            formatLine = it.getItem().text;
        values.set ("version", formatLine.fromLastOccurrenceOf (" v", false, false));
        values.set ("folder.presets", processor.presetModel->getPresetFolder().getFullPathName());
        values.set ("file.settings", QVTPluginSettings::defaultFile().getFullPathName());
        values.set ("file.manual", BrivaneRevaloAudioProcessorEditor::manualFile (processor.getName()).getFullPathName());
        return values;
    };
    return facts;
}
}
