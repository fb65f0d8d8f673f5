#include "ControlsTestSupport.h"

#include <support/RecordingLauncher.h>
#include <support/ScriptedDialogs.h>
#include <support/SpecialFiles.h>
#include <support/TestFolders.h>
#include <support/WalkProbe.h>

#include <platform/SafeFile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <unistd.h>

namespace brivane::test
{
namespace
{
    const juce::StringArray commands { "Load Default Preset", "Set Current Preset As Default", "Load Reset Preset",
                                       "Show User Presets Folder..." };

    class ToolbarTest : public ::testing::TestWithParam<CoreRevision>
    {
    protected:
        CoreRevision revision() const { return GetParam(); }

        // Writes a preset of this product below the preset folder ("User/a.brv").
        juce::File preset (const juce::String& relativePath) { return core.writePreset (relativePath); }
        juce::File root() { return core.presets().getRootPresetDirectory(); }

        // The toolbar, once its first walk of the tree has been handed over.
        PresetManagerToolbar& makeToolbar()
        {
            toolbar = std::make_unique<PresetManagerToolbar> (core.pluginCore());
            toolbar->setBounds (0, 0, 1204, 80);
            EXPECT_TRUE (dispatchUntil ([this] { return toolbar->walkRecord().handedOver > 0; }));
            return *toolbar;
        }

        // One 5-second look, waited for until the worker is done and has handed over what
        // it found.
        void tick()
        {
            toolbar->timerCallback();
            EXPECT_TRUE (dispatchUntil ([this] { return ! toolbar->walkPending(); }));
        }

        // The preset menu's items without the commands, as "Folder/Item".
        juce::StringArray presetItems()
        {
            auto texts = ScriptedDialogs::menuItemTexts (*toolbar->presetMenu.getRootMenu());
            for (const auto& c : commands)
                texts.removeString (c);
            return texts;
        }

        // Opens a menu of the toolbar (as Return on it does; a click does the same), through
        // the dialogs service.
        const platform::DialogRequest& openList (Brivane_ComboBox& menu)
        {
            const auto before = dialogs.count();
            menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            EXPECT_TRUE (dispatchUntil ([this, before] { return dialogs.count() > before; }));
            EXPECT_EQ (dialogs.pending().kind, platform::DialogKind::menu);
            return dialogs.pending();
        }

        // Chooses an item of a toolbar menu by its text ("Folder/Item") and lets the
        // toolbar hear of it.
        void choose (Brivane_ComboBox& menu, const juce::String& path)
        {
            const auto id = ScriptedDialogs::menuItemId (openList (menu).menu, path);
            ASSERT_NE (id, 0) << path;
            dialogs.chooseMenuItem (id);
            dispatchPendingMessages();
        }

        juce::String defaultPreset() { return core.core.getPreferenceManager().getPreference ("DefaultPreset", "none"); }

        // The toolbars' pacing clock, at `now` ms while it exists.
        struct ScopedClock
        {
            ScopedClock() { now = 0; PresetManagerToolbar::setClock (&read); }
            ~ScopedClock() { PresetManagerToolbar::setClock (nullptr); }
            static double read() { return now.load(); }
            static inline std::atomic<double> now { 0 };
        };

        ScopedXdgFolders folders; // a preset tree of the test's own
        ScriptedDialogs dialogs;
        RecordingLauncher launcher;
        TestCore core { revision() };
        // Stands still unless a test moves it: a walk that a busy machine kept waiting for a
        // second would otherwise pace the next.
        ScopedClock clock;
        std::unique_ptr<PresetManagerToolbar> toolbar;
    };

    TEST_P (ToolbarTest, PresetItemsAreNumberedInMenuOrderAndTheRootsOwnFilesLeftOut)
    {
        preset ("Factory/a.brv");
        preset ("Factory/B.brv");
        preset ("User/c.brv");
        preset ("x.brv");
        makeToolbar();

        EXPECT_EQ (presetItems(), juce::StringArray ({ "Factory/a", "Factory/B", "User/c" }));
        const auto& menu = *toolbar->presetMenu.getRootMenu();
        EXPECT_EQ (ScriptedDialogs::menuItemId (menu, "Factory/a"), 10000);
        EXPECT_EQ (ScriptedDialogs::menuItemId (menu, "Factory/B"), 10001);
        EXPECT_EQ (ScriptedDialogs::menuItemId (menu, "User/c"), 10002);
        EXPECT_EQ (toolbar->fileMenuTree.presetFiles.at (10002), root().getChildFile ("User/c.brv").getFullPathName());
        auto all = juce::StringArray ({ "Factory/a", "Factory/B", "User/c" });
        all.addArray (commands);
        EXPECT_EQ (ScriptedDialogs::menuItemTexts (menu), all);
    }

    TEST_P (ToolbarTest, FoldersAndFilesInterleaveWithoutRegardToCaseAndEmptyFoldersStayOut)
    {
        preset ("User/alpha.brv");
        preset ("User/Beta/d.brv");
        preset ("User/gamma.brv");
        preset ("User/LOUD.BRV");
        root().getChildFile ("User/notes.txt").replaceWithText ("x");
        root().getChildFile ("User/Text").createDirectory();
        root().getChildFile ("User/Text/readme.txt").replaceWithText ("x");
        preset ("User/Outer/Inner/deep.brv");
        root().getChildFile ("Factory").deleteRecursively();
        makeToolbar();

        EXPECT_EQ (presetItems(), juce::StringArray ({ "User/alpha", "User/Beta/d", "User/gamma", "User/LOUD",
                                                       "User/Outer/Inner/deep" }));
    }

    TEST_P (ToolbarTest, SubMenusCarryTheFoldersFullName)
    {
        preset ("User/Live.v2/e.brv");
        makeToolbar();
        EXPECT_EQ (presetItems(), juce::StringArray ("User/Live.v2/e"));
    }

