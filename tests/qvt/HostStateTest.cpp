/*
 * Checks what a host gets from the processor and hands back to it: the state block, its restoring,
 * bypass, bus layouts and fixed answers. The state tests save a block or build one around XML
 * text, restore it into the fixture's processor or a second one, and then read parameters, flags
 * and files back. A block is a four-byte magic word, a four-byte length, UTF-8 text and a closing
 * zero, hence the recurring offset 8 and size minus 9. Values are often moved after a save, so
 * that a restored value can be told from one left alone.
 */
#include "QvtTestSupport.h"

#include <framework/qvt/QVTKeys.h>
#include <platform/SafeXml.h>
#include <support/FileOpens.h>
#include <support/HostileInput.h>
#include <support/MessageDispatch.h>

#include <optional>
#include <random>

using qvt::test::ProcessorFixture;
using qvt::test::TestProcessor;

namespace
{
    // Saving is more than a read: it flushes the parameters into the state tree and, with the file
    // switches on, can write the default live set and mapping files.
    juce::MemoryBlock saveState (QVTAudioProcessorBase& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (QVTAudioProcessorBase& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // A host block around any bytes, with the length word given or taken from the text.
    juce::MemoryBlock blockOfBytes (const std::string& utf8, juce::int64 lengthWord = -1)
    {
        juce::MemoryOutputStream out;
        // Written low byte first, so the bytes in memory are 56 43 32 21, which read as "VC2!".
        out.writeInt (0x21324356);
        // A length word below zero means "count the text", so a test asks for a negative length by
        // its unsigned form: 0x80000000 becomes the lowest int in this cast.
        out.writeInt ((int) (lengthWord >= 0 ? lengthWord : (juce::int64) utf8.size()));
        out.write (utf8.data(), utf8.size());
        // The closing zero is not counted in the length word.
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // The default length counts UTF-8 bytes, not characters; the two differ as soon as the text
    // leaves ASCII.
    juce::MemoryBlock blockOf (const juce::String& text, juce::int64 lengthWord = -1)
    {
        return blockOfBytes (text.toStdString(), lengthWord);
    }

    // Gives null when the block does not parse, so callers assert on the result before they use
    // it.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return brivane::xml::parseBinary (block.getData(), (int) block.getSize());
    }

    // The element found still belongs to root, so the caller has to keep the parsed document alive
    // while using it.
    juce::XmlElement* additionalDataOf (juce::XmlElement& root)
    {
        for (auto* child : root.getChildIterator())
            if (child->getStringAttribute ("id") == kAdditionalData)
                return child;
        return nullptr;
    }

    // Keeps the order in which the element stores its attributes, which lets a test check the
    // order of writing too.
    juce::StringArray attributeNames (const juce::XmlElement& element)
    {
        juce::StringArray names;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));
        return names;
    }
}

class HostState : public ProcessorFixture {};

TEST_F (HostState, BlockIsTheBinaryXmlFormWithOneLineOfText)
{
    const auto block = saveState (*processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    const auto size = block.getSize();

    // Header and closing zero take 4 + 4 + 1 = 9 bytes. The check has to stop the test here, since
    // the unsigned size - 9 below would wrap round for a smaller block.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (size - 9));
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) size - 9);
    // A single space stands between the declaration and the root element where a line break would
    // usually be.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <brivane_qvttest>")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), TestProcessor::identifier);
    EXPECT_EQ (xml->getNumChildElements(), 4); // three parameters, then the extra element
    EXPECT_EQ (xml->getChildElement (3)->getStringAttribute ("id"), kAdditionalData);
}

