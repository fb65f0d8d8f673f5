// The framework preset bar's popup: structure, ids, folder order and names, ticks, the
// factory test, stepping and the name's style; and the name box's layout and edits.
#include "PresetBarTestSupport.h"

#include <support/MessageDispatch.h>
#include <support/WalkProbe.h>

using namespace qvt::test;
using brivane::test::ScriptedDialogs;
using juce::StringArray;

namespace
{
    class PresetPopup : public PresetBarFixture
    {
    protected:
        // Gives one preset per folder, so rows number Default 1, F1 2, C1 3, M1 4 and U1 5 in the
        // framework bar. Only F1 carries the factory attribute. Tests that add files shift these
        // numbers.
        void smallTree()
        {
            preset ("Default.brivane");
            preset ("Factory/F1.brivane", { { "type", "factory" } });
            preset ("QVT Collaborators/C1.brivane");
            preset ("QVT Community/M1.brivane");
            preset ("User/U1.brivane");
        }

        // A running count that loads made while setting up also raise, so tests compare it with a
        // value taken just before the step they check.
        int loads() const { return processor->presetsAboutToLoad; }
    };

    // Builds the expected text of a menu. In these strings a trailing slash is a submenu, two
    // spaces of indent a level, [n] the item id, * a tick, (off) a disabled item, - a separator
    // and # a heading.
    StringArray lines (std::initializer_list<const char*> texts)
    {
        StringArray result;
        for (auto* t : texts)
            result.add (t);
        return result;
    }
}

// Builds a bar for each combination of flags and compares its whole menu as text. The flags decide
// what is shown, not how rows are numbered: ids come from the position in the full table, whose
// size is checked as well.
TEST_F (PresetPopup, StructureFollowsTheFlagsAndHiddenTreesStillNumberTheirRows)
{
    struct Case
    {
        const char* what;
        bool tree;
        // Left empty where the bar's default flags are wanted.
        std::function<void (juce::PresetMenuComponent&)> configure;
        StringArray expected;
    };

    const auto allOn = [] (juce::PresetMenuComponent& bar)
    {
        bar.showPresetCommands = bar.showFileCommands = bar.showCollaboratorPresets = true;
    };
    const auto noCommunity = [] (juce::PresetMenuComponent& bar)
    {
        bar.showFactoryPresets = bar.showCommunityPresets = false;
    };

    // With the defaults C1 is not shown, yet M1 stays 4 and U1 5, because the hidden collaborator
    // row keeps id 3. Showing only the user tree still leaves U1 at 5. Command ids start at 1000
    // and do not follow the order of the menu: Import is 1003 but comes first.
    const Case cases[] {
        { "defaults", true, {},
          lines ({ "Default [1] *", "Factory Presets/", "  F1 [2]", "QVT Community Presets/", "  M1 [4]", "User Presets/", "  U1 [5]" }) },
        { "every flag on", true, allOn,
          lines ({ "Import presets... [1003]", "Export current preset... [1004]", "Open preset folder [1002]", "-",
                   "Overwrite current preset [1000] (off)", "Save as new preset... [1001]", "-",
                   "Default [1] *", "Factory Presets/", "  F1 [2]", "QVT Collaborators/", "  C1 [3]",
                   "QVT Community Presets/", "  M1 [4]", "User Presets/", "  U1 [5]" }) },
        { "only the user tree shown", true, noCommunity, lines ({ "Default [1] *", "User Presets/", "  U1 [5]" }) },
        { "no preset folder", false, {}, lines ({ "Factory Presets/", "QVT Community Presets/", "User Presets/" }) },
        { "no preset folder, commands", false, allOn,
          lines ({ "Import presets... [1003]", "Export current preset... [1004]", "Open preset folder [1002]", "-",
                   "Overwrite current preset [1000] (off)", "Save as new preset... [1001]", "-",
                   "Factory Presets/", "QVT Collaborators/", "QVT Community Presets/", "User Presets/" }) },
    };

    for (const auto& c : cases)
    {
        // The cases share one folder on disk. Without this the two cases that want no preset
        // folder would find the tree of the case before.
        presetFolder().deleteRecursively();
        if (c.tree)
            smallTree();
        auto bar = makeBar (c.configure);
        EXPECT_EQ (describeMenu (*bar->mainMenu), c.expected) << c.what;
        // The table holds all five presets whichever trees are shown, and nothing at all without a
        // preset folder.
        EXPECT_EQ (bar->presetIdTable.size(), c.tree ? 5 : 0) << c.what;
    }
}

// Chooses rows through the scripted menu and watches the load counter, since the current path
// alone cannot show that a preset was loaded a second time.
TEST_F (PresetPopup, ChoosingARowLoadsItForcedAndTheCurrentOneReloads)
{
    smallTree();
    auto bar = makeBar();
    // Taken once the bar exists, so that loads made while building it do not count.
    const auto start = loads();

    dialogs.chooseMenuItem (ScriptedDialogs::menuItemId (openPopup (*bar), "User Presets/U1"));
    EXPECT_EQ (model().getCurrentPresetPath(), presetFolder().getChildFile ("User/U1.brivane").getFullPathName());
    EXPECT_EQ (bar->selectionBox->nameLabel.getText(), "U1");

    // U1 is already current. Choosing it again must still load it, which makes two loads since the
    // start; a bar that skipped the current preset would leave one.
    dialogs.chooseMenuItem (ScriptedDialogs::menuItemId (openPopup (*bar), "User Presets/U1"));
    EXPECT_EQ (loads(), start + 2);

    openPopup (*bar);
    // Closing the menu without a choice must leave the counter where it was.
    dialogs.dismiss();
    EXPECT_EQ (loads(), start + 2);
}

