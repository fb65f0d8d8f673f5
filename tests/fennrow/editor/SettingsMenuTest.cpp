/*
 * Drives the settings combo of an open editor and checks what a choice sets off: the stored
 * preference, the size parameter as the host sees it, the window's size message and the calls to
 * the launcher. A test calls openAt first, because it creates the two recorders that choose
 * clears. As choose clears them before it picks an item, what they hold afterwards belongs to that
 * choice alone. Item ids 1 to 3 stand for the size indices 0 to 2 and the parameter values 0, 0.5
 * and 1.
 */
#include "EditorRig.h"

#include <support/BuiltManuals.h>

namespace fennrow::test
{
namespace
{
    class SettingsMenu : public ::testing::Test
    {
    protected:
        // Opens the editor at a size; the recorder hears the host's side from then on.
        void openAt (int sizeIndex)
        {
            // Must come before opening: an editor takes its size when it opens and does not follow
            // the parameter later.
            rig.setSizeIndex (sizeIndex);
            host = std::make_unique<HostRecorder> (rig.processor, rig.parameter ("GlobalUISize"));
            rig.open (false);
            // Can only be attached once the view exists, and has to be before the messages run, or
            // the pass that follows opening would go uncounted.
            windowMessages = std::make_unique<ChangeCounter> (rig.view().editorInfo);
            EditorRig::settleMessages();
        }

        void choose (int itemId)
        {
            host->clear();
            windowMessages->count = 0;
            rig.chooseFromList (rig.view().settingsCombo, itemId);
            EditorRig::settleMessages();
        }

        float uiSize() { return rig.parameter ("GlobalUISize").getValue(); }

        // Declared first and so destroyed last: the two recorders below are attached to its
        // processor and view.
        EditorRig rig;
        std::unique_ptr<HostRecorder> host;
        std::unique_ptr<ChangeCounter> windowMessages;
    };

    TEST_F (SettingsMenu, ListsTheSizesTheManualAndTheVersionWithTheSizeInUseTicked)
    {
        openAt (1);
        const auto& list = rig.openList (rig.view().settingsCombo);
        EXPECT_EQ (list.kind, brivane::platform::DialogKind::menu);
        // In this text form brackets mark a heading, a dash a separator and an asterisk the ticked
        // item.
        EXPECT_EQ (menuItems (list.menu), juce::StringArray ({ "[UI Size]", "1 Small", "2 Medium *", "3 Large", "-",
                                                               "101 Open Manual", "102 v1.0.0" }));
        rig.dialogs->dismiss();
    }

    TEST_F (SettingsMenu, OnePassAfterOpeningWritesTheSizeInUse)
    {
        openAt (1);
        EXPECT_EQ (rig.view().settingsCombo.getSelectedId(), 2);
        EXPECT_EQ (rig.preference ("GlobalUISize"), "Medium");
        EXPECT_FLOAT_EQ (uiSize(), 0.5f);
        EXPECT_EQ (host->count ("change"), 1);
        // Only the pass's: the view's first announcement comes before anyone listens, and a
        // broadcaster without listeners posts nothing.
        EXPECT_EQ (windowMessages->count, 1);
        // 978 * 0.875 = 855.75, cut to 855.
        EXPECT_EQ (rig.editor->getWidth(), 855);

        // And nothing more.
        dispatchMessagesFor (50);
        // The wait gives a late or repeated pass time to show up, so the count still being 1 means
        // that there was just one.
        EXPECT_EQ (host->count ("change"), 1);
    }

    TEST_F (SettingsMenu, ChoosingLargeWritesItResizesAndLeavesItTicked)
    {
        openAt (0);
        choose (3);

        EXPECT_EQ (rig.preference ("GlobalUISize"), "Large");
        EXPECT_FLOAT_EQ (uiSize(), 1.0f);
        // One choice must reach the host as a single change, without a step through another value.
        ASSERT_EQ (host->values.size(), 1u);
        EXPECT_FLOAT_EQ (host->values[0], 1.0f);
        EXPECT_EQ (windowMessages->count, 1);
        EXPECT_EQ (rig.editor->getWidth(), 978);
        EXPECT_EQ (rig.editor->getHeight(), 615);
        EXPECT_TRUE (rig.view().getTransform() == juce::AffineTransform::scale (1.0f));
        EXPECT_EQ (rig.view().editorInfo.currentIndex, 2);

        // Opened afresh, so the tick is read from a list built after the choice.
        const auto& list = rig.openList (rig.view().settingsCombo);
        EXPECT_TRUE (menuItems (list.menu).contains ("3 Large *"));
        rig.dialogs->dismiss();
    }

