#include "PlatformFolders.h"

#include <climits>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace brivane::platform
{
namespace
{
    // HOME only when it is an absolute path: an empty one put the folders at the root of the
    // file system, a relative one wherever the host was started. Else the account's own.
    juce::File home()
    {
        const auto value = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        if (value.startsWithChar ('/'))
            return juce::File (value);
        if (const auto* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
            return juce::File (juce::String::fromUTF8 (entry->pw_dir));
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    // XDG says relative values are invalid and must be ignored.
    juce::File fromVariable (const char* name, const juce::File& fallback)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (name, {});
        if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
            return juce::File (value);
        return fallback;
    }
}

juce::File userDataFolder()   { return fromVariable ("XDG_DATA_HOME", home().getChildFile (".local/share")); }
juce::File userConfigFolder() { return fromVariable ("XDG_CONFIG_HOME", home().getChildFile (".config")); }

juce::File systemConfigFolder()
{
    const auto dirs = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_DIRS", {});
    for (const auto& entry : juce::StringArray::fromTokens (dirs, ":", {}))
        if (entry.isNotEmpty() && juce::File::isAbsolutePath (entry))
            return juce::File (entry);
    return juce::File ("/etc/xdg");
}

juce::File applicationsFolder() { return userDataFolder().getChildFile ("doc"); }

juce::File audioPresetsFolder() { return userDataFolder().getChildFile ("Audio").getChildFile ("Presets"); }

juce::File userVst3Folder() { return home().getChildFile (".vst3"); }
juce::File userVst2Folder() { return home().getChildFile (".vst"); }
juce::File userLv2Folder()  { return home().getChildFile (".lv2"); }

juce::File canonicalFile (const juce::File& file)
{
    char resolved[PATH_MAX];
    if (file.getFullPathName().isNotEmpty() && ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::String::fromUTF8 (resolved));
    return file;
}
}