TEST_F (PresetPopup, FoldersComeFirstAndSortTheSameWayInBothOrders)
{
    // The folders are made out of order. Their numbers are 2, 1, 999 for the unnumbered Pads, and
    // 12, so by number they come out as Bass, Keys, Set, Pads.
    for (auto* folder : { "_02 Keys", "_01 Bass", "Pads", "My_12 Set" })
        preset (juce::String ("User/") + folder + "/x.brivane");
    // Plain text order would put Lead 10 before Lead 9, as 1 comes before 9. Both orders must
    // compare the digits as numbers, and both put files after folders.
    preset ("User/Lead 10.brivane");
    preset ("User/Lead 9.brivane");

    // compareNatural puts "_" before letters, so the natural order agrees with the numbers
    // (12 after 2, and 999 for "Pads").
    const auto expected = lines ({ "Bass", "Bass/x", "Keys", "Keys/x", "Set", "Set/x", "Pads", "Pads/x", "Lead 9", "Lead 10" });
    for (const bool natural : { true, false })
    {
        auto bar = makeBar ([natural] (juce::PresetMenuComponent& b) { b.sortNaturally = natural; });
        EXPECT_EQ (menuPaths (*bar->userMenu), expected) << (natural ? "natural" : "framework");
    }
}

// Covers the sorting that reads the files themselves: the framework order looks at an attribute
// inside each preset, the natural order only at names.
TEST_F (PresetPopup, FrameworkOrderSortsQvtPresetFilesByTheirOrderAttribute)
{
    // Set before the files and bars are made, since the bars list files with the model's
    // extension.
    model().extension = "qvtpreset";
    // C has no order attribute and comes before the files with order 1. B and D tie at 1 and fall
    // back to their names, and A with 3 is last, which gives C, B, D, A. E cannot be parsed and is
    // left out under both orders.
    preset ("User/A.qvtpreset", { { "order", "3" } });
    preset ("User/B.qvtpreset", { { "order", "1" } });
    preset ("User/C.qvtpreset");
    preset ("User/D.qvtpreset", { { "order", "1" } });
    presetFolder().getChildFile ("User/E.qvtpreset").replaceWithText ("<broken");

    auto framework = makeBar ([] (juce::PresetMenuComponent& b) { b.sortNaturally = false; });
    EXPECT_EQ (menuPaths (*framework->userMenu), lines ({ "C", "B", "D", "A" }));

    auto natural = makeBar();
    EXPECT_EQ (menuPaths (*natural->userMenu), lines ({ "A", "B", "C", "D" }));
}

// The prefix is an underscore, exactly two digits and a space. Everything up to and including it
// is dropped from the shown name, and the digits become the order number; a name without it is
// shown whole and gets 999.
TEST (PresetFolderNames, ThePrefixIsSearchedAnywhereInTheName)
{
    // "_5 Five" has one digit and "_123 Long" a third digit where the space should be, so neither
    // matches. "_07 " leaves an empty name. In "a_01 b_02 c" the first match wins: the number is 1
    // and the second prefix stays in the shown name.
    const std::tuple<const char*, const char*, int> cases[] {
        { "_03 Drums", "Drums", 3 }, { "My_12 Set", "Set", 12 }, { "Bass", "Bass", 999 },
        { "_00 First", "First", 0 }, { "_99 Last", "Last", 99 }, { "_5 Five", "_5 Five", 999 },
        { "_123 Long", "_123 Long", 999 }, { "_07 ", "", 7 }, { "a_01 b_02 c", "b_02 c", 1 },
    };
    for (const auto& [name, shown, number] : cases)
    {
        EXPECT_EQ (juce::getPresetFolderDisplayName (name), shown) << name;
        EXPECT_EQ (juce::getPresetFolderOrderNumber (name), number) << name;
    }
}

// Ticks depend on the path of the current preset, so the tree is built to tempt a comparison by
// name: two folders called Bank 1 in different trees, and Bank 10 beside one of them.
TEST_F (PresetPopup, TicksMarkTheCurrentRowAndEveryFolderHoldingIt)
{
    const auto inBank1 = preset ("User/Bank 1/Sub/x.brivane");
    const auto inBank10 = preset ("User/Bank 10/y.brivane");
    preset ("Factory/Bank 1/z.brivane");

    // Loaded before the bar is made, so the first menu must already carry the ticks. There is no
    // default preset here, so ids start with z at 1.
    model().loadPreset (inBank1.getFullPathName(), false);
    auto bar = makeBar();
    EXPECT_EQ (describeMenu (*bar->mainMenu),
               lines ({ "Factory Presets/", "  Bank 1/", "    z [1]", "QVT Community Presets/",
                        "User Presets/", "  Bank 1/ *", "    Sub/ *", "      x [2] *", "  Bank 10/", "    y [3]" }));

    // "Bank 1" is a prefix of "Bank 10", yet it does not hold the preset.
    model().loadPreset (inBank10.getFullPathName(), false);
    // The same bar is used again: opening its popup has to move the ticks to the new preset,
    // clearing those on Bank 1 and Sub, while the ids stay as they were.
    EXPECT_EQ (describeMenu (openPopup (*bar)),
               lines ({ "Factory Presets/", "  Bank 1/", "    z [1]", "QVT Community Presets/",
                        "User Presets/", "  Bank 1/", "    Sub/", "      x [2]", "  Bank 10/ *", "    y [3] *" }));
}

// The answer comes from the content of the file. The folder it lies in plays no part: a marked
// file under User counts, and a plain one under Factory does not.
TEST_F (PresetPopup, AFactoryPresetIsTheOneWhoseRootsFirstAttributeSaysSo)
{
    // A folder whose name ends like a preset file, and a file that holds the bare word without
    // being XML. Neither may pass as a factory preset, nor may asking about them fail.
    presetFolder().getChildFile ("User/Folder.brivane").createDirectory();
    presetFolder().getChildFile ("User/Broken.brivane").replaceWithText ("factory");
    const auto copy = presetFolder().getChildFile ("User/Other.qvtpreset");

    // The value of the first attribute decides and its name does not matter, so origin="factory"
    // counts. A matching second attribute does not, and "Factory" with a capital does not. The
    // comma expression copies a marked file to another extension and then yields the copy's path,
    // so only the extension differs from a file that would pass.
    const std::pair<juce::String, bool> cases[] {
        { preset ("User/Marked.brivane", { { "type", "factory" } }).getFullPathName(), true },
        { preset ("User/Named.brivane", { { "origin", "factory" } }).getFullPathName(), true },
        { preset ("Factory/User.brivane", { { "type", "user" } }).getFullPathName(), false },
        { preset ("Factory/Plain.brivane").getFullPathName(), false },
        { preset ("Factory/Second.brivane", { { "a", "b" }, { "type", "factory" } }).getFullPathName(), false },
        { preset ("Factory/Capital.brivane", { { "type", "Factory" } }).getFullPathName(), false },
        { (preset ("Factory/Marked.brivane", { { "type", "factory" } }).copyFileTo (copy), copy.getFullPathName()), false },
        { presetFolder().getChildFile ("Factory/Missing.brivane").getFullPathName(), false },
        { presetFolder().getChildFile ("User/Folder.brivane").getFullPathName(), false },
        { presetFolder().getChildFile ("User/Broken.brivane").getFullPathName(), false },
        { "", false },
        { "relative/x.brivane", false },
    };
    for (const auto& [path, factory] : cases)
        EXPECT_EQ (juce::isFactoryPreset (model(), path), factory) << path;
}