    TEST_P (ToolbarTest, AFolderLinkBackIntoTheTreeEndsThereAndALinkOutsideIsFollowed)
    {
        preset ("Factory/a.brv");
        preset ("User/c.brv");
        juce::TemporaryFile outside;
        outside.getFile().getChildFile ("z.brv").getParentDirectory().createDirectory();
        core.presets().savePreset (outside.getFile().getChildFile ("z.brv"));
        ASSERT_EQ (::symlink (root().getFullPathName().toRawUTF8(), root().getChildFile ("User/loop").getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (root().getChildFile ("Factory").getFullPathName().toRawUTF8(),
                              root().getChildFile ("User/Factory again").getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (outside.getFile().getFullPathName().toRawUTF8(),
                              root().getChildFile ("User/elsewhere").getFullPathName().toRawUTF8()), 0);
        makeToolbar();

        EXPECT_EQ (presetItems(), juce::StringArray ({ "Factory/a", "User/c", "User/elsewhere/z", "User/Factory again/a" }));
        outside.getFile().deleteRecursively();
    }

    // Links listed before the folders they name, and two folders linking to each other:
    // every real folder keeps its place, each link shows what it names, and a link back
    // into the folders above ends there.
    TEST_P (ToolbarTest, AFolderLinkNeverHidesTheFolderItNames)
    {
        preset ("User/u.brv");
        preset ("User/A/a.brv");
        preset ("User/B/b.brv");
        const auto link = [this] (const juce::String& target, const juce::String& name)
        {
            return ::symlink (root().getChildFile (target).getFullPathName().toRawUTF8(),
                              root().getChildFile (name).getFullPathName().toRawUTF8()) == 0;
        };
        ASSERT_TRUE (link ("User", "A-link"));
        ASSERT_TRUE (link ("User/B", "User/A/ToB"));
        ASSERT_TRUE (link ("User/A", "User/B/ToA"));
        makeToolbar();

        EXPECT_EQ (presetItems().joinIntoString (", "), "A-link/A/a, A-link/A/ToB/b, A-link/B/b, A-link/B/ToA/a, A-link/u, "
                                                        "User/A/a, User/A/ToB/b, User/B/b, User/B/ToA/a, User/u");
    }

    TEST_P (ToolbarTest, TheCurrentPresetsNameTicksTheFirstItemOfThatName)
    {
        preset ("Factory/Same.brv");
        const auto user = preset ("User/Same.brv");
        makeToolbar();
        core.presets().loadPreset (user);
        dispatchPendingMessages();

        EXPECT_EQ (toolbar->presetMenu.getText(), "Same");
        EXPECT_EQ (toolbar->presetMenu.getSelectedId(), ScriptedDialogs::menuItemId (*toolbar->presetMenu.getRootMenu(), "Factory/Same"));
    }

    TEST_P (ToolbarTest, ChoosingAPresetLoadsItAndChoosingItAgainDoesNothing)
    {
        preset ("User/a.brv");
        const auto b = preset ("User/b.brv");
        preset ("Factory/Factory Reset.brv");
        makeToolbar();

        int loads = 0;
        struct Counter : public PresetManagerListener
        {
            explicit Counter (int& n) : count (n) {}
            void handlePresetLoad (juce::XmlElement*, bool) override { ++count; }
            void handlePresetSave (juce::XmlElement*, bool) override {}
            int& count;
        } counter (loads);
        dynamic_cast<PresetManager&> (core.presets()).addListener (&counter);

        choose (toolbar->presetMenu, "User/b");
        EXPECT_EQ (core.presets().getPresetPath(), b.getFullPathName());
        EXPECT_EQ (toolbar->presetMenu.getText(), "b");
        choose (toolbar->presetMenu, "User/b");
        EXPECT_EQ (loads, 1);
        choose (toolbar->presetMenu, "Load Reset Preset");
        choose (toolbar->presetMenu, "Load Reset Preset");
        EXPECT_EQ (loads, 3);
        dynamic_cast<PresetManager&> (core.presets()).removeListener (&counter);
    }

    TEST_P (ToolbarTest, SetAsDefaultAsksFirstAndOnlyChangeChangesIt)
    {
        const auto mine = preset ("User/Mine.brv");
        core.presets().loadPreset (mine);
        makeToolbar();

        for (auto answer : { "Cancel", "dismiss" })
        {
            choose (toolbar->presetMenu, "Set Current Preset As Default");
            ASSERT_TRUE (dialogs.hasPending());
            const auto& box = dialogs.pending();
            EXPECT_EQ (box.kind, platform::DialogKind::question);
            EXPECT_EQ (box.owner, toolbar.get());
            EXPECT_EQ (box.title, core.core.getProductInfo().qualifiedProductName());
            EXPECT_EQ (box.message, "Are you sure you want to change the default preset?");
            EXPECT_EQ (box.icon, platform::DialogIcon::none);
            ASSERT_EQ (box.buttons.size(), 2u);
            EXPECT_EQ (box.buttons[0].text, "Cancel");
            EXPECT_TRUE (box.buttons[0].isCancel);
            EXPECT_TRUE (box.buttons[0].onReturn);
            EXPECT_EQ (box.buttons[1].text, "Change");
            if (juce::String (answer) == "dismiss")
                dialogs.dismiss();
            else
                dialogs.press (answer);
            EXPECT_EQ (defaultPreset(), "none") << answer;
        }

        choose (toolbar->presetMenu, "Set Current Preset As Default");
        dialogs.press ("Change");
        EXPECT_EQ (defaultPreset(), mine.getFullPathName());
    }

    // After a click a menu keeps the keyboard focus. On the preset menu the arrow keys step
    // through the listed presets, one at a time or held down (several presses before the
    // loop runs), and stop at either end: none of them runs a command below the presets. On
    // the File menu, whose items are all commands, they do nothing.
    TEST_P (ToolbarTest, ArrowKeysOnAFocusedMenuStepThroughPresetsAndNeverRunACommand)
    {
        BRIVANE_REQUIRE_DISPLAY();
        preset ("Factory/a.brv");
        const auto b = preset ("User/b.brv");
        preset ("User/c.brv");
        // What "Load Default Preset" would load, outside the listed tree.
        const auto chosenDefault = folders.root().getChildFile ("Chosen.brv");
        core.presets().savePreset (chosenDefault);
        core.core.getPreferenceManager().setPreference ("DefaultPreset", chosenDefault.getFullPathName());
        core.presets().loadPreset (b);
        makeToolbar();
        TestWindow window (*toolbar);
        GuiDriver input;

        int saves = 0;
        struct SaveCounter : public PresetManagerListener
        {
            explicit SaveCounter (int& n) : count (n) {}
            void handlePresetLoad (juce::XmlElement*, bool) override {}
            void handlePresetSave (juce::XmlElement*, bool) override { ++count; }
            int& count;
        } counter (saves);
        dynamic_cast<PresetManager&> (core.presets()).addListener (&counter);

        const auto focusByClick = [&] (Brivane_ComboBox& menu)
        {
            input.click (menu);
            ASSERT_TRUE (dispatchUntil ([&] { return dialogs.hasPending(); }));
            dialogs.dismiss();
            dispatchPendingMessages();
            ASSERT_TRUE (menu.hasKeyboardFocus (false));
        };
        const auto press = [&] (Brivane_ComboBox& menu, int key, int times)
        {
            for (int i = 0; i < times; ++i)
                input.pressKey (menu, juce::KeyPress (key));
            dispatchPendingMessages();
        };

        focusByClick (toolbar->presetMenu);
        const auto requests = dialogs.count();
        const struct { int key, times; const char* name; } steps[] {
            { juce::KeyPress::downKey, 1, "c" },
            { juce::KeyPress::downKey, 8, "c" },
            { juce::KeyPress::upKey, 1, "b" },
            { juce::KeyPress::leftKey, 8, "a" },
            { juce::KeyPress::rightKey, 1, "b" },
        };
        for (const auto& step : steps)
        {
            press (toolbar->presetMenu, step.key, step.times);
            EXPECT_EQ (core.presets().getPresetName(), step.name) << step.key << " x " << step.times;
            EXPECT_EQ (toolbar->presetMenu.getText(), step.name);
        }

        focusByClick (toolbar->fileMenu);
        for (const int key : { juce::KeyPress::downKey, juce::KeyPress::upKey })
            press (toolbar->fileMenu, key, 3);

        EXPECT_EQ (dialogs.count(), requests + 1); // the File menu's own list only
        EXPECT_TRUE (launcher.calls.empty());
        EXPECT_EQ (saves, 0);
        EXPECT_EQ (core.presets().getPresetName(), "b");
        EXPECT_EQ (defaultPreset(), chosenDefault.getFullPathName());
        dynamic_cast<PresetManager&> (core.presets()).removeListener (&counter);
    }

    TEST_P (ToolbarTest, ADialogAnsweredAfterTheToolbarIsGoneDoesNothing)
    {
        preset ("User/a.brv");
        makeToolbar();
        choose (toolbar->presetMenu, "Set Current Preset As Default");
        choose (toolbar->fileMenu, "Load...");
        toolbar.reset();

        EXPECT_TRUE (dialogs.choose ({ root().getChildFile ("User/a.brv") }));
        EXPECT_TRUE (dialogs.press ("Change"));
        EXPECT_EQ (defaultPreset(), "none");
        EXPECT_NE (core.presets().getPresetName(), "a");
    }

    TEST_P (ToolbarTest, LoadOpensAChooserAtTheCurrentPresetAndActsAgainAfterACancel)
    {
        const auto a = preset ("User/a.brv");
        const auto b = preset ("User/b.brv");
        core.presets().loadPreset (a);
        makeToolbar();

        choose (toolbar->fileMenu, "Load...");
        const auto& chooser = dialogs.pending();
        EXPECT_EQ (chooser.kind, platform::DialogKind::openFile);
        EXPECT_EQ (chooser.title, "Load Preset");
        EXPECT_EQ (chooser.startFile, a);
        EXPECT_EQ (chooser.patterns, "*.brv");
        dialogs.choose ({});
        EXPECT_EQ (core.presets().getPresetPath(), a.getFullPathName());

        choose (toolbar->fileMenu, "Load...");
        dialogs.choose ({ b });
        EXPECT_EQ (core.presets().getPresetPath(), b.getFullPathName());
        EXPECT_FALSE (dialogs.hasPending());
    }

    TEST_P (ToolbarTest, SaveAsAddsTheExtensionListsTheNewPresetAndAsksBeforeReplacing)
    {
        const auto a = preset ("User/a.brv");
        core.presets().loadPreset (a);
        makeToolbar();

        choose (toolbar->fileMenu, "Save As...");
        EXPECT_EQ (dialogs.pending().kind, platform::DialogKind::saveFile);
        EXPECT_EQ (dialogs.pending().title, "Save Preset");
        EXPECT_EQ (dialogs.pending().patterns, "*.brv");
        dialogs.choose ({ root().getChildFile ("User/Fresh") });
        EXPECT_TRUE (dispatchUntil ([this] { return ! toolbar->walkPending(); }));

        const auto fresh = root().getChildFile ("User/Fresh.brv");
        EXPECT_TRUE (fresh.existsAsFile());
        EXPECT_EQ (core.presets().getPresetPath(), fresh.getFullPathName());
        EXPECT_EQ (toolbar->presetMenu.getText(), "Fresh");
        EXPECT_EQ (toolbar->presetMenu.getSelectedId(), ScriptedDialogs::menuItemId (*toolbar->presetMenu.getRootMenu(), "User/Fresh"));

        // The completed name exists: Cancel keeps it, Overwrite replaces it.
        const auto before = fresh.loadFileAsString();
        fresh.replaceWithText (before + " ");
        for (auto button : { "Cancel", "Overwrite" })
        {
            choose (toolbar->fileMenu, "Save As...");
            dialogs.choose ({ root().getChildFile ("User/Fresh") });
            ASSERT_EQ (dialogs.pending().kind, platform::DialogKind::question);
            EXPECT_TRUE (dialogs.pending().message.contains (fresh.getFullPathName()));
            dialogs.press (button);
            EXPECT_EQ (fresh.loadFileAsString(), juce::String (button) == "Cancel" ? before + " " : before);
        }
    }

    TEST_P (ToolbarTest, SaveWritesOnlyInThePresetFolderOrOverAPresetOfThisProduct)
    {
        makeToolbar();
        juce::TemporaryFile elsewhere;
        const auto folder = elsewhere.getFile();
        folder.createDirectory();

        // A restored project names a file of the user's outside the preset folders.
        const auto text = folder.getChildFile ("notes.txt");
        text.replaceWithText ("my own notes\n");
        juce::MemoryBlock original;
        text.loadFileAsData (original);
        juce::XmlElement state ("State");
        state.setAttribute (kPresetLocation, text.getFullPathName());
        core.core.handlePresetLoad (&state, true);
        dispatchPendingMessages();

        choose (toolbar->fileMenu, "Save - 'notes'");
        juce::MemoryBlock after;
        text.loadFileAsData (after);
        EXPECT_EQ (after, original);
        ASSERT_TRUE (dialogs.hasPending());
        EXPECT_EQ (dialogs.pending().kind, platform::DialogKind::message);
        EXPECT_EQ (dialogs.pending().icon, platform::DialogIcon::warning);
        EXPECT_EQ (dialogs.pending().message, kPresetSaveFailedMessage);
        dialogs.press ("OK");

        // A preset of this product loaded from anywhere can be saved over.
        const auto outsidePreset = folder.getChildFile ("Kept.brv");
        core.presets().savePreset (outsidePreset);
        const auto old = outsidePreset.loadFileAsString();
        hostSets (core, "ControlsLevel", 0.9f);
        dispatchPendingMessages();
        choose (toolbar->fileMenu, "Save - 'Kept'");
        EXPECT_NE (outsidePreset.loadFileAsString(), old);
        EXPECT_FALSE (dialogs.hasPending());
        folder.deleteRecursively();
    }

    TEST_P (ToolbarTest, ShowUserPresetsFolderCreatesItWhenMissingAndRevealsIt)
    {
        makeToolbar();
        const auto user = core.presets().getUserPresetDirectory();
        user.deleteRecursively();
        choose (toolbar->presetMenu, "Show User Presets Folder...");
        EXPECT_TRUE (user.isDirectory());
        ASSERT_EQ (launcher.calls.size(), 1u);
        EXPECT_EQ (launcher.calls[0].action, RecordingLauncher::Action::reveal);
        EXPECT_EQ (launcher.calls[0].target, user.getFullPathName());
    }

    TEST_P (ToolbarTest, TheTimerPicksUpNewFilesButNotWhileAListIsOpen)
    {
        preset ("User/b.brv");
        makeToolbar();
        EXPECT_EQ (toolbar->getTimerInterval(), 5000);

        // The list shown holds b; a file that sorts before it arrives meanwhile.
        const auto shownId = ScriptedDialogs::menuItemId (openList (toolbar->presetMenu).menu, "User/b");
        preset ("User/a.brv");
        toolbar->timerCallback();
        toolbar->changeListenerCallback (&core.presets());
        EXPECT_EQ (presetItems(), juce::StringArray ("User/b"));

        dialogs.chooseMenuItem (shownId);
        dispatchPendingMessages();
        EXPECT_EQ (core.presets().getPresetName(), "b");

        tick();
        EXPECT_EQ (presetItems(), juce::StringArray ({ "User/a", "User/b" }));
    }

    TEST_P (ToolbarTest, ThePreviousAndNextButtonsStepThroughTheFolder)
    {
        const auto a = preset ("User/a.brv");
        preset ("User/b.brv");
        core.presets().loadPreset (a);
        makeToolbar();
        toolbar->previousButton.triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (core.presets().getPresetName(), "b");
        EXPECT_EQ (toolbar->presetMenu.getText(), "b");
        toolbar->nextButton.triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (core.presets().getPresetName(), "a");
    }

    TEST_P (ToolbarTest, EachRevisionPlacesLabelsAndResetsTheFileMenuItsOwnWay)
    {
        makeToolbar();
        const auto vintage = revision() == CoreRevision::vintage;

        EXPECT_EQ (toolbar->fileMenu.getText(), vintage ? "File" : "");
        EXPECT_EQ (toolbar->previousButton.getButtonText(), vintage ? "<" : "Brivane_TextButton");
        EXPECT_EQ (toolbar->nextButton.getButtonText(), vintage ? ">" : "Brivane_TextButton");
        if (vintage)
        {
            EXPECT_EQ (toolbar->presetMenu.getBounds(), juce::Rectangle<int> (884, 15, 200, 24));
            EXPECT_EQ (toolbar->fileMenu.getBounds(), juce::Rectangle<int> (794, 15, 80, 24));
            EXPECT_EQ (toolbar->previousButton.getBounds(), juce::Rectangle<int> (1094, 15, 40, 24));
            EXPECT_EQ (toolbar->nextButton.getBounds(), juce::Rectangle<int> (1144, 15, 40, 24));
            EXPECT_EQ (pixel (snapshot (*toolbar), 1, 1), Colours::toolbar);
        }
        else
        {
            EXPECT_EQ (toolbar->presetMenu.getBounds(), juce::Rectangle<int> (921, 28, 235, 30));
            EXPECT_EQ (toolbar->fileMenu.getBounds(), juce::Rectangle<int> (871, 26, 25, 25));
            EXPECT_EQ (toolbar->previousButton.getBounds(), juce::Rectangle<int> (1159, 29, 25, 25));
            EXPECT_EQ (toolbar->nextButton.getBounds(), juce::Rectangle<int> (1159, 49, 25, 25));
            EXPECT_EQ (pixel (snapshot (*toolbar), 1, 1).getAlpha(), 0);
        }

        // A cancelled load leaves the File menu ready to act again.
        choose (toolbar->fileMenu, "Load...");
        dialogs.dismiss();
        EXPECT_EQ (toolbar->fileMenu.getSelectedId(), 0);
        EXPECT_EQ (toolbar->fileMenu.getText(), vintage ? "File" : "");
        choose (toolbar->fileMenu, "Load...");
        EXPECT_TRUE (dialogs.hasPending());
        dialogs.dismiss();
    }

    // Host threads restore state (and the current preset with it) while the editor's
    // toolbar rebuilds: the thread-sanitizer build shows any race on the preset path.
    TEST_P (ToolbarTest, RestoringHostStatesWhileTheToolbarRebuildsIsSafe)
    {
        const auto a = preset ("User/a.brv");
        const auto b = preset ("User/Some longer name, to make the text allocate.brv");
        makeToolbar();

        // A fixed number of restores on the host's thread while the toolbar rebuilds: each
        // restore posts a change, so waiting for an empty queue while they run could last for ever.
        std::atomic<bool> hostDone { false };
        std::thread host ([&] {
            juce::XmlElement state ("State");
            for (int i = 0; i < 400; ++i)
            {
                state.setAttribute (kPresetLocation, (i % 2 == 0 ? a : b).getFullPathName());
                core.core.handlePresetLoad (&state, true);
            }
            hostDone = true;
        });
        for (int rebuilds = 0; ! hostDone.load() || rebuilds < 20; ++rebuilds)
        {
            toolbar->buildPresetMenu();
            dispatchPendingMessages (1);
        }
        host.join();
        dispatchPendingMessages();
        EXPECT_TRUE (toolbar->presetMenu.getText() == "a" || toolbar->presetMenu.getText() == b.getFileNameWithoutExtension());
    }

    // A user's link can make the tree take seconds to walk: the toolbar is built and the
    // message loop goes on while the walk is held on its worker, and the menu then lists
    // what a walk lists.
    TEST_P (ToolbarTest, TheTreeIsWalkedOnAWorkerWhileTheMessageLoopGoesOn)
    {
        preset ("User/a.brv");
        preset ("Factory/Deep/b.brv");
        WalkProbe probe;
        WalkProbe::hold = true;
        toolbar = std::make_unique<PresetManagerToolbar> (core.pluginCore());

        ASSERT_TRUE (dispatchUntil ([] { return WalkProbe::entered > 0; }));
        EXPECT_FALSE (WalkProbe::onMessageThread);
        EXPECT_TRUE (toolbar->walkPending());
        EXPECT_EQ (presetItems(), juce::StringArray());
        EXPECT_EQ (toolbar->presetMenu.getText(), core.presets().getPresetName());
        bool ran = false;
        juce::MessageManager::callAsync ([&ran] { ran = true; });
        EXPECT_TRUE (dispatchUntil ([&ran] { return ran; }));

        WalkProbe::hold = false;
        ASSERT_TRUE (dispatchUntil ([this] { return toolbar->walkRecord().handedOver == 1; }));
        EXPECT_EQ (presetItems(), juce::StringArray ({ "Factory/Deep/b", "User/a" }));
        EXPECT_EQ (ScriptedDialogs::menuItemId (*toolbar->presetMenu.getRootMenu(), "User/a"), 10001);
        EXPECT_FALSE (toolbar->walkRecord().walkedOnMessageThread);
        EXPECT_FALSE (WalkProbe::onMessageThread);
    }

    // Closing the editor mid-walk ends the walk at its next folder, and nothing reaches the
    // toolbar that has gone.
    TEST_P (ToolbarTest, ClosingWhileAWalkRunsEndsItThere)
    {
        for (const auto* path : { "User/A/a.brv", "User/B/b.brv", "User/C/c.brv" })
            preset (path);
        WalkProbe probe;
        WalkProbe::hold = true;
        toolbar = std::make_unique<PresetManagerToolbar> (core.pluginCore());
        ASSERT_TRUE (dispatchUntil ([] { return WalkProbe::entered > 0; }));

        toolbar.reset();
        EXPECT_EQ (WalkProbe::entered, 1);
        dispatchPendingMessages();
    }

    // The 5-second look walks again only when something a walk lists changed: a preset or
    // a folder added, removed or renamed anywhere in the tree (a linked folder included), or
    // a link added or pointed elsewhere, or a folder above a link's target moved. So it is
    // whether the folders are watched, stamped (no watch to be had), or some of each.
    TEST_P (ToolbarTest, TheLookWalksAgainOnlyWhenTheTreeChanged)
    {
        TemporaryFolder outside;
        const auto elsewhere = outside.get().getChildFile ("above/elsewhere");
        const auto another = outside.get().getChildFile ("another");
        const auto link = [] (const juce::File& target, const juce::File& at)
        {
            at.deleteFile();
            ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
        };
        const struct
        {
            const char* change;
            std::function<void()> make;
            juce::StringArray listed;
        } cases[] {
            { "added deep", [this] { preset ("User/Deep/er/x.brv"); },
              { "Factory/f", "User/Deep/er/w", "User/Deep/er/x", "User/Linked/z", "User/u" } },
            { "removed", [this] { root().getChildFile ("User/u.brv").deleteFile(); },
              { "Factory/f", "User/Deep/er/w", "User/Linked/z" } },
            { "renamed", [this] {
                  root().getChildFile ("User/Deep/er/w.brv").moveFileTo (root().getChildFile ("User/Deep/er/v.brv")); },
              { "Factory/f", "User/Deep/er/v", "User/Linked/z", "User/u" } },
            { "folder added", [this] { preset ("User/New/n.brv"); },
              { "Factory/f", "User/Deep/er/w", "User/Linked/z", "User/New/n", "User/u" } },
            { "folder renamed", [this] {
                  root().getChildFile ("User/Deep").moveFileTo (root().getChildFile ("User/Zeep")); },
              { "Factory/f", "User/Linked/z", "User/u", "User/Zeep/er/w" } },
            { "link added", [this, &link, &another] { link (another, root().getChildFile ("User/Other")); },
              { "Factory/f", "User/Deep/er/w", "User/Linked/z", "User/Other/y", "User/u" } },
            { "added in a linked folder", [this, &elsewhere] {
                  core.presets().savePreset (elsewhere.getChildFile ("x.brv")); },
              { "Factory/f", "User/Deep/er/w", "User/Linked/x", "User/Linked/z", "User/u" } },
            { "link pointed elsewhere", [this, &link, &another] { link (another, root().getChildFile ("User/Linked")); },
              { "Factory/f", "User/Deep/er/w", "User/Linked/y", "User/u" } },
            { "folder above a link's target moved", [this, &outside, &elsewhere] {
                  outside.get().getChildFile ("above").moveFileTo (outside.get().getChildFile ("moved"));
                  elsewhere.createDirectory();
                  core.presets().savePreset (elsewhere.getChildFile ("q.brv")); },
              { "Factory/f", "User/Deep/er/w", "User/Linked/q", "User/u" } },
        };

        for (const std::optional<size_t> budget : { std::optional<size_t>(), std::optional<size_t> (0), std::optional<size_t> (3) })
        {
            platform::FolderStamps::setWatchBudget (budget);
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.change) + (budget ? ", " + juce::String ((int) *budget) + " watches" : ""));
                root().deleteRecursively();
                for (const auto& folder : { outside.get().getChildFile ("above"), outside.get().getChildFile ("moved"), another })
                    folder.deleteRecursively();
                elsewhere.createDirectory();
                another.createDirectory();
                core.presets().savePreset (elsewhere.getChildFile ("z.brv"));
                core.presets().savePreset (another.getChildFile ("y.brv"));
                preset ("Factory/f.brv");
                preset ("User/u.brv");
                preset ("User/Deep/er/w.brv");
                link (elsewhere, root().getChildFile ("User/Linked"));
                makeToolbar();

                tick();
                tick();
                EXPECT_EQ (toolbar->walkRecord().walks, 1);

                c.make();
                tick();
                EXPECT_EQ (toolbar->walkRecord().walks, 2);
                EXPECT_EQ (presetItems(), c.listed);
                tick();
                EXPECT_EQ (toolbar->walkRecord().walks, 2);
                toolbar.reset();
            }
        }
        platform::FolderStamps::setWatchBudget ({});
    }