TEST_F (HostState, FreshSaveWritesTheExtraPropertiesInOrderAndOnlyIntoTheBlock)
{
    const auto xml = xmlOf (saveState (*processor));
    ASSERT_NE (xml, nullptr);
    const auto* extra = additionalDataOf (*xml);
    ASSERT_NE (extra, nullptr);

    // A fresh state has no preset_path, so that name is missing from the list.
    EXPECT_EQ (attributeNames (*extra).joinIntoString (","),
               "id,paramScene,paramSceneGroup,gui_last_view,input_mode,preset_changed,"
               "last_live_set_file,last_midi_mappings_file");
    EXPECT_EQ (extra->getStringAttribute (kParamScene), "-1");
    EXPECT_EQ (extra->getStringAttribute (kParamSceneGroup), "0");
    EXPECT_EQ (extra->getStringAttribute (kGuiLastView), "-1");
    EXPECT_EQ (extra->getStringAttribute (kInputMode), "1");
    EXPECT_EQ (extra->getStringAttribute (kPresetChanged), "not_changed");

    // Without current files the default files' full paths are written, and nothing is created.
    const auto product = folders.config().getChildFile ("Brivane/Brivane Revalo");
    EXPECT_EQ (extra->getStringAttribute (kLastLiveSetFile), product.getChildFile ("Live/Default.qvtliveset").getFullPathName());
    EXPECT_EQ (extra->getStringAttribute (kLastMidiMappingsFile), product.getChildFile ("MIDI/Default.qvtmidi").getFullPathName());
    EXPECT_FALSE (product.exists());

    // The live state gained none of it.
    const auto live = processor->getAdditionalData (processor->parameters.state);
    // The one property left is the element's id; the others listed above went into the saved copy
    // alone.
    EXPECT_EQ (live.getNumProperties(), 1);
}

TEST_F (HostState, RoundTripRestoresParametersAndExtraData)
{
    processor->setNormalised ("paramMix", 0.25f);
    processor->setNormalised ("paramMode", 1.0f);
    processor->guiLastView = 3;
    processor->setInputMode (2);
    const auto presetPath = folders.data().getChildFile ("Somewhere/Mine.brivane").getFullPathName();
    processor->getAdditionalData (processor->parameters.state).setProperty (kPresetPath, presetPath, nullptr);
    // Moving a parameter has to raise the flag by itself. Were it still down here, the last flag
    // check could not show that the block carried it.
    ASSERT_TRUE (processor->presetModel->changed);
    const auto block = saveState (*processor);

    // The second processor has seen none of the changes above, so what it holds after the restore
    // came from the block.
    TestProcessor other;
    restore (other, block);
    // Read back in the parameters' own units: 0.25 of the mix range is 25, and 1.0 is the top of
    // the mode range, 2.
    EXPECT_FLOAT_EQ (other.value ("paramMix"), 25.0f);
    EXPECT_FLOAT_EQ (other.value ("paramMode"), 2.0f);
    EXPECT_EQ (other.guiLastView, 3);
    EXPECT_EQ (other.inputMode, 2);
    EXPECT_TRUE (other.presetModel->changed);
    EXPECT_EQ (other.presetModel->getCurrentPresetPath(), presetPath);
}

TEST_F (HostState, RefusedBlocksChangeNothing)
{
    processor->setNormalised ("paramMix", 0.5f);
    const auto good = saveState (*processor);
    // The good block holds 50 and the processor now 10, so a block that got through would show as
    // 50.
    processor->setNormalised ("paramMix", 0.1f);
    const auto text = juce::String::fromUTF8 ((const char*) good.getData() + 8, (int) good.getSize() - 9);

    juce::MemoryBlock otherMagic (good);
    // Spoils the last of the four magic bytes and leaves the length and text intact.
    static_cast<char*> (otherMagic.getData())[3] = '?';

    // The cases stop at different stages: too few bytes for a header and text, a wrong magic word,
    // an unusable length, and text that is not complete XML. In "cut short" the whole text is
    // there, but the length word covers half of it, so reading ends in the middle of the document.
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "empty", {} },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "other magic", otherMagic },
        { "length zero", blockOf (text, 0) },
        { "negative length", blockOf (text, 0x80000000LL) },
        { "not XML", blockOf ("this is no state") },
        { "cut short", blockOf (text, text.length() / 2) },
        // A multi-byte character cut off at the end would lead the reader past the text.
        { "cut character", blockOfBytes (text.toStdString() + "\xe2\x82") },
    };

    std::vector<std::pair<const char*, juce::MemoryBlock>> refused (std::begin (cases), std::end (cases));
    // The list stores the name as a bare pointer, so it has to point at text that outlives this
    // loop, such as a literal.
    for (const auto& typed : brivane::test::withDocumentTypes (text))
        refused.emplace_back (typed.what, blockOf (typed.text));

    for (const auto& [name, block] : refused)
    {
        // The processor is not reset between cases, so its values have to survive the whole
        // series.
        restore (*processor, block);
        EXPECT_FLOAT_EQ (processor->value ("paramMix"), 10.0f) << name;
        EXPECT_EQ (processor->guiLastView, -1) << name;
        EXPECT_EQ (processor->inputMode, 1) << name;
    }
}

