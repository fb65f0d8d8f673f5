#include "PreferenceManager.h"

#include "SettingsText.h"

#include <platform/PlatformFolders.h>
#include <platform/SafeFile.h>
#include <platform/SafeXml.h>

#include <unordered_map>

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
    const auto bytes = platform::readOutsideFile (file, platform::OutsideFile::settings);
    if (! bytes.has_value())
        return false;

    // The form this class and JUCE write is read without an element tree; anything else
    // goes through the XML parser, which gives the same values for that form.
    if (std::vector<Entry> raw; settings_text::readWrittenForm (static_cast<const char*> (bytes->getData()), bytes->getSize(), raw))
    {
        merge (std::move (raw), std::move (*bytes));
    }
    else if (auto doc = xml::parseFileContent (*bytes); doc != nullptr && doc->hasTagName (fileTag))
    {
        // As JUCE reads its properties files: keys are merged into what is held, and a
        // value stored as an XML child is kept as its single-line text.
        std::vector<Entry> incoming;
        for (auto* e : doc->getChildWithTagNameIterator (valueTag))
        {
            const auto name = e->getStringAttribute (nameAttribute);
            if (name.isEmpty())
                continue;

            auto& entry = incoming.emplace_back();
            own (entry.nameAt, entry.nameLength, name);
            own (entry.valueAt, entry.valueLength,
                 e->getFirstChildElement() != nullptr
                     ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                     : e->getStringAttribute (valueAttribute));
        }
        merge (std::move (incoming), {});
    }
    else
    {
        return false;
    }

    // A coarse file-system clock (2 s on some) may give a rewrite in place within the
    // same tick the same stamp: a stamp is trusted alone only once it is older than that.
    if (! recent (stamp.modifiedSeconds, now) && ! recent (stamp.changedSeconds, now))
        readStamp = stamp;
    return loadedOk = true;
}

namespace
{
    std::string_view bytesOf (const juce::String& s)
    {
        return { s.toRawUTF8(), s.getNumBytesAsUTF8() };
    }
}

std::string_view PreferenceManager::SettingsFile::keyOf (const Entry& entry) const
{
    if ((entry.nameAt & ownedBit) != 0)
        return bytesOf (strings[entry.nameAt & ~ownedBit]);
    return { static_cast<const char*> (text.getData()) + entry.nameAt, entry.nameLength };
}

juce::String PreferenceManager::SettingsFile::keyStringOf (const Entry& entry) const
{
    return (entry.nameAt & ownedBit) != 0 ? strings[entry.nameAt & ~ownedBit] : settings_text::decode (keyOf (entry));
}

juce::String PreferenceManager::SettingsFile::valueOf (const Entry& entry) const
{
    if ((entry.valueAt & ownedBit) != 0)
        return strings[entry.valueAt & ~ownedBit];
    return settings_text::decode ({ static_cast<const char*> (text.getData()) + entry.valueAt, entry.valueLength });
}

const PreferenceManager::SettingsFile::Entry* PreferenceManager::SettingsFile::findEntry (std::string_view key) const
{
    for (auto i = entries.rbegin(); i != entries.rend(); ++i)
        if (keyOf (*i) == key)
            return &*i;
    return nullptr;
}

void PreferenceManager::SettingsFile::own (juce::uint32& at, juce::uint32& length, juce::String s)
{
    length = 0;
    if ((at & ownedBit) != 0)
    {
        strings[at & ~ownedBit] = std::move (s);
        return;
    }
    at = ownedBit | (juce::uint32) strings.size();
    strings.push_back (std::move (s));
}

void PreferenceManager::SettingsFile::dropShadowedDuplicates()
{
    std::unordered_map<std::string_view, size_t> firstOf;
    firstOf.reserve (entries.size());
    std::vector<Entry> kept;
    kept.reserve (entries.size());

    for (const auto& entry : entries)
    {
        if (const auto [i, added] = firstOf.emplace (keyOf (entry), kept.size()); added)
        {
            kept.push_back (entry);
        }
        else
        {
            kept[i->second].valueAt = entry.valueAt;
            kept[i->second].valueLength = entry.valueLength;
        }
    }
    entries = std::move (kept);
}

