// Brivane Halcyra Velk in its manual: the size chosen through "GlobalUISize", the controls
// the picture names, the manual's own file.
#include "ManualFacts.h"

#include <products/halcyra/editor/PluginEditor.h>
#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

namespace brivane::manual
{
// Gathers the size names and the callbacks through which this product can be built, resized and
// measured for its manual. Each callback casts the JUCE base class down without a check, so it
// must be given this product's processor and the editor that belongs to it.
ProductFacts halcyraFacts()
{
    ProductFacts facts;
    facts.create = [] { return std::make_unique<BrivaneHalcyraVelkAudioProcessor>(); };
    facts.sizeNames = { "Small", "Medium", "Large" };
    facts.chooseSize = [] (juce::AudioProcessor& p, int index) { chooseCoreSize (static_cast<BrivaneHalcyraVelkAudioProcessor&> (p).getPluginCore(), index); };
    // The entries point at members of the editor's main view, so they are good only while that
    // editor lives. The trailing true marks the pairs that get a mark on each control, such as
    // inOut and filter. Entries without it, such as steps and eq, also list several controls but
    // treat them as one.
    facts.controls = [] (juce::AudioProcessorEditor& e)
    {
        auto& v = static_cast<BrivaneHalcyraVelkAudioProcessorEditor&> (e).mainView;
        auto& toolbar = v.presetToolbar;
        // Pairs carry a mark each; marks off the centre keep texts readable.
        return std::vector<NamedControl> {
            { "logo", { &v.logoButton } },
            { "file", { &toolbar.fileMenu } },
            { "bypass", { &v.bypassToggle } },
            { "settings", { &v.sizeMenu } },
            { "presets", { &toolbar.presetMenu }, { 0.85f, 0.5f } },
            { "steps", { &toolbar.previousButton, &toolbar.nextButton } },
            { "dryWet", { &v.dryWetKnob } },
            { "mixLock", { &v.mixLockToggle } },
            { "mode", { &v.modeSelector }, { 0.12f, 0.5f } },
            { "decay", { &v.decayKnob } },
            { "size", { &v.sizeKnob } },
            { "predelay", { &v.predelayKnob } },
            { "damping", { &v.dampingKnob } },
            { "fxMode", { &v.fxModeKnob } },
            { "fxDepth", { &v.fxDepthKnob } },
            { "fxRate", { &v.fxRateKnob } },
            { "distortion", { &v.distortionKnob } },
            { "fxPlace", { &v.fxPreToggle, &v.fxPostToggle }, { 0.5f, 0.5f }, {}, true },
            { "inOut", { &v.inKnob, &v.outKnob }, { 0.5f, 0.5f }, {}, true },
            { "eq", { &v.lowEqGroup, &v.midEqGroup, &v.highEqGroup } },
            { "filter", { &v.hpKnob, &v.lpKnob }, { 0.5f, 0.5f }, {}, true },
            { "filterPlace", { &v.filterPreToggle, &v.filterPostToggle }, { 0.5f, 0.5f }, {}, true },
            { "width", { &v.widthKnob } },
            { "tooltips", { &v.tooltipViewer } },
        };
    };
    // The values from the core come first and the path of the manual is then added to them. That
    // path is asked of the open editor's main view, so this callback needs a live editor as well
    // as the processor.
    facts.values = [] (juce::AudioProcessor& p, juce::AudioProcessorEditor& e)
    {
        auto values = coreValues (static_cast<BrivaneHalcyraVelkAudioProcessor&> (p).getPluginCore());
        values.set ("file.manual", static_cast<BrivaneHalcyraVelkAudioProcessorEditor&> (e).mainView.manualFile().getFullPathName());
        return values;
    };
    return facts;
}
}