TEST_F (HostState, NonFiniteValuesCountAsMissing)
{
    processor->setNormalised ("paramMix", 0.5f);
    // No length is given, so reading runs up to the block's closing zero. The temporary block
    // lives until the end of this statement, by which time the string has its own copy.
    const auto text = juce::String::fromUTF8 ((const char*) saveState (*processor).getData() + 8);
    processor->setNormalised ("paramMix", 0.1f);

    // "1e999" is spelled like an ordinary number but overflows a double to infinity, so looking
    // for the words nan and inf would not catch it.
    for (const auto* value : { "nan", "-nan", "inf", "-inf", "1e999" })
    {
        restore (*processor, blockOf (brivane::test::withAllValues (text, value)));
        // Missing means the parameter's default here, not the value it held before the restore.
        for (auto* parameter : processor->getParameters())
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << value << " " << parameter->getName (20);
    }
}

TEST_F (HostState, LengthWordBeyondTheDataReadsWhatIsThere)
{
    processor->setNormalised ("paramMix", 0.5f);
    processor->guiLastView = 4;
    const auto good = saveState (*processor);
    processor->setNormalised ("paramMix", 0.1f);

    juce::MemoryBlock longer (good);
    // Byte 7 is the top byte of the length word. With 0x7f there the length stays positive but is
    // at least 0x7f000000, about two thousand million bytes, far past the end of the data.
    static_cast<juce::uint8*> (longer.getData())[7] = 0x7f;
    restore (*processor, longer);
    // Unlike a length that is too short, one that is too long is accepted: the 50 and the 4 from
    // the block replace the current values.
    EXPECT_FLOAT_EQ (processor->value ("paramMix"), 50.0f);
    EXPECT_EQ (processor->guiLastView, 4);
}

TEST_F (HostState, ForeignRootKeepsParametersButReadsTheCurrentExtraData)
{
    processor->setNormalised ("paramMix", 0.1f);
    // 7 is neither the 5 in the block nor the 0 of a missing property, so the result tells which
    // source was read: the old member, the block or the current state.
    processor->guiLastView = 7;
    processor->presetModel->changed = true;

    restore (*processor, blockOf ("<other_product><PARAM id=\"paramMix\" value=\"90\"/>"
                                  "<PARAM id=\"additional_data\" gui_last_view=\"5\" input_mode=\"3\"/></other_product>"));

    EXPECT_FLOAT_EQ (processor->value ("paramMix"), 10.0f);
    // The current state has no such properties: they read as 0 and an empty element is appended.
    EXPECT_EQ (processor->guiLastView, 0);
    EXPECT_EQ (processor->inputMode, 0);
    // The flag was raised before the restore, so it has been cleared although the block has no
    // preset_changed at all.
    EXPECT_FALSE (processor->presetModel->changed);
    EXPECT_TRUE (processor->parameters.state.getChildWithProperty ("id", kAdditionalData).isValid());
}

TEST_F (HostState, MissingExtraElementGivesDefaultsAndIsAppended)
{
    processor->guiLastView = 7;
    processor->presetModel->changed = true;
    // Taken before the restore, to show that a block without a preset path leaves the current
    // preset as it was.
    const auto defaultPreset = processor->presetModel->getCurrentPresetPath();

    restore (*processor, blockOf ("<brivane_qvttest><PARAM id=\"paramMix\" value=\"40\"/></brivane_qvttest>"));

    // With the matching root name the block's parameters are taken over, in contrast to the
    // foreign root above.
    EXPECT_FLOAT_EQ (processor->value ("paramMix"), 40.0f);
    // Absent numbers read as 0, which differs from the -1 and 1 that a new processor starts with.
    EXPECT_EQ (processor->guiLastView, 0);
    EXPECT_EQ (processor->inputMode, 0);
    EXPECT_FALSE (processor->presetModel->changed);
    EXPECT_EQ (processor->presetModel->getCurrentPresetPath(), defaultPreset);

    const auto& state = processor->parameters.state;
    // The new element goes behind the existing children, so it is looked for in the last place.
    EXPECT_EQ (state.getChild (state.getNumChildren() - 1).getProperty ("id").toString(), kAdditionalData);
}

