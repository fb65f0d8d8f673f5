#include "TestFolders.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace brivane::test
{
namespace
{
    // Test processes run side by side: a name checked for existence could be taken by
    // another process before it is created, so the name carries this process's id.
    juce::File freshTemporaryFolder (const juce::File& temp = juce::File::getSpecialLocation (juce::File::tempDirectory))
    {
        static std::atomic<int> counter { 0 };
        for (;;)
        {
            auto folder = temp.getChildFile ("brivane-test-" + juce::String ((int) getpid()) + "-"
                                             + juce::String (counter++) + "-"
                                             + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
            if (! folder.exists() && folder.createDirectory().wasOk())
                return folder;
        }
    }

    // Makes the folder and gives its path.
    juce::String made (const juce::File& folder)
    {
        folder.createDirectory();
        return folder.getFullPathName();
    }
}

TemporaryFolder::TemporaryFolder() : folder (freshTemporaryFolder()) {}

TemporaryFolder::TemporaryFolder (const juce::File& parent) : folder (freshTemporaryFolder (parent)) {}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable (const char* n, const juce::String& value) : name (n)
{
    if (const auto* old = std::getenv (name))
        previous = old;
    setenv (name, value.toRawUTF8(), 1);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (previous)
        setenv (name, previous->c_str(), 1);
    else
        unsetenv (name);
}

ScopedXdgFolders::ScopedXdgFolders()
    : dataHome ("XDG_DATA_HOME", made (data())),
      configHome ("XDG_CONFIG_HOME", made (config())),
      configDirs ("XDG_CONFIG_DIRS", made (systemConfig()))
{
}

ScopedXdgFolders::~ScopedXdgFolders() = default;
}