    // A user may link a drive of many thousand folders into the tree: the look reads the
    // kernel's queue of changes to the folders it watches, and stats only the root and the
    // links (whose targets may change without a change in the tree). A link to a file is
    // watched on that file.
    TEST_P (ToolbarTest, TheLookStatsOnlyTheRootAndTheLinksToFolders)
    {
        TemporaryFolder outside;
        for (const auto* path : { "One/a.brv", "One/Two/b.brv", "Three/c.brv" })
        {
            outside.get().getChildFile (path).getParentDirectory().createDirectory();
            core.presets().savePreset (outside.get().getChildFile (path));
        }
        for (const auto* path : { "User/u.brv", "User/Deep/er/w.brv", "Factory/f.brv" })
            preset (path);
        ASSERT_EQ (::symlink (outside.get().getFullPathName().toRawUTF8(),
                              root().getChildFile ("User/Linked").getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::symlink (outside.get().getChildFile ("One/a.brv").getFullPathName().toRawUTF8(),
                              root().getChildFile ("User/l.brv").getFullPathName().toRawUTF8()), 0);
        makeToolbar();

        // Folders: the root, Factory, User, Deep, er, Linked, One, Two, Three; and the file l.brv names.
        EXPECT_EQ (toolbar->walkRecord().watched, 10);
        EXPECT_EQ (toolbar->walkRecord().statted, 2);
        EXPECT_EQ (presetItems(), juce::StringArray ({ "Factory/f", "User/Deep/er/w", "User/l", "User/Linked/One/a",
                                                       "User/Linked/One/Two/b", "User/Linked/Three/c", "User/u" }));
    }

    // A listing that lands while a list is open waits: the items behind the list keep
    // their ids until it closes.
    TEST_P (ToolbarTest, AListingThatLandsWhileAListIsOpenWaitsForItToClose)
    {
        preset ("User/b.brv");
        makeToolbar();
        WalkProbe probe;
        WalkProbe::hold = true;
        preset ("User/a.brv");
        toolbar->timerCallback();
        ASSERT_TRUE (dispatchUntil ([] { return WalkProbe::entered > 0; }));

        const auto shownId = ScriptedDialogs::menuItemId (openList (toolbar->presetMenu).menu, "User/b");
        WalkProbe::hold = false;
        ASSERT_TRUE (dispatchUntil ([this] { return ! toolbar->walkPending(); }));
        EXPECT_EQ (toolbar->walkRecord().walks, 2);
        EXPECT_EQ (presetItems(), juce::StringArray ("User/b"));
        EXPECT_EQ (ScriptedDialogs::menuItemId (*toolbar->presetMenu.getRootMenu(), "User/b"), shownId);

        dialogs.chooseMenuItem (shownId);
        dispatchPendingMessages();
        EXPECT_EQ (core.presets().getPresetName(), "b");
        tick();
        EXPECT_EQ (presetItems(), juce::StringArray ({ "User/a", "User/b" }));
    }

    // A folder may hold tens of thousands of entries. A walk asked to end (its worker going,
    // as when the editor closes) reads no further entry of the folder it was about to list,
    // and no further file of the folder it was going through.
    TEST_P (ToolbarTest, AWalkAskedToEndReadsNoFurtherEntryOrFile)
    {
        // Big: presets a000..., the folder m, presets n000...
        const auto big = root().getChildFile ("User/Big");
        const auto model = preset ("User/Big/m/x.brv");
        for (const auto* name : { "a", "n" })
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE (model.copyFileTo (big.getChildFile (name + juce::String (i).paddedLeft ('0', 3) + ".brv")));

        const struct { const char* heldAt; int filesReadThen; } cases[] {
            { "Big", 0 },  // before Big is listed
            { "m", 300 },  // between Big's files
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.heldAt);
            WalkProbe probe;
            WalkProbe::holdOnlyAt (c.heldAt);
            WalkProbe::hold = true;
            auto tree = std::make_shared<FileMenuTree>();
            tree->product = core.core.getProductInfo();
            auto worker = std::make_unique<platform::WalkWorker> ("Preset walk");
            worker->post ([tree, folder = root()] () mutable -> platform::WalkWorker::Delivery
            {
                juce::PopupMenu menu;
                int nextId = PresetManagerToolbar::firstPresetId;
                tree->findFiles (folder, menu, nextId, true);
                return {};
            });
            ASSERT_TRUE (dispatchUntil ([] { return WalkProbe::holding > 0; }));
            const int entries = tree->entriesRead, files = tree->filesRead;
            EXPECT_EQ (files, c.filesReadThen);

            worker.reset();
            EXPECT_EQ (tree->entriesRead, entries);
            EXPECT_EQ (tree->filesRead, files);
        }
    }

