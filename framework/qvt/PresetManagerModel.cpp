#include "PresetManagerModel.h"
#include "QVTFiles.h"

#include <platform/SafeXml.h>

#include <platform/PlatformFolders.h>

namespace juce
{
PresetManagerModel::PresetManagerModel (PreseteableProcessor& p, const String& product, const String& maker,
                                        const String& defaultName, const String& ext)
    : productName (product), makerName (maker), defaultPresetName (defaultName), extension (ext), processor (&p)
{
}

void PresetManagerModel::loadPreset (const String& path, bool force)
{
    if (! isValidPresetFile (path))
        return;

    if (path == currentPresetPath && ! force)
        return;

    // The file may have changed since it was validated: a preset that no longer reads
    // is not reported as loaded.
    if (! processor->loadPreset (path, false))
        return;

    listeners.call ([&path] (Listener& l) { l.presetChanged (path); });

    currentPresetPath = path;
    changed = false;
}

bool PresetManagerModel::isValidPresetFile (const String& path) const
{
    const auto file = qvt::fileFromStoredPath (path);
    if (! qvt::isLoadableFile (file, extension))
        return false;

    const auto xml = brivane::xml::parse (file);
    return xml != nullptr && xml->getTagName() == processor->getProductIdentifier();
}

File PresetManagerModel::getPresetFolder() const
{
    return brivane::platform::audioPresetsFolder().getChildFile (makerName).getChildFile (productName);
}

File PresetManagerModel::getDefaultPresetFile() const
{
    return getPresetFolder().getChildFile (defaultPresetName + "." + extension);
}
}
