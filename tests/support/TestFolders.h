#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace brivane::test
{
    // A new empty folder, removed with all it holds when this goes.
    class TemporaryFolder
    {
    public:
        TemporaryFolder();
        // The same in `parent` in place of the system's temporary folder.
        explicit TemporaryFolder (const juce::File& parent);
        ~TemporaryFolder();

        TemporaryFolder (const TemporaryFolder&) = delete;
        TemporaryFolder& operator= (const TemporaryFolder&) = delete;

        const juce::File& get() const noexcept { return folder; }

    private:
        juce::File folder;
    };

    // Sets an environment variable for its lifetime (main thread, no other thread reading).
    class ScopedEnvironmentVariable
    {
    public:
        ScopedEnvironmentVariable (const char* name, const juce::String& value);
        ~ScopedEnvironmentVariable();

        ScopedEnvironmentVariable (const ScopedEnvironmentVariable&) = delete;
        ScopedEnvironmentVariable& operator= (const ScopedEnvironmentVariable&) = delete;

    private:
        const char* name;
        std::optional<std::string> previous;
    };

    // A fresh temporary tree with XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS
    // pointing into it, so no test touches the real home folder. Restores the
    // variables and removes the tree when it goes.
    class ScopedXdgFolders
    {
    public:
        ScopedXdgFolders();
        ~ScopedXdgFolders();

        ScopedXdgFolders (const ScopedXdgFolders&) = delete;
        ScopedXdgFolders& operator= (const ScopedXdgFolders&) = delete;

        const juce::File& root() const       { return rootFolder.get(); }
        juce::File data() const              { return rootFolder.get().getChildFile ("data"); }
        juce::File config() const            { return rootFolder.get().getChildFile ("config"); }
        juce::File systemConfig() const      { return rootFolder.get().getChildFile ("etc-xdg"); }

    private:
        TemporaryFolder rootFolder;
        ScopedEnvironmentVariable dataHome, configHome, configDirs;
    };
}