// Previous and next walk the id table rather than the visible menu, so they also reach presets in
// trees that the menu leaves out.
TEST_F (PresetPopup, SteppingFollowsTheRowsThroughHiddenTreesAndStopsAtTheEnds)
{
    smallTree();
    // Adds a second factory row, so the table reads Default, F1, F2, C1, M1, U1.
    preset ("Factory/F2.brivane");
    auto bar = makeBar();
    const auto path = [this] (const char* relative) { return presetFolder().getChildFile (relative).getFullPathName(); };
    // triggerClick only posts the click as a message. Without the dispatch the path would be
    // compared before the bar had acted.
    const auto step = [&bar] (bool next)
    {
        (next ? bar->selectionBox->nextButton : bar->selectionBox->previousButton)->triggerClick();
        brivane::test::dispatchPendingMessages();
    };

    // Default, F1, F2, then the hidden collaborator tree's C1, the community's M1, U1.
    step (true);
    EXPECT_EQ (model().getCurrentPresetPath(), path ("Factory/F1.brivane"));
    step (false);
    EXPECT_EQ (model().getCurrentPresetPath(), path ("Default.brivane"));
    // Stepping back from the first row must neither wrap round to U1 nor load the default again,
    // so both the path and the counter are checked.
    const auto atStart = loads();
    step (false);
    EXPECT_EQ (model().getCurrentPresetPath(), path ("Default.brivane"));
    EXPECT_EQ (loads(), atStart);

    // Starts on the last factory row, whose next neighbour C1 is in the tree that this bar does
    // not show.
    model().loadPreset (path ("Factory/F2.brivane"), false);
    step (true);
    EXPECT_EQ (model().getCurrentPresetPath(), path ("QVT Collaborators/C1.brivane"));
    step (true);
    step (true);
    EXPECT_EQ (model().getCurrentPresetPath(), path ("User/U1.brivane"));
    // The same check at the other end: from U1 a further step neither wraps to the default nor
    // reloads U1.
    const auto atEnd = loads();
    step (true);
    EXPECT_EQ (model().getCurrentPresetPath(), path ("User/U1.brivane"));
    EXPECT_EQ (loads(), atEnd);

    // A preset from elsewhere, or none: the arrows do nothing.
    const auto elsewhere = preset (folders.root().getChildFile ("Elsewhere/E.brivane"));
    for (const auto& current : { elsewhere.getFullPathName(), juce::String() })
    {
        // Sets the path alone, without loading anything. Neither path is a row in the table, so
        // the arrows have no position to step from.
        model().setCurrentPresetPath (current);
        const auto before = loads();
        step (true);
        step (false);
        EXPECT_EQ (model().getCurrentPresetPath(), current);
        EXPECT_EQ (loads(), before);
    }
}

// Command ids must never meet preset ids. Both share one popup, and a clash would make choosing a
// preset run a command, or the other way round.
TEST_F (PresetPopup, RowsFromAThousandOnLeaveTheCommandsAboveThem)
{
    // There is no other preset, so P0001 gets id 1 and P1005 gets 1005. Padding to four digits
    // keeps the number in the name equal to the id.
    for (int i = 1; i <= 1005; ++i)
        preset ("User/P" + juce::String (i).paddedLeft ('0', 4) + ".brivane");
    auto bar = makeBar ([] (juce::PresetMenuComponent& b) { b.showPresetCommands = b.showFileCommands = true; });

    const auto& popup = openPopup (*bar);
    EXPECT_EQ (ScriptedDialogs::menuItemId (popup, "User Presets/P1000"), 1000);
    // The five commands usually start at 1000. With 1005 rows they move up to start at 1006, so
    // Overwrite goes from 1000 to 1006 and Export from 1004 to 1010.
    EXPECT_EQ (ScriptedDialogs::menuItemId (popup, "Overwrite current preset"), 1006);
    EXPECT_EQ (ScriptedDialogs::menuItemId (popup, "Export current preset..."), 1010);

    // Id 1000 belongs to Overwrite in a small tree. Here it must load P1000, and no dialog may
    // follow.
    dialogs.chooseMenuItem (1000);
    EXPECT_EQ (model().getCurrentPresetPath(), presetFolder().getChildFile ("User/P1000.brivane").getFullPathName());
    EXPECT_FALSE (dialogs.hasPending());

    // The reverse check: a command with a shifted id must still be recognised as that command,
    // here by the dialog it opens.
    dialogs.chooseMenuItem (ScriptedDialogs::menuItemId (openPopup (*bar), "Save as new preset..."));
    EXPECT_EQ (dialogs.pending().title, "New preset");
}

