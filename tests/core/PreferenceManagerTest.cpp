#include <support/TestFactory.h>

#include <core/ImageManager.h>
#include <core/PreferenceManager.h>
#include <platform/SafeFile.h>
#include <support/HostileInput.h>
#include <support/SpecialFiles.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <map>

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

        test::ScopedXdgFolders folders;
        ProductInfo info = test::testProductInfo (CoreRevision::vintage);
    };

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
