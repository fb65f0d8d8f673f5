#pragma once

#include <core/ModuleInterfaces.h>

#include <juce_data_structures/juce_data_structures.h>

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
    // per key with "name" and "val"), read through the nesting guard of SafeXml rather
    // than JUCE's own loader, which recurses once per level. Keys missing from the
    // per-user file are read from the all-users file of the same name.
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

            // Merges the file's keys into the values held; a missing file counts as success.
            bool reload();
            // Writes the values when a change is pending; a failed write is ignored.
            void saveIfNeeded();

            juce::File file;
            juce::PropertySet values { false };
            bool loadedOk = true;
            bool needsWriting = false;
            juce::CriticalSection& lock;
        };

        void openFiles();

        juce::File userFile, allUsersFile;
        std::unique_ptr<SettingsFile> user, allUsers;

        JUCE_DECLARE_NON_COPYABLE (PreferenceManager)
    };
}
