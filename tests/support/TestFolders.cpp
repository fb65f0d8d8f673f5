#include "TestFolders.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace brivane::test
{
namespace
{
    const char* const variables[] { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS" };
}

namespace
{
    // Test processes run side by side: a name checked for existence could be taken by
    // another process before it is created, so the name carries this process's id.
    juce::File freshTemporaryFolder()
    {
        static std::atomic<int> counter { 0 };
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        for (;;)
        {
            auto folder = temp.getChildFile ("brivane-test-" + juce::String ((int) getpid()) + "-"
                                             + juce::String (counter++) + "-"
                                             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
            if (! folder.exists() && folder.createDirectory().wasOk())
                return folder;
        }
    }
}

ScopedXdgFolders::ScopedXdgFolders()
    : rootFolder (freshTemporaryFolder())
{
    data().createDirectory();
    config().createDirectory();
    systemConfig().createDirectory();

    for (auto* name : variables)
        if (const char* value = std::getenv (name))
            previous.set (name, value);

    setenv ("XDG_DATA_HOME", data().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", config().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_DIRS", systemConfig().getFullPathName().toRawUTF8(), 1);
}

ScopedXdgFolders::~ScopedXdgFolders()
{
    for (auto* name : variables)
    {
        if (previous.containsKey (name))
            setenv (name, previous[name].toRawUTF8(), 1);
        else
            unsetenv (name);
    }
    rootFolder.deleteRecursively();
}
}
