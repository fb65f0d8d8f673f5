/*
 * Saves a preset to a path that cannot be written and checks that this gives exactly one warning
 * message, which has no owner window and is read back from the scripted dialogs.
 */
#include <core/PresetManager.h>

#include <support/ScriptedDialogs.h>
#include <support/TestFactory.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

namespace brivane
{
namespace
{
    TEST (PresetManager, SaveFailureWarnsThroughTheDialogsServiceCentredOnTheScreen)
    {
        test::ScopedXdgFolders folders;
        test::ScriptedDialogs dialogs;
        auto info = test::testProductInfo (CoreRevision::vintage);
        PreferenceManager preferences (info);
        PresetManager presets (info, preferences);

        // The target's parent is a regular file, so the save must fail whatever rights the test
        // runs with.
        const auto blocker = folders.root().getChildFile ("NotAFolder");
        blocker.replaceWithText ("x");
        presets.savePreset (blocker.getChildFile ("Mine.brv"));

        ASSERT_EQ (dialogs.count(), 1);
        const auto& request = dialogs.last();
        EXPECT_EQ (request.kind, platform::DialogKind::message);
        EXPECT_EQ (request.owner, nullptr);
        EXPECT_EQ (request.icon, platform::DialogIcon::warning);
        EXPECT_EQ (request.title, "Brivane Testrow.");
        EXPECT_EQ (request.message, kPresetSaveFailedMessage);
    }
}
}
