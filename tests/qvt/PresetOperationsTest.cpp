// Preset file operations of both bars and the options-menu actions, answered through
// scripted dialogs, with the files' bytes compared; names and host state that would reach
// outside the preset folders; folder links.
#include "PresetBarTestSupport.h"

#include <framework/qvt/QVTKeys.h>

#include <unistd.h>

using namespace qvt::test;
using brivane::platform::DialogIcon;
using brivane::platform::DialogKind;
using brivane::test::RecordingLauncher;
using brivane::test::ScriptedDialogs;
using juce::StringArray;

namespace
{
    // Adds the steps these tests repeat: taking the expected file text from the processor,
    // choosing menu entries by their text and answering a warning. The expected text is the state
    // at the moment of the call, so where a test calls these helpers matters.
    class PresetOperations : public PresetBarFixture
    {
    protected:
        void SetUp() override
        {
            // "type" is on the processor's preset content; new files leave it out.
            processor->parameters.state.setProperty ("type", "user", nullptr);
        }

        juce::File file (const juce::String& relative) const { return presetFolder().getChildFile (relative); }

        // The bytes a new preset file of the current state holds.
        juce::String newPresetText() const
        {
            // The attribute is taken off this XML alone; the processor's state keeps its "type".
            auto xml = processor->getPresetXml();
            xml->removeAttribute ("type");
            return xml->toString();
        }

        // With "type" left in, this is what overwriting the current preset writes, in contrast to
        // a newly made file.
        juce::String currentPresetText() const { return processor->getPresetXml()->toString(); }

        void choose (juce::PresetMenuComponent& bar, const juce::String& item)
        {
            // JUCE menus use id 0 for "nothing chosen", so 0 can stand for an entry that was not
            // found. The assertion ends this helper before a choice is made, but the test itself
            // carries on.
            const auto id = ScriptedDialogs::menuItemId (openPopup (bar), item);
            ASSERT_NE (id, 0) << item;
            dialogs.chooseMenuItem (id);
        }

        void chooseInSaveMenu (juce::BrivanePresetMenuComponent& bar, const juce::String& item)
        {
            // triggerClick() posts a message instead of clicking at once, so the menu is not
            // pending until messages have been dispatched.
            bar.saveButton->triggerClick();
            brivane::test::dispatchPendingMessages();
            const auto id = ScriptedDialogs::menuItemId (dialogs.pending().menu, item);
            ASSERT_NE (id, 0) << item;
            dialogs.chooseMenuItem (id);
        }

        std::unique_ptr<juce::PresetMenuComponent> commandBar()
        {
            // Both flags are set in the configure step, which makeBar runs before addComponents().
            return makeBar ([] (juce::PresetMenuComponent& b) { b.showPresetCommands = b.showFileCommands = true; });
        }

        void expectWarning (const juce::String& title, const juce::String& messageStart)
        {
            // Asserted first, so that the pending request is not read when there is none.
            ASSERT_TRUE (dialogs.hasPending());
            EXPECT_EQ (dialogs.pending().kind, DialogKind::message);
            EXPECT_EQ (dialogs.pending().icon, DialogIcon::warning);
            EXPECT_EQ (dialogs.pending().title, title);
            EXPECT_TRUE (dialogs.pending().message.startsWith (messageStart)) << dialogs.pending().message;
            // The warning is answered here, so the caller's next step starts without it.
            dialogs.press ("OK");
        }
    };
}

