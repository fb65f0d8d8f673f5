/*
 * Drives the editor's options menu from entry to result: which sections it holds, and how live
 * sets and MIDI mappings are saved, loaded and cleared through it. A test opens an editor, runs an
 * entry's action with choose(), then answers the file chooser or question that ScriptedDialogs
 * holds as pending, and looks at the processor's models and the files on disk. The processor and
 * its models belong to the fixture and outlive an editor, which lets a test close the editor while
 * a chooser is still open.
 */
#include "ControlsTestSupport.h"
#include "FrameworkEditor.h"

#include <support/ScriptedDialogs.h>

#include <gtest/gtest.h>

using namespace qvt::test;
using brivane::platform::DialogKind;

namespace
{
    class OptionsMenu : public FrameworkEditorFixture
    {
    protected:
        // Chooses the entry as the user would pick it from the menu (JUCE runs its action).
        static void choose (FrameworkEditor& editor, const juce::String& entry)
        {
            // The iterator stands before the first item until next() is called, so the loop
            // condition has to advance it before getItem() is used.
            for (juce::PopupMenu::MenuItemIterator it (*editor.optionsMenu); it.next();)
            {
                if (it.getItem().text == entry)
                {
                    ASSERT_NE (it.getItem().action, nullptr) << entry;
                    EXPECT_LE (it.getItem().itemID, 0) << entry << ": no result id of its own";
                    it.getItem().action();
                    return;
                }
            }
            FAIL() << "no entry " << entry;
        }

        juce::File liveFolder() const { return processor->liveModel->getLiveSetFolder(); }
        juce::File midiFolder() const { return processor->midiMappingsModel->getMappingsFolder(); }

        // Catches the choosers and questions the menu opens. One waits in pending() until
        // choose(), press() or dismiss() answers it, and an answer may bring up another, as the
        // replace question does after a bare name.
        brivane::test::ScriptedDialogs dialogs;
    };

    // The first text of each list is the section's heading, which menuTexts returns along with the
    // entries. With both switches on, the live section comes first.
    const juce::StringArray liveSection { "Live", "Load Live Set...", "Save Live Set...", "Clear Current Live Set" };
    const juce::StringArray midiSection { "MIDI", "Load MIDI Mappings...", "Save MIDI Mappings..." };
}

// Filled once when the editor opens, from the processor's switches.
TEST_F (OptionsMenu, SectionsFollowTheSwitchesAsTheEditorOpens)
{
    const struct { bool live, midi; } cases[] { { false, false }, { true, false }, { false, true }, { true, true } };
    for (const auto& c : cases)
    {
        // The switches have to be set before open(), which is when the menu reads them.
        processor->liveSetsEnabled = c.live;
        processor->midiMappingsEnabled = c.midi;
        auto editor = open();
        juce::StringArray expected;
        if (c.live)
            expected.addArray (liveSection);
        if (c.midi)
            expected.addArray (midiSection);
        EXPECT_EQ (menuTexts (*editor->optionsMenu), expected) << c.live << c.midi;

        // Flipping the switch under an open editor must leave its menu alone; the next pass sets
        // both switches again before it opens its own editor.
        processor->liveSetsEnabled = ! c.live;
        EXPECT_EQ (menuTexts (*editor->optionsMenu), expected) << "later changes of the switches";
    }
}