void PreferenceManager::SettingsFile::merge (std::vector<Entry> incoming, juce::MemoryBlock newText)
{
    // What is held refers to the previous text no longer.
    if (! entries.empty())
    {
        for (auto& entry : entries)
        {
            if ((entry.nameAt & ownedBit) == 0)
                own (entry.nameAt, entry.nameLength, keyStringOf (entry));
            if ((entry.valueAt & ownedBit) == 0)
                own (entry.valueAt, entry.valueLength, valueOf (entry));
        }
        dropShadowedDuplicates();
    }
    text = std::move (newText);

    // A key written with entities is held as its decoded text; an empty key is no key.
    const auto* base = static_cast<const char*> (text.getData());
    size_t numIncoming = 0;
    for (auto entry : incoming)
    {
        if ((entry.nameAt & ownedBit) == 0)
        {
            const std::string_view name (base + entry.nameAt, entry.nameLength);
            if (name.empty())
                continue;
            if (name.find ('&') != std::string_view::npos)
                own (entry.nameAt, entry.nameLength, settings_text::decode (name));
        }
        incoming[numIncoming++] = entry;
    }
    incoming.resize (numIncoming);

    if (entries.empty())
    {
        // The first read: the list is taken as it is, a later duplicate shadowing an earlier.
        entries = std::move (incoming);
    }
    else
    {
        std::unordered_map<std::string_view, size_t> indexOf;
        indexOf.reserve (entries.size() + incoming.size());
        for (size_t i = 0; i < entries.size(); ++i)
            indexOf.emplace (keyOf (entries[i]), i);

        for (const auto& entry : incoming)
        {
            if (const auto i = indexOf.find (keyOf (entry)); i != indexOf.end())
            {
                entries[i->second].valueAt = entry.valueAt;
                entries[i->second].valueLength = entry.valueLength;
            }
            else
            {
                entries.push_back (entry);
                indexOf.emplace (keyOf (entry), entries.size() - 1);
            }
        }
    }

    // Strings no entry refers to any more are dropped.
    std::vector<juce::String> kept;
    for (auto& entry : entries)
    {
        for (auto* at : { &entry.nameAt, &entry.valueAt })
        {
            if ((*at & ownedBit) != 0)
            {
                kept.push_back (std::move (strings[*at & ~ownedBit]));
                *at = ownedBit | (juce::uint32) (kept.size() - 1);
            }
        }
    }
    strings = std::move (kept);
}

std::optional<juce::String> PreferenceManager::SettingsFile::find (const juce::String& key) const
{
    if (const auto* entry = findEntry (bytesOf (key)))
        return valueOf (*entry);
    return std::nullopt;
}

void PreferenceManager::SettingsFile::set (const juce::String& key, const juce::String& value)
{
    auto* entry = const_cast<Entry*> (findEntry (bytesOf (key)));
    if (entry == nullptr)
    {
        entry = &entries.emplace_back();
        own (entry->nameAt, entry->nameLength, key);
    }
    own (entry->valueAt, entry->valueLength, value);
}

void PreferenceManager::SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl (lock);

    if (! needsWriting || file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return;

    // Built from the end: adding a child at the end walks the list from its start.
    dropShadowedDuplicates();
    juce::XmlElement doc (fileTag);
    for (auto i = entries.rbegin(); i != entries.rend(); ++i)
    {
        auto* e = new juce::XmlElement (valueTag);
        e->setAttribute (nameAttribute, keyStringOf (*i));
        e->setAttribute (valueAttribute, valueOf (*i));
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

    if (auto value = user->find (key))
        return *value;

    if (auto value = allUsers->find (key); value.has_value() && allUsers->loadedOk)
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
    if (const auto held = user->find (key); held.has_value() && *held == value)
        return;

    user->set (key, value);
    user->needsWriting = true;
    user->saveIfNeeded();
}
}