TEST_F (PresetOperations, SaveAsNewWritesANewFileIntoTheBankWithoutTypeAndMakesItCurrent)
{
    preset ("User/Bank 1/A.brivane");
    preset ("User/Bank 2/B.brivane");
    auto bar = commandBar();
    auto maker = makeMakerBar();

    choose (*bar, "Save as new preset...");
    // This refers to the pending request itself, so its fields are read before submit() answers
    // it.
    const auto& form = dialogs.pending();
    EXPECT_EQ (form.kind, DialogKind::form);
    EXPECT_EQ (form.title, "New preset");
    EXPECT_EQ (form.message, "");
    // An assertion, because the lines below index both fields.
    ASSERT_EQ (form.fields.size(), 2u);
    EXPECT_EQ (form.fields[0].name, "bank_name");
    EXPECT_EQ (form.fields[0].label, "Bank");
    EXPECT_TRUE (form.fields[0].comboBox && form.fields[0].editable);
    EXPECT_EQ (form.fields[0].items, StringArray ({ "Bank 1", "Bank 2" }));
    EXPECT_EQ (form.fields[1].name, "preset_name");
    EXPECT_EQ (form.fields[1].label, "Preset");
    EXPECT_EQ (form.fields[1].text, "New Preset");
    EXPECT_EQ (form.lookAndFeel, bar->alertLookAndFeel.get());
    EXPECT_EQ (form.fields[0].lookAndFeel, bar->comboLookAndFeel.get());

    // The parameter changes while the form is open: the file must hold the state at the time of
    // saving, not at the time the form appeared.
    processor->setNormalised ("paramMix", 0.4f);
    const auto expected = newPresetText();
    // The preset name is not given, so the form's own "New Preset" is used and the file becomes
    // "Bank 2/New Preset.brivane".
    dialogs.submit ("Save", { { "bank_name", "Bank 2" } });

    const auto saved = file ("User/Bank 2/New Preset.brivane");
    EXPECT_EQ (readText (saved), expected);
    EXPECT_FALSE (readText (saved).contains ("type="));
    // The expected text comes from the same XML writer, so a changed header would change both
    // sides alike. This check pins the header and its line breaks on their own.
    EXPECT_TRUE (readText (saved).startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"));
    EXPECT_EQ (model().getCurrentPresetPath(), saved.getFullPathName());
    EXPECT_FALSE (model().changed);
    EXPECT_EQ (bar->selectionBox->nameLabel.getText(), "New Preset");
    // Nothing was done in the second bar; it has to follow the model both bars share.
    EXPECT_EQ (maker->nameLabel.getText(), "New Preset");
    EXPECT_TRUE (menuPaths (*bar->userMenu).contains ("Bank 2/New Preset"));
    EXPECT_FALSE (dialogs.hasPending());
}

TEST_F (PresetOperations, SaveAsNewMakesTheTypedBankAndLeavesAnEmptyNameAlone)
{
    auto bar = commandBar();
    choose (*bar, "Save as new preset...");
    // No preset has been written yet, and still the form proposes a bank, "Bank 1".
    EXPECT_EQ (dialogs.pending().fields[0].text, "Bank 1");
    dialogs.submit ("Save", { { "bank_name", "Drums" }, { "preset_name", "" } });
    // The empty name must be noticed before the bank is created, or an empty "Drums" folder would
    // be left behind.
    EXPECT_FALSE (file ("User/Drums").exists());

    choose (*bar, "Save as new preset...");
    dialogs.submit ("Save", { { "bank_name", "Drums" }, { "preset_name", "Kick" } });
    EXPECT_TRUE (file ("User/Drums/Kick.brivane").existsAsFile());

    // An empty bank is the user folder itself.
    choose (*bar, "Save as new preset...");
    dialogs.submit ("Save", { { "bank_name", "" }, { "preset_name", "Loose" } });
    EXPECT_TRUE (file ("User/Loose.brivane").existsAsFile());

    choose (*bar, "Save as new preset...");
    dialogs.dismiss();
    // The dismissed form changes nothing, so the current preset is still the one from the save
    // before it.
    EXPECT_EQ (model().getCurrentPresetPath(), file ("User/Loose.brivane").getFullPathName());
}

TEST_F (PresetOperations, NoToOverwritingAnExistingPresetLeavesItInBothBars)
{
    const auto existing = preset ("User/Bank 1/Keep.brivane");
    const auto before = readText (existing);
    // Moves the state away from what the file holds; without this an unwanted overwrite would
    // write the same bytes and go unnoticed.
    processor->setNormalised ("paramMix", 0.9f);
    auto bar = commandBar();
    auto maker = makeMakerBar();

    choose (*bar, "Save as new preset...");
    // The bank is left at the form's proposal, which has to be "Bank 1" for the name to clash with
    // the existing file.
    dialogs.submit ("Save", { { "preset_name", "Keep" } });
    EXPECT_EQ (dialogs.pending().title, "New preset");
    EXPECT_EQ (dialogs.pending().message, "Overwrite existing preset?");
    EXPECT_EQ (dialogs.pending().icon, DialogIcon::question);
    dialogs.press ("No");
    EXPECT_EQ (readText (existing), before);

    chooseInSaveMenu (*maker, "Save as new preset...");
    EXPECT_EQ (dialogs.pending().title, "NEW PRESET");
    EXPECT_EQ (dialogs.pending().fields[0].label, "bank");
    EXPECT_EQ (dialogs.pending().fields[1].label, "preset");
    dialogs.submit ("SAVE", { { "preset_name", "Keep" } });
    EXPECT_EQ (dialogs.pending().title, "NEW PRESET");
    EXPECT_EQ (dialogs.pending().message, "Overwrite existing preset?");
    // Closing the question without an answer has to count as "No".
    dialogs.dismiss();
    EXPECT_EQ (readText (existing), before);

    // "Yes" replaces it.
    chooseInSaveMenu (*maker, "Save as new preset...");
    dialogs.submit ("SAVE", { { "preset_name", "Keep" } });
    // Taken before the answer, since the answer is what writes the file.
    const auto expected = newPresetText();
    dialogs.press ("YES");
    EXPECT_EQ (readText (existing), expected);
    EXPECT_EQ (model().getCurrentPresetPath(), existing.getFullPathName());
}

TEST_F (PresetOperations, SavingAsNewOverTheCurrentPresetClearsItsChangedMark)
{
    const auto keep = preset ("User/Bank 1/Keep.brivane");
    auto bar = commandBar();
    auto maker = makeMakerBar();

    // Each bar takes a turn on the same file, and the second pass starts from what the first one
    // saved.
    for (const bool fromMaker : { false, true })
    {
        model().loadPreset (keep.getFullPathName(), true);
        // The two values differ on purpose. The first pass saves 0.9, so setting 0.9 again in the
        // second would change nothing and the changed mark would not appear.
        processor->setNormalised ("paramMix", fromMaker ? 0.3f : 0.9f);
        // Without the mark set here, finding it cleared at the end would prove nothing.
        ASSERT_TRUE (model().changed);

        if (fromMaker)
            chooseInSaveMenu (*maker, "Save as new preset...");
        else
            choose (*bar, "Save as new preset...");
        dialogs.submit (fromMaker ? "SAVE" : "Save", { { "preset_name", "Keep" } });
        const auto expected = newPresetText();
        dialogs.press (fromMaker ? "YES" : "Yes");

        // The file now holds the state: nothing differs from it any more.
        EXPECT_EQ (readText (keep), expected) << fromMaker;
        EXPECT_FALSE (model().changed) << fromMaker;
        EXPECT_EQ (model().getCurrentPresetPath(), keep.getFullPathName()) << fromMaker;
    }
}

TEST_F (PresetOperations, OverwriteWritesTheStateUnchangedAndOnlyAFailureKeepsTheChanges)
{
    const auto current = preset ("User/Bank 1/Mine.brivane");
    model().loadPreset (current.getFullPathName(), false);
    processor->setNormalised ("paramMix", 0.2f);
    auto bar = commandBar();
    auto maker = makeMakerBar();

    // The folder gives way to a file while the state is taken: the write fails.
    const auto bank = file ("User/Bank 1");
    // The hook runs inside the save, after "Yes" has been pressed, so the folder is still in order
    // when the question is asked. A plain file then bears the folder's name, and no preset can be
    // created below it.
    processor->beforePresetXml = [&bank]
    {
        // The preset is moved out of the folder before that is deleted, so that it can be put back
        // for the second half.
        bank.getChildFile ("Mine.brivane").moveFileTo (bank.getSiblingFile ("Mine.saved"));
        bank.deleteRecursively();
        bank.replaceWithText ("in the way");
    };
    choose (*bar, "Overwrite current preset");
    EXPECT_EQ (dialogs.pending().title, "Overwrite Preset");
    EXPECT_EQ (dialogs.pending().message, "Are you sure you want to overwrite current preset?");
    dialogs.press ("Yes");
    expectWarning ("Save preset", "An error occured while saving your preset");
    EXPECT_TRUE (model().changed);
    // Called directly instead of waiting for the timer. The italic name is how the bar shows
    // unsaved changes, and a failed save must not take it away.
    bar->timerCallback();
    EXPECT_TRUE (bar->selectionBox->nameLabel.getFont().isItalic());

    // The hook has to go first: the next save, and currentPresetText() as well, take the preset
    // XML and would set it off again.
    processor->beforePresetXml = {};
    // The file must be deleted before a folder can take its name again.
    bank.deleteFile();
    bank.createDirectory();
    bank.getSiblingFile ("Mine.saved").moveFileTo (current);

    chooseInSaveMenu (*maker, "Overwrite current preset");
    EXPECT_EQ (dialogs.pending().title, "OVERWRITE PRESET");
    dialogs.press ("YES");
    // The state has not changed since the save, so its text can be taken afterwards here.
    EXPECT_EQ (readText (current), currentPresetText());
    EXPECT_TRUE (readText (current).contains ("type=\"user\""));
    EXPECT_FALSE (model().changed);
    EXPECT_FALSE (maker->nameLabel.getFont().isItalic());
    EXPECT_FALSE (dialogs.hasPending());
}

TEST_F (PresetOperations, ExportAsksTwiceBeforeReplacingAndAddsTheExtension)
{
    auto bar = commandBar();
    const auto outside = folders.root().getChildFile ("Exports");
    outside.createDirectory();
    const auto existing = outside.getChildFile ("Old.brivane");
    // This text is no preset, so a single write over it would be noticed.
    existing.replaceWithText ("keep me");

    choose (*bar, "Export current preset...");
    EXPECT_EQ (dialogs.pending().kind, DialogKind::saveFile); // the chooser warns before replacing
    EXPECT_EQ (dialogs.pending().title, "Export current preset");
    EXPECT_EQ (dialogs.pending().patterns, "*.brivane");
    EXPECT_EQ (dialogs.pending().startFile, presetFolder());
    // The file chooser has given its answer, and the bar still asks its own question before it
    // replaces a file.
    dialogs.choose ({ existing });
    EXPECT_EQ (dialogs.pending().message, "Overwrite existing preset?");
    dialogs.press ("No");
    EXPECT_EQ (readText (existing), "keep me");

    choose (*bar, "Export current preset...");
    // "Fresh" has no extension and is written as "Fresh.brivane". No file of that name exists, so
    // no question comes in between.
    dialogs.choose ({ outside.getChildFile ("Fresh") });
    EXPECT_EQ (readText (outside.getChildFile ("Fresh.brivane")), newPresetText());
    // An exported file becomes the current preset even though it lies outside the preset folder.
    EXPECT_EQ (model().getCurrentPresetPath(), outside.getChildFile ("Fresh.brivane").getFullPathName());
}

TEST_F (PresetOperations, ImportCopiesPresetsNotAlreadyThereAndSaysWhatWasLeftOut)
{
    preset ("User/Bank 1/Present.brivane");
    const auto present = readText (file ("User/Bank 1/Present.brivane"));
    const auto source = folders.root().getChildFile ("Downloads");
    // The files to import are written after this change, so the "Present" among them differs from
    // the one in the bank. Had the import replaced it, the bytes compared below would show it.
    processor->setNormalised ("paramMix", 0.7f);
    const auto one = preset (source.getChildFile ("One.brivane"));
    const auto two = preset (source.getChildFile ("Two.brivane"));
    const auto same = preset (source.getChildFile ("Present.brivane"));
    auto bar = commandBar();

    choose (*bar, "Import presets...");
    EXPECT_EQ (dialogs.pending().title, "Import presets");
    EXPECT_TRUE (dialogs.pending().multipleFiles);
    // Two of the three names are new to the bank and one is taken, hence "2 preset/s imported" and
    // "1 left out".
    dialogs.choose ({ one, two, same });
    EXPECT_EQ (dialogs.pending().title, "Import presets");
    EXPECT_EQ (dialogs.pending().buttons[1].text, "Import");
    // The bank is not filled in; the files land in the proposed "Bank 1", where the clash is
    // waiting.
    dialogs.press ("Import");

    EXPECT_EQ (dialogs.pending().icon, DialogIcon::information);
    EXPECT_TRUE (dialogs.pending().message.startsWith ("2 preset/s imported\n1 left out")) << dialogs.pending().message;
    dialogs.press ("OK");
    EXPECT_EQ (readText (file ("User/Bank 1/One.brivane")), readText (one));
    EXPECT_EQ (readText (file ("User/Bank 1/Two.brivane")), readText (two));
    EXPECT_EQ (readText (file ("User/Bank 1/Present.brivane")), present);
    EXPECT_TRUE (menuPaths (*bar->userMenu).contains ("Bank 1/Two"));

    // Files that are not presets of this product are left out too.
    source.getChildFile ("Notes.brivane").replaceWithText ("not a preset");
    choose (*bar, "Import presets...");
    dialogs.choose ({ source.getChildFile ("Notes.brivane") });
    dialogs.press ("Import");
    // The name "Notes" is free in the bank, so here it is the content that keeps the file out.
    EXPECT_TRUE (dialogs.pending().message.startsWith ("0 preset/s imported\n1 left out")) << dialogs.pending().message;
    EXPECT_FALSE (file ("User/Bank 1/Notes.brivane").exists());
}

TEST_F (PresetOperations, RenameCommitsOnlyAChangedNameAndKeepsUnsavedValues)
{
    const auto original = preset ("User/Bank 1/Warm.brivane");
    const auto other = preset ("User/Bank 1/Cold.brivane");
    const auto originalText = readText (original);
    const auto otherText = readText (other);
    model().loadPreset (original.getFullPathName(), false);
    auto bar = commandBar();
    auto maker = makeMakerBar();
    auto& label = bar->selectionBox->nameLabel;

    // Escape gives the edit up.
    editName (label, "Hot", juce::KeyPress::escapeKey);
    EXPECT_TRUE (original.existsAsFile());
    EXPECT_FALSE (file ("User/Bank 1/Hot.brivane").exists());

    // Onto an existing name: refused, both files stay, the label shows the current name.
    editName (label, "Cold", juce::KeyPress::returnKey);
    // The refusal must come before anything is moved, because a plain move onto "Cold" would cost
    // that preset its content.
    expectWarning ("Rename preset", "There is already a preset named \"Cold\"");
    EXPECT_EQ (readText (original), originalText);
    EXPECT_EQ (readText (other), otherText);
    EXPECT_EQ (label.getText(), "Warm");

    // A real rename keeps what the user changed since loading.
    processor->setNormalised ("paramMix", 0.15f);
    // The value is read back instead of being worked out from 0.15, so the check does not depend
    // on the parameter's range.
    const auto mix = processor->value ("paramMix");
    // Counts the loads so far. A rename that loaded the renamed file would bring back the saved
    // values and lose the user's change.
    const auto loadsBefore = processor->presetsAboutToLoad;
    editName (maker->nameLabel, "Hot", juce::KeyPress::returnKey);
    const auto renamed = file ("User/Bank 1/Hot.brivane");
    EXPECT_FALSE (original.exists());
    // The file moves with its old content: a rename does not save the changed mix, which is why
    // the changed mark stays on below.
    EXPECT_EQ (readText (renamed), originalText);
    EXPECT_EQ (model().getCurrentPresetPath(), renamed.getFullPathName());
    EXPECT_FLOAT_EQ (processor->value ("paramMix"), mix);
    EXPECT_TRUE (model().changed);
    EXPECT_EQ (processor->presetsAboutToLoad, loadsBefore);
    // The edit was made in the other bar, and this label has to follow it.
    EXPECT_EQ (label.getText(), "Hot");
    EXPECT_EQ (maker->nameLabel.getText(), "Hot");
    // The path is also kept in the processor's state, so a host that saves now must find the new
    // name there, not the one that no longer exists.
    EXPECT_EQ (processor->getAdditionalData (processor->parameters.state).getProperty (kPresetPath).toString(),
               renamed.getFullPathName());
    EXPECT_FALSE (dialogs.hasPending());

    // The extension is always added.
    editName (label, "Hot.brivane", juce::KeyPress::returnKey);
    EXPECT_TRUE (file ("User/Bank 1/Hot.brivane.brivane").existsAsFile());
}

TEST_F (PresetOperations, DeletingAFactoryPresetIsRefusedAndAUserPresetAsked)
{
    // The processor's own "type" comes second here: the first attribute says "factory".
    const auto factory = preset ("Factory/Hall.brivane", { { "origin", "factory" } });
    const auto user = preset ("User/Bank 1/Mine.brivane");
    // This is the preset that has to become current once the user's preset is gone, as the last
    // check expects.
    const auto defaultPreset = preset ("Default.brivane");
    auto bar = makeBar();

    model().loadPreset (factory.getFullPathName(), false);
    // Called directly, since this bar was built without the command flags.
    bar->deleteCurrentPreset();
    EXPECT_EQ (dialogs.pending().title, "Delete preset");
    EXPECT_EQ (dialogs.pending().message, "You can't delete factory presets");
    EXPECT_EQ (dialogs.pending().icon, DialogIcon::information);
    dialogs.press ("OK");
    EXPECT_TRUE (factory.existsAsFile());

    model().loadPreset (user.getFullPathName(), false);
    bar->deleteCurrentPreset();
    EXPECT_EQ (dialogs.pending().message, "Delete current preset?");
    // Closing the question must leave the file, just as "No" would.
    dialogs.dismiss();
    EXPECT_TRUE (user.existsAsFile());

    bar->deleteCurrentPreset();
    dialogs.press ("Yes");
    EXPECT_FALSE (user.exists());
    EXPECT_EQ (model().getCurrentPresetPath(), defaultPreset.getFullPathName());
}

TEST_F (PresetOperations, LoadRevealAndTheOptionsMenuActionsUseTheModelsFolderAndExtension)
{
    const auto user = preset ("User/Bank 1/Mine.brivane");
    auto bar = commandBar();

    bar->loadPresetFromFile();
    EXPECT_EQ (dialogs.pending().title, "Load preset");
    EXPECT_EQ (dialogs.pending().patterns, "*.brivane");
    EXPECT_FALSE (dialogs.pending().multipleFiles);
    dialogs.choose ({ user });
    EXPECT_EQ (model().getCurrentPresetPath(), user.getFullPathName());

    choose (*bar, "Open preset folder");
    // An assertion, because the next lines index the first call.
    ASSERT_EQ (launcher.calls.size(), 1u);
    EXPECT_EQ (launcher.calls[0].action, RecordingLauncher::Action::reveal);
    EXPECT_EQ (launcher.calls[0].target, presetFolder().getFullPathName());

    const auto source = folders.root().getChildFile ("Shared");
    preset (source.getChildFile ("Deep/Er/Lead.brivane"));
    // A file of another kind in the same tree, which must not add to the number of imported
    // presets.
    source.getChildFile ("Deep/readme.txt").replaceWithText ("x");
    bar->importPresetsFromFolder();
    EXPECT_EQ (dialogs.pending().kind, DialogKind::chooseFolder);
    dialogs.choose ({ source });
    dialogs.submit ("Import", { { "bank_name", "Shared" } });
    EXPECT_TRUE (dialogs.pending().message.startsWith ("1 preset/s imported"));
    dialogs.press ("OK");
    // The folders of the source are not rebuilt: "Deep/Er/Lead.brivane" arrives directly in the
    // chosen bank as "Shared/Lead.brivane".
    EXPECT_TRUE (file ("User/Shared/Lead.brivane").existsAsFile());
}

//==============================================================================
// Names typed or imported that would make a path leave its folder: a warning, and nothing
// created or changed outside the user presets (the home and working folders included).
TEST_F (PresetOperations, HostileNamesWriteNothingOutsideTheUserFolder)
{
    // The home and working folders are moved below the test's root, so a file created through "~"
    // or a relative path shows up in the comparison of trees.
    const auto home = folders.root().getChildFile ("home");
    const auto work = folders.root().getChildFile ("work");
    home.createDirectory();
    work.createDirectory();
    // Both settings belong to the whole process, so the old ones are kept and put back at the end
    // for later tests.
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    const auto oldWork = juce::File::getCurrentWorkingDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    work.setAsCurrentWorkingDirectory();

    const auto current = preset ("User/Bank 1/Mine.brivane");
    model().loadPreset (current.getFullPathName(), false);
    const auto source = folders.root().getChildFile ("Downloads");
    preset (source.getChildFile ("~x.brivane"));
    auto bar = commandBar();
    auto maker = makeMakerBar();

    const auto user = presetFolder().getChildFile ("User");
    const auto outsideUser = [&] (const TreeContents& tree)
    {
        // A link's key reads "name -> target", so it is cut at the arrow to get the path that is
        // tested. The user folder's own entry stays in the result, since a folder is not a child
        // of itself.
        TreeContents rest;
        for (const auto& [name, bytes] : tree)
            if (! folders.root().getChildFile (name.upToFirstOccurrenceOf (" -> ", false, false)).isAChildOf (user))
                rest[name] = bytes;
        return rest;
    };
    // Taken after the presets and both bars are set up, so a difference found later comes from the
    // operations in between.
    const auto before = outsideUser (treeContents (folders.root()));
    // The user folder is compared separately: each name is refused, so nothing may change inside
    // it either.
    const auto userBefore = treeContents (user);

    // The names cover the parent folder, a longer climb, an absolute path, the home folder, an
    // unknown user's home, a separator, a control character and the folder itself. Eight names
    // tried in three ways make 24 refusals.
    const juce::String names[] { "..", "../../x", folders.root().getChildFile ("outside/x").getFullPathName(), "~",
                                 "~nouser", "a/b", juce::String ("a") + juce::String::charToString (0x01) + "b", "." };
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.toStdString());
        choose (*bar, "Save as new preset...");
        // Here the preset name is the bad one and the bank is fine.
        dialogs.submit ("Save", { { "bank_name", "Bank 1" }, { "preset_name", name } });
        expectWarning ("New preset", "\"" + name + "\" cannot be used");

        chooseInSaveMenu (*maker, "Save as new preset...");
        // The other way round: a harmless preset name in a bad bank, so the bank's name must be
        // checked as well.
        dialogs.submit ("SAVE", { { "bank_name", name }, { "preset_name", "Fine" } });
        expectWarning ("NEW PRESET", "\"" + name + "\" cannot be used");

        editName (bar->selectionBox->nameLabel, name, juce::KeyPress::returnKey);
        expectWarning ("Rename preset", "\"" + name);
        // After a refusal the label must go back to the current name instead of keeping what was
        // typed.
        EXPECT_EQ (bar->selectionBox->nameLabel.getText(), "Mine");
    }

    choose (*bar, "Import presets...");
    // An imported file brings its own name along, and one that starts with "~" is left out just as
    // if it had been typed.
    dialogs.choose ({ source.getChildFile ("~x.brivane") });
    dialogs.press ("Import");
    EXPECT_TRUE (dialogs.pending().message.startsWith ("0 preset/s imported\n1 left out")) << dialogs.pending().message;
    dialogs.press ("OK");

    // Names what differs, should anything.
    const auto differences = [] (const TreeContents& a, const TreeContents& b)
    {
        juce::StringArray names;
        // Walking both trees finds names that exist in just one of them. The counts are tested
        // before at(), which throws for a missing key, and a file changed in both is listed once.
        for (const auto* tree : { &a, &b })
            for (const auto& [name, bytes] : *tree)
                if (a.count (name) == 0 || b.count (name) == 0 || a.at (name) != b.at (name))
                    names.addIfNotAlreadyThere (name);
        return names.joinIntoString (", ");
    };
    const auto after = outsideUser (treeContents (folders.root()));
    EXPECT_TRUE (after == before) << differences (before, after);
    const auto userAfter = treeContents (user);
    EXPECT_TRUE (userAfter == userBefore) << differences (userBefore, userAfter);
    // The refused renames must not have moved the model to another path either.
    EXPECT_EQ (model().getCurrentPresetPath(), current.getFullPathName());

    oldWork.setAsCurrentWorkingDirectory();
    setenv ("HOME", oldHome.toRawUTF8(), 1);
}