// The chooser starts in the model's folder (made first) showing its files; the file
// saved becomes the current one. A bare name gains the extension, and replacing a file
// of that name is asked about first.
TEST_F (OptionsMenu, SavingALiveSetMakesItCurrentAndABareNameGainsTheExtension)
{
    auto editor = open();
    auto& live = *processor->liveModel;
    // The folder must be missing at first, so that finding it once the chooser is up shows that
    // the menu entry made it.
    ASSERT_FALSE (liveFolder().exists());

    choose (*editor, "Save Live Set...");
    ASSERT_TRUE (dialogs.hasPending());
    const auto request = dialogs.pending();
    EXPECT_EQ (request.kind, DialogKind::saveFile);
    EXPECT_EQ (request.title, "Save Live Set");
    EXPECT_EQ (request.startFile, liveFolder());
    EXPECT_TRUE (liveFolder().isDirectory());
    EXPECT_EQ (request.patterns, "*.qvtliveset");
    EXPECT_EQ (request.owner, editor.get());
    // Changed while the chooser is open: "Verses" is found in the file later, so the live set is
    // written as it stands when the user answers, not when the entry was picked.
    live.groups[2].description = "Verses";
    dialogs.choose ({ liveFolder().getChildFile ("Gig") });

    const auto gig = liveFolder().getChildFile ("Gig.qvtliveset");
    ASSERT_TRUE (gig.existsAsFile());
    EXPECT_FALSE (liveFolder().getChildFile ("Gig").exists());
    EXPECT_EQ (live.currentFile, gig);
    EXPECT_FALSE (dialogs.hasPending());

    // The same bare name again: asked, and "Cancel" writes nothing.
    live.groups[2].description = "Choruses";
    choose (*editor, "Save Live Set...");
    // The chosen name "Gig" does not exist as a file; only "Gig.qvtliveset" does. The clash
    // appears once the extension is added, so the question has to come after the chooser.
    dialogs.choose ({ liveFolder().getChildFile ("Gig") });
    ASSERT_TRUE (dialogs.hasPending());
    EXPECT_EQ (dialogs.pending().kind, DialogKind::question);
    EXPECT_TRUE (dialogs.pending().message.contains ("Gig.qvtliveset"));
    dialogs.press ("Cancel");
    EXPECT_TRUE (gig.loadFileAsString().contains ("Verses"));

    choose (*editor, "Save Live Set...");
    dialogs.choose ({ liveFolder().getChildFile ("Gig") });
    dialogs.press ("Replace");
    EXPECT_TRUE (gig.loadFileAsString().contains ("Choruses"));

    // A name with the extension (the chooser asked already) is written without a question,
    // whatever its letter case.
    choose (*editor, "Save Live Set...");
    // The extension is compared without regard to case and the name is kept as typed, so no second
    // extension is added.
    const auto other = liveFolder().getChildFile ("Other.QVTLiveSet");
    dialogs.choose ({ other });
    EXPECT_FALSE (dialogs.hasPending());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_EQ (live.currentFile, other);
}

TEST_F (OptionsMenu, LoadingALiveSetReadsItsScenes)
{
    auto editor = open();
    auto& live = *processor->liveModel;
    const auto preset = savePreset ("Verse", "paramMix", 0.25f);
    live.groups[1].scenes[3].preset = preset;
    const auto file = liveFolder().getChildFile ("Set.qvtliveset");
    ASSERT_TRUE (live.saveToFile (file));
    // Emptied after saving, so the preset found at the end can only have come from the file.
    live.groups[1].scenes[3].preset = juce::File();

    choose (*editor, "Load Live Set...");
    EXPECT_EQ (dialogs.pending().kind, DialogKind::openFile);
    EXPECT_EQ (dialogs.pending().title, "Load Live Set");
    EXPECT_EQ (dialogs.pending().patterns, "*.qvtliveset");
    dialogs.choose ({ file });
    EXPECT_EQ (live.groups[1].scenes[3].preset, preset);
    EXPECT_EQ (live.currentFile, file);
}

// Clearing empties every scene and nothing else: the file, the selection and the groups'
// names stay, nothing is written; selecting a scene then loads nothing.
TEST_F (OptionsMenu, AfterClearingTheLiveSetSelectingASceneLoadsNothing)
{
    auto editor = open();
    auto& live = *processor->liveModel;
    const auto preset = savePreset ("Chorus", "paramMix", 0.75f);
    // Fills every scene of every group, so that a clear which misses one is noticed by the loop
    // further down.
    for (auto& group : live.groups)
        for (auto& scene : group.scenes)
            scene.preset = preset;
    live.groups[4].description = "Outro";
    const auto file = liveFolder().getChildFile ("Set.qvtliveset");
    ASSERT_TRUE (live.saveToFile (file));
    // Saving with saveToFile does not make the file current; loading does, and the test needs a
    // current file to show that clearing keeps it.
    live.loadFromFile (file);
    const auto saved = file.loadFileAsString();

    // Selecting a filled scene raises the count to 1, which proves that selection does load a
    // preset before the clear.
    live.selectScene (0, 0, true, true);
    ASSERT_EQ (processor->presetsAboutToLoad, 1);

    choose (*editor, "Clear Current Live Set");
    for (const auto& group : live.groups)
        for (const auto& scene : group.scenes)
            EXPECT_EQ (scene.preset, juce::File());
    EXPECT_EQ (live.groups[4].description, "Outro");
    EXPECT_EQ (live.currentFile, file);
    EXPECT_EQ ((live.currentGroup.load()), 0);
    EXPECT_EQ ((live.currentScene.load()), 0);
    EXPECT_EQ (file.loadFileAsString(), saved);
    // Clearing happens at once, without a question or a chooser.
    EXPECT_EQ (dialogs.count(), 0);

    live.selectScene (3, 2, true, true);
    processor->sceneSelected (2, 3);
    // Still the 1 from before the clear: neither the selection in the model nor the direct call to
    // the processor adds a load for an emptied scene.
    EXPECT_EQ (processor->presetsAboutToLoad, 1);
}

