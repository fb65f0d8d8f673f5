#pragma once

#include <core/ModuleInterfaces.h>
#include <core/SettingsText.h>

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace brivane
{
    // Per-user settings that outlive a host project and are shared by every instance
    // of a plug-in on the machine.
    class IPreferenceManager
    {
    public:
        virtual ~IPreferenceManager() = default;
        virtual juce::String getPreference (juce::String key, juce::String defaultValue) = 0;
        virtual void setPreference (juce::String key, juce::String value) = 0;
    };

    // Keys of the preferences file.
    inline const juce::String kDefaultPresetPreference { "DefaultPreset" };

    // The settings file in JUCE's XML properties form (root "PROPERTIES", one "VALUE"
    // per key with "name" and "val"). A file exactly in the form written is read as text
    // (SettingsText.h); any other through SafeXml, whose parser stops past its nesting limit,
    // rather than JUCE's own loader. Both give the same keys and values. Keys missing from the
    // per-user file are read from the all-users file of the same name. Each use looks
    // whether another instance or program changed the per-user file, and reads it again
    // only then.
    class PreferenceManager : public IPreferenceManager
    {
    public:
        // <config>/<company>/<full product>/<full product>.settings, and the same below
        // the all-users configuration folder.
        explicit PreferenceManager (const ProductInfo& productInfo);
        PreferenceManager (const juce::File& userSettingsFile, const juce::File& allUsersSettingsFile);
        ~PreferenceManager() override;

        juce::String getPreference (juce::String key, juce::String defaultValue) override;
        void setPreference (juce::String key, juce::String value) override;

        const juce::File& getUserSettingsFile() const noexcept { return userFile; }

        static juce::File settingsFileFor (const ProductInfo& productInfo, const juce::File& configFolder);

    private:
        class SettingsFile
        {
        public:
            explicit SettingsFile (juce::File f);

            // Merges the file's keys into the values held, unless the file is as it was when
            // last read; a missing file counts as success.
            bool reload();
            // Writes the values when a change is pending; a failed write is ignored.
            void saveIfNeeded();

            // The value held for the key, if any.
            std::optional<juce::String> find (const juce::String& key) const;
            // A key not held yet goes after every key held.
            void set (const juce::String& key, const juce::String& value);

            juce::File file;
            bool loadedOk = true;
            bool needsWriting = false;
            juce::CriticalSection& lock;

        private:
            // What stat tells of the file: any write or replacement changes some of it.
            struct Stamp
            {
                bool exists = false;
                juce::uint64 device = 0, inode = 0;
                juce::int64 size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0,
                            changedSeconds = 0, changedNanoseconds = 0;

                bool operator== (const Stamp&) const noexcept;
            };

            static Stamp stampOf (const juce::File&);

            // Keys in the order first held. A key or value is either bytes of the file last
            // read in the form JUCE writes (`text`; a value's entities are decoded when it is
            // asked for) or, with ownedBit set in its offset, a string of `strings`. A file of
            // many keys is taken in with no string and no index made per key: the few keys a
            // plug-in asks for are looked up from the end, where a later duplicate lies.
            using Entry = settings_text::RawValue;
            static constexpr juce::uint32 ownedBit = 0x80000000u;

            std::string_view keyOf (const Entry&) const;
            juce::String keyStringOf (const Entry&) const;
            juce::String valueOf (const Entry&) const;
            const Entry* findEntry (std::string_view key) const;
            void own (juce::uint32& at, juce::uint32& length, juce::String);
            // Each key once, where it was first held, with the value held last.
            void dropShadowedDuplicates();
            // Merges a read's keys into those held: `incoming` refers to `newText` (the text
            // now read in the form JUCE writes, or empty) or to strings already owned.
            void merge (std::vector<Entry> incoming, juce::MemoryBlock newText);

            std::vector<Entry> entries;
            std::vector<juce::String> strings;
            juce::MemoryBlock text;
            // The file as it was when last read in full, once its stamp was old enough to tell
            // any later change.
            std::optional<Stamp> readStamp;
        };

        void openFiles();

        juce::File userFile, allUsersFile;
        std::unique_ptr<SettingsFile> user, allUsers;

        JUCE_DECLARE_NON_COPYABLE (PreferenceManager)
    };
}
