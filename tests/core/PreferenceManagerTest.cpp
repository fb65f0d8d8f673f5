#include <support/TestFactory.h>

#include <core/ImageManager.h>
#include <core/PreferenceManager.h>
#include <core/SettingsText.h>
#include <platform/SafeFile.h>
#include <platform/SafeXml.h>
#include <platform/programs/XmlCanonical.h>
#include <support/FileOpens.h>
#include <support/HostileInput.h>
#include <support/SpecialFiles.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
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

    using Reading = std::vector<std::pair<juce::String, juce::String>>;

    // The XML parser's reading of a settings document, as JUCE's properties files read it:
    // nullopt when it refuses it.
    std::optional<Reading> parserReading (const std::string& document)
    {
        auto doc = xml::parseFileContent (juce::MemoryBlock (document.data(), document.size()));
        if (doc == nullptr || ! doc->hasTagName ("PROPERTIES"))
            return std::nullopt;
        Reading read;
        for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
            if (const auto name = e->getStringAttribute ("name"); name.isNotEmpty())
                read.emplace_back (name, e->getFirstChildElement() != nullptr
                                             ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                             : e->getStringAttribute ("val"));
        return read;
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

    // Files in the form JUCE writes are read without building an element tree; every other
    // form goes through the XML parser. Documents built from pieces of both forms and of
    // every near miss (entities JUCE's parser reads in its own way, other quoting, order and
    // spacing, comments, text, child elements) are read in turn by one instance, each
    // replacing the last: it must hold exactly the keys and values the XML parser's reading
    // of each document gives, merged as before, and write them back in that order.
    TEST_F (PreferenceManagerTest, EveryFormReadsAndMergesAsTheXmlParserReadsIt)
    {
        const std::vector<std::string> names { "k", "key", "a&amp;b", "&#107;", "", "\xc3\xa9", "K", "&#x6b;ey", "a<b" };
        const std::vector<std::string> values { "v", "a b", "&amp;", "&AMP;", "&lt;&gt;&quot;&apos;", "&#65;", "&#x41;",
                                                "&#X41;", "&#0;", "&#1a;", "&#xD800;", "&#1114111;", "&#1114112;",
                                                "&#00000065;", "&#x0000041;", "&unknown;", "&", "&#;", "\xc3\xa9\xe2\x82\xac",
                                                "<", ">", "'", "\n", "\t", "\r\n", "&#10;", "", "/p/My Presets/x.brv" };
        const std::vector<std::string> entryForms { "<VALUE name=\"@N\" val=\"@V\"/>", "<VALUE  name=\"@N\"\n val=\"@V\" />",
                                                    "<VALUE name = \"@N\" val=\"@V\"/>", "<VALUE name='@N' val='@V'/>",
                                                    "<VALUE val=\"@V\" name=\"@N\"/>", "<VALUE name=\"@N\" val=\"@V\" extra=\"1\"/>",
                                                    "<VALUE name=\"@N\"><child a=\"@V\"/></VALUE>", "<VALUE name=\"@N\" val=\"@V\"></VALUE>",
                                                    "<VALUE name=\"@N\"/>", "<!-- c --><VALUE name=\"@N\" val=\"@V\"/>",
                                                    "text<VALUE name=\"@N\" val=\"@V\"/>", "<OTHER name=\"@N\" val=\"@V\"/>",
                                                    "<VALUE name=\"@N\" val=\"@V\"/><?pi?>", "<VALUE\tname=\"@N\"\r\nval=\"@V\"\n/>" };
        const std::vector<std::string> heads { "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n", "\xef\xbb\xbf<?xml version=\"1.0\"?>",
                                               " <?xml ?> ", "<?pi?>\n", "<!-- c -->", "<?xml version=\"1.0\"" };
        const std::vector<std::string> opens { "<PROPERTIES>", "<PROPERTIES a=\"1\">", "<properties>", "<PROPERTIES >" };
        const std::vector<std::string> gaps { "\n  ", "", " \t\r\n", "\v", "\f" };
        const std::vector<std::string> closes { "</PROPERTIES>\n", "</PROPERTIES>trailing", "", "</PROPERTIES><x/>", "</PROPERTIES\n>" };

        juce::Random random (20261217);
        const auto pick = [&random] (const std::vector<std::string>& from) { return from[(size_t) random.nextInt ((int) from.size())]; };
        const auto replaced = [] (std::string form, const std::string& name, const std::string& value)
        {
            for (const auto& [mark, text] : { std::pair { "@N", &name }, std::pair { "@V", &value } })
                if (const auto at = form.find (mark); at != std::string::npos)
                    form.replace (at, 2, *text);
            return form;
        };

        PreferenceManager preferences (info);
        std::vector<std::pair<juce::String, juce::String>> held;
        std::set<juce::String> asked;
        int writtenFormDocuments = 0;

        for (int n = 0; n < 600; ++n)
        {
            // One in three documents is wholly in the written form.
            const bool writtenForm = n % 3 == 0;
            std::string document = writtenForm ? heads[(size_t) random.nextInt (2)] + opens[0] : pick (heads) + pick (opens);
            for (int i = random.nextInt (5); --i >= 0;)
            {
                const auto name = pick (names);
                document += (writtenForm ? gaps[(size_t) random.nextInt (3)] : pick (gaps))
                          + replaced (writtenForm ? entryForms[0] : pick (entryForms), name, pick (values));
                asked.insert (juce::String::fromUTF8 (name.data(), (int) name.size()));
            }
            document += writtenForm ? closes[0] : pick (closes);

            std::vector<settings_text::RawValue> raw;
            writtenFormDocuments += settings_text::readWrittenForm (document.data(), document.size(), raw) ? 1 : 0;

            ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
            ASSERT_TRUE (settingsFile().replaceWithData (document.data(), document.size()));

            const auto reading = parserReading (document);
            if (reading.has_value())
            {
                for (const auto& [name, value] : *reading)
                {
                    const auto at = std::find_if (held.begin(), held.end(), [&name = name] (const auto& h) { return h.first == name; });
                    if (at != held.end())
                        at->second = value;
                    else
                        held.emplace_back (name, value);
                    asked.insert (name);
                }
            }

            for (const auto& key : asked)
            {
                const auto at = std::find_if (held.begin(), held.end(), [&key] (const auto& h) { return h.first == key; });
                const auto expected = reading.has_value() && at != held.end() ? at->second : juce::String ("<default>");
                ASSERT_EQ (preferences.getPreference (key, "<default>"), expected)
                    << "key \"" << key << "\" after document " << n << ":\n" << document;
            }
        }

        // Both readings were met many times.
        EXPECT_GT (writtenFormDocuments, 50);
        EXPECT_LT (writtenFormDocuments, 550);

        // Every key held is written back once, where it was first held, with its last value.
        ASSERT_TRUE (settingsFile().deleteFile());
        preferences.setPreference ("added", "new");
        held.emplace_back ("added", "new");
        EXPECT_EQ (storedValues(), held);
    }

    // What this class writes, whatever the keys and values hold, is in the form read without
    // the XML parser, and reads back the same.
    TEST_F (PreferenceManagerTest, WhatIsWrittenIsReadBackWithoutTheXmlParser)
    {
        const std::vector<std::pair<juce::String, juce::String>> written {
            { "plain", "/home/me/My Presets/a.brv" },
            { juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x82\xac"), juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 \xc3\xa9") },
            { "quotes \"'", "<tag attr=\"x\">&amp;</tag>" },
            { "lines", "a\nb\r\nc\td" },
            { "a&b", "" },
        };
        {
            PreferenceManager preferences (info);
            for (const auto& [key, value] : written)
                preferences.setPreference (key, value);
        }

        juce::MemoryBlock bytes;
        ASSERT_TRUE (settingsFile().loadFileAsData (bytes));
        std::vector<settings_text::RawValue> raw;
        EXPECT_TRUE (settings_text::readWrittenForm (static_cast<const char*> (bytes.getData()), bytes.getSize(), raw))
            << bytes.toString();
        EXPECT_EQ (raw.size(), written.size());

        PreferenceManager reader (info);
        for (const auto& [key, value] : written)
            EXPECT_EQ (reader.getPreference (key, "<default>"), value) << key;
    }

    // Bytes that are not well-formed UTF-8 in a name or a value of a file otherwise in the
    // written form: JUCE's check let overlong forms and surrogates through to the written-form
    // reader, which kept them as they lay, while the parser decodes them its own way (an
    // overlong quote ends the value). Such a file is left to the parser, and every key reads
    // as the parser reads it.
    TEST_F (PreferenceManagerTest, TextThatIsNotWellFormedUtf8ReadsAsTheXmlParserReadsIt)
    {
        for (const auto& form : test::invalidUtf8Forms())
        {
            const std::pair<std::string, std::string> entries[] {
                { "k" + form.bytes + "y", "v" }, { "k", "a" + form.bytes + "b" }, { "k", "a" + form.bytes } };
            for (const auto& [name, value] : entries)
            {
                const auto document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"GlobalUISize\" val=\"Large\"/>\n"
                                       "  <VALUE name=\"" + name + "\" val=\"" + value + "\"/>\n</PROPERTIES>\n";
                const auto where = std::string (form.what) + (name == "k" ? " in the value " + test::escapedLine (value) : " in the name");

                std::vector<settings_text::RawValue> raw;
                EXPECT_FALSE (settings_text::readWrittenForm (document.data(), document.size(), raw)) << where;

                ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
                ASSERT_TRUE (settingsFile().replaceWithData (document.data(), document.size()));
                const auto reading = parserReading (document).value_or (Reading {});
                std::set<juce::String> keys { "GlobalUISize", "k" };
                for (const auto& entry : reading)
                    keys.insert (entry.first);

                PreferenceManager preferences (info);
                for (const auto& key : keys)
                {
                    const auto at = std::find_if (reading.begin(), reading.end(), [&key] (const auto& r) { return r.first == key; });
                    EXPECT_EQ (preferences.getPreference (key, "<default>"), at != reading.end() ? at->second : "<default>")
                        << where << ", key " << key;
                }
            }
        }
    }

    // A value held as a tree of text and elements mixed is kept as its single-line text, as
    // JUCE's properties files keep it, from the user's file and from the all-users one.
    // Writing that text ended the process: the first file here, of 68 bytes, ended the host at
    // every load. Read in a child process, so that a crash fails the test.
    TEST_F (PreferenceManagerTest, ValuesHeldAsTreesOfTextAndElementsReadAsJucesPropertiesFilesReadThem)
    {
        const auto allUsers = folders.systemConfig().getChildFile ("Brivane/Brivane Testrow/Brivane Testrow.settings");
        for (const auto& tree : test::mixedContentTrees())
        {
            const auto document = "<PROPERTIES><VALUE name=\"k\">" + tree.document + "</VALUE></PROPERTIES>";
            const auto expected = tree.singleLine.empty() ? tree.document : tree.singleLine;

            for (const auto& file : { settingsFile(), allUsers })
            {
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                ASSERT_TRUE (file.replaceWithData (document.data(), document.size()));

                // Ours, then JUCE's properties file, each line by line.
                juce::TemporaryFile readings;
                const auto status = test::exitStatusWithin (10000, [&]
                {
                    PreferenceManager preferences (info);
                    const auto ours = preferences.getPreference ("k", "<default>").toStdString();
                    juce::PropertiesFile properties (file, {});
                    const auto juces = properties.getValue ("k", "<default>").toStdString();
                    const auto text = ours + "\n" + juces;
                    return readings.getFile().replaceWithData (text.data(), text.size()) ? 0 : 1;
                });
                const auto where = test::escapedLine (tree.document) + (file == allUsers ? " for all users" : "");
                EXPECT_EQ (status, std::optional<int> (0)) << where;
                EXPECT_EQ (test::escapedLine (readings.getFile().loadFileAsString().toStdString()),
                           test::escapedLine (expected + "\n" + expected)) << where;
                ASSERT_TRUE (file.deleteFile());
            }
        }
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
