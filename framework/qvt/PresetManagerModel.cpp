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

    if (path == getCurrentPresetPath() && ! force)
        return;

    // The file may have changed since it was validated: a preset that no longer reads
    // is not reported as loaded.
    if (! processor->loadPreset (path, false))
        return;

    listeners.call ([&path] (Listener& l) { l.presetChanged (path); });

    setCurrentPresetPath (path);
    changed = false;
}

void PresetManagerModel::adoptPresetFile (const String& path)
{
    if (! isValidPresetFile (path))
        return;

    // The processor's own record of a load clears the flag: the state did not change.
    const bool wasChanged = changed.load();
    if (! processor->loadPreset (path, true))
        return;

    listeners.call ([&path] (Listener& l) { l.presetChanged (path); });

    setCurrentPresetPath (path);
    changed = wasChanged;
}

String PresetManagerModel::getCurrentPresetPath() const
{
    const std::lock_guard<std::mutex> guard (currentPresetLock);
    return currentPresetPath;
}

void PresetManagerModel::setCurrentPresetPath (const String& path)
{
    // The copy is made outside the lock, so the old text is released outside it too.
    String copy (path);
    {
        const std::lock_guard<std::mutex> guard (currentPresetLock);
        std::swap (copy, currentPresetPath);
    }
}

bool PresetManagerModel::isValidPresetFile (const String& path) const
{
    const auto file = qvt::fileFromStoredPath (path);
    if (! qvt::isLoadableFile (file, extension))
        return false;

    const auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::preset);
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