// The menu is answered later than it is opened, and the tree or even the bar may have changed in
// between.
TEST_F (PresetPopup, AnAnswerCountsAgainstThePopupAsItWasOpened)
{
    smallTree();
    auto bar = makeBar();
    // U1 has id 5 at this point.
    const auto u1 = ScriptedDialogs::menuItemId (openPopup (*bar), "User Presets/U1");

    // Rows are added before the answer comes: the id still means U1.
    preset ("Factory/A0.brivane");
    // A0 takes id 2 and moves the rest up one, so in the new table 5 is M1 and U1 is 6. Looking
    // the answer up there would load the wrong preset.
    bar->rebuildPopupMenu();
    dialogs.chooseMenuItem (u1);
    EXPECT_EQ (model().getCurrentPresetPath(), presetFolder().getChildFile ("User/U1.brivane").getFullPathName());

    // An answer after the bar has gone does nothing.
    const auto f1 = ScriptedDialogs::menuItemId (openPopup (*bar), "Factory Presets/F1");
    // The popup is still waiting for its answer when the bar is destroyed, so the answer must not
    // reach into the bar. U1 stays current, which shows that F1 was not loaded.
    bar.reset();
    dialogs.chooseMenuItem (f1);
    EXPECT_EQ (model().getCurrentPresetPath(), presetFolder().getChildFile ("User/U1.brivane").getFullPathName());
}

// A right press on the name opens a menu of its own, headed with the preset's file name, and hands
// a mapping for that preset to the bar's callback.
TEST_F (PresetPopup, RightClickOffersMidiLearnOfTheCurrentPreset)
{
    smallTree();
    const auto u1 = presetFolder().getChildFile ("User/U1.brivane");
    model().loadPreset (u1.getFullPathName(), false);

    std::vector<juce::QVTMidiMapping> learned;
    auto bar = makeBar();
    bar->onMidiLearn = [&learned] (const juce::QVTMidiMapping& m) { learned.push_back (m); };

    pressName (*bar, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (describeMenu (dialogs.pending().menu), lines ({ "# Preset: U1.brivane", "-", "MIDI learn... [1]" }));
    dialogs.chooseMenuItem (1);
    // An assertion that ends the test, because the lines below index the first element.
    ASSERT_EQ (learned.size(), 1u);
    EXPECT_EQ (learned[0].type, 3);
    EXPECT_EQ (learned[0].signal, 0);
    // The mapping carries the full path, while the menu heading shows only the file name.
    EXPECT_EQ (learned[0].data1, u1.getFullPathName());
    EXPECT_EQ (learned[0].custom_value, -1);
    EXPECT_EQ (learned[0].number, -1);
    EXPECT_EQ (learned[0].lastValue, -1);

    // With the flag off a right press opens nothing, not even the preset popup, and neither does a
    // middle press. The unchanged count covers both.
    bar->presetLearnMenuEnabled = false;
    const auto before = dialogs.count();
    pressName (*bar, juce::ModifierKeys::rightButtonModifier);
    pressName (*bar, juce::ModifierKeys::middleButtonModifier);
    EXPECT_EQ (dialogs.count(), before);
}

// Italics mark unsaved changes, but only on presets that are not factory ones. The framework bar
// and the maker bar must agree at each step.
TEST_F (PresetPopup, AChangedUserPresetIsItalicAndAChangedFactoryPresetIsNot)
{
    smallTree();
    auto bar = makeBar();
    auto maker = makeMakerBar();
    // Calls both timer callbacks directly, so the style is brought up to date at once and the test
    // does not wait for a timer. The comparison of the two bars is made on each call.
    const auto italic = [&bar, &maker]
    {
        bar->timerCallback();
        maker->timerCallback();
        EXPECT_EQ (bar->selectionBox->nameLabel.getFont().isItalic(), maker->nameLabel.getFont().isItalic());
        return bar->selectionBox->nameLabel.getFont().isItalic();
    };

    model().loadPreset (presetFolder().getChildFile ("User/U1.brivane").getFullPathName(), false);
    EXPECT_FALSE (italic());
    // Moving a parameter after the load is what makes the preset count as changed.
    processor->setNormalised ("paramMix", 0.3f);
    EXPECT_TRUE (italic());

    model().loadPreset (presetFolder().getChildFile ("Factory/F1.brivane").getFullPathName(), false);
    processor->setNormalised ("paramMix", 0.6f);
    EXPECT_FALSE (italic());

    // Loading U1 afresh must clear the changed state, or the name would still be italic from the
    // parameter moved above.
    model().loadPreset (presetFolder().getChildFile ("User/U1.brivane").getFullPathName(), false);
    EXPECT_FALSE (italic());
}

//==============================================================================
TEST (PresetSelectionBox, ArrowsTakeATenthAndTheLabelTheRestLessTwoGaps)
{
    // Before any setSize the three parts meet without gaps: 40 + 390 + 40 = 470 across.
    juce::PresetSelectionComponent box;
    EXPECT_EQ (box.previousButton->getBounds(), juce::Rectangle<int> (0, 0, 40, 56));
    EXPECT_EQ (box.nameLabel.getBounds(), juce::Rectangle<int> (40, 0, 390, 56));
    EXPECT_EQ (box.nextButton->getBounds(), juce::Rectangle<int> (430, 0, 40, 56));
    EXPECT_EQ (box.nameLabel.getText(), "Default");

    // At 300 wide each arrow takes 30. The label starts at 31 and is 300 - 60 - 2 = 238 wide, so
    // it ends at 269, one pixel short of the next arrow at 270.
    box.setSize (300, 50);
    EXPECT_EQ (box.previousButton->getBounds(), juce::Rectangle<int> (0, 0, 30, 50));
    EXPECT_EQ (box.nameLabel.getBounds(), juce::Rectangle<int> (31, 0, 238, 50));
    EXPECT_EQ (box.nextButton->getBounds(), juce::Rectangle<int> (270, 0, 30, 50));
    EXPECT_FLOAT_EQ (box.nameLabel.getFont().getHeight(), 20.0f);
}

TEST_F (PresetPopup, TheBarLaysTheBoxOutInsideASmallMargin)
{
    auto bar = makeBar();
    // With the same 3 pixel margin on the far sides this fills a bar of 470 by 56, since 464 + 6 =
    // 470 and 50 + 6 = 56.
    EXPECT_EQ (bar->selectionBox->getBounds(), juce::Rectangle<int> (3, 3, 464, 50));
    EXPECT_FLOAT_EQ (bar->menuLookAndFeel->getPopupMenuFont().getHeight(), 23.5f);
}

// The box reports presses and edits through two callbacks. The test drives it alone, without a
// bar, a model or any files.
TEST (PresetSelectionBox, OnlyPressesOnTheNameOpenAndOnlyCommittedChangesRename)
{
    juce::PresetSelectionComponent box;
    box.setSize (300, 50);
    // The name that an edit is compared with. It is set together with the label's text, so that
    // typing "Warm" again is no change.
    box.currentName = "Warm";
    box.nameLabel.setText ("Warm", juce::dontSendNotification);
    int pressed = 0;
    StringArray edited;
    box.onNameClicked = [&pressed] (const juce::MouseEvent&) { ++pressed; };
    box.onNameEdited = [&edited] (const juce::String& text) { edited.add (text); };

    const auto now = juce::Time::getCurrentTime();
    // Hands the box three presses that differ only in the component they come from: the label, the
    // next arrow and the box itself. Only the label's may count. The casts give the list a single
    // element type.
    for (juce::Component* target : { (juce::Component*) &box.nameLabel, (juce::Component*) box.nextButton.get(), (juce::Component*) &box })
        box.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                         1.0f, 0.0f, 0.0f, 0.0f, 0.0f, target, target, now, {}, now, 1, false));
    EXPECT_EQ (pressed, 1);

    // Escape throws the typed text away, and Return on the unchanged name is no rename. The list
    // is checked after both, so either one reporting would fail it.
    editName (box.nameLabel, "Cold", juce::KeyPress::escapeKey);
    editName (box.nameLabel, "Warm", juce::KeyPress::returnKey);
    EXPECT_TRUE (edited.isEmpty());
    editName (box.nameLabel, "Cold", juce::KeyPress::returnKey);
    EXPECT_EQ (edited, StringArray ("Cold"));
}