// Host state may name any file as the current preset: only a preset file is overwritten
// or renamed.
TEST_F (PresetOperations, AFileNamedByHostStateIsNeverOverwrittenOrRenamedUnlessItIsAPreset)
{
    const auto notes = folders.root().getChildFile ("Documents/notes.txt");
    notes.getParentDirectory().createDirectory();
    notes.replaceWithText ("my notes");
    auto bar = commandBar();
    auto maker = makeMakerBar();

    restoreHostStateNaming (notes.getFullPathName());
    // Changed after the restore, so there is something to save and an overwrite would have a
    // reason to happen.
    processor->setNormalised ("paramMix", 0.3f);
    // Makes sure the restored state really names the text file; otherwise the refusals below would
    // be about some other preset.
    ASSERT_EQ (model().getCurrentPresetPath(), notes.getFullPathName());
    ASSERT_TRUE (model().changed);

    // The framework bar keeps the row but disables it, which describeMenu() writes as " (off)"
    // after the id.
    EXPECT_TRUE (describeMenu (openPopup (*bar)).contains ("Overwrite current preset [1000] (off)"));
    dialogs.dismiss();
    maker->saveButton->triggerClick();
    brivane::test::dispatchPendingMessages();
    // This bar leaves the entry out altogether instead of disabling it.
    EXPECT_EQ (ScriptedDialogs::menuItemTexts (dialogs.pending().menu), StringArray ("Save as new preset..."));
    dialogs.dismiss();

    // Even a question asked earlier writes nothing once the path is no preset.
    bar->overwritePreset();
    dialogs.press ("Yes");
    expectWarning ("Save preset", "An error occured");

    // If it went through, this rename would turn "notes.txt" into "renamed.brivane", so both names
    // are checked below.
    editName (maker->nameLabel, "renamed", juce::KeyPress::returnKey);
    expectWarning ("RENAME PRESET", "Only a preset file");
    EXPECT_EQ (readText (notes), "my notes");
    EXPECT_FALSE (notes.getSiblingFile ("renamed.brivane").exists());

    // A valid preset elsewhere keeps every operation.
    const auto elsewhere = preset (folders.root().getChildFile ("Documents/Elsewhere.brivane"));
    restoreHostStateNaming (elsewhere.getFullPathName());
    // The preset was written with the mix at 0.3, so the comparison below passes only if the
    // overwrite really took place.
    processor->setNormalised ("paramMix", 0.8f);
    choose (*bar, "Overwrite current preset");
    dialogs.press ("Yes");
    EXPECT_EQ (readText (elsewhere), currentPresetText());
}

