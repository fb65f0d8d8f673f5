#include <support/TestFactory.h>

#include <core/ImageManager.h>
#include <core/PreferenceManager.h>
#include <platform/SafeFile.h>
#include <support/FileOpens.h>
#include <support/HostileInput.h>
#include <support/SpecialFiles.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace brivane
{
namespace
{
    class PreferenceManagerTest : public ::testing::Test
    {
    protected:
        juce::File settingsFile() const
        {
            return folders.config().getChildFile ("Brivane/Brivane Testrow/Brivane Testrow.settings");
        }

        void writeSettings (const juce::String& text) const
        {
            ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
            ASSERT_TRUE (settingsFile().replaceWithText (text, false, false, nullptr));
        }

        std::vector<std::pair<juce::String, juce::String>> storedValues() const
        {
            std::vector<std::pair<juce::String, juce::String>> stored;
            if (auto xml = juce::parseXML (settingsFile()))
                for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                    stored.emplace_back (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
            return stored;
        }

        test::ScopedXdgFolders folders;
        ProductInfo info = test::testProductInfo (CoreRevision::vintage);
    };

    // Waits (at most 10 s) until the file's times are old enough for its stamp to be trusted
    // alone: a file system's clock may be as coarse as 2 s.
    bool waitUntilStampIsOld (const juce::File& file)
    {
        for (int waited = 0; waited < 10000; waited += 100)
        {
            struct stat info {};
            if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
                return false;
            if (juce::jmax (info.st_mtim.tv_sec, info.st_ctim.tv_sec) + 3 < std::time (nullptr))
                return true;
            juce::Thread::sleep (100);
        }
        return false;
    }

    TEST_F (PreferenceManagerTest, NoFileGivesTheDefaultAndCreatesNothing)
    {
        PreferenceManager preferences (info);
        EXPECT_EQ (preferences.getUserSettingsFile(), settingsFile());
        EXPECT_EQ (preferences.getPreference ("GlobalUISize", "Small"), "Small");
        EXPECT_FALSE (settingsFile().exists());
        EXPECT_FALSE (settingsFile().getParentDirectory().exists());
    }

    TEST_F (PreferenceManagerTest, EveryRealChangeIsWrittenAtOnceInThePropertiesForm)
    {
        PreferenceManager preferences (info);
        preferences.setPreference ("GlobalUISize", "Large");
        ASSERT_TRUE (settingsFile().existsAsFile());

        auto xml = juce::parseXML (settingsFile());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "PROPERTIES");
        auto* value = xml->getChildByName ("VALUE");
        ASSERT_NE (value, nullptr);
        EXPECT_EQ (value->getStringAttribute ("name"), "GlobalUISize");
        EXPECT_EQ (value->getStringAttribute ("val"), "Large");

        // The same value again writes nothing: a deleted file stays deleted.
        settingsFile().deleteFile();
        preferences.setPreference ("GlobalUISize", "Large");
        EXPECT_FALSE (settingsFile().exists());

        // Keys are case-sensitive, and an empty key is ignored.
        preferences.setPreference ("globaluisize", "Small");
        preferences.setPreference ("", "Ignored");
        EXPECT_EQ (preferences.getPreference ("GlobalUISize", "?"), "Large");
        EXPECT_EQ (preferences.getPreference ("globaluisize", "?"), "Small");
        EXPECT_EQ (preferences.getPreference ("", "default"), "default");
    }

    TEST_F (PreferenceManagerTest, ASecondInstanceSeesTheFirstInstancesValue)
    {
        PreferenceManager first (info);
        PreferenceManager second (info);
        EXPECT_EQ (second.getPreference ("DefaultPreset", "none"), "none");

        first.setPreference ("DefaultPreset", "/p/Mine.brv");
        EXPECT_EQ (second.getPreference ("DefaultPreset", "none"), "/p/Mine.brv");

        second.setPreference ("DefaultPreset", "/p/Other.brv");
        EXPECT_EQ (first.getPreference ("DefaultPreset", "none"), "/p/Other.brv");
    }

    TEST_F (PreferenceManagerTest, InstancesKeepEachOthersKeysWhenTheyWrite)
    {
        // Both have read the file before either writes.
        PreferenceManager first (info);
        PreferenceManager second (info);
        EXPECT_EQ (first.getPreference ("GlobalUISize", "Small"), "Small");
        EXPECT_EQ (second.getPreference ("DefaultPreset", "none"), "none");

        first.setPreference ("GlobalUISize", "Large");
        second.setPreference ("DefaultPreset", "/p/Mine.brv");
        first.setPreference ("GlobalUISize", "Medium");

        auto xml = juce::parseXML (settingsFile());
        ASSERT_NE (xml, nullptr);
        std::map<juce::String, juce::String> stored;
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            stored[value->getStringAttribute ("name")] = value->getStringAttribute ("val");
        EXPECT_EQ (stored, (std::map<juce::String, juce::String> { { "DefaultPreset", "/p/Mine.brv" },
                                                                   { "GlobalUISize", "Medium" } }));

        PreferenceManager third (info);
        EXPECT_EQ (third.getPreference ("GlobalUISize", "Small"), "Medium");
        EXPECT_EQ (third.getPreference ("DefaultPreset", "none"), "/p/Mine.brv");
    }

    // Each use looks whether the file changed, and reads it only then: a rename by another
    // instance, or a rewrite in place by another program, perhaps within one clock tick.
    TEST_F (PreferenceManagerTest, AnUnchangedFileIsReadOnceAndEveryChangeIsStillSeen)
    {
        writeSettings ("<PROPERTIES><VALUE name=\"GlobalUISize\" val=\"Large\"/></PROPERTIES>");
        ASSERT_TRUE (waitUntilStampIsOld (settingsFile()));

        test::FileOpens opens (settingsFile());
        ASSERT_TRUE (opens.watching());
        PreferenceManager first (info);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (first.getPreference ("GlobalUISize", "Small"), "Large");
        first.setPreference ("GlobalUISize", "Large");
        EXPECT_EQ (opens.count(), 1);

        // Another instance writes a key; the next write here keeps it.
        PreferenceManager second (info);
        second.setPreference ("DefaultPreset", "/p/Mine.brv");
        first.setPreference ("Other", "x");
        EXPECT_EQ (storedValues(), (std::vector<std::pair<juce::String, juce::String>> {
                                       { "GlobalUISize", "Large" }, { "DefaultPreset", "/p/Mine.brv" }, { "Other", "x" } }));
        EXPECT_EQ (second.getPreference ("Other", "none"), "x");

        // Another program rewrites the file in place at once, to the same size.
        const auto rewritten = settingsFile().loadFileAsString().replace ("Large", "Small");
        EXPECT_EQ (first.getPreference ("GlobalUISize", "?"), "Large");
        juce::ChildProcess shell;
        ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", "printf '%s' \"$1\" > \"$2\"", "sh",
                                                      rewritten, settingsFile().getFullPathName() }, 0));
        ASSERT_TRUE (shell.waitForProcessToFinish (10000));
        ASSERT_EQ (settingsFile().loadFileAsString(), rewritten);
        EXPECT_EQ (first.getPreference ("GlobalUISize", "?"), "Small");
        EXPECT_EQ (second.getPreference ("GlobalUISize", "?"), "Small");
    }

    // A file of many keys, one of them twice: every key is kept, in the file's order, and
    // the later entry of a key wins (as JUCE's properties files read).
    TEST_F (PreferenceManagerTest, ManyEntriesAreAllKeptInTheirOrderAndALaterDuplicateWins)
    {
        constexpr int count = 20000;
        std::vector<std::pair<juce::String, juce::String>> expected;
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
        for (int i = 0; i < count; ++i)
        {
            expected.emplace_back ("k" + juce::String (i), "v" + juce::String (i));
            text << "  <VALUE name=\"" << expected.back().first << "\" val=\"" << expected.back().second << "\"/>\n";
        }
        text << "  <VALUE name=\"k7\" val=\"later\"/>\n</PROPERTIES>\n";
        expected[7].second = "later";
        writeSettings (text.toString());

        PreferenceManager preferences (info);
        EXPECT_EQ (preferences.getPreference ("k7", "?"), "later");
        EXPECT_EQ (preferences.getPreference ("k19999", "?"), "v19999");
        preferences.setPreference ("added", "new");
        expected.emplace_back ("added", "new");

        const auto stored = storedValues();
        ASSERT_EQ (stored.size(), expected.size());
        const auto differ = std::mismatch (stored.begin(), stored.end(), expected.begin());
        EXPECT_TRUE (differ.first == stored.end()) << "entry " << (differ.first - stored.begin()) << " is "
                                                   << differ.first->first << "=" << differ.first->second;
    }

    TEST_F (PreferenceManagerTest, CorruptOrOverDeepFileGivesDefaultsAndIsLeftUntouched)
    {
        std::vector<juce::String> corruptTexts {
            "<PROPERTIES><VALUE name=\"GlobalUISize\" val=\"Large\"/>",
            "not xml at all",
            "<OTHER><VALUE name=\"GlobalUISize\" val=\"Large\"/></OTHER>",
            "<PROPERTIES>" + juce::String::repeatedString ("<VALUE>", 100000) + "</PROPERTIES>",
        };
        // A settings file that would read as "Large" but for its document type.
        for (const auto& typed : test::withDocumentTypes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                                          "  <VALUE name=\"GlobalUISize\" val=\"Large\"/>\n</PROPERTIES>\n"))
            corruptTexts.push_back (typed.text);

        for (const auto& text : corruptTexts)
        {
            settingsFile().getParentDirectory().createDirectory();
            settingsFile().replaceWithText (text, false, false, nullptr);

            PreferenceManager preferences (info);
            EXPECT_EQ (preferences.getPreference ("GlobalUISize", "Small"), "Small");
            preferences.setPreference ("GlobalUISize", "Medium");
            EXPECT_EQ (settingsFile().loadFileAsString(), text);
        }
    }

    // A named pipe, a link to the zero device or a real settings file grown past the size of
    // any, where the settings file lies: refused at once, and nothing is written over it.
    TEST_F (PreferenceManagerTest, SpecialFilesInPlaceOfTheFileAreRefusedAtOnceAndKept)
    {
        const juce::String settings ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<PROPERTIES><VALUE name=\"GlobalUISize\" val=\"Large\"/></PROPERTIES>\n");
        for (const auto kind : test::allSpecialFiles)
        {
            ASSERT_TRUE (test::makeSpecialFile (kind, settingsFile(), settings,
                                                platform::sizeLimit (platform::OutsideFile::settings) + 1));
            const auto size = settingsFile().getSize();

            const auto read = test::exitStatusWithin (5000, [this]
            {
                PreferenceManager preferences (info);
                const auto accepted = preferences.getPreference ("GlobalUISize", "Small") != "Small";
                preferences.setPreference ("GlobalUISize", "Medium");
                return accepted ? 1 : 0;
            });
            EXPECT_EQ (read, std::optional<int> (0)) << test::describe (kind);
            EXPECT_TRUE (settingsFile().exists()) << test::describe (kind);
            EXPECT_EQ (settingsFile().getSize(), size) << test::describe (kind);
            ASSERT_TRUE (settingsFile().deleteFile());
        }
    }

    TEST_F (PreferenceManagerTest, MissingKeysFallBackToTheAllUsersFile)
    {
        const auto allUsers = folders.systemConfig().getChildFile ("Brivane/Brivane Testrow/Brivane Testrow.settings");
        allUsers.getParentDirectory().createDirectory();
        allUsers.replaceWithText ("<PROPERTIES><VALUE name=\"GlobalUISize\" val=\"Medium\"/>"
                                  "<VALUE name=\"DefaultPreset\" val=\"/shared.brv\"/></PROPERTIES>");

        PreferenceManager preferences (info);
        EXPECT_EQ (preferences.getPreference ("GlobalUISize", "Small"), "Medium");
        preferences.setPreference ("GlobalUISize", "Large");
        EXPECT_EQ (preferences.getPreference ("GlobalUISize", "Small"), "Large");
        EXPECT_EQ (preferences.getPreference ("DefaultPreset", ""), "/shared.brv");
        EXPECT_EQ (allUsers.loadFileAsString().contains ("Large"), false);

        // The all-users value also reaches the interface-size default of a new core.
        test::TestProcessor p (CoreRevision::vintage);
        EXPECT_EQ (p.plain ("GlobalUISize"), 2.0f);
    }

    TEST (ImageManager, StoresImagesByIdAndGivesNullForUnknownIds)
    {
        ImageManager images (true);
        EXPECT_TRUE (images.isHighResolution());
        EXPECT_FALSE (images.getImage (3).isValid());

        juce::Image first (juce::Image::ARGB, 4, 4, true);
        juce::Image second (juce::Image::RGB, 8, 2, true);
        images.setImage (1, first);
        images.setImage (1, second);
        EXPECT_EQ (images.getImage (1), second);
        EXPECT_EQ (images.getImage (1).getWidth(), 8);
    }
}
}
