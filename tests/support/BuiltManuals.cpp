/*
 * Resolves a product's manual in the build and in the user's data folder, copies the one to the
 * other, and checks a recorded launch against both. The copy and the check share installedManual,
 * so both must run under the same data folder.
 */
#include "BuiltManuals.h"

#include <platform/Launcher.h>
#include <platform/PlatformFolders.h>

namespace brivane::test
{
juce::File builtManual (const juce::String& productName)
{
    return juce::File (BRIVANE_INSTALL_DOCS).getChildFile (productName).getChildFile (productName + " Manual.pdf");
}

namespace
{
    juce::File installedManual (const juce::String& productName)
    {
        return platform::userDataFolder().getChildFile ("doc/Brivane").getChildFile (productName).getChildFile (productName + " Manual.pdf");
    }
}

juce::File installBuiltManual (const juce::String& productName)
{
    const auto manual = installedManual (productName);
    manual.getParentDirectory().createDirectory();
    // The whole folder is copied, so anything the build put beside the manual arrives too.
    builtManual (productName).getParentDirectory().copyDirectoryTo (manual.getParentDirectory());
    return manual;
}

::testing::AssertionResult revealedTheInstalledManual (const RecordingLauncher& launcher, const juce::String& productName)
{
    const auto manual = installedManual (productName);
    // Also guards front() below, which needs a non-empty list.
    if (launcher.calls.size() != 1)
        return ::testing::AssertionFailure() << launcher.calls.size() << " launches";
    const auto& call = launcher.calls.front();
    if (call.action != RecordingLauncher::Action::reveal || call.target != manual.getFullPathName())
        return ::testing::AssertionFailure() << "launched " << call.target << " (action " << (int) call.action << ")";
    // Asks the platform which folder it would show, so a correct target can still fail here.
    const auto shown = platform::folderToReveal (juce::File (call.target));
    if (shown != manual.getParentDirectory())
        return ::testing::AssertionFailure() << "the file manager would show " << shown.getFullPathName();
    // Compares contents, so a different file under the right name fails.
    if (! shown.getChildFile (productName + " Manual.pdf").hasIdenticalContentTo (builtManual (productName)))
        return ::testing::AssertionFailure() << "the folder shown holds no manual the build set";
    return ::testing::AssertionSuccess();
}
}