//==============================================================================
TEST_F (PresetOperations, FolderLinksListEachRealFolderOnceAndImportCopiesEachFileOnce)
{
    preset ("User/A/a.brivane");
    preset ("User/B/b.brivane");
    preset ("User/Bank/c.brivane");
    const auto user = presetFolder().getChildFile ("User");
    const auto link = [] (const juce::String& target, const juce::File& at)
    {
        // The target is stored as given, and a relative one is resolved from the folder the link
        // lies in: ".." in "User/Bank/up" means "User", and "../B" in "User/A/toB" means "User/B".
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
    };
    link ("..", user.getChildFile ("Bank/up"));                    // an ancestor
    link (user.getParentDirectory().getFullPathName(), user.getChildFile ("Bank/root"));
    link ("../B", user.getChildFile ("A/toB"));                    // two folders linking to each other
    link ("../A", user.getChildFile ("B/toA"));

    auto bar = makeBar();
    auto maker = makeMakerBar();
    const auto listed = menuPaths (*bar->userMenu);
    // Each folder appears once, at its real place. Following the links would list "B" again below
    // "A", and so on without end.
    EXPECT_EQ (listed, StringArray ({ "A", "A/a", "B", "B/b", "Bank", "Bank/c" }));
    EXPECT_EQ (menuPaths (*maker->userMenu), listed);
    // Three more entries than the user menu, so the links add nothing to the main menu either.
    EXPECT_EQ (menuPaths (*bar->mainMenu).size(), listed.size() + 3);

    bar->importPresetsFromFolder();
    // The source is the user folder itself, so the new bank "Copies" is created inside the tree
    // being imported and its files must not be taken as further sources.
    dialogs.choose ({ user });
    dialogs.submit ("Import", { { "bank_name", "Copies" } });
    // One each from "A", "B" and "Bank", although the links reach the same files by several paths.
    EXPECT_TRUE (dialogs.pending().message.startsWith ("3 preset/s imported")) << dialogs.pending().message;
    dialogs.press ("OK");
    const auto copies = user.getChildFile ("Copies").findChildFiles (juce::File::findFiles, false, "*");
    // Counts what is on disk as well, since the message alone would not show an extra copy under
    // another name.
    EXPECT_EQ (copies.size(), 3);
}
