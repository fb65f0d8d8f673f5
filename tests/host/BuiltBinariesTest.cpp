/*
 * Plants renamed copies of each built LV2 bundle where a user's own installs would lie, then
 * compares what two kinds of host format find. A plain JUCE format has to report the planted name,
 * which proves the trap works; the format from makeLv2FormatForBuiltBundles has to report the
 * built name and load the built library. Both lookups run inside a capture of standard error, so
 * lilv's duplicate warning is checked as well.
 */
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

using namespace brivane::test;

// A user who installed an older build keeps it in ~/.lv2, or in a folder LV2_PATH names,
// and lilv keeps the first bundle it meets for a URI: the host tests must still load the
// bundle the build has just made.
namespace
{
    // What `action` writes to the process's standard error (lilv's warnings go there).
    juce::String standardErrorOf (const std::function<void()>& action)
    {
        const juce::TemporaryFile capture;
        // Flushed before each switch of the descriptor, so that buffered text lands on the side it
        // was written for.
        std::fflush (stderr);
        // This duplicate keeps the original stream reachable once dup2 has replaced descriptor 2.
        const int saved = dup (STDERR_FILENO);
        const int file = open (capture.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2 (file, STDERR_FILENO);
        close (file);
        action();
        std::fflush (stderr);
        dup2 (saved, STDERR_FILENO);
        close (saved);
        return capture.getFile().loadFileAsString();
    }

    // Gives an empty string when the format finds nothing for the binary.
    juce::String describedName (juce::LV2PluginFormat& format, const PluginBinary& binary)
    {
        format.searchPathsForPlugins (juce::FileSearchPath (juce::File (binary.lv2Bundle).getParentDirectory().getFullPathName()),
                                      false, false);
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, binary.fileOrIdentifier);
        return found.isEmpty() ? juce::String() : found[0]->name;
    }
}

TEST (BuiltBinaries, Lv2CopiesTheUserInstalledDoNotShadowTheBuiltOnes)
{
    for (const auto& binary : builtLv2Binaries())
    {
        SCOPED_TRACE (binary.target);
        const juce::File bundle (binary.lv2Bundle), library = lv2Library (binary);
        ASSERT_TRUE (library.existsAsFile());

        juce::String builtName;
        {
            auto format = makeLv2FormatForBuiltBundles();
            builtName = describedName (*format, binary);
        }
        // Two failed lookups would both give empty names and compare equal further down.
        ASSERT_TRUE (builtName.isNotEmpty());

        // Declared before the variables, so the folder outlives the settings that point into it.
        const TemporaryFolder user;
        const auto home = user.get().getChildFile ("home"), lv2Path = user.get().getChildFile ("lv2");
        ASSERT_TRUE (home.getChildFile (".lv2").createDirectory() && lv2Path.createDirectory());
        ASSERT_TRUE (plantRenamedCopy (bundle, home.getChildFile (".lv2"), builtName, "Stale " + builtName));
        ASSERT_TRUE (plantRenamedCopy (bundle, lv2Path, builtName, "Stale " + builtName));
        const ScopedEnvironmentVariable homeVariable ("HOME", home.getFullPathName()), pathVariable ("LV2_PATH", lv2Path.getFullPathName());

        // The planted copy does shadow the build for JUCE's hosting as it comes.
        const auto warnings = standardErrorOf ([&]
        {
            juce::LV2PluginFormat plain;
            EXPECT_EQ (describedName (plain, binary), "Stale " + builtName);
        });
        EXPECT_TRUE (warnings.contains ("Duplicate plugin")) << warnings;

        // Declared outside the lambda because the same format creates the instance after the
        // capture ends.
        std::unique_ptr<juce::LV2PluginFormat> format;
        const auto isolatedWarnings = standardErrorOf ([&]
        {
            format = makeLv2FormatForBuiltBundles();
            EXPECT_EQ (describedName (*format, binary), builtName);
        });
        EXPECT_FALSE (isolatedWarnings.contains ("Duplicate plugin")) << isolatedWarnings;
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, binary.fileOrIdentifier);
        ASSERT_FALSE (found.isEmpty());
        juce::String error;
        auto instance = format->createInstanceFromDescription (*found[0], 44100.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        EXPECT_EQ (instance->getName(), builtName);
        // The list must hold the built library's path alone: a planted copy loaded instead of it,
        // or beside it, fails here.
        EXPECT_EQ (loadedCopiesOf (library.getFileName()), juce::StringArray (library.getFullPathName()));
    }
}
