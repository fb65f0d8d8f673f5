#include <gtest/gtest.h>
#include <platform/PlatformFolders.h>
#include <support/TestFolders.h>

using namespace brivane;

TEST (PlatformFolders, FollowTheXdgVariables)
{
    test::ScopedXdgFolders folders;
    EXPECT_EQ (platform::userDataFolder(), folders.data());
    EXPECT_EQ (platform::userConfigFolder(), folders.config());
    EXPECT_EQ (platform::systemConfigFolder(), folders.systemConfig());
    EXPECT_EQ (platform::audioPresetsFolder(), folders.data().getChildFile ("Audio/Presets"));
    // Where the install command puts each product's documents.
    EXPECT_EQ (platform::applicationsFolder(), folders.data().getChildFile ("doc"));
}

TEST (PlatformFolders, FallBackWhenUnsetOrRelative)
{
    test::ScopedXdgFolders folders;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    unsetenv ("XDG_DATA_HOME");
    setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    setenv ("XDG_CONFIG_DIRS", "relative:/first/abs:/second/abs", 1);

    EXPECT_EQ (platform::userDataFolder(), home.getChildFile (".local/share"));
    EXPECT_EQ (platform::userConfigFolder(), home.getChildFile (".config"));
    EXPECT_EQ (platform::systemConfigFolder(), juce::File ("/first/abs"));

    unsetenv ("XDG_CONFIG_DIRS");
    EXPECT_EQ (platform::systemConfigFolder(), juce::File ("/etc/xdg"));
}
