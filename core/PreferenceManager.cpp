#include "PreferenceManager.h"

#include <platform/PlatformFolders.h>
#include <platform/SafeXml.h>

namespace brivane
{
namespace
{
    // Every instance in the process that uses a settings file reads and writes it under
    // this one lock, so a re-read and the write after it see no other instance between them.
    juce::CriticalSection& settingsFilesLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    const juce::String fileTag { "PROPERTIES" };
    const juce::String valueTag { "VALUE" };
    const juce::String nameAttribute { "name" };
    const juce::String valueAttribute { "val" };
}

PreferenceManager::SettingsFile::SettingsFile (juce::File f)
    : file (std::move (f)), lock (settingsFilesLock())
{
    reload();
}

bool PreferenceManager::SettingsFile::reload()
{
    const juce::ScopedLock sl (lock);

    if (! file.exists())
        return loadedOk = true;

    loadedOk = false;
    if (auto doc = xml::parse (file, platform::OutsideFile::settings); doc != nullptr && doc->hasTagName (fileTag))
    {
        // As JUCE reads its properties files: keys are merged into what is held, and a
        // value stored as an XML child is kept as its single-line text.
        for (auto* e : doc->getChildWithTagNameIterator (valueTag))
        {
            const auto name = e->getStringAttribute (nameAttribute);
            if (name.isNotEmpty())
                values.setValue (name, e->getFirstChildElement() != nullptr
                                           ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                           : e->getStringAttribute (valueAttribute));
        }
        loadedOk = true;
    }
    return loadedOk;
}

void PreferenceManager::SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl (lock);

    if (! needsWriting || file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return;

    juce::XmlElement doc (fileTag);
    const auto& all = values.getAllProperties();
    for (int i = 0; i < all.size(); ++i)
    {
        auto* e = doc.createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, all.getAllKeys()[i]);
        e->setAttribute (valueAttribute, all.getAllValues()[i]);
    }

    // writeTo goes through a temporary file beside the target, then replaces it.
    if (doc.writeTo (file, {}))
        needsWriting = false;
}

juce::File PreferenceManager::settingsFileFor (const ProductInfo& productInfo, const juce::File& configFolder)
{
    const auto fullName = productInfo.qualifiedProductName();
    return configFolder.getChildFile (productInfo.company)
                       .getChildFile (fullName)
                       .getChildFile (fullName + ".settings");
}

PreferenceManager::PreferenceManager (const ProductInfo& productInfo)
    : PreferenceManager (settingsFileFor (productInfo, platform::userConfigFolder()),
                         settingsFileFor (productInfo, platform::systemConfigFolder()))
{
}

PreferenceManager::PreferenceManager (const juce::File& userSettingsFile, const juce::File& allUsersSettingsFile)
    : userFile (userSettingsFile), allUsersFile (allUsersSettingsFile)
{
}

PreferenceManager::~PreferenceManager()
{
    if (user != nullptr)
        user->saveIfNeeded();
}

void PreferenceManager::openFiles()
{
    // Opened on first use, like JUCE's application properties; the all-users file is
    // read once and never written.
    if (user == nullptr)
        user = std::make_unique<SettingsFile> (userFile);
    if (allUsers == nullptr)
        allUsers = std::make_unique<SettingsFile> (allUsersFile);
}

juce::String PreferenceManager::getPreference (juce::String key, juce::String defaultValue)
{
    openFiles();
    const juce::ScopedLock sl (user->lock);

    // Another instance may have written the file meanwhile.
    if (! user->reload())
        return defaultValue;

    if (user->values.containsKey (key))
        return user->values.getValue (key);

    if (allUsers->loadedOk)
        return allUsers->values.getValue (key, defaultValue);

    return defaultValue;
}

void PreferenceManager::setPreference (juce::String key, juce::String value)
{
    openFiles();
    const juce::ScopedLock sl (user->lock);

    // Another instance may have written keys of its own since this one read the file:
    // merge them in first, or this write would drop them.
    if (key.isEmpty() || ! user->reload())
        return;

    // Storing the text a key already holds changes nothing and writes nothing.
    const auto& all = user->values.getAllProperties();
    const int index = all.getAllKeys().indexOf (key, false);
    if (index >= 0 && all.getAllValues()[index] == value)
        return;

    user->values.setValue (key, value);
    user->needsWriting = true;
    user->saveIfNeeded();
}
}
