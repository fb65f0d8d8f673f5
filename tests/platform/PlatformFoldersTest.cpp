/*
 * Compares the folder lookups with expected paths, first with the XDG variables leading into a
 * test tree, then with them unset or unusable. Variables change between calls within one test, so
 * a lookup that kept its first answer would fail here.
 */
#include <gtest/gtest.h>
#include <platform/PlatformFolders.h>
#include <support/TestFolders.h>

#include <pwd.h>
#include <unistd.h>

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
    // A relative entry is passed over without ending the search, so /first/abs is expected and not
    // the default folder.
    setenv ("XDG_CONFIG_DIRS", "relative:/first/abs:/second/abs", 1);

    EXPECT_EQ (platform::userDataFolder(), home.getChildFile (".local/share"));
    EXPECT_EQ (platform::userConfigFolder(), home.getChildFile (".config"));
    EXPECT_EQ (platform::systemConfigFolder(), juce::File ("/first/abs"));

    unsetenv ("XDG_CONFIG_DIRS");
    EXPECT_EQ (platform::systemConfigFolder(), juce::File ("/etc/xdg"));

    // HOME empty or relative: the account's own home, not the root or the host's folder.
    const auto* entry = getpwuid (getuid());
    ASSERT_NE (entry, nullptr);
    // getpwuid reads the account database rather than HOME, so this expected path holds while the
    // loop changes HOME.
    const juce::File account (juce::String::fromUTF8 (entry->pw_dir));
    // Was still relative from above; with it unset, neither user folder has an XDG variable left
    // and the fallback rests on the home folder alone.
    unsetenv ("XDG_CONFIG_HOME");
    for (const char* value : { "", "relative/home", "." })
    {
        const test::ScopedEnvironmentVariable variable ("HOME", value);
        EXPECT_EQ (platform::userDataFolder(), account.getChildFile (".local/share")) << "HOME=" << value;
        EXPECT_EQ (platform::userConfigFolder(), account.getChildFile (".config")) << "HOME=" << value;
        EXPECT_EQ (platform::userLv2Folder(), account.getChildFile (".lv2")) << "HOME=" << value;
    }
}