    TEST_F (SettingsMenu, TheTickedSizeAgainDoesNothing)
    {
        openAt (1);
        choose (2);
        // Item 2 is already selected at size index 1, so nothing changes and no pass runs. The
        // manual and version items differ: they do bring a pass, with the size unchanged.
        EXPECT_EQ (host->count ("change"), 0);
        EXPECT_EQ (windowMessages->count, 0);
    }

    TEST_F (SettingsMenu, OpenManualRevealsTheFileOrItsFolderOrNothingThenOnePassWithTheSameValues)
    {
        const auto manual = rig.folders.data().getChildFile ("doc/Brivane/Brivane Fennrow/Brivane Fennrow Manual.pdf");
        EXPECT_EQ (FennrowEditor::manualFile (rig.processor.getPluginCore().getProductInfo()), manual);

        // The file itself is revealed if it exists, else its folder, else nothing; an empty string
        // stands for no call at all.
        const struct
        {
            bool folder, file;
            juce::String revealed;
        } cases[] { { true, true, manual.getFullPathName() },
                    { true, false, manual.getParentDirectory().getFullPathName() },
                    { false, false, {} } };

        openAt (1);
        for (const auto& c : cases)
        {
            // Each case starts without the folder, so nothing from the case before it, such as the
            // manual file, can decide the result.
            manual.getParentDirectory().deleteRecursively();
            if (c.folder)
                manual.getParentDirectory().createDirectory();
            if (c.file)
                manual.replaceWithText ("%PDF-1.4");
            // The launcher's record is not among those that choose clears, so calls would add up
            // over the cases.
            rig.launcher.calls.clear();

            choose (FennrowEditor::openManualId);

            if (c.revealed.isEmpty())
            {
                EXPECT_TRUE (rig.launcher.calls.empty());
            }
            else
            {
                ASSERT_EQ (rig.launcher.calls.size(), 1u) << c.revealed;
                EXPECT_EQ (rig.launcher.calls[0].action, RecordingLauncher::Action::reveal);
                EXPECT_EQ (rig.launcher.calls[0].target, c.revealed);
            }
            // The selection is back on the size item and does not stay on the manual's, so the
            // pass writes 0.5 and Medium again.
            EXPECT_EQ (rig.view().settingsCombo.getSelectedId(), 2);
            ASSERT_EQ (host->values.size(), 1u) << c.revealed;
            EXPECT_FLOAT_EQ (host->values[0], 0.5f);
            EXPECT_EQ (rig.preference ("GlobalUISize"), "Medium");
            EXPECT_EQ (rig.editor->getWidth(), 855);
        }
    }

    TEST_F (SettingsMenu, OpenManualShowsTheFolderOfTheInstalledManual)
    {
        // Has to be in place before the choice, since the item looks for the manual at that
        // moment.
        brivane::test::installBuiltManual ("Brivane Fennrow");
        openAt (1);
        choose (FennrowEditor::openManualId);
        EXPECT_TRUE (brivane::test::revealedTheInstalledManual (rig.launcher, "Brivane Fennrow"));
    }

    TEST_F (SettingsMenu, TheVersionItemOnlyBringsOnePass)
    {
        openAt (2);
        choose (FennrowEditor::versionId);

        EXPECT_TRUE (rig.launcher.calls.empty());
        // Size index 2 is item 3: the version item does not stay selected, and the single pass
        // repeats the value 1.
        EXPECT_EQ (rig.view().settingsCombo.getSelectedId(), 3);
        ASSERT_EQ (host->values.size(), 1u);
        EXPECT_FLOAT_EQ (host->values[0], 1.0f);
        EXPECT_EQ (rig.preference ("GlobalUISize"), "Large");
    }

    TEST_F (SettingsMenu, TheNextEditorOpensAtTheChosenSize)
    {
        openAt (0);
        choose (2);
        windowMessages.reset(); // it listens to the editor about to close
        rig.close();
        EXPECT_EQ (rig.open().getWidth(), 855);

        // The preference makes it the default of the parameter for later instances.
        BrivaneFennrowAudioProcessor later;
        // A new processor that nobody has set a value on: its default of 0.5 can only stem from
        // the Medium stored above.
        auto& parameter = *later.getPluginCore().getParameterTree().getParameter ("GlobalUISize");
        EXPECT_FLOAT_EQ (parameter.getDefaultValue(), 0.5f);
    }
}
}