TEST_F (HostState, ChangedFlagOnlyForTheExactWord)
{
    // The comparison is exact: another case or a trailing blank makes the word count as not
    // changed.
    const std::pair<const char*, bool> cases[] { { "changed", true }, { "Changed", false }, { "not_changed", false },
                                                 { "", false }, { "changed ", false } };
    for (const auto& [word, expected] : cases)
    {
        // Starts from the opposite value, so a restore that left the flag alone would fail in each
        // case.
        processor->presetModel->changed = ! expected;
        restore (*processor, blockOf (juce::String ("<brivane_qvttest><PARAM id=\"additional_data\" preset_changed=\"")
                                      + word + "\"/></brivane_qvttest>"));
        EXPECT_EQ (processor->presetModel->changed.load(), expected) << word;
    }
}

TEST_F (HostState, NamedFilesAreReadButNeverWritten)
{
    // A live set and a mapping file somewhere outside the models' folders.
    const auto elsewhere = folders.root().getChildFile ("elsewhere");
    const auto preset = elsewhere.getChildFile ("p.brivane");
    ASSERT_TRUE (qvt::test::writePresetFile (*processor->getPresetXml(), preset));

    juce::LiveModel liveSource ("Brivane Revalo", "Brivane");
    // Group 2 and scene 4 are the same indices that the block below selects, so the selected scene
    // does have a preset that could be loaded.
    liveSource.groups[2].scenes[4].preset = preset;
    const auto liveFile = elsewhere.getChildFile ("set.qvtliveset");
    ASSERT_TRUE (liveSource.saveToFile (liveFile));

    juce::QVTMidiMappingsModel midiSource ("Brivane Revalo", "Brivane");
    midiSource.addMapping ({ 1, 1, "paramMix", -1, 7, -1 });
    const auto midiFile = elsewhere.getChildFile ("map.qvtmidi");
    ASSERT_TRUE (midiSource.saveToFile (midiFile));

    // The texts are kept from before the restore, so that a later write would show as a difference
    // in content.
    const auto liveText = qvt::test::readText (liveFile), midiText = qvt::test::readText (midiFile);

    // The switches have to be on before the restore; with them off the named files would not be
    // opened.
    processor->liveSetsEnabled = processor->midiMappingsEnabled = true;
    restore (*processor, blockOf ("<brivane_qvttest><PARAM id=\"additional_data\" paramScene=\"4\" paramSceneGroup=\"2\""
                                  " last_live_set_file=\"" + liveFile.getFullPathName() + "\""
                                  " last_midi_mappings_file=\"" + midiFile.getFullPathName() + "\""
                                  " preset_path=\"relative/p.brivane\"/></brivane_qvttest>"));

    EXPECT_EQ (processor->liveModel->currentFile, liveFile);
    EXPECT_EQ (processor->liveModel->currentScene.load(), 4);
    EXPECT_EQ (processor->liveModel->currentGroup.load(), 2);
    EXPECT_EQ (processor->midiMappingsModel->currentFile, midiFile);
    // One mapping shows that the file was read and not just remembered by name.
    EXPECT_EQ (processor->midiMappingsModel->getNumMappings(), 1);
    // A relative path names no file: the current preset stays the default one.
    EXPECT_EQ (processor->presetModel->getCurrentPresetPath(), processor->presetModel->getDefaultPresetFile().getFullPathName());
    // Selected without notification: the scene's preset was not loaded.
    EXPECT_EQ (processor->presetsAboutToLoad, 0);

    // Even with both save switches on, files named by host state are not written back.
    processor->liveModel->groups[0].description = "edited";
    // Both models now differ from their files, so writing either back would change its text.
    // Without these edits a rewrite could produce the same text and go unnoticed.
    processor->midiMappingsModel->addMapping ({ 1, 1, "paramMode", -1, 8, -1 });
    saveState (*processor);
    EXPECT_EQ (qvt::test::readText (liveFile), liveText);
    EXPECT_EQ (qvt::test::readText (midiFile), midiText);
    // Delivers what is still queued while the fixture's processor is alive, instead of leaving it
    // to a later test.
    brivane::test::dispatchPendingMessages();
}

