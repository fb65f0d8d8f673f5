/*
 * Saves and restores processor state and checks which parameters may move on each route. Host
 * state travels as a binary chunk through setStateInformation, while presets come from a file or
 * an XML element. Both set parameters from PARAM entries and return missing ones to their
 * defaults, but a preset leaves bypass, interface size and mix lock alone. The chunk helpers build
 * and unpack the binary form, and a recorder listens during preset loads to catch values that move
 * and come back. Start-up presets must be on disk before a processor is constructed.
 */
#include <support/TestFactory.h>

#include <support/TestFolders.h>

#include <gtest/gtest.h>

namespace brivane
{
namespace
{
    using test::TestProcessor;

    // Builds a host state chunk from the magic, a length, the UTF-8 text and a closing zero byte.
    // A negative length stands for the real one, and other values are written as given, so a test
    // can claim a false size. With "hello" the block has 4 + 4 + 5 + 1 = 14 bytes and the length
    // field says 5.
    juce::MemoryBlock chunk (const juce::String& text, juce::uint32 magic = 0x21324356, juce::int64 length = -1)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        // The parameter has 64 bits so that 0x80000000 still arrives as a positive number, is not
        // mistaken for the default, and turns negative only in this cast.
        out.writeInt ((int) (length < 0 ? (juce::int64) text.getNumBytesAsUTF8() : length));
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String chunkText (const juce::MemoryBlock& block)
    {
        // Eight header bytes and the closing zero are not text, so a 14 byte block yields 5 bytes.
        // The block must hold at least nine bytes, or the size passed here goes negative.
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // Every value the named parameters take, as the host hears of them.
    class ValueRecorder : private juce::AudioProcessorParameter::Listener
    {
    public:
        // Each id must exist in the tree, since the pointer is used unchecked. The processor must
        // outlive the recorder, whose destructor goes back to these parameters to unregister.
        ValueRecorder (TestProcessor& p, std::initializer_list<const char*> ids)
        {
            for (auto* id : ids)
            {
                auto* parameter = p.core.getParameterTree().getParameter (id);
                parameter->addListener (this);
                parameters.push_back (parameter);
            }
        }

        ~ValueRecorder() override
        {
            for (auto* parameter : parameters)
                parameter->removeListener (this);
        }

        // Holds parameter ids, not values, in the order of the callbacks. A parameter that moves
        // twice is listed twice, so even a change that is undone leaves a trace.
        std::vector<juce::String> changes;

    private:
        // The callback brings only an index, so the stored parameters are searched for the one it
        // belongs to, and its id is kept for the failure message.
        void parameterValueChanged (int index, float) override
        {
            for (auto* parameter : parameters)
                if (parameter->getParameterIndex() == index)
                    changes.push_back (parameter->getParameterID());
        }
        void parameterGestureChanged (int, bool) override {}

        std::vector<juce::RangedAudioParameter*> parameters;
    };

    class CoreStateTest : public ::testing::Test
    {
    protected:
        juce::File presetFile (const juce::String& name) { return folders.data().getChildFile ("Audio/Presets/Brivane").getChildFile (name); }

        // Built with the fixture, so it is in place before a test body constructs a processor and
        // is torn down after that processor is gone.
        test::ScopedXdgFolders folders;
    };

    TEST_F (CoreStateTest, HostStateChunkLayout)
    {
        TestProcessor p (CoreRevision::vintage);
        p.setPlain ("AlphaDepth", 7.0f);

        juce::MemoryBlock block;
        p.getStateInformation (block);
        const auto* bytes = static_cast<const juce::uint8*> (block.getData());

        ASSERT_GT (block.getSize(), 9u);
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
        // The header is little-endian: the low byte 0x56 comes first and is the V of the four
        // characters checked above.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
        // The length counts the text alone, so the two header fields and the closing zero, 4 + 4 +
        // 1 = 9 bytes, are taken off the block size.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
        EXPECT_EQ (bytes[block.getSize() - 1], 0);

        const auto text = chunkText (block);
        // The XML is a single line: a space, not a line break, stands between the declaration and
        // the root element.
        EXPECT_FALSE (text.containsAnyOf ("\r\n"));
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Brivane_Testrow PresetLocation=\""
                                      + p.core.getPresetManager().getPresetPath() + "\"><Parameters>"));
        EXPECT_TRUE (text.endsWith ("</Parameters></Brivane_Testrow>"));
        // Values are stored in the parameter's own range, 7.0 here, and not normalised to 0..1.
        EXPECT_TRUE (text.contains ("<PARAM id=\"AlphaDepth\" value=\"7.0\"/>"));