//==============================================================================
TEST_F (PresetPopup, TheMakerBarListsFactoryAndUserPresetsInNaturalOrderAndLoadsForced)
{
    smallTree();
    preset ("User/_02 Keys/K.brivane");
    preset ("User/Pads/P.brivane");
    auto maker = makeMakerBar();
    EXPECT_EQ (maker->nameLabel.getText(), "Default");

    pressName (*maker);
    const auto& request = dialogs.pending();
    EXPECT_EQ (request.menuOptions.getTargetComponent(), &maker->nameLabel);
    EXPECT_EQ (request.menuOptions.getMinimumWidth(), 175);
    // K is 3, straight after F1 at 2, because C1 and M1 are not in this table. "_02 Keys" is shown
    // without its prefix and comes before Pads, and both folders come before the file U1.
    EXPECT_EQ (describeMenu (request.menu),
               lines ({ "Default [1] *", "Factory Presets/", "  F1 [2]", "User Presets/", "  Keys/", "    K [3]",
                        "  Pads/", "    P [4]", "  U1 [5]" }));

    // The default is already current and ticked, so the extra load shows that choosing a row loads
    // it even when nothing changes.
    const auto start = loads();
    dialogs.chooseMenuItem (1);
    EXPECT_EQ (loads(), start + 1);
    pressName (*maker);
    dialogs.chooseMenuItem (4);
    EXPECT_EQ (model().getCurrentPresetPath(), presetFolder().getChildFile ("User/Pads/P.brivane").getFullPathName());
    EXPECT_EQ (maker->nameLabel.getText(), "P");

    // Presses elsewhere open nothing.
    const auto before = dialogs.count();
    const auto now = juce::Time::getCurrentTime();
    // The event names the bar itself as its source, not the name label, so no menu may be asked
    // for.
    maker->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier,
                                        1.0f, 0.0f, 0.0f, 0.0f, 0.0f, maker.get(), maker.get(), now, {}, now, 1, false));
    EXPECT_EQ (dialogs.count(), before);
}

// Goes through the maker bar's buttons: the save menu, the arrows and the load dialog. The arrows
// use the table made by the last refresh, not the disk.
TEST_F (PresetPopup, TheMakerBarOffersOverwriteForUserPresetsAndStepsThroughItsLastTable)
{
    smallTree();
    auto maker = makeMakerBar();
    // Opens the save menu, reads its texts while it is still pending and then dismisses it, so
    // that the next call finds no menu left open.
    const auto saveMenu = [&maker, this]
    {
        maker->saveButton->triggerClick();
        brivane::test::dispatchPendingMessages();
        const auto texts = ScriptedDialogs::menuItemTexts (dialogs.pending().menu);
        EXPECT_EQ (dialogs.pending().menuOptions.getMinimumWidth(), 195);
        dialogs.dismiss();
        return texts;
    };
    const auto click = [] (juce::QVTImageButton& button)
    {
        button.triggerClick();
        brivane::test::dispatchPendingMessages();
    };

    // A factory preset can only be saved under a new name. The user preset loaded next may be
    // overwritten as well.
    model().loadPreset (presetFolder().getChildFile ("Factory/F1.brivane").getFullPathName(), false);
    EXPECT_EQ (saveMenu(), StringArray ("Save as new preset..."));
    model().loadPreset (presetFolder().getChildFile ("User/U1.brivane").getFullPathName(), false);
    EXPECT_EQ (saveMenu(), StringArray ({ "Overwrite current preset", "Save as new preset..." }));

    // A preset added on disk joins the steps once the menu is refreshed.
    const auto u2 = preset ("User/U2.brivane");
    // U1 is still the last row the bar knows, so next stays on it.
    click (*maker->nextButton);
    EXPECT_EQ (model().getCurrentPresetPath(), presetFolder().getChildFile ("User/U1.brivane").getFullPathName());
    // Opening the menu refreshes the table even though it is dismissed without a choice.
    pressName (*maker);
    dialogs.dismiss();
    click (*maker->nextButton);
    EXPECT_EQ (model().getCurrentPresetPath(), u2.getFullPathName());
    // Two steps back from U2 go to U1 and then straight to F1, as the community and collaborator
    // presets between them are not rows here.
    click (*maker->previousButton);
    click (*maker->previousButton);
    // Its rows are the default, the factory and the user presets only.
    EXPECT_EQ (model().getCurrentPresetPath(), presetFolder().getChildFile ("Factory/F1.brivane").getFullPathName());

    // The dialog starts in the preset folder and filters by the model's extension. The chosen file
    // then becomes the current preset.
    click (*maker->loadButton);
    EXPECT_EQ (dialogs.pending().title, "Load preset");
    EXPECT_EQ (dialogs.pending().patterns, "*.brivane");
    EXPECT_EQ (dialogs.pending().startFile, presetFolder());
    dialogs.choose ({ u2 });
    EXPECT_EQ (model().getCurrentPresetPath(), u2.getFullPathName());
}

