#include "TestFolders.h"

#include <cstdlib>

namespace brivane::test
{
namespace
{
    const char* const variables[] { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS" };
}

ScopedXdgFolders::ScopedXdgFolders()
    : rootFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("brivane-test", {}, false))
{
    rootFolder.createDirectory();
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
