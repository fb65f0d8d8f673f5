// Random and mutated host-state chunks and preset files: nothing crashes, nothing
// reads outside its buffer, and whatever is refused leaves the state as it was.

#include <support/TestFactory.h>

#include <platform/SafeXml.h>

#include <support/CostComparison.h>
#include <support/HostileInput.h>
#include <support/SpecialFiles.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace brivane
{
namespace
{
    using test::TestProcessor;

    // Seven kinds make 5600 host chunks and five kinds make 4000 preset files per revision; the
    // minimum counts at the end of both tests are set against these totals.
    constexpr int casesPerKind = 800;

    juce::MemoryBlock deeplyNestedChunk (int depth)
    {
        // depth counts the PARAM elements alone. S and Parameters enclose them, so a depth of 257
        // nests 259 elements.
        return test::binaryXmlChunk ("<S><Parameters>" + juce::String::repeatedString ("<PARAM>", depth)
                                     + juce::String::repeatedString ("</PARAM>", depth) + "</Parameters></S>");
    }

    // Written as a new file without JUCE's fsync (truncating or replacing would make the
    // file system flush it), so that thousands of files stay quick.
    void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // An empty case needs this too: create() leaves an existing file as it is, so the bytes of
        // the previous case would stay in place.
        file.deleteFile();
        if (bytes.isEmpty())
            file.create();
        else if (auto* f = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
        {
            std::fwrite (bytes.getData(), 1, bytes.getSize(), f);
            std::fclose (f);
        }
    }

    juce::MemoryBlock utf8 (const juce::String& text)
    {
        // The byte count leaves out the terminating zero, so the block holds the text and nothing
        // after it.
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // Checks the plain values, not the normalised ones, with both ends of the range allowed. A
    // parameter that is not ranged makes the reference cast throw, which fails the test instead of
    // being passed over.
    bool allFiniteAndInRange (TestProcessor& p)
    {
        for (auto* parameter : p.getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
            const float value = p.plain (ranged.getParameterID());
            const auto& range = ranged.getNormalisableRange();
            // The finite check has to stand beside the range check: NaN compares false with both
            // ends and would otherwise pass as in range.
            if (! std::isfinite (value) || value < range.start || value > range.end)
                return false;
        }
        return true;
    }

    // Puts the processor into a known state and keeps that state twice: as a chunk to load back
    // and as a snapshot to compare with. Each test gets a new fixture, once per revision.
    class Robustness : public ::testing::TestWithParam<CoreRevision>
    {
    protected:
        Robustness() : processor (GetParam())
        {
            // All three values differ from the chain's defaults of 5, 1 and 1, so a refused input
            // that reset the parameters would show up as a change.
            processor.setPlain ("AlphaLevel", 9.0f);
            processor.setPlain ("AlphaMode", 2.0f);
            processor.setPlain ("BetaSwitch", 0.0f);
            // Set before the chunk is taken, so that the chunk and the path expected later belong
            // to the same state.
            processor.core.getPresetManager().setPresetPath ("/presets/Current.brv");
            processor.getStateInformation (valid);
            baseline = test::parameterSnapshot (processor);
        }

        // Values are compared exactly, since a refusal must not write a parameter at all. A failed
        // assertion leaves only this helper, and the calling loop goes on.
        void expectUnchanged (const char* what, int index)
        {
            ASSERT_EQ (test::parameterSnapshot (processor), baseline) << what << " " << index;
            ASSERT_EQ (processor.core.getPresetManager().getPresetPath(), "/presets/Current.brv") << what << " " << index;
        }

        // Goes through the same entry point as the inputs under test, with the chunk taken in the
        // constructor.
        void restoreBaseline()
        {
            processor.setStateInformation (valid.getData(), (int) valid.getSize());
        }

        // Declared before the processor, so the folders are in place before the core is built and
        // are still there while it is destroyed.
        test::ScopedXdgFolders folders;
        TestProcessor processor;
        juce::MemoryBlock valid;
        // The preset tests take this again once they have saved their own current preset.
        std::map<juce::String, float> baseline;
    };

    TEST_P (Robustness, HostStateSurvivesRandomAndMutatedChunks)
    {
        test::ChunkMutator mutator (GetParam() == CoreRevision::reverb ? 2 : 1);
        int refused = 0, accepted = 0;
        const auto validText = test::textOfBinaryXmlChunk (valid);
        const auto typed = test::withDocumentTypes (validText);

        using Make = std::function<juce::MemoryBlock()>;
        // Each maker is called once per case and draws from the one shared mutator. Adding or
        // moving a kind therefore changes the inputs that later kinds get.
        const std::pair<const char*, Make> kinds[] {
            { "random", [&] { return mutator.randomBytes(); } },
            { "truncated", [&] { return mutator.truncated (valid); } },
            { "bit-flipped", [&] { return mutator.bitFlipped (valid); } },
            { "spliced", [&] { return mutator.spliced (valid); } },
            { "huge length", [&] { return mutator.hugeLength (valid); } },
            { "document type", [&] { return test::binaryXmlChunk (typed[(size_t) mutator.random.nextInt ((int) typed.size())].text); } },
            { "non-finite value", [&] { return test::binaryXmlChunk (test::withNonFiniteValue (validText, mutator.random)); } },
        };

        for (const auto& [what, make] : kinds)
        {
            for (int i = 0; i < casesPerKind; ++i)
            {
                // Copied into a block of exactly its size, so a read past the end is caught.
                const auto chunk = make();
                std::vector<char> exact (static_cast<const char*> (chunk.getData()),
                                         static_cast<const char*> (chunk.getData()) + chunk.getSize());
                // Parsing the same bytes separately decides what to expect. Bytes that do not
                // parse must change nothing; bytes that parse may change the state, but only to
                // finite values in range.
                const bool parses = xml::parseBinary (exact.data(), (int) exact.size()) != nullptr;

                processor.setStateInformation (exact.data(), (int) exact.size());
                ASSERT_TRUE (allFiniteAndInRange (processor)) << what << " " << i;

                if (parses)
                {
                    ++accepted;
                    // A chunk that parsed may have moved parameters or the path, and the next
                    // refusal is compared with the baseline, so the state is put back first.
                    restoreBaseline();
                }
                else
                {
                    // Nothing is restored on this side, because the comparison is there to show
                    // that nothing moved.
                    ++refused;
                    expectUnchanged (what, i);
                }
            }
        }

        // These chunks are well formed, so it is their nesting that must get them refused, from
        // 257 levels of PARAM up to a depth that could exhaust the stack of a recursive reader.
        for (int depth : { 257, 5000, 100000 })
        {
            const auto deep = deeplyNestedChunk (depth);
            processor.setStateInformation (deep.getData(), (int) deep.getSize());
            expectUnchanged ("nested", depth);
        }

        // The random picks above may miss a variant, so each one is run once here, and all must be
        // refused.
        for (const auto& document : typed)
        {
            const auto chunk = test::binaryXmlChunk (document.text);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            expectUnchanged (document.what, 0);
        }

        // Keeps the loop from passing without testing much: of the 5600 chunks, both outcomes must
        // occur often enough for each branch to be exercised.
        EXPECT_GT (refused, 1000);
        EXPECT_GT (accepted, 100);
    }

    TEST_P (Robustness, PresetLoaderSurvivesRandomAndMutatedFiles)
    {
        auto& presets = processor.core.getPresetManager();
        const auto folder = presets.getUserPresetDirectory();
        const auto target = folder.getChildFile ("Mutant.brv");
        const auto current = folder.getChildFile ("Current.brv");

        // Saving also makes this file the current preset, and the loop below relies on that path
        // to tell a refusal from a load.
        presets.savePreset (current);
        juce::MemoryBlock text;
        ASSERT_TRUE (current.loadFileAsData (text));

        test::ChunkMutator mutator (GetParam() == CoreRevision::reverb ? 4 : 3);
        int refused = 0;
        const auto presetText = text.toString();

        using Make = std::function<juce::MemoryBlock()>;
        const std::pair<const char*, Make> kinds[] {
            { "random", [&] { return mutator.randomBytes(); } },
            { "truncated", [&] { return mutator.truncated (text); } },
            { "bit-flipped", [&] { return mutator.bitFlipped (text); } },
            { "spliced", [&] { return mutator.spliced (text); } },
            { "non-finite value", [&] { return utf8 (test::withNonFiniteValue (presetText, mutator.random)); } },
        };

        const auto currentPath = current.getFullPathName();
        // Taken after the save, so it is the state that goes with Current.brv and that loading
        // this file must bring back.
        baseline = test::parameterSnapshot (processor);

        for (const auto& [what, make] : kinds)
        {
            for (int i = 0; i < casesPerKind; ++i)
            {
                writeBytes (target, make());
                presets.loadPreset (target);
                ASSERT_TRUE (allFiniteAndInRange (processor)) << what << " " << i;

                // The path tells the outcome: a load moves it to Mutant.brv, while a refusal
                // leaves it at Current.brv and must leave the parameters alone too.
                if (presets.getPresetPath() == currentPath)
                {
                    ++refused;
                    ASSERT_EQ (test::parameterSnapshot (processor), baseline) << what << " " << i;
                }
                else
                {
                    presets.loadPreset (current);
                    // If the path stayed on the mutant, later refusals would be counted as loads
                    // and their parameters never compared.
                    ASSERT_EQ (presets.getPresetPath(), currentPath);
                }
            }
        }

        juce::MemoryOutputStream deep;
        // The root carries the running product's own name, so a foreign product cannot be the
        // reason for the refusal, which leaves the nesting.
        deep << "<Brivane product=\"" << processor.core.getProductInfo().product << "\"><Parameters>"
             << juce::String::repeatedString ("<PARAM>", 100000) << juce::String::repeatedString ("</PARAM>", 100000)
             << "</Parameters></Brivane>";
        writeBytes (target, deep.getMemoryBlock());
        presets.loadPreset (target);
        EXPECT_EQ (presets.getPresetPath(), currentPath);
        EXPECT_EQ (test::parameterSnapshot (processor), baseline);

        for (const auto& document : test::withDocumentTypes (presetText))
        {
            writeBytes (target, utf8 (document.text));
            presets.loadPreset (target);
            EXPECT_EQ (presets.getPresetPath(), currentPath) << document.what;
            EXPECT_EQ (test::parameterSnapshot (processor), baseline) << document.what;
        }

        // Out of 4000 files. Too few refusals would mean that the mutations hardly reach the
        // refusing paths.
        EXPECT_GT (refused, 1000);
    }

    // Presets whose bytes decided the loader's work (nesting behind a stray quote in a tag or
    // far past the reader's limit, tens of thousands of unknown attributes and elements, a
    // long tag of many attributes, base64 counts of gigabytes): each is loaded, or refused
    // whole, at a cost in proportion to its size (against the same shape ten times smaller),
    // and what a loaded one carried is saved again with it, in proportion to its size.
    TEST_P (Robustness, CostlyPresetsLoadOrAreRefusedWholeAndSaveAgainInProportion)
    {
        auto& presets = processor.core.getPresetManager();
        const auto folder = presets.getUserPresetDirectory();
        const auto target = folder.getChildFile ("Costly.brv"), again = folder.getChildFile ("Again.brv");
        const auto current = folder.getChildFile ("Current.brv");
        presets.savePreset (current);
        const auto presetText = current.loadFileAsString();
        const auto currentPath = current.getFullPathName();
        baseline = test::parameterSnapshot (processor);

        // Stays in force until the test ends, so it covers each load and save in the loop,
        // including the shapes that announce gigabytes.
        test::ScopedAddressSpaceLimit limit;
        for (const auto& shape : test::costlyShapes (presetText))
        {
            // Loaded and, where read, saved again, then the current preset loaded back; the
            // file written first is not counted.
            const auto cost = [&] (const juce::String& text)
            {
                writeBytes (target, utf8 (text));
                return test::processorSecondsOf ([&]
                {
                    presets.loadPreset (target);
                    // A shape that must be refused needs no reload, since the current preset
                    // should still be in place; the checks after the measurement confirm it.
                    if (shape.readable)
                    {
                        EXPECT_EQ (presets.getPresetPath(), target.getFullPathName()) << shape.what;
                        presets.savePreset (again);
                        presets.loadPreset (current);
                    }
                });
            };
            // Without a smaller twin there is nothing to compare the time with, so the shape is
            // run once for its outcome and the seconds are dropped.
            if (shape.smaller.isEmpty())
                cost (shape.text);
            else
                EXPECT_TRUE (test::costsInProportion ([&] (bool larger) { return cost (larger ? shape.text : shape.smaller); }))
                    << shape.what;

            // Again.brv is written only for readable shapes. For the others, this would measure a
            // file left by an earlier shape.
            if (shape.readable)
                EXPECT_LT (again.getSize(), 4 * 1024 * 1024) << shape.what;
            // Holds for both outcomes: a refused shape never moved the path, and after a loaded
            // one the current preset was loaded back.
            EXPECT_EQ (presets.getPresetPath(), currentPath) << shape.what;
            EXPECT_EQ (test::parameterSnapshot (processor), baseline) << shape.what;
        }
    }

    INSTANTIATE_TEST_SUITE_P (BothRevisions, Robustness,
                              ::testing::Values (CoreRevision::vintage, CoreRevision::reverb));
}
}