    // A menu of a hundred thousand presets takes the message thread a while to fill: the
    // 5-second look fills it again only for a new listing or another current preset, and
    // catches up on a preset change made while a list was open.
    TEST_P (ToolbarTest, TheMenusAreFilledAgainOnlyForANewListingOrAnotherPreset)
    {
        const auto a = preset ("User/a.brv");
        const auto b = preset ("User/b.brv");
        makeToolbar();
        const auto& record = toolbar->walkRecord();
        const int builds = record.menuBuilds;

        for (int i = 0; i < 3; ++i)
            tick();
        EXPECT_EQ (record.menuBuilds, builds);

        core.presets().loadPreset (b);
        dispatchPendingMessages();
        EXPECT_EQ (record.menuBuilds, builds + 1);
        EXPECT_EQ (toolbar->presetMenu.getText(), "b");
        tick();
        EXPECT_EQ (record.menuBuilds, builds + 1);

        openList (toolbar->presetMenu);
        core.presets().loadPreset (a);
        dispatchPendingMessages();
        toolbar->timerCallback();
        EXPECT_EQ (record.menuBuilds, builds + 1);
        dialogs.dismiss();
        dispatchPendingMessages();
        tick();
        EXPECT_EQ (record.menuBuilds, builds + 2);
        EXPECT_EQ (toolbar->presetMenu.getText(), "a");

        preset ("User/c.brv");
        tick();
        EXPECT_EQ (record.menuBuilds, builds + 3);
        EXPECT_EQ (presetItems(), juce::StringArray ({ "User/a", "User/b", "User/c" }));
        tick();
        EXPECT_EQ (record.menuBuilds, builds + 3);
    }

