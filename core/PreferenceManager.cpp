#include "PreferenceManager.h"

#include <platform/PlatformFolders.h>
#include <platform/SafeXml.h>

#include <sys/stat.h>
#include <time.h>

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

    // How long after a change a file's stamp is not trusted alone.
    constexpr juce::int64 untrustedSeconds = 3;

    bool recent (juce::int64 seconds, const timespec& now)
    {
        return seconds + untrustedSeconds >= (juce::int64) now.tv_sec;
    }
}

PreferenceManager::SettingsFile::SettingsFile (juce::File f)
    : file (std::move (f)), lock (settingsFilesLock())
{
}

bool PreferenceManager::SettingsFile::Stamp::operator== (const Stamp& other) const noexcept
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
           && modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds
           && changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds;
}

PreferenceManager::SettingsFile::Stamp PreferenceManager::SettingsFile::stampOf (const juce::File& f)
{
    Stamp stamp;
    struct stat info {};
    if (f.getFullPathName().isNotEmpty() && ::stat (f.getFullPathName().toRawUTF8(), &info) == 0)
    {
        stamp.exists = true;
        stamp.device = (juce::uint64) info.st_dev;
        stamp.inode = (juce::uint64) info.st_ino;
        stamp.size = (juce::int64) info.st_size;
        stamp.modifiedSeconds = (juce::int64) info.st_mtim.tv_sec;
        stamp.modifiedNanoseconds = (juce::int64) info.st_mtim.tv_nsec;
        stamp.changedSeconds = (juce::int64) info.st_ctim.tv_sec;
        stamp.changedNanoseconds = (juce::int64) info.st_ctim.tv_nsec;
    }
    return stamp;
}

bool PreferenceManager::SettingsFile::reload()
{
    const juce::ScopedLock sl (lock);

    // Taken before the stat: every write after it gets a stamp no older than this, less a
    // clock tick.
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const auto stamp = stampOf (file);

    if (! stamp.exists)
    {
        readStamp.reset();
        return loadedOk = true;
    }

    // Other instances replace the file (a new inode); a program may rewrite it in place.
    if (readStamp == stamp)
        return loadedOk;

    readStamp.reset();
    loadedOk = false;
    if (auto doc = xml::parse (file, platform::OutsideFile::settings); doc != nullptr && doc->hasTagName (fileTag))
    {
        // As JUCE reads its properties files: keys are merged into what is held, and a
        // value stored as an XML child is kept as its single-line text.
        for (auto* e : doc->getChildWithTagNameIterator (valueTag))
        {
            const auto name = e->getStringAttribute (nameAttribute);
            if (name.isNotEmpty())
                set (name, e->getFirstChildElement() != nullptr
                               ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : e->getStringAttribute (valueAttribute));
        }
        loadedOk = true;

        // A coarse file-system clock (2 s on some) may give a rewrite in place within the
        // same tick the same stamp: a stamp is trusted alone only once it is older than that.
        if (! recent (stamp.modifiedSeconds, now) && ! recent (stamp.changedSeconds, now))
            readStamp = stamp;
    }
    return loadedOk;
}

const juce::String* PreferenceManager::SettingsFile::find (const juce::String& key) const
{
    const auto i = indexOfKey.find (key);
    return i != indexOfKey.end() ? &values[i->second].second : nullptr;
}

void PreferenceManager::SettingsFile::set (const juce::String& key, const juce::String& value)
{
    const auto [i, added] = indexOfKey.emplace (key, values.size());
    if (added)
        values.emplace_back (key, value);
    else
        values[i->second].second = value;
}

void PreferenceManager::SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl (lock);

    if (! needsWriting || file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return;

    // Built from the end: adding a child at the end walks the list from its start.
    juce::XmlElement doc (fileTag);
    for (auto i = values.rbegin(); i != values.rend(); ++i)
    {
        auto* e = new juce::XmlElement (valueTag);
        e->setAttribute (nameAttribute, i->first);
        e->setAttribute (valueAttribute, i->second);
        doc.prependChildElement (e);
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
    {
        allUsers = std::make_unique<SettingsFile> (allUsersFile);
        allUsers->reload();
    }
}

juce::String PreferenceManager::getPreference (juce::String key, juce::String defaultValue)
{
    openFiles();
    const juce::ScopedLock sl (user->lock);

    // Another instance may have written the file meanwhile.
    if (! user->reload())
        return defaultValue;

    if (const auto* value = user->find (key))
        return *value;

    if (const auto* value = allUsers->find (key); value != nullptr && allUsers->loadedOk)
        return *value;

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
    if (const auto* held = user->find (key); held != nullptr && *held == value)
        return;

    user->set (key, value);
    user->needsWriting = true;
    user->saveIfNeeded();
}
}