// A user's link can make the preset tree take seconds to read: both bars are built, and the
// framework bar follows a preset change, while the message loop goes on and the reading is
// held on a worker; the menus then hold what a reading on the spot gives. A bar that goes
// mid-reading ends it at its next folder.
TEST_F (PresetPopup, BothBarsReadTheTreeOnAWorkerWhileTheMessageLoopGoesOn)
{
    smallTree();
    preset ("User/Pads/P.brivane");
    // Starts a reading that stops in the first folder it enters, then posts a message of its own.
    // That message can only run if the message thread is not the one being held.
    const auto held = [] (const std::function<void()>& start)
    {
        // Set before the start, or the worker could be through the tree before it is told to stop.
        brivane::test::WalkProbe::hold = true;
        start();
        EXPECT_TRUE (brivane::test::dispatchUntil ([] { return brivane::test::WalkProbe::entered > 0; }));
        bool ran = false;
        juce::MessageManager::callAsync ([&ran] { ran = true; });
        EXPECT_TRUE (brivane::test::dispatchUntil ([&ran] { return ran; }));
        EXPECT_FALSE (brivane::test::WalkProbe::onMessageThread);
    };
    std::unique_ptr<juce::PresetMenuComponent> bar;
    std::unique_ptr<juce::BrivanePresetMenuComponent> maker;
    // Both bars hear of a preset change: each bar there is has its reading done.
    const auto released = [&bar, &maker]
    {
        brivane::test::WalkProbe::hold = false;
        EXPECT_TRUE (brivane::test::dispatchUntil ([&]
        {
            return (bar == nullptr || ! bar->listingPending()) && (maker == nullptr || ! maker->listingPending());
        }));
    };
    {
        // Each block has a probe of its own, so what it counts belongs to that block's reading
        // alone.
        brivane::test::WalkProbe probe;
        held ([&]
        {
            bar = std::make_unique<juce::PresetMenuComponent> (model(), *processor);
            bar->addComponents();
        });
        // While the reading is held the bar is usable but empty: no rows in the table, and the
        // headings without anything under them.
        EXPECT_TRUE (bar->presetIdTable.isEmpty());
        EXPECT_EQ (describeMenu (*bar->mainMenu), lines ({ "Factory Presets/", "QVT Community Presets/", "User Presets/" }));
        released();
    }
    {
        brivane::test::WalkProbe probe;
        held ([&] { maker = std::make_unique<juce::BrivanePresetMenuComponent> (model()); });
        EXPECT_TRUE (maker->presetIdTable.isEmpty());
        released();
    }
    const auto read = describeMenu (*bar->mainMenu);
    EXPECT_EQ (read, lines ({ "Default [1] *", "Factory Presets/", "  F1 [2]", "QVT Community Presets/", "  M1 [4]",
                              "User Presets/", "  Pads/", "    P [5]", "  U1 [6]" }));
    // Reads the tree again on the spot, as the reference for what the worker delivered. The maker
    // bar is compared in the same way below.
    bar->rebuildPopupMenu();
    EXPECT_EQ (describeMenu (*bar->mainMenu), read);
    const auto readByMaker = describeMenu (*maker->mainMenu);
    EXPECT_EQ (readByMaker, lines ({ "Default [1] *", "Factory Presets/", "  F1 [2]", "User Presets/", "  Pads/",
                                     "    P [3]", "  U1 [4]" }));
    maker->refreshPresetMenus();
    EXPECT_EQ (describeMenu (*maker->mainMenu), readByMaker);

    // A preset change once the tree changed: read again on the worker.
    {
        brivane::test::WalkProbe probe;
        const auto p = presetFolder().getChildFile ("User/Pads/P.brivane").getFullPathName();
        // Q is added before the preset change, so the bars find a tree that differs from their
        // listing. It takes id 6 and moves U1 from 6 to 7, while P keeps 5 and gains the tick.
        preset ("User/Pads/Q.brivane");
        held ([&] { model().loadPreset (p, false); });
        released();
        EXPECT_EQ (describeMenu (*bar->mainMenu),
                   lines ({ "Default [1]", "Factory Presets/", "  F1 [2]", "QVT Community Presets/", "  M1 [4]",
                            "User Presets/", "  Pads/ *", "    P [5] *", "    Q [6]", "  U1 [7]" }));
    }

    // Going mid-reading.
    for (const bool framework : { true, false })
    {
        brivane::test::WalkProbe probe;
        // A new file in each round gives the worker a changed tree to read. The names differ so
        // that the second round changes it again.
        preset (framework ? "User/R.brivane" : "User/S.brivane");
        held ([&]
        {
            if (framework)
                bar->rebuildPopupMenuOnWorker();
            else
                maker->refreshPresetMenusOnWorker();
        });
        if (framework)
            bar.reset();
        else
            maker.reset();
        // The reading had entered one folder when it was held. If it went on after the bar was
        // gone, the count would rise above one.
        EXPECT_EQ (brivane::test::WalkProbe::entered, 1);
        // Runs whatever the worker had still queued for the message thread, now that the bar it
        // was meant for is gone.
        brivane::test::dispatchPendingMessages();
    }
}

