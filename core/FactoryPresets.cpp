#include "FactoryPresets.h"

#include "PluginCore.h"
#include "PresetManager.h"

namespace brivane
{
bool writeFactoryPresets (juce::AudioProcessor& processor, IPluginCore& core, juce::String& error)
{
    // Building the core may have applied a preset already installed: back to the defaults.
    // The interface size's default follows the user's stored size; factory files hold the
    // first size on every machine (a preset load keeps the current size anyway).
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    if (auto* size = core.getParameterTree().getParameter (kParameter_GlobalUISize))
        size->setValueNotifyingHost (0.0f);

    auto* presets = dynamic_cast<PresetManager*> (&core.getPresetManager());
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
    for (const auto& name : { core.getProductInfo().defaultPresetName, kResetPresetName })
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