TEST_F (HostState, LiveSetsAndMappingsOffReadNoFileButTheStateStillNamesIt)
{
    const auto elsewhere = folders.root().getChildFile ("elsewhere");
    juce::LiveModel liveSource ("Brivane Revalo", "Brivane");
    // This preset file is not created; its path in the scene is just a mark by which a loaded live
    // set can be recognised.
    liveSource.groups[2].scenes[4].preset = elsewhere.getChildFile ("p.brivane");
    juce::QVTMidiMappingsModel midiSource ("Brivane Revalo", "Brivane");
    midiSource.addMapping ({ 1, 1, "paramMix", -1, 7, -1 });

    // Both kinds of file go through the same steps. Each row supplies what differs: the switch,
    // the attribute that names the file, two places for it, and how to write it and tell that it
    // was loaded.
    const struct
    {
        const char* what;
        // A pointer to member, so that one loop can flip either switch on the processor.
        bool QVTAudioProcessorBase::* enabled;
        juce::String key;
        juce::File defaultFile, otherFile;
        std::function<bool (const juce::File&)> save;
        std::function<bool()> loaded;
    } cases[] {
        { "live set", &QVTAudioProcessorBase::liveSetsEnabled, kLastLiveSetFile,
          processor->liveModel->getDefaultFile(), elsewhere.getChildFile ("set.qvtliveset"),
          [&liveSource] (const juce::File& f) { return liveSource.saveToFile (f); },
          [this] { return processor->liveModel->groups[2].scenes[4].preset != juce::File(); } },
        { "mappings", &QVTAudioProcessorBase::midiMappingsEnabled, kLastMidiMappingsFile,
          processor->midiMappingsModel->getDefaultFile(), elsewhere.getChildFile ("map.qvtmidi"),
          [&midiSource] (const juce::File& f) { return midiSource.saveToFile (f); },
          [this] { return processor->midiMappingsModel->getNumMappings() == 1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The product's own default file, as a saved state names it, and one elsewhere.
        ASSERT_TRUE (c.save (c.defaultFile) && c.save (c.otherFile));

        // Each block names a single file, so an open that is counted belongs to the row being
        // tested.
        const auto restoreNaming = [this, &c] (const juce::File& file)
        {
            restore (*processor, blockOf ("<brivane_qvttest><PARAM id=\"additional_data\" " + c.key + "=\""
                                          + file.getFullPathName() + "\"/></brivane_qvttest>"));
        };

        for (const auto& file : { c.defaultFile, c.otherFile })
        {
            // The watch has to be in place before the restore and is renewed for each file, so the
            // writes above are not counted.
            brivane::test::FileOpens opens (file);
            // If the watch could not be set up, a count of zero would prove nothing.
            ASSERT_TRUE (opens.watching());
            restoreNaming (file);

            EXPECT_EQ (opens.count(), 0) << file.getFullPathName();
            // Checked apart from the open count: the model must not hold the file's content
            // either.
            EXPECT_FALSE (c.loaded());
            const auto xml = xmlOf (saveState (*processor));
            ASSERT_NE (xml, nullptr);
            // The name passes through a restore and a save although the file was not read, so a
            // session does not lose it while the switch is off.
            EXPECT_EQ (additionalDataOf (*xml)->getStringAttribute (c.key), file.getFullPathName());
        }

        // On, the same restore reads the file.
        (*processor).*c.enabled = true;
        // A new watch, which starts from zero for the run with the switch on.
        brivane::test::FileOpens opens (c.defaultFile);
        restoreNaming (c.defaultFile);
        // Also confirms the zeros above: the watch does notice when the processor opens this file.
        EXPECT_GT (opens.count(), 0);
        EXPECT_TRUE (c.loaded());
        (*processor).*c.enabled = false;
        // The switch is off again by now, so the next row starts with both off.
        brivane::test::dispatchPendingMessages();
    }
}

TEST_F (HostState, SaveSwitchesWriteTheDefaultFilesOnlyWhenOn)
{
    // The paths are the models' own defaults; nothing has been restored that would name other
    // files.
    const auto live = processor->liveModel->getDefaultFile(), midi = processor->midiMappingsModel->getDefaultFile();
    // The save with the switches off has to come first, since files written by the other one would
    // stay and hide the difference.
    saveState (*processor);
    EXPECT_FALSE (live.exists());
    EXPECT_FALSE (midi.exists());

    processor->liveSetsEnabled = processor->midiMappingsEnabled = true;
    saveState (*processor);
    // Both files appear although neither model was edited: the switch alone decides.
    EXPECT_TRUE (live.existsAsFile());
    EXPECT_TRUE (midi.existsAsFile());
}

// Random and mutated blocks: nothing may crash, and every parameter stays a finite value in range.
// (gui_last_view is set to a marker first: a block that got as far as the extra data changes it.)
TEST_F (HostState, RandomAndMutatedBlocksRestoreSafely)
{
    // The fixed seed gives the same series in each run, so the round number in a failure message
    // is enough to find the block again.
    std::mt19937 random (20261214);
    // Gives 0 to n - 1. n must be at least 1, as the remainder by zero is undefined.
    const auto pick = [&random] (int n) { return (int) (random() % (unsigned) n); };

    // Puts a preset path into the seed state, so the changed bytes and cuts can fall on that
    // attribute too.
    processor->getAdditionalData (processor->parameters.state).setProperty (kPresetPath, "/nowhere/x.brivane", nullptr);
    const auto seed = saveState (*processor);
    const auto seedText = juce::String::fromUTF8 ((const char*) seed.getData() + 8, (int) seed.getSize() - 9);

    const char* const values[] { "nan", "inf", "-inf", "1e999", "-1e999", "", "abc", "-5", "0x10", "3.5", "99999999999" };
    // The order matters: the first two entries serve as tag names and the other fourteen as
    // attribute names. The picks below have the counts written in, 16 names and 11 values, so they
    // must change together with the lists.
    const char* const names[] { "PARAM", "brivane_qvttest", "id", "value", "paramMix", "paramMode", "paramPower",
                                "additional_data", "preset_path", "paramScene", "paramSceneGroup", "gui_last_view",
                                "input_mode", "last_live_set_file", "last_midi_mappings_file", "preset_changed" };

    const auto randomXml = [&]
    {
        juce::String text ("<brivane_qvttest>");
        // Makes 0 to 7 elements, so an empty root is among the shapes tried.
        for (int i = pick (8); --i >= 0;)
        {
            text << "<" << names[pick (2)];
            // Adds 0 to 4 attributes, and the same name can turn up twice in one element. Half of
            // the values are taken from the names, which now and then gives an element an id that
            // the restore looks for.
            for (int a = pick (5); --a >= 0;)
                text << " " << names[2 + pick (14)] << "=\"" << (pick (2) ? names[pick (16)] : values[pick (11)]) << "\"";
            // One element in four gets a child of its own, a depth that a saved state does not
            // have.
            text << (pick (4) == 0 ? "><PARAM/></PARAM>" : "/>");
        }
        return text + "</brivane_qvttest>";
    };

    const auto typed = brivane::test::withDocumentTypes (seedText);
    // A second generator, because the helper for non-finite values takes JUCE's own type.
    juce::Random textRandom (20261214);

    int accepted = 0;
    for (int round = 0; round < 4000; ++round)
    {
        juce::MemoryBlock block;
        // The six kinds take turns: rounds 0, 6, 12 and so on change bytes, rounds 1, 7, 13 cut
        // the block. Over 4000 rounds each kind comes up 666 or 667 times.
        switch (round % 6)
        {
            case 4: // a document type around the valid state
                block = blockOf (typed[(size_t) pick ((int) typed.size())].text);
                break;
            case 5: // a parameter's value not finite
                block = blockOf (brivane::test::withNonFiniteValue (seedText, textRandom));
                break;
            case 0: // flipped bytes anywhere, the header included
            {
                block = seed;
                auto* bytes = static_cast<juce::uint8*> (block.getData());
                // Writes 1 to 6 random bytes. Two can fall on the same place, and a byte can get
                // the value it already had.
                for (int i = 1 + pick (6); --i >= 0;)
                    bytes[pick ((int) block.getSize())] = (juce::uint8) random();
                break;
            }
            case 1: // cut anywhere, with the length word kept or fixed
            {
                // The first form cuts the raw block, perhaps inside the header, while the length
                // word still promises the full text. The second cuts the text and writes a length
                // that matches what is left.
                block = pick (2) ? juce::MemoryBlock (seed.getData(), (size_t) pick ((int) seed.getSize()))
                                 : blockOf (seedText.substring (0, pick (seedText.length())));
                break;
            }
            case 2: // well-formed state of random shape and values
                // One block in eight gets a random 32-bit length word, which turns negative in the
                // block when its top bit is set.
                block = blockOf (randomXml(), pick (8) == 0 ? (juce::int64) random() : -1);
                break;
            default: // random bytes behind a valid header
            {
                juce::MemoryOutputStream out;
                out.writeInt (0x21324356);
                const int length = pick (200);
                // One length in three is random; the others match the bytes that follow, so that
                // the text itself gets read.
                out.writeInt (pick (3) == 0 ? (int) random() : length);
                // About a third of the bytes are drawn from characters that XML uses, so the
                // parser meets more than plain noise.
                for (int i = 0; i < length; ++i)
                    out.writeByte ((char) (pick (3) == 0 ? "<>=\"/ a"[pick (7)] : (int) random()));
                block = out.getMemoryBlock();
            }
        }

        // -7 is neither in the seed state nor in the list of values, so finding it again almost
        // surely means that the restore did not reach the extra data.
        processor->guiLastView = -7;
        restore (*processor, block);
        // A block without gui_last_view counts as well, since the missing number is read as 0 and
        // replaces the marker.
        if (processor->guiLastView != -7)
            ++accepted;

        for (auto* parameter : processor->getParameters())
        {
            // Stops at the first bad value, since later rounds would run on a processor that is
            // already damaged.
            const auto normalised = parameter->getValue();
            ASSERT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f) << "round " << round;
        }
    }

    // A fair share reached the restore itself rather than the refusals.
    EXPECT_GT (accepted, 1000);

    // Still fully usable afterwards.
    processor->setNormalised ("paramMix", 0.75f);
    // A full save and restore into a new processor shows that the rounds left the state tree in a
    // form that can still be written and read.
    TestProcessor other;
    restore (other, saveState (*processor));
    EXPECT_FLOAT_EQ (other.value ("paramMix"), 75.0f);
}

//==============================================================================
TEST_F (HostState, BypassedBlocksPassTheInputAndCopyMonoToBothOutputs)
{
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    // Sample 5 becomes 0.1 + 0.05 = 0.15 on the left and 0.2 + 0.05 = 0.25 on the right. The
    // channels differ, so a copy from one to the other can be seen.
    const auto fill = [&buffer]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 16; ++i)
                buffer.setSample (ch, i, (float) (ch + 1) * 0.1f + (float) i * 0.01f);
    };

    fill();
    processor->processBlockBypassed (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 0.15f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 5), 0.25f);

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    // Must succeed, or the second half would repeat the stereo case.
    ASSERT_TRUE (processor->setBusesLayout (monoToStereo));
    // Filled anew so that the right channel holds 0.25 again; if it were not overwritten, that old
    // value would show in the output.
    fill();
    processor->processBlockBypassed (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 5), 0.15f);

    EXPECT_FLOAT_EQ (buffer.getSample (0, 5), 0.15f);
}