// The worker keeps its listing and sees what changes on disk: a preset change, and an
// opening of either bar's menu, read the tree only when something in it changed (a preset
// or folder added, a file that no longer reads as a preset); otherwise the worker makes the
// menus with the new ticks, and an opening shows the menus it has, with the commands made
// anew. Either way the menus are what a reading on the spot gives.
TEST_F (PresetPopup, PresetChangesAndOpeningsReadTheTreeOnlyWhenItChanged)
{
    smallTree();
    preset ("User/Pads/P.brivane");
    auto bar = makeBar ([] (juce::PresetMenuComponent& b) { b.showPresetCommands = true; });
    auto maker = makeMakerBar();
    const auto idle = [&] { return ! bar->listingPending() && ! maker->listingPending(); };
    // Gives the menu as a user would see it. The text is taken before the dismissal, while the
    // request is still pending.
    const auto opened = [&] (bool framework)
    {
        if (framework)
            pressName (*bar);
        else
            pressName (*maker);
        const auto menu = describeMenu (dialogs.pending().menu);
        dialogs.dismiss();
        return menu;
    };
    // What a reading on the spot gives, read last.
    const auto readNow = [&] (bool framework)
    {
        if (framework)
            bar->rebuildPopupMenu();
        else
            maker->refreshPresetMenus();
        return describeMenu (framework ? *bar->mainMenu : *maker->mainMenu);
    };

    // Made after both bars have their listings, so the count starts without their first readings.
    brivane::test::WalkProbe probe;
    const auto u1 = presetFolder().getChildFile ("User/U1.brivane");
    model().loadPreset (u1.getFullPathName(), false);
    ASSERT_TRUE (brivane::test::dispatchUntil (idle));
    // Set after the bars have settled, so nothing but the opening itself can bring the Overwrite
    // command up to date.
    model().changed = true;
    const auto framework = opened (true), byMaker = opened (false);
    // Neither the preset change nor the two openings entered a folder, as nothing on disk had
    // changed.
    EXPECT_EQ (brivane::test::WalkProbe::entered, 0);
    // contains compares whole lines, so a line that still ended in "(off)" would not match. The
    // tick on U1 likewise shows that the menus were made anew without a reading.
    EXPECT_TRUE (framework.contains ("Overwrite current preset [1000]")) << framework.joinIntoString ("\n");
    EXPECT_TRUE (framework.contains ("  U1 [6] *"));
    EXPECT_TRUE (byMaker.contains ("  U1 [4] *"));
    EXPECT_EQ (framework, readNow (true));
    EXPECT_EQ (byMaker, readNow (false));

    const struct
    {
        const char* change;
        std::function<void()> make;
    } changes[] {
        { "preset added", [this] { preset ("User/Pads/New.brivane"); } },
        { "folder added", [this] { preset ("User/Leads/L.brivane"); } },
        { "file no longer a preset", [&u1] { u1.replaceWithText ("<other/>"); } },
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.change);
        // Each change is made twice: once found by opening a menu, once by loading another preset.
        for (const bool openFirst : { true, false })
        {
            ASSERT_TRUE (brivane::test::dispatchUntil (idle));
            // Cleared only when both bars are idle, since a reading still under way could add to
            // the count and pass for the one expected below.
            brivane::test::WalkProbe::entered = 0;
            c.make();
            if (openFirst)
            {
                // Kept in a variable and compared last, because readNow replaces the menus it is
                // compared with.
                const auto shown = opened (true);
                EXPECT_GT (brivane::test::WalkProbe::entered, 0);
                EXPECT_EQ (opened (false), readNow (false));
                EXPECT_EQ (shown, readNow (true));
            }
            else
            {
                model().loadPreset (presetFolder().getChildFile ("Default.brivane").getFullPathName(), false);
                ASSERT_TRUE (brivane::test::dispatchUntil (idle));
                EXPECT_GT (brivane::test::WalkProbe::entered, 0);
                const auto framework = describeMenu (*bar->mainMenu), byMaker = describeMenu (*maker->mainMenu);
                EXPECT_EQ (framework, readNow (true));
                EXPECT_EQ (byMaker, readNow (false));
                // Leaves the default again, so that loading it in the next round is a change of
                // preset once more.
                model().loadPreset (presetFolder().getChildFile ("User/Pads/P.brivane").getFullPathName(), false);
                ASSERT_TRUE (brivane::test::dispatchUntil (idle));
            }
            // Put back.
            for (const auto* added : { "User/Pads/New.brivane", "User/Leads" })
                presetFolder().getChildFile (added).deleteRecursively();
            preset ("User/U1.brivane");
        }
    }
}

// A bar that goes ends its reading where it is, whatever it holds: among the folders of a bank
// the guard has let it into, or between the files of a folder, in both orders (the framework
// order reads files to sort them) and for both bars. Nothing below the preset folder is read
// once the bar goes: the banks it has entered are neither listed nor read.
TEST_F (PresetPopup, ABarThatGoesReadsNothingMoreWhereverItsReadingIs)
{
    preset ("Factory/F1.brivane", { { "type", "factory" } });
    // The tree is large so that much is left to read wherever the worker is held: 90 files in Bank
    // A, 81 in Bank B and 100 in Bank C.
    for (int i = 1; i <= 30; ++i)
        for (auto* name : { "a", "b", "c" })
            preset ("User/Bank A/F" + juce::String (i).paddedLeft ('0', 2) + "/" + name + ".brivane");
    preset ("User/Bank B/Sub/s.brivane");
    for (int i = 1; i <= 40; ++i)
    {
        preset ("User/Bank B/b" + juce::String (i) + ".brivane");
        // These lie among the presets under a different extension, so Bank B holds files of both
        // kinds.
        preset ("User/Bank B/q" + juce::String (i) + ".qvtpreset");
    }
    for (int i = 1; i <= 100; ++i)
        preset ("User/Bank C/c" + juce::String (i) + ".brivane");

    // The bars have different types but are only made and destroyed here, so a pointer to their
    // common base is enough for one loop.
    const struct
    {
        const char* what;
        std::function<std::unique_ptr<juce::Component>()> make;
    } bars[] {
        { "framework bar", [this]
          {
              auto bar = std::make_unique<juce::PresetMenuComponent> (model(), *processor);
              bar->addComponents();
              return std::unique_ptr<juce::Component> (std::move (bar));
          } },
        { "framework bar, framework order", [this]
          {
              auto bar = std::make_unique<juce::PresetMenuComponent> (model(), *processor);
              // Set before addComponents, so that the bar does not first build its menus in
              // natural order.
              bar->sortNaturally = false;
              bar->addComponents();
              return std::unique_ptr<juce::Component> (std::move (bar));
          } },
        { "maker bar", [this] { return std::unique_ptr<juce::Component> (std::make_unique<juce::BrivanePresetMenuComponent> (model())); } },
    };

    // Held entering F01, the first of Bank A's folders; held entering Sub, with Bank B's files
    // still to read.
    for (auto* heldAt : { "F01", "Sub" })
    {
        for (const auto& bar : bars)
        {
            SCOPED_TRACE (juce::String (bar.what) + ", held at " + heldAt);
            brivane::test::WalkProbe probe;
            brivane::test::WalkProbe::holdAt = heldAt;
            brivane::test::WalkProbe::hold = true;
            auto made = bar.make();
            // Waits until the worker stands still at the named folder. Only then is it known what
            // has been read and what has not.
            ASSERT_TRUE (brivane::test::dispatchUntil ([] { return brivane::test::WalkProbe::holding == 1; }));

            // Watching starts after the hold and before the bar goes, so what it counts can only
            // come from a reading that carried on.
            brivane::test::TreeReads reads (presetFolder());
            // Without a working watch the two zeros below would pass whatever the worker did.
            ASSERT_TRUE (reads.watching());
            // The hold is still set, so the bar has to be able to go while its worker is stopped
            // in the middle of the tree.
            made.reset();
            EXPECT_EQ (reads.foldersListed(), 0);
            EXPECT_EQ (reads.filesOpened(), 0);
        }
    }
}