TEST_F (OptionsMenu, MidiMappingsSaveAndLoadBack)
{
    auto editor = open();
    auto& model = *processor->midiMappingsModel;
    model.addMapping ({ juce::QVTMidiMapping::setParameter, juce::QVTMidiMapping::controllerChange, "paramMix", -1, 7, -1 });
    // Differs from the first mapping in signal, target, custom_value and number, so swapped or
    // mixed-up fields would show in the comparison.
    model.addMapping ({ juce::QVTMidiMapping::setParameter, juce::QVTMidiMapping::noteOn, "paramPower", 127, 60, -1 });
    const auto saved = model.getMappings();

    choose (*editor, "Save MIDI Mappings...");
    EXPECT_EQ (dialogs.pending().kind, DialogKind::saveFile);
    EXPECT_EQ (dialogs.pending().title, "Save MIDI Mappings");
    EXPECT_EQ (dialogs.pending().startFile, midiFolder());
    EXPECT_TRUE (midiFolder().isDirectory());
    EXPECT_EQ (dialogs.pending().patterns, "*.qvtmidi");
    dialogs.choose ({ midiFolder().getChildFile ("Controller") });
    const auto file = midiFolder().getChildFile ("Controller.qvtmidi");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (model.currentFile, file);

    model.loadFromFile (juce::File()); // refused: nothing changes
    // Added after the save, so the list holds 3 mappings and the file 2. Loading must bring it
    // back to 2; appending would give 5.
    model.addMapping ({ juce::QVTMidiMapping::setParameter, juce::QVTMidiMapping::controllerChange, "paramMode", -1, 1, -1 });
    ASSERT_EQ (model.getNumMappings(), 3);

    choose (*editor, "Load MIDI Mappings...");
    EXPECT_EQ (dialogs.pending().kind, DialogKind::openFile);
    EXPECT_EQ (dialogs.pending().title, "Load MIDI Mappings");
    EXPECT_EQ (dialogs.pending().patterns, "*.qvtmidi");
    dialogs.choose ({ file });
    const auto loaded = model.getMappings();
    // Stops the test on a difference in size, since the loop below indexes both lists by the size
    // of the saved one.
    ASSERT_EQ (loaded.size(), saved.size());
    // Compares the five values the file stores, place by place, so the order counts too; lastValue
    // is left out because it is not written.
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ (std::make_tuple (loaded[i].type, loaded[i].signal, loaded[i].data1, loaded[i].custom_value, loaded[i].number),
                   std::make_tuple (saved[i].type, saved[i].signal, saved[i].data1, saved[i].custom_value, saved[i].number));
}

// A cancelled chooser, or one still open when the editor closes, changes nothing.
TEST_F (OptionsMenu, CancelledChooserOrEditorClosedUnderOneChangesNothing)
{
    // Real files for the load entries, so that an answer which was acted on would succeed and
    // show. Saving them this way leaves both models without a current file, which the checks below
    // rely on.
    const auto existing = liveFolder().getChildFile ("Kept.qvtliveset");
    const auto mappings = midiFolder().getChildFile ("Kept.qvtmidi");
    ASSERT_TRUE (processor->liveModel->saveToFile (existing));
    ASSERT_TRUE (processor->midiMappingsModel->saveToFile (mappings));

    const char* const entries[] { "Load Live Set...", "Save Live Set...", "Load MIDI Mappings...", "Save MIDI Mappings..." };
    // Four entries, each cancelled and then closed under, make eight passes, each with a new
    // editor on the same processor; a change left by one pass would fail the checks of the next
    // ones too.
    for (const bool closeEditor : { false, true })
    {
        for (const auto* entry : entries)
        {
            SCOPED_TRACE (juce::String (entry) + (closeEditor ? " closed" : " cancelled"));
            auto editor = open();
            choose (*editor, entry);
            ASSERT_TRUE (dialogs.hasPending());
            const auto isLive = juce::String (entry).contains ("Live");
            const auto target = isLive ? existing : mappings;
            // A bare name next to the existing file: were the answer to a save entry acted on, it
            // would create "Fresh" with the extension, without a replace question.
            const auto bare = target.getSiblingFile ("Fresh");
            if (closeEditor)
            {
                // The editor goes first and the answer comes after it, so the chooser's callback
                // runs with its owner destroyed and must not reach into it.
                editor.reset();
                // The result is true because the request outlives the editor and still takes an
                // answer.
                EXPECT_TRUE (dialogs.choose ({ juce::String (entry).startsWith ("Load") ? target : bare }));
            }
            else
            {
                EXPECT_TRUE (dialogs.dismiss());
            }
            EXPECT_EQ (processor->liveModel->currentFile, juce::File());
            EXPECT_EQ (processor->midiMappingsModel->currentFile, juce::File());
            EXPECT_FALSE (bare.withFileExtension (target.getFileExtension()).exists());
            // Nothing may follow the answer, such as a question about replacing a file.
            EXPECT_FALSE (dialogs.hasPending());
        }
    }
}
