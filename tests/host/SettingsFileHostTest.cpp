#include "PluginHost.h"

#include <platform/SafeXml.h>
#include <platform/programs/XmlCanonical.h>
#include <support/HostileInput.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace brivane::test;

// Damaged settings files where the products that read settings as an instance is made look
// for them: every binary of theirs loads and describes itself with each as the user's file
// (and with the shapes that crashed as the all-users one too), and takes the interface size
// the file gives as the XML parser reads it ("Large" when it reads the file at all, but for
// the first file, which names none). An instance reads the whole file as it is made,
// whatever key holds the damage.
namespace
{
    struct SettingsText
    {
        std::string what, text;
        bool forAllUsersToo;
    };

    std::vector<SettingsText> damagedSettings()
    {
        std::vector<SettingsText> files {
            { "the 68-byte file", "<PROPERTIES><VALUE name=\"k\"><a>t<b><c/></b></a></VALUE></PROPERTIES>", true } };

        const std::string head ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                "  <VALUE name=\"GlobalUISize\" val=\"Large\"/>\n");
        for (const auto& tree : mixedContentTrees())
            files.push_back ({ "the default preset held as " + escapedLine (tree.document),
                               head + "  <VALUE name=\"DefaultPreset\">" + tree.document + "</VALUE>\n</PROPERTIES>\n", true });
        for (const auto& form : invalidUtf8Forms())
            files.push_back ({ std::string (form.what) + " in a name and a value",
                               head + "  <VALUE name=\"k" + form.bytes + "\" val=\"a" + form.bytes + "\"/>\n</PROPERTIES>\n", false });
        return files;
    }

    bool parserReadsLarge (const std::string& text)
    {
        const auto doc = brivane::xml::parseFileContent (juce::MemoryBlock (text.data(), text.size()));
        const auto* size = doc != nullptr && doc->hasTagName ("PROPERTIES") ? doc->getChildByAttribute ("name", "GlobalUISize") : nullptr;
        return size != nullptr && size->getStringAttribute ("val") == "Large";
    }

    class SettingsFileHost : public HostedPluginTest {};

    std::vector<PluginBinary> binariesReadingSettings()
    {
        auto binaries = builtBinaries ("BrivaneFennrow");
        for (const auto& binary : builtBinaries ("BrivaneHalcyraVelk"))
            binaries.push_back (binary);
        return binaries;
    }
}

TEST_P (SettingsFileHost, LoadsWithDamagedSettingsFilesOfTheUserAndOfAllUsers)
{
    const juce::String product (juce::String (GetParam().target) == "BrivaneFennrow" ? "Brivane Fennrow" : "Brivane Halcyra Velk");
    const auto path = "Brivane/" + product + "/" + product + ".settings";
    ScopedXdgFolders folders;

    for (const bool allUsers : { false, true })
    {
        const auto file = (allUsers ? folders.systemConfig() : folders.config()).getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        for (const auto& settings : damagedSettings())
        {
            if (allUsers && ! settings.forAllUsersToo)
                continue;
            const auto where = settings.what + (allUsers ? ", for all users" : ", for the user");
            ASSERT_TRUE (file.replaceWithData (settings.text.data(), settings.text.size()));

            const auto instance = load();
            ASSERT_NE (instance, nullptr) << where;
            EXPECT_EQ (instance->getPluginDescription().manufacturerName, "Brivane") << where;
            auto* size = parameterNamed (*instance, "GlobalUISize");
            ASSERT_NE (size, nullptr) << where;
            // An LV2 host sets every control port to the default the bundle's metadata gives.
            if (! isFormat (Format::lv2))
                EXPECT_FLOAT_EQ (size->getValue(), parserReadsLarge (settings.text) ? 1.0f : 0.0f) << where;
        }
        ASSERT_TRUE (file.deleteFile());
    }
}

INSTANTIATE_TEST_SUITE_P (Built, SettingsFileHost, ::testing::ValuesIn (binariesReadingSettings()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (SettingsFileHost);