    // A linked tree may keep changing by itself. After a walk that took a second or more, a
    // change the look sees (and names in the record) waits until as long again has passed
    // since that walk ended, or until a save asks for a walk; after a shorter walk it never
    // waits.
    TEST_P (ToolbarTest, AfterALongWalkAChangeWaitsAsLongAgainUnlessASaveAsksForAWalk)
    {
        const struct
        {
            const char* ending;
            double took;  // ms, the first walk
            std::function<void()> end;
        } cases[] {
            { "the pause ends", 2000, [this] { ScopedClock::now = 4000; tick(); } },
            { "a save", 2000, [this] {
                  choose (toolbar->fileMenu, "Save As...");
                  dialogs.choose ({ root().getChildFile ("User/Fresh") });
                  ASSERT_TRUE (dispatchUntil ([this] { return ! toolbar->walkPending(); })); } },
            { "a short walk", 999, [] {} },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.ending);
            root().deleteRecursively();
            const auto model = preset ("User/u.brv");
            const auto deep = root().getChildFile ("User/Deep");
            deep.createDirectory();
            ScopedClock::now = 0;
            {
                WalkProbe probe;
                WalkProbe::hold = true;
                toolbar = std::make_unique<PresetManagerToolbar> (core.pluginCore());
                ASSERT_TRUE (dispatchUntil ([] { return WalkProbe::holding > 0; }));
                ScopedClock::now = c.took;
                WalkProbe::hold = false;
                ASSERT_TRUE (dispatchUntil ([this] { return toolbar->walkRecord().handedOver == 1; }));
            }
            const auto& record = toolbar->walkRecord();

            ScopedClock::now = c.took + 1;
            const auto added = deep.getChildFile ("x.brv");
            ASSERT_TRUE (model.copyFileTo (added));
            tick();
            EXPECT_EQ (record.lastChange(), added.getFullPathName());
            const auto waits = c.took >= 1000;
            if (waits)
            {
                EXPECT_EQ (record.walks, 1);
                EXPECT_GT (record.heldBack, 0);
                EXPECT_EQ (presetItems(), juce::StringArray ("User/u"));
                ScopedClock::now = 2 * c.took - 1;
                tick();
                EXPECT_EQ (record.walks, 1);
                c.end();
            }
            EXPECT_EQ (record.walks, 2);
            EXPECT_TRUE (presetItems().contains ("User/Deep/x"));
            toolbar.reset();
        }
    }

    // The User tree may take long to walk (a linked drive): the first listing shows the
    // Factory presets as soon as they are listed, to choose and step through, and the whole
    // tree once its walk ends. A later walk leaves the whole listing in place until it ends.
    TEST_P (ToolbarTest, TheFactoryPresetsShowWhileTheUserTreeIsStillWalked)
    {
        preset ("Factory/a.brv");
        preset ("Factory/b.brv");
        preset ("User/u.brv");
        WalkProbe probe;
        WalkProbe::holdOnlyAt ("User");
        WalkProbe::hold = true;
        toolbar = std::make_unique<PresetManagerToolbar> (core.pluginCore());
        toolbar->setBounds (0, 0, 1204, 80);
        const auto& record = toolbar->walkRecord();

        ASSERT_TRUE (dispatchUntil ([&record] { return record.partsHandedOver == 1 && WalkProbe::holding > 0; }));
        EXPECT_EQ (record.handedOver, 0);
        EXPECT_EQ (presetItems(), juce::StringArray ({ "Factory/a", "Factory/b" }));
        choose (toolbar->presetMenu, "Factory/b");
        EXPECT_EQ (core.presets().getPresetName(), "b");
        toolbar->nextButton.triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (core.presets().getPresetName(), "a");
        EXPECT_EQ (toolbar->presetMenu.getText(), "a");

        WalkProbe::hold = false;
        ASSERT_TRUE (dispatchUntil ([&record] { return record.handedOver == 1; }));
        EXPECT_EQ (presetItems(), juce::StringArray ({ "Factory/a", "Factory/b", "User/u" }));

        WalkProbe::hold = true;
        preset ("User/v.brv");
        toolbar->timerCallback();
        ASSERT_TRUE (dispatchUntil ([] { return WalkProbe::holding > 0; }));
        dispatchPendingMessages();
        EXPECT_EQ (presetItems(), juce::StringArray ({ "Factory/a", "Factory/b", "User/u" }));
        WalkProbe::hold = false;
        ASSERT_TRUE (dispatchUntil ([&record] { return record.handedOver == 2; }));
        EXPECT_EQ (presetItems(), juce::StringArray ({ "Factory/a", "Factory/b", "User/u", "User/v" }));
        EXPECT_EQ (record.partsHandedOver, 1);
    }

    // Only what the preset manager could load is listed: no named pipe, device, dangling
    // link, oversized document or file that does not read as a preset. A name with a line
    // break shows on one line. A listed preset rewritten so that it no longer reads drops
    // out at the next look, its folder watched or not.
    TEST_P (ToolbarTest, OnlyFilesThatLoadAsPresetsAreListed)
    {
        const struct { SpecialFile kind; const char* name; } specials[] {
            { SpecialFile::namedPipe, "pipe" },
            { SpecialFile::linkToZeroDevice, "zero" },
            { SpecialFile::oversized, "oversized" },
        };
        for (const std::optional<size_t> budget : { std::optional<size_t>(), std::optional<size_t> (0) })
        {
            SCOPED_TRACE (budget ? "no watches" : "watched");
            platform::FolderStamps::setWatchBudget (budget);
            root().deleteRecursively();
            const auto good = preset ("User/good.brv");
            const auto document = good.loadFileAsString();
            for (const auto& special : specials)
                ASSERT_TRUE (makeSpecialFile (special.kind, root().getChildFile ("User/" + juce::String (special.name) + ".brv"),
                                              document, platform::sizeLimit (platform::OutsideFile::preset) + 1))
                    << describe (special.kind);
            ASSERT_EQ (::symlink ("missing.brv", root().getChildFile ("User/dangling.brv").getFullPathName().toRawUTF8()), 0);
            ASSERT_TRUE (root().getChildFile ("User/bad body.brv").replaceWithText ("<" + document.substring (0, 40)));
            const auto twoLines = preset ("User/line one\nline two.brv");
            makeToolbar();

            EXPECT_EQ (presetItems(), juce::StringArray ({ "User/good", "User/line one line two" }));
            core.presets().loadPreset (twoLines);
            dispatchPendingMessages();
            EXPECT_EQ (toolbar->presetMenu.getText(), "line one line two");
            EXPECT_EQ (toolbar->presetMenu.getSelectedId(),
                       ScriptedDialogs::menuItemId (*toolbar->presetMenu.getRootMenu(), "User/line one line two"));

            {
                juce::FileOutputStream out (good);
                ASSERT_TRUE (out.openedOk());
                out.setPosition (0);
                out.truncate();
                out << document.substring (0, 40);
            }
            tick();
            EXPECT_EQ (presetItems(), juce::StringArray ("User/line one line two"));
            toolbar.reset();
        }
        platform::FolderStamps::setWatchBudget ({});
    }

    INSTANTIATE_TEST_SUITE_P (BothRevisions, ToolbarTest, ::testing::Values (CoreRevision::vintage, CoreRevision::reverb),
                              [] (const auto& info) { return info.param == CoreRevision::vintage ? "Vintage" : "Reverb"; });
}
}
