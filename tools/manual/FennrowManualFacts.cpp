// Brivane Fennrow in its manual: the size chosen through "GlobalUISize", the controls the
// picture names, the manual's own file.
#include "ManualFacts.h"

#include <products/fennrow/BrivaneFennrowAudioProcessor.h>
#include <products/fennrow/editor/PluginEditor.h>

namespace brivane::manual
{
// Gathers what the manual needs from this product: a list of size names and callbacks that build
// the processor, choose a size, list the editor's controls and collect values. The callbacks take
// JUCE base classes and cast them down unchecked, so the processor must be one that create made
// and the editor must be that processor's own.
ProductFacts fennrowFacts()
{
    ProductFacts facts;
    facts.create = [] { return std::make_unique<BrivaneFennrowAudioProcessor>(); };
    facts.sizeNames = { "Small", "Medium", "Large" };
    facts.chooseSize = [] (juce::AudioProcessor& p, int index) { chooseCoreSize (static_cast<BrivaneFennrowAudioProcessor&> (p).getPluginCore(), index); };
    // The entries hold addresses of members inside the editor, so the list must not outlive it. An
    // entry with several controls, such as steps or noiseSource, names one thing in the text that
    // is made of several parts on screen. The pair after the controls moves the mark off the
    // centre.
    facts.controls = [] (juce::AudioProcessorEditor& e)
    {
        auto& v = static_cast<BrivaneFennrowAudioProcessorEditor&> (e).content;
        auto& toolbar = v.presetToolbar;
        // Marks off the centre keep texts and small switches readable.
        return std::vector<NamedControl> {
            { "bypass", { &v.bypassToggle } },
            { "logo", { &v.logoButton } },
            { "settings", { &v.settingsCombo } },
            { "file", { &toolbar.fileMenu } },
            { "presets", { &toolbar.presetMenu }, { 0.82f, 0.5f } },
            { "steps", { &toolbar.previousButton, &toolbar.nextButton } },
            { "saturation", { &v.saturationDepthKnob } },
            { "saturationMode", { &v.saturationModeToggle } },
            { "movement", { &v.movementDepthKnob } },
            { "movementMode", { &v.movementModeToggle } },
            { "resample", { &v.resampleRateKnob } },
            { "preFilter", { &v.preFilterToggle, &v.preFilterTextToggle }, { 0.5f, 0.0f } },
            { "postFilter", { &v.postFilterToggle, &v.postFilterTextToggle }, { 0.5f, 0.0f } },
            { "highPass", { &v.highPassToggle }, { 0.5f, 0.0f } },
            { "noiseSource", { &v.noiseSourceDownButton, &v.noiseSourceCombo, &v.noiseSourceUpButton }, { 1.0f, 0.5f }, { 14.0f, 0.0f } },
            { "noiseLevel", { &v.noiseLevelKnob } },
            { "noisePost", { &v.noisePostToggle } },
            { "chorus", { &v.chorusDepthKnob } },
            { "chorusMode", { &v.chorusModeToggle } },
            { "tooltips", { &v.tooltipViewer }, { 0.06f, 0.5f } },
        };
    };
    // The editor goes unused here, because the manual's path comes from a static function and the
    // core's product info. The path is set on top of the values from coreValues.
    facts.values = [] (juce::AudioProcessor& p, juce::AudioProcessorEditor&)
    {
        auto& core = static_cast<BrivaneFennrowAudioProcessor&> (p).getPluginCore();
        auto values = coreValues (core);
        values.set ("file.manual", fennrow::FennrowEditor::manualFile (core.getProductInfo()).getFullPathName());
        return values;
    };
    return facts;
}
}