        auto parsed = juce::parseXML (text);
        ASSERT_NE (parsed, nullptr);
        ASSERT_EQ (parsed->getNumChildElements(), 1);
        EXPECT_EQ (parsed->getFirstChildElement()->getTagName(), "Parameters");
        EXPECT_EQ (parsed->getFirstChildElement()->getNumChildElements(), 6);

        // No current preset: the attribute is written empty.
        p.core.getPresetManager().setPresetPath ({});
        p.getStateInformation (block);
        EXPECT_TRUE (chunkText (block).contains ("<Brivane_Testrow PresetLocation=\"\">"));

        TestProcessor reverb (CoreRevision::reverb);
        reverb.getStateInformation (block);
        EXPECT_TRUE (chunkText (block).contains ("<Test_Verb PresetLocation="));
    }

    TEST_F (CoreStateTest, HostStateRestoresEverythingAndThePresetPath)
    {
        TestProcessor source (CoreRevision::vintage);
        source.setPlain ("GlobalBypass", 1.0f);
        source.setPlain ("GlobalUISize", 2.0f);
        source.setPlain ("AlphaLevel", 9.0f);
        // No such file is created, so the path has to be restored as plain text, without a load
        // from it.
        source.core.getPresetManager().setPresetPath ("/gone/Old.brv");
        juce::MemoryBlock block;
        source.getStateInformation (block);

        TestProcessor target (CoreRevision::vintage);
        // Construction already pushes defaults into the module. They are dropped here so that the
        // list below holds only what the restore pushed.
        target.module (0).changes.clear();
        target.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (test::parameterSnapshot (target), test::parameterSnapshot (source));
        EXPECT_EQ (target.plain ("GlobalBypass"), 1.0f);
        EXPECT_EQ (target.core.getPresetManager().getPresetPath(), "/gone/Old.brv");
        // Exactly one entry: AlphaLevel differs from the target's value and is pushed once, while
        // values that stay the same are not pushed again.
        EXPECT_EQ (target.module (0).changes,
                   (std::vector<std::pair<juce::String, float>> { { "AlphaLevel", 9.0f } }));
    }

    TEST_F (CoreStateTest, HostStateWithoutParametersChangesOnlyThePresetPath)
    {
        TestProcessor p (CoreRevision::vintage);
        p.setPlain ("AlphaLevel", 9.0f);
        const auto before = test::parameterSnapshot (p);

        // The root tag is arbitrary because its name is not checked. With no Parameters child the
        // values stay at what they were, yet the path attribute still applies, and the preset name
        // is the file name without its extension.
        const auto block = chunk ("<Anything PresetLocation=\"/x/Warm Tape.brv\"/>");
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (test::parameterSnapshot (p), before);
        EXPECT_EQ (p.core.getPresetManager().getPresetName(), "Warm Tape");

        // An empty location leaves the current preset as it is.
        const auto empty = chunk ("<Anything PresetLocation=\"\"><Parameters/></Anything>");
        // Here the Parameters child exists but is empty, so the load does run and AlphaLevel falls
        // from 9 to its default of 5.
        p.setStateInformation (empty.getData(), (int) empty.getSize());
        EXPECT_EQ (p.core.getPresetManager().getPresetName(), "Warm Tape");
        EXPECT_EQ (p.plain ("AlphaLevel"), 5.0f); // missing entries return to their defaults
    }

