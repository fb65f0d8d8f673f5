/*
 * Drives a preset manager against real files in a scoped XDG data folder and checks what it does
 * from outside. A test writes preset files, asks the manager to load, save, step or fall back to a
 * default, then compares what the listeners recorded, the current preset path and the warnings
 * collected. The fixture owns the folders, the preferences and the manager, and two derived
 * fixtures add a table of load cases and a folder prepared for stepping. Change messages wait in a
 * queue, so a test has to dispatch them before it reads their count.
 */
#include <support/TestFactory.h>

#include <platform/SafeFile.h>
#include <support/SpecialFiles.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

namespace brivane
{
namespace
{
    // Records what the manager hands its listeners; fills saved presets with a fixed child.
    struct RecordingListener : public PresetManagerListener
    {
        // Keeps just the product attribute, which is enough to count loads and tell whose preset
        // arrived. A null element is recorded as "<null>" instead of being dereferenced, so such a
        // call still shows up in the count.
        void handlePresetLoad (juce::XmlElement* element, bool isHostState) override
        {
            loads.add (element != nullptr ? element->getStringAttribute ("product") : "<null>");
            EXPECT_FALSE (isHostState);
            // Runs after the load has been recorded, so a hook that removes this listener from the
            // manager does not lose the call that triggered it.
            if (onLoad)
                onLoad();
        }

        // Adds its children to the element the manager passes in, so what is written here ends up
        // in the saved file. SavedFileIsTheStandardTextForm spells out these exact names and
        // values and must change along with them.
        void handlePresetSave (juce::XmlElement* element, bool isHostState) override
        {
            EXPECT_FALSE (isHostState);
            saves++;
            if (appendChildren)
            {
                auto* parameters = element->createNewChildElement ("Parameters");
                auto* param = parameters->createNewChildElement ("PARAM");
                param->setAttribute ("id", "AlphaLevel");
                param->setAttribute ("value", 5.0);
                auto* wide = element->createNewChildElement ("Long");
                // Sized to exercise line wrapping. With its leading space this attribute takes 59
                // characters and the next one 11, so 70 are used before the third, which the
                // expected text puts on a new line aligned below the first.
                wide->setAttribute ("first", juce::String::repeatedString ("a", 50));
                wide->setAttribute ("second", "b");
                wide->setAttribute ("third", "c");
            }
        }

        // One entry per load call, in call order; the size serves as the load count.
        juce::StringArray loads;
        int saves = 0;
        bool appendChildren = true;
        // Empty unless a test sets it, hence the check before the call.
        std::function<void()> onLoad;
    };

    // The count moves when the broadcaster delivers its message, not when the change happens;
    // several changes made before one delivery arrive as a single callback.
    struct ChangeCounter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    // GoogleTest builds a new fixture for each test, so the counters start at zero and no state of
    // the manager object carries over.
    class PresetManagerTest : public ::testing::Test
    {
    protected:
        PresetManagerTest()
        {
            presets.addListener (&listener);
            presets.addChangeListener (&changes);
            // Title and message are joined with a bar so that one string comparison covers both.
            presets.setWarningPresenter ([this] (const juce::String& title, const juce::String& message) {
                warnings.add (title + "|" + message);
            });
            // Several tests write straight into these folders with replaceWithText, without the
            // parent creation that writePreset does, so both folders must exist first.
            presets.getFactoryPresetDirectory().createDirectory();
            presets.getUserPresetDirectory().createDirectory();
        }

        // The counter is declared after the manager and is therefore destroyed before it;
        // deregistering here keeps the manager from holding a pointer to a dead counter.
        ~PresetManagerTest() override { presets.removeChangeListener (&changes); }

        // Builds the text by plain concatenation without escaping, so extra must bring its own
        // leading space and quotes, as in " version=\"9.9.9\"". An empty product leaves the
        // attribute out altogether: root "Brivane" with no product and no extra gives
        // <Brivane><Parameters/></Brivane>. Missing parent folders are created, and the file is
        // returned so the call can be nested.
        juce::File writePreset (const juce::File& file, const juce::String& root = "Brivane",
                                const juce::String& product = "Brivane Testrow", const juce::String& extra = {})
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root
                                  + (product.isEmpty() ? juce::String() : " product=\"" + product + "\"")
                                  + extra + "><Parameters/></" + root + ">\n");
            return file;
        }