// The first reading hands the default and factory presets over as soon as they are read:
// while the user tree is still being read they are in the menus, an opening shows them as
// they are (the message thread reads nothing) and previous and next step through them. The
// trees not read yet are left out rather than shown empty. The whole follows, its rows
// keeping the part's ids.
TEST_F (PresetPopup, TheFactoryPresetsCanBeChosenAndSteppedThroughWhileTheUserTreeIsRead)
{
    smallTree();
    preset ("Factory/F2.brivane", { { "type", "factory" } });
    preset ("User/Bank/U2.brivane");
    const auto path = [this] (const char* relative) { return presetFolder().getChildFile (relative).getFullPathName(); };
    const auto part = lines ({ "Default [1] *", "Factory Presets/", "  F1 [2]", "  F2 [3]" });

    for (const bool framework : { true, false })
    {
        SCOPED_TRACE (framework ? "framework bar" : "maker bar");
        // The first round leaves F1 current, while the expected part has its tick on the default.
        model().loadPreset (path ("Default.brivane"), false);
        std::unique_ptr<juce::PresetMenuComponent> bar;
        std::unique_ptr<juce::BrivanePresetMenuComponent> maker;
        // Returns a reference to the live table, so a caller that wants to keep the rows must copy
        // them.
        const auto table = [&]() -> const juce::PresetIdTable& { return framework ? bar->presetIdTable : maker->presetIdTable; };
        const auto menu = [&] { return describeMenu (framework ? *bar->mainMenu : *maker->mainMenu); };
        const auto step = [&] (bool next)
        {
            if (framework)
                (next ? bar->selectionBox->nextButton : bar->selectionBox->previousButton)->triggerClick();
            else
                (next ? maker->nextButton : maker->previousButton)->triggerClick();
            brivane::test::dispatchPendingMessages();
            return model().getCurrentPresetPath();
        };

        brivane::test::WalkProbe probe;
        // Holds the worker on entering the user tree, when the default and factory presets have
        // already been read.
        brivane::test::WalkProbe::holdAt = "User";
        brivane::test::WalkProbe::hold = true;
        if (framework)
        {
            bar = std::make_unique<juce::PresetMenuComponent> (model(), *processor);
            bar->addComponents();
        }
        else
        {
            maker = std::make_unique<juce::BrivanePresetMenuComponent> (model());
        }
        // The part comes before the reading reaches the user tree, where it is then held.
        if (! brivane::test::dispatchUntil ([&] { return table().size() == 3 && brivane::test::WalkProbe::holding == 1; }))
        {
            // Fails without ending the test, so that the other bar still gets its turn.
            ADD_FAILURE() << "no first part while the user tree is read";
            continue;
        }
        EXPECT_EQ (menu(), part);

        if (framework)
            pressName (*bar);
        else
            pressName (*maker);
        EXPECT_EQ (describeMenu (dialogs.pending().menu), part);
        dialogs.dismiss();
        // Opening the menu could have read the tree on the spot. The flag shows that it used the
        // rows already there.
        EXPECT_FALSE (brivane::test::WalkProbe::onMessageThread);

        EXPECT_EQ (step (true), path ("Factory/F1.brivane"));
        EXPECT_EQ (step (true), path ("Factory/F2.brivane"));
        // F2 is the last row known so far, so next stays on it, though the user presets are
        // already on disk.
        EXPECT_EQ (step (true), path ("Factory/F2.brivane"));
        EXPECT_EQ (step (false), path ("Factory/F1.brivane"));
        // A copy, since the bar's own table is replaced when the whole listing arrives.
        const auto partTable = table();

        brivane::test::WalkProbe::hold = false;
        ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return ! (framework ? bar->listingPending() : maker->listingPending()); }));
        const auto whole = menu();
        // U2 lies in a folder and so comes just before U1, the last row. The framework bar has
        // seven rows and gives it 6, the maker bar has five and gives it 4.
        EXPECT_TRUE (whole.contains ("    U2 [" + juce::String (table().size() - 1) + "]")) << whole.joinIntoString ("\n");
        // An id is the index in the table plus one, so equal paths at equal indices mean that an
        // id from the part's menu still names the same preset.
        for (int i = 0; i < partTable.size(); ++i)
            EXPECT_EQ (table()[i].path, partTable[i].path);
        // Adding the user tree to the first part must end in the same menu as one reading of
        // everything.
        if (framework)
            bar->rebuildPopupMenu();
        else
            maker->refreshPresetMenus();
        EXPECT_EQ (menu(), whole);
    }
}