    TEST_F (CoreStateTest, RefusedChunksRestoreNothing)
    {
        TestProcessor p (CoreRevision::vintage);
        p.setPlain ("AlphaLevel", 9.0f);
        p.core.getPresetManager().setPresetPath ("/x/Current.brv");
        const auto before = test::parameterSnapshot (p);

        // Level and path both differ from the current ones, so a chunk accepted by mistake shows
        // up as a level of 1 or as Other.brv.
        const juce::String valid = "<S PresetLocation=\"/x/Other.brv\"><Parameters><PARAM id=\"AlphaLevel\" value=\"1\"/></Parameters></S>";
        const auto good = chunk (valid);

        // The name is streamed into the failure messages, as the loop would otherwise not tell
        // which block was accepted. Some cases damage the header around valid text, others keep a
        // correct header around text that does not parse.
        struct Case { const char* name; juce::MemoryBlock block; };
        const Case cases[] {
            { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
            { "wrong magic", chunk (valid, 0x21324357) },
            { "length zero", chunk (valid, 0x21324356, 0) },
            { "negative length", chunk (valid, 0x21324356, 0x80000000u) },
            { "unparsable text", chunk ("<S PresetLocation=\"/x/Other.brv\"><Parameters>") },
            { "not XML", chunk ("hello") },
            { "empty", juce::MemoryBlock() },
        };

        for (const auto& c : cases)
        {
            p.setStateInformation (c.block.getData(), (int) c.block.getSize());
            EXPECT_EQ (test::parameterSnapshot (p), before) << c.name;
            EXPECT_EQ (p.core.getPresetManager().getPresetPath(), "/x/Current.brv") << c.name;
        }
        // A null pointer that claims 100 bytes must be ignored. The snapshot comparison further
        // down covers this call too.
        p.setStateInformation (nullptr, 100);

        // A length field covering the whole buffer, ending in a multi-byte lead: nothing is
        // read past the buffer (the sanitizer build checks this).
        auto open = chunk ("<S", 0x21324356, 0x7fffffff);
        // The 11 bytes are copied into a vector of exactly that size, so a read past the end
        // leaves the allocation and can be detected.
        std::vector<char> exact (static_cast<const char*> (open.getData()),
                                 static_cast<const char*> (open.getData()) + open.getSize());
        // This overwrites the closing zero. The byte 0xf0 opens a four-byte UTF-8 sequence, so a
        // decoder that trusted it would look for three more bytes beyond the buffer.
        exact.back() = (char) 0xf0;
        p.setStateInformation (exact.data(), (int) exact.size());
        EXPECT_EQ (test::parameterSnapshot (p), before);

        // A length beyond the chunk is cut to what is there.
        const auto longLength = chunk (valid, 0x21324356, 1 << 30);
        p.setStateInformation (longLength.getData(), (int) longLength.getSize());
        // The false length alone is no reason for refusal: the remaining text is complete XML, so
        // its level of 1 replaces the 9.
        EXPECT_EQ (p.plain ("AlphaLevel"), 1.0f);
    }

    TEST_F (CoreStateTest, PresetLoadKeepsBypassAndInterfaceSize)
    {
        TestProcessor p (CoreRevision::vintage);
        const auto file = p.core.getPresetManager().getUserPresetDirectory().getChildFile ("Loud.brv");
        p.setPlain ("GlobalBypass", 1.0f);
        p.setPlain ("GlobalUISize", 2.0f);
        p.setPlain ("AlphaLevel", 9.0f);
        p.core.getPresetManager().savePreset (file);

        // Each of the three values now differs from the saved one, so the checks can tell a kept
        // value from a loaded one.
        p.setPlain ("GlobalBypass", 0.0f);
        p.setPlain ("GlobalUISize", 1.0f);
        p.setPlain ("AlphaLevel", 1.0f);
        {
            // They never move on the way, or a block could start while they had the preset's values.
            ValueRecorder recorder (p, { "GlobalBypass", "GlobalUISize" });
            p.core.getPresetManager().loadPreset (file);
            // The streamed part is evaluated only if the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE (recorder.changes.empty()) << recorder.changes.front();
        }

        EXPECT_EQ (p.plain ("AlphaLevel"), 9.0f);
        EXPECT_EQ (p.plain ("GlobalBypass"), 0.0f);
        EXPECT_EQ (p.plain ("GlobalUISize"), 1.0f);

        // The same values as host state do turn bypass on.
        juce::MemoryBlock block;
        const juce::String text = "<S><Parameters><PARAM id=\"GlobalBypass\" value=\"1\"/></Parameters></S>";
        block = chunk (text);
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (p.plain ("GlobalBypass"), 1.0f);
        // The interface size is absent from this text, so host state returns it from 1 to its
        // default of 0, where the preset load had kept it.
        EXPECT_EQ (p.plain ("GlobalUISize"), 0.0f);
    }

    TEST_F (CoreStateTest, PresetChildIsFoundIgnoringCaseAndMissingEntriesReturnToDefaults)
    {
        TestProcessor p (CoreRevision::vintage);
        p.setPlain ("AlphaLevel", 9.0f);
        p.setPlain ("AlphaDepth", 9.0f);

        juce::XmlElement preset ("Brivane");
        // Lower case on purpose: the other presets here write Parameters, and both spellings must
        // be found.
        auto* parameters = preset.createNewChildElement ("parameters");
        auto* param = parameters->createNewChildElement ("PARAM");
        param->setAttribute ("id", "AlphaDepth");
        param->setAttribute ("value", 3.0);
        auto* unknown = parameters->createNewChildElement ("PARAM");
        // An id that no parameter has must be skipped without disturbing the entry before it.
        unknown->setAttribute ("id", "NoSuchParameter");
        unknown->setAttribute ("value", 3.0);

        // The flag is false for a preset and true for host state. It decides whether the protected
        // parameters are taken as well.
        p.core.handlePresetLoad (&preset, false);
        EXPECT_EQ (p.plain ("AlphaDepth"), 3.0f);
        EXPECT_EQ (p.plain ("AlphaLevel"), 5.0f);

        // Without a parameter child a preset changes nothing; a null element is ignored.
        p.setPlain ("AlphaLevel", 9.0f);
        // AlphaLevel was raised above its default again, so an unwanted reset would show as 5
        // instead of 9.
        juce::XmlElement bare ("Brivane");
        p.core.handlePresetLoad (&bare, false);
        p.core.handlePresetLoad (nullptr, true);
        p.core.handlePresetSave (nullptr, true);
        EXPECT_EQ (p.plain ("AlphaLevel"), 9.0f);
    }

    TEST_F (CoreStateTest, NonFiniteValuesCountAsMissingEntries)
    {
        TestProcessor p (CoreRevision::vintage);
        p.setPlain ("AlphaDepth", 9.0f);
        // The texts nan and -inf parse to non-finite numbers. The third entry is valid and must
        // still be applied, so one bad entry does not discard the whole chunk.
        const auto block = chunk ("<S><Parameters><PARAM id=\"AlphaLevel\" value=\"nan\"/><PARAM id=\"AlphaDepth\" value=\"-inf\"/>"
                                  "<PARAM id=\"BetaSwitch\" value=\"0\"/></Parameters></S>");
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (p.plain ("AlphaLevel"), 5.0f);
        EXPECT_EQ (p.plain ("AlphaDepth"), 2.5f);
        EXPECT_EQ (p.plain ("BetaSwitch"), 0.0f);
        // Also looks at the value through the module's own pointer. A NaN there would fail the
        // comparison, since it equals nothing.
        EXPECT_EQ (p.module (0).getModuleInfo().parameterValues[0]->load(), 5.0f);
    }

    TEST_F (CoreStateTest, ReverbPresetKeepsMixLockAndLockedMix)
    {
        TestProcessor p (CoreRevision::reverb);
        auto& presets = p.core.getPresetManager();
        const auto file = presets.getUserPresetDirectory().getChildFile ("Wide.brv");
        // These go into the file. The live values set after saving differ in all three, so any one
        // taken from the preset would be noticed.
        p.setPlain ("GlobalMix", 0.2f);
        p.setPlain ("GlobalMixLock", 0.0f);
        p.setPlain ("GlobalBypass", 0.0f);
        presets.savePreset (file);

        // The file names the reverb's product field, not its full name.
        EXPECT_TRUE (file.loadFileAsString().contains ("<Brivane product=\"Test Verb\" version=\"1.0.0\">"));

        // Lock on: the preset's mix is ignored, and the lock itself stays.
        p.setPlain ("GlobalMix", 0.8f);
        p.setPlain ("GlobalMixLock", 1.0f);
        p.setPlain ("GlobalBypass", 0.5f);
        {
            // Watching the callbacks also catches a mix that jumps to 0.2 and is then put back,
            // which the final values alone would hide.
            ValueRecorder recorder (p, { "GlobalMix", "GlobalMixLock", "GlobalBypass" });
            presets.loadPreset (file);
            EXPECT_TRUE (recorder.changes.empty()) << recorder.changes.front();
        }
        EXPECT_FLOAT_EQ (p.plain ("GlobalMix"), 0.8f);
        EXPECT_EQ (p.plain ("GlobalMixLock"), 1.0f);
        EXPECT_FLOAT_EQ (p.plain ("GlobalBypass"), 0.5f);

        // Lock off: the preset's mix applies; the lock is never taken from a preset.
        p.setPlain ("GlobalMixLock", 0.0f);
        // Built by hand because the saved file has the lock off. This one carries a lock of 1
        // while the live lock is 0, so taking it over would be visible.
        juce::XmlElement lockedPreset ("Brivane");
        auto* parameters = lockedPreset.createNewChildElement ("Parameters");
        for (auto [id, value] : { std::pair { "GlobalMix", 0.4 }, std::pair { "GlobalMixLock", 1.0 } })
        {
            auto* param = parameters->createNewChildElement ("PARAM");
            param->setAttribute ("id", id);
            param->setAttribute ("value", value);
        }
        p.core.handlePresetLoad (&lockedPreset, false);
        EXPECT_FLOAT_EQ (p.plain ("GlobalMix"), 0.4f);
        EXPECT_EQ (p.plain ("GlobalMixLock"), 0.0f);

        // Host state takes all of them.
        p.core.handlePresetLoad (&lockedPreset, true);
        EXPECT_EQ (p.plain ("GlobalMixLock"), 1.0f);
    }

    TEST_F (CoreStateTest, StartUpPresetValuesAreAppliedWithoutChangingThePath)
    {
        // Writes the start-up preset, replacing an earlier one at the same place. The product
        // attribute decides whether the vintage processor accepts it: its own name does, another
        // name does not.
        auto writeDefault = [this] (const juce::String& product)
        {
            const auto file = presetFile ("Brivane Testrow/Factory/Testrow.brv");
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<Brivane product=\"" + product + "\"><Parameters><PARAM id=\"AlphaLevel\" value=\"8\"/>"
                                  "<PARAM id=\"GlobalBypass\" value=\"1\"/></Parameters></Brivane>");
            return file;
        };

        const auto file = writeDefault ("Brivane Testrow");
        {
            // The preset is read during construction, so the file had to be written first.
            TestProcessor p (CoreRevision::vintage);
            EXPECT_EQ (p.plain ("AlphaLevel"), 8.0f);
            EXPECT_EQ (p.plain ("GlobalBypass"), 0.0f); // a preset load keeps the bypass
            EXPECT_EQ (p.core.getPresetManager().getPresetPath(), file.getFullPathName());
            // Pushed once with the default at construction, then once by the start-up preset.
            EXPECT_EQ (p.module (0).changes.front(), (std::pair<juce::String, float> { "AlphaLevel", 5.0f }));
            // The list keeps the order of the pushes, so the default of 5 comes first and the
            // preset's 8 last. A module therefore briefly holds the default before the start-up
            // preset arrives.
            EXPECT_EQ (p.module (0).changes.back(), (std::pair<juce::String, float> { "AlphaLevel", 8.0f }));
        }

        // Same file and same level of 8, but a foreign product, so the new processor ignores it
        // and stays at the default of 5.
        writeDefault ("Someone Else");
        TestProcessor p (CoreRevision::vintage);
        EXPECT_EQ (p.plain ("AlphaLevel"), 5.0f);
    }
}
}