        // Builds a path and creates nothing, so it also serves to name files that must be missing.
        juce::File user (const juce::String& name) { return presets.getUserPresetDirectory().getChildFile (name); }

        // Dispatches before reading, otherwise a queued change would be missed. The result is a
        // running total, so callers compare it with an earlier value.
        int deliveredChanges()
        {
            presets.dispatchPendingMessages();
            return changes.count;
        }

        // Must stay the first member: the folders are then in place before the preferences and the
        // manager are built, and go away after both are destroyed.
        test::ScopedXdgFolders folders;
        ProductInfo info = test::testProductInfo (CoreRevision::vintage);
        PreferenceManager preferences { info };
        PresetManager presets { info, preferences };
        RecordingListener listener;
        ChangeCounter changes;
        juce::StringArray warnings;
    };

    TEST_F (PresetManagerTest, FoldersLieBelowTheXdgDataFolder)
    {
        const auto root = folders.data().getChildFile ("Audio/Presets/Brivane/Brivane Testrow");
        EXPECT_EQ (presets.getRootPresetDirectory(), root);
        EXPECT_EQ (presets.getFactoryPresetDirectory(), root.getChildFile ("Factory"));
        EXPECT_EQ (presets.getUserPresetDirectory(), root.getChildFile ("User"));

        // A second product of the same company: only the last part of the path differs, so the two
        // products' presets do not mix.
        auto reverbInfo = test::testProductInfo (CoreRevision::reverb);
        PresetManager reverb (reverbInfo, preferences);
        EXPECT_EQ (reverb.getRootPresetDirectory(), folders.data().getChildFile ("Audio/Presets/Brivane/Brivane Test Verb"));
    }

    // One row of the load table. The four strings after the description go to writePreset, and
    // each refused row departs from the valid one in a single respect.
    struct LoadCase
    {
        const char* description;
        const char* fileName;
        const char* root;
        const char* product;
        const char* extra;
        bool loads;
    };

    class PresetLoading : public PresetManagerTest, public ::testing::WithParamInterface<LoadCase> {};

    TEST_P (PresetLoading, AcceptsOnlyThisProductsPresets)
    {
        const auto c = GetParam();
        const auto file = writePreset (user (c.fileName), c.root, c.product, c.extra);
        // Clearing the path may itself queue a change. Reading the total afterwards absorbs it, so
        // an accepted load has to add exactly one and a refused load none.
        presets.setPresetPath ({});
        const int changesBefore = deliveredChanges();

        presets.loadPreset (file);

        EXPECT_EQ (listener.loads.size(), c.loads ? 1 : 0) << c.description;
        EXPECT_EQ (presets.getPresetPath(), c.loads ? file.getFullPathName() : juce::String()) << c.description;
        EXPECT_EQ (deliveredChanges(), changesBefore + (c.loads ? 1 : 0)) << c.description;
    }

    // The content decides, not the file name: x.xml loads although stepping would skip it. Root
    // and product are compared with case, and a version newer than the running one is no obstacle.
    INSTANTIATE_TEST_SUITE_P (
        Table, PresetLoading,
        ::testing::Values (LoadCase { "valid", "x.brv", "Brivane", "Brivane Testrow", "", true },
                           LoadCase { "newer version", "x.brv", "Brivane", "Brivane Testrow", " version=\"9.9.9\"", true },
                           LoadCase { "other extension", "x.xml", "Brivane", "Brivane Testrow", "", true },
                           LoadCase { "product in lower case", "x.brv", "Brivane", "brivane testrow", "", false },
                           LoadCase { "no product", "x.brv", "Brivane", "", "", false },
                           LoadCase { "root in lower case", "x.brv", "brivane", "Brivane Testrow", "", false },
                           LoadCase { "other company", "x.brv", "Other", "Brivane Testrow", "", false }));

    TEST_F (PresetManagerTest, RefusesMissingFoldersUnparsableAndOverDeepFilesSilently)
    {
        const auto folder = user ("Folder.brv");
        folder.createDirectory();
        const auto garbage = user ("Garbage.brv");
        // Root and product are right, so the refusal can only come from the tag that is never
        // closed.
        garbage.replaceWithText ("<Brivane product=\"Brivane Testrow\"><unclosed>");
        // Well-formed, but nested 100000 levels deep. A parser that recursed per level without a
        // limit could run out of stack here instead of returning a failure.
        const auto deep = user ("Deep.brv");
        deep.replaceWithText ("<Brivane product=\"Brivane Testrow\">" + juce::String::repeatedString ("<a>", 100000)
                              + juce::String::repeatedString ("</a>", 100000) + "</Brivane>");

        // The path need not name an existing file. Setting a known value lets the test show that
        // five refused loads, the last with an empty File, leave it untouched.
        presets.setPresetPath (user ("Current.brv").getFullPathName());
        for (const auto& file : { user ("Missing.brv"), folder, garbage, deep, juce::File() })
            presets.loadPreset (file);

        EXPECT_TRUE (listener.loads.isEmpty());
        EXPECT_EQ (presets.getPresetPath(), user ("Current.brv").getFullPathName());
        EXPECT_TRUE (warnings.isEmpty());
    }

    // A named pipe, a link to the zero device and a real preset grown past the size of any
    // preset, in the user folder: stepped to, loaded, named as the current preset (as a
    // restored project names it, which the toolbar reads before saving over it) and as the
    // default preset. Each is refused at once, and stays as it was.
    TEST_F (PresetManagerTest, SpecialFilesAreRefusedAtOnceWhereverTheyAreNamed)
    {
        const juce::String preset ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<Brivane product=\"Brivane Testrow\"><Parameters/></Brivane>\n");
        const auto before = writePreset (user ("A.brv"));
        for (const auto kind : test::allSpecialFiles)
        {
            const auto special = user ("B.brv");
            // For the oversized kind, one byte above the limit is the smallest size that must be
            // refused.
            ASSERT_TRUE (test::makeSpecialFile (kind, special, preset, platform::sizeLimit (platform::OutsideFile::preset) + 1));
            const auto size = special.getSize();
            presets.setPresetPath (before.getFullPathName());
            preferences.setPreference (kDefaultPresetPreference, special.getFullPathName());
            listener.loads.clear();

            // Nothing the child does posts a message while the files are refused.
            const auto refused = test::exitStatusWithin (5000, [&]
            {
                int accepted = readPresetOfProduct (special, info) != nullptr ? 1 : 0;
                presets.loadPreset (special);
                // The refused load leaves A.brv current, so next leads to B.brv. If B.brv were
                // missing from the listing, A.brv would step to itself, load, and set the 2.
                presets.stepToNextPreset (StepDirection::next);
                presets.loadDefaultPreset();
                accepted |= listener.loads.isEmpty() ? 0 : 2;
                accepted |= presets.getPresetPath() == special.getFullPathName() ? 4 : 0;
                return accepted;
            });
            EXPECT_EQ (refused, std::optional<int> (0)) << test::describe (kind);
            EXPECT_TRUE (special.exists() || special.isSymbolicLink()) << test::describe (kind);
            EXPECT_EQ (special.getSize(), size) << test::describe (kind);
            // The next kind is created at the same path, so the loop cannot go on while this one
            // remains.
            ASSERT_TRUE (special.deleteFile());
        }
    }

    TEST_F (PresetManagerTest, ReadsUtf8TextAndStaysInsideMalformedText)
    {
        // The literal is split before the "e" because a hex escape takes every hex digit that
        // follows; unsplit, it would read as \x9fe.
        const juce::String name (juce::CharPointer_UTF8 ("Gr\xc3\xb6\xc3\x9f" "e"));
        const auto utf8 = writePreset (user (name + ".brv"), "Brivane", "Brivane Testrow",
                                       " note=\"" + name + juce::String (juce::CharPointer_UTF8 (" \xe2\x99\xaa")) + "\"");
        presets.loadPreset (utf8);
        EXPECT_EQ (listener.loads.size(), 1);
        EXPECT_EQ (presets.getPresetName(), name);

        // A multi-byte lead at the very end is not followed past the file's text (the
        // sanitizer build checks that): the text is malformed UTF-8, and refused.
        const auto stray = user ("Stray.brv");
        const char bytes[] = "<Brivane product=\"Brivane Testrow\"><Parameters/></Brivane>\xf0";
        // An array, so sizeof counts its bytes; minus one drops the terminating zero and leaves
        // 0xf0, the start of a four-byte sequence, as the last byte of the file.
        stray.replaceWithData (bytes, sizeof (bytes) - 1);
        presets.loadPreset (stray);
        EXPECT_EQ (listener.loads.size(), 1);
        EXPECT_EQ (presets.getPresetPath(), utf8.getFullPathName());
    }

    TEST_F (PresetManagerTest, ListenersAreCalledLastFirstAndMayLeaveDuringTheCall)
    {
        RecordingListener second;
        // Added after the fixture's listener, this one is called first. It then removes both, so
        // the manager has to cope with its list shrinking to nothing in the middle of the call.
        second.onLoad = [this, &second] { presets.removeListener (&second); presets.removeListener (&listener); };
        presets.addListener (&second);
        presets.addListener (&second); // held once

        juce::StringArray order;
        listener.onLoad = [&order] { order.add ("first"); };
        presets.loadPreset (writePreset (user ("x.brv")));

        EXPECT_EQ (second.loads.size(), 1);
        EXPECT_TRUE (order.isEmpty()); // removed by the second before its turn
    }

    TEST_F (PresetManagerTest, SavedFileIsTheStandardTextForm)
    {
        const auto file = user ("Mine.brv");
        presets.savePreset (file);

        EXPECT_EQ (listener.saves, 1);
        EXPECT_EQ (presets.getPresetPath(), file.getFullPathName());
        EXPECT_EQ (presets.getPresetName(), "Mine");

        const juce::String a50 = juce::String::repeatedString ("a", 50);
        // Carriage return and line feed end every line, with a blank line after the declaration.
        // The product and version on the root come from the manager, the children from the
        // listener, and the double 5.0 is written as "5.0".
        const juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                      "\r\n"
                                      "<Brivane product=\"Brivane Testrow\" version=\"1.0.0\">\r\n"
                                      "  <Parameters>\r\n"
                                      "    <PARAM id=\"AlphaLevel\" value=\"5.0\"/>\r\n"
                                      "  </Parameters>\r\n"
                                      "  <Long first=\"" + a50 + "\" second=\"b\"\r\n"
                                      "        third=\"c\"/>\r\n"
                                      "</Brivane>\r\n";
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (bytes.toString(), expected);
        // Comparing text could miss a difference in bytes, such as a zero byte at the end; the
        // size covers that.
        EXPECT_EQ (bytes.getSize(), (size_t) expected.getNumBytesAsUTF8());

        // What was saved loads again.
        presets.loadPreset (file);
        EXPECT_EQ (listener.loads, juce::StringArray ("Brivane Testrow"));
    }

    TEST_F (PresetManagerTest, FailedSaveRequestsTheWarningAndKeepsTheCurrentPreset)
    {
        const auto previous = presets.getPresetPath();
        // A regular file stands where a folder is needed, so the save fails whatever permissions
        // the user running the test has.
        const auto blocker = user ("NotAFolder");
        blocker.replaceWithText ("x");

        presets.savePreset (blocker.getChildFile ("Mine.brv"));

        ASSERT_EQ (warnings.size(), 1);
        EXPECT_EQ (warnings[0], "Brivane Testrow.|Unable to save preset to the chosen location. This may be a permissions "
                                "problem. Please check permissions on the chosen location.");
        EXPECT_EQ (presets.getPresetPath(), previous);

        auto reverbInfo = test::testProductInfo (CoreRevision::reverb);
        PresetManager reverb (reverbInfo, preferences);
        juce::String title;
        reverb.setWarningPresenter ([&title] (const juce::String& t, const juce::String&) { title = t; });
        // The title follows the product of the manager that failed to save, here the second one.
        reverb.savePreset (blocker.getChildFile ("Mine.brv"));
        EXPECT_EQ (title, "Brivane Test Verb.");
    }

    // The listing should come to Alpha, beta and GAMMA. The other entries are there to be passed
    // over: a file with another extension, and a folder whose own name ends in .brv with a preset
    // inside it, which must be neither listed nor searched.
    class PresetStepping : public PresetManagerTest
    {
    protected:
        PresetStepping()
        {
            for (auto name : { "Alpha.brv", "beta.brv", "GAMMA.BRV" })
                writePreset (user (name));
            writePreset (user ("Notes.xml"));
            user ("z.brv").createDirectory();
            writePreset (user ("z.brv").getChildFile ("Inner.brv"));
        }

        // Sets the starting point by path without loading it, so any recorded load comes from the
        // step itself. When no step is possible the starting name comes back, as with "Notes" for
        // Notes.xml.
        juce::String step (const juce::String& from, StepDirection direction)
        {
            presets.setPresetPath (user (from).getFullPathName());
            presets.stepToNextPreset (direction);
            return presets.getPresetName();
        }
    };

    TEST_F (PresetStepping, WrapsAroundInCaseInsensitiveOrder)
    {
        // Tells the orders apart: sorted by character code, beta would come after GAMMA and this
        // step would wrap to Alpha.
        EXPECT_EQ (step ("beta.brv", StepDirection::next), "GAMMA");
        EXPECT_EQ (step ("beta.brv", StepDirection::previous), "Alpha");
        EXPECT_EQ (step ("GAMMA.BRV", StepDirection::next), "Alpha");
        EXPECT_EQ (step ("Alpha.brv", StepDirection::previous), "GAMMA");
        EXPECT_EQ (listener.loads.size(), 4);

        // The current path is matched ignoring case; hidden files are listed too.
        EXPECT_EQ (step ("BETA.brv", StepDirection::next), "GAMMA");
        writePreset (user (".Hidden.brv"));
        // The same step gave GAMMA a few lines above, before the hidden file existed.
        EXPECT_EQ (step ("Alpha.brv", StepDirection::previous), ".Hidden");

        // Names that differ only in case are two presets here: a step always leaves the one it is on.
        writePreset (user ("BETA.brv"));
        // Needs a file system that distinguishes case. If the current file were matched only
        // without case, beta.brv could be taken for BETA.brv, and next would then land on beta.brv
        // again.
        for (const juce::String from : { "beta.brv", "BETA.brv" })
            for (const auto direction : { StepDirection::next, StepDirection::previous })
                EXPECT_NE (step (from, direction) + ".brv", from) << (direction == StepDirection::next ? "next from " : "previous from ") << from;
    }

    TEST_F (PresetStepping, DoesNothingFromAPresetOutsideTheListing)
    {
        // Not listed: other extension, deleted file, no current preset.
        EXPECT_EQ (step ("Notes.xml", StepDirection::next), "Notes");
        EXPECT_EQ (step ("Deleted.brv", StepDirection::next), "Deleted");
        presets.setPresetPath ({});
        presets.stepToNextPreset (StepDirection::next);
        EXPECT_EQ (presets.getPresetPath(), "");
        EXPECT_TRUE (listener.loads.isEmpty());

        // A folder of one preset steps to that same preset.
        const auto single = presets.getFactoryPresetDirectory().getChildFile ("Only.brv");
        writePreset (single);
        presets.setPresetPath (single.getFullPathName());
        presets.stepToNextPreset (StepDirection::previous);
        EXPECT_EQ (listener.loads.size(), 1);
        EXPECT_EQ (presets.getPresetPath(), single.getFullPathName());
    }

    TEST_F (PresetManagerTest, DefaultPresetFollowsThePreferenceAndFallsBackToTheFactoryFile)
    {
        const auto factoryDefault = presets.getFactoryPresetDirectory().getChildFile ("Testrow.brv");

        // No factory file and no preference: nothing loads, and the current preset stays.
        presets.loadDefaultPreset();
        EXPECT_EQ (presets.getPresetPath(), "");
        EXPECT_TRUE (listener.loads.isEmpty());

        writePreset (factoryDefault);
        presets.loadDefaultPreset();
        EXPECT_EQ (listener.loads.size(), 1);
        EXPECT_EQ (presets.getPresetPath(), factoryDefault.getFullPathName());

        const auto mine = writePreset (user ("Mine.brv"));
        presets.loadPreset (mine);
        // Stores the path of the preset just loaded. The second preference object below is built
        // separately from the same product info, so it finds the path only if it was kept outside
        // the first object.
        presets.setCurrentPresetAsDefault();
        {
            // Another instance finds it through the shared preferences.
            PreferenceManager otherPreferences (info);
            PresetManager other (info, otherPreferences);
            RecordingListener otherListener;
            other.addListener (&otherListener);
            other.loadDefaultPreset();
            EXPECT_EQ (otherListener.loads.size(), 1);
            EXPECT_EQ (other.getPresetPath(), mine.getFullPathName());

            // Deleted: the factory default loads in its place.
            mine.deleteFile();
            otherListener.loads.clear();
            other.loadDefaultPreset();
            EXPECT_EQ (otherListener.loads.size(), 1);
            EXPECT_EQ (other.getPresetPath(), factoryDefault.getFullPathName());
        }

        // A preference holding a relative path names no file either.
        preferences.setPreference (kDefaultPresetPreference, "Mine.brv");
        listener.loads.clear();
        presets.loadDefaultPreset();
        EXPECT_EQ (listener.loads.size(), 1);
        // The manager was still on Mine.brv, so the changed path shows that the fallback really
        // took place.
        EXPECT_EQ (presets.getPresetPath(), factoryDefault.getFullPathName());
    }

    // The chosen default is gone and the factory default cannot be read: the current preset
    // must not come to name the factory file while other settings are in place, or "Save"
    // (which writes to the current preset) would put them over it.
    TEST_F (PresetManagerTest, AFailedDefaultLoadNeverNamesAFileThatWasNotLoaded)
    {
        const auto factoryDefault = presets.getFactoryPresetDirectory().getChildFile ("Testrow.brv");
        const auto current = writePreset (user ("Current.brv"));
        // A real load, so the current path and the settings in place belong together before the
        // default is asked for.
        presets.loadPreset (current);
        preferences.setPreference (kDefaultPresetPreference, user ("Deleted.brv").getFullPathName());
        listener.loads.clear();

        // An empty text stands for a factory file that does not exist.
        struct Case { const char* what; juce::String factoryText; };
        const Case cases[] {
            { "no factory file", {} },
            { "unreadable factory file", "<Brivane product=\"Brivane Testrow\"><unclosed>" },
        };
        for (const auto& c : cases)
        {
            factoryDefault.deleteFile();
            if (c.factoryText.isNotEmpty())
                factoryDefault.replaceWithText (c.factoryText);

            presets.loadDefaultPreset();
            EXPECT_TRUE (listener.loads.isEmpty()) << c.what;
            EXPECT_EQ (presets.getPresetPath(), current.getFullPathName()) << c.what;

            // What the toolbar's "Save" then does leaves the factory file alone.
            presets.savePreset (juce::File (presets.getPresetPath()));
            // A missing file is read as an empty string, which equals the text of the first case,
            // so one comparison checks both that no file was created and that the unreadable one
            // kept its content.
            EXPECT_EQ (factoryDefault.existsAsFile() ? factoryDefault.loadFileAsString() : juce::String(), c.factoryText) << c.what;
        }
    }

    TEST_F (PresetManagerTest, ResetPresetIsTheFactoryResetFile)
    {
        const auto reset = writePreset (presets.getFactoryPresetDirectory().getChildFile ("Factory Reset.brv"));
        presets.loadResetPreset();
        EXPECT_EQ (presets.getPresetPath(), reset.getFullPathName());
        EXPECT_EQ (presets.getPresetName(), "Factory Reset");

        // The name is taken from the path text alone: the folder and the last extension are
        // dropped, and no such file has to exist.
        presets.setPresetPath ("/x/Warm Tape.brv");
        EXPECT_EQ (presets.getPresetName(), "Warm Tape");
    }
}
}