TEST_F (HostState, LayoutsAndFixedAnswers)
{
    using Set = juce::AudioChannelSet;
    // Without an input set the layout has no input bus at all, which is not the same as having one
    // that is switched off.
    const auto layout = [] (std::optional<Set> in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        if (in)
            l.inputBuses.add (*in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (processor->isBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (processor->isBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (processor->isBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    // Mono may be widened to stereo, but stereo is not folded down to mono.
    EXPECT_FALSE (processor->isBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor->isBusesLayoutSupported (layout (Set::quadraphonic(), Set::quadraphonic())));
    EXPECT_FALSE (processor->isBusesLayoutSupported (layout (std::nullopt, Set::stereo())));

    EXPECT_EQ (processor->getName(), "Brivane Revalo");
    EXPECT_EQ (processor->getNumPrograms(), 1);
    // Asks for a program past the only one there is; the request and the renaming are both
    // expected to have no effect.
    processor->setCurrentProgram (3);
    processor->changeProgramName (0, "x");
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getProgramName (0), "");
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
}

// A host's automation reaches the state tree at every flush; with nothing offering undo, no
// undo history may keep it (it grew by a block per changed value for as long as the plug-in
// ran).
TEST_F (HostState, AutomationLeavesNoUndoHistoryBehind)
{
    for (int round = 0; round < 50; ++round)
    {
        // The mix steps through 0, 1/6 and so on up to 1 and then starts again, while the power
        // switch alternates. Neighbouring rounds therefore always differ, and each flush has a
        // changed value to carry into the state.
        processor->setNormalised ("paramMix", (float) (round % 7) / 6.0f);
        processor->setNormalised ("paramPower", (float) (round % 2));
        saveState (*processor); // flushes the parameters into the state, as the state's timer does
        // Lets updates that arrive by message finish first, so the check covers what they might
        // add to the history as well.
        brivane::test::dispatchPendingMessages();
        ASSERT_FALSE (processor->undoManager.canUndo()) << "round " << round;
    }
}
