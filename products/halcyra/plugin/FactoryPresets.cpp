#include "FactoryPresets.h"

#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

#include <core/PresetManager.h>

namespace halcyra
{
bool writeFactoryPresets (juce::String& error)
{
    BrivaneHalcyraVelkAudioProcessor processor;
    auto& core = processor.getPluginCore();

    // Building the core may have applied a preset already installed: back to the defaults.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    auto* presets = dynamic_cast<brivane::PresetManager*> (&core.getPresetManager());
    if (presets == nullptr)
    {
        error = "no preset manager";
        return false;
    }

    bool failed = false;
    presets->setWarningPresenter ([&failed] (const juce::String&, const juce::String&) { failed = true; });

    const auto folder = presets->getFactoryPresetDirectory();
    if (! folder.createDirectory().wasOk())
    {
        error = "cannot create " + folder.getFullPathName();
        return false;
    }

    const auto extension = "." + core.getProductInfo().shortCode;
    for (const auto& name : { core.getProductInfo().defaultPresetName, brivane::kResetPresetName })
    {
        const auto file = folder.getChildFile (name + extension);
        presets->savePreset (file);
        if (failed)
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
    }
    return true;
}
}
