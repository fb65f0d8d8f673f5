#include "PluginHost.h"

#include <platform/SafeXml.h>
#include <platform/programs/XmlCanonical.h>
#include <support/CostComparison.h>
#include <support/HostileInput.h>
#include <support/SpecialFiles.h>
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
        std::string smaller; // a costly shape ten times smaller, where its size decides its cost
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
        for (const auto& shape : costlyShapes (head + "</PROPERTIES>\n"))
            files.push_back ({ shape.what, shape.text.toStdString(), true, shape.smaller.toStdString() });
        return files;
    }

    bool parserReadsLarge (const std::string& text)
    {
        const auto doc = brivane::xml::parseFileContent (juce::MemoryBlock (text.data(), text.size()));
        const auto* size = doc != nullptr && doc->hasTagName ("PROPERTIES") ? doc->getChildByAttribute ("name", "GlobalUISize") : nullptr;
        return size != nullptr && size->getStringAttribute ("val") == "Large";
    }

    class SettingsFileHost : public HostedPluginTest
    {
    protected:
        juce::String productName() const
        {
            return juce::String (GetParam().target) == "BrivaneFennrow" ? "Brivane Fennrow" : "Brivane Halcyra Velk";
        }

        // An instance made with the file holding `text`; where `smaller` (the same costly
        // shape ten times smaller) is given, at a cost in proportion (the file written first
        // and the instance before deleted not counted).
        std::unique_ptr<juce::AudioPluginInstance> loadWith (const juce::File& file, const std::string& text,
                                                             const std::string& smaller, const std::string& where)
        {
            std::unique_ptr<juce::AudioPluginInstance> instance;
            const auto cost = [&] (const std::string& content)
            {
                EXPECT_TRUE (file.replaceWithData (content.data(), content.size())) << where;
                instance.reset();
                return processorSecondsOf ([&] { instance = load(); });
            };
            if (smaller.empty())
                cost (text);
            else
                EXPECT_TRUE (costsInProportion ([&] (bool larger) { return cost (larger ? text : smaller); })) << where;
            return instance;
        }

        // The plug-in's parameters as the host sees them (the format's own bypass left out).
        static std::vector<float> values (juce::AudioPluginInstance& instance)
        {
            std::vector<float> result;
            for (auto* p : instance.getParameters())
                if (p != instance.getBypassParameter())
                    result.push_back (p->getValue());
            return result;
        }
    };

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
    const auto path = "Brivane/" + productName() + "/" + productName() + ".settings";
    ScopedXdgFolders folders;
    ScopedAddressSpaceLimit limit;

    for (const bool allUsers : { false, true })
    {
        const auto file = (allUsers ? folders.systemConfig() : folders.config()).getChildFile (path);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        for (const auto& settings : damagedSettings())
        {
            if (allUsers && ! settings.forAllUsersToo)
                continue;
            const auto where = settings.what + (allUsers ? ", for all users" : ", for the user");
            // The cost is compared with the user's file; the file of all users goes through
            // the same reader.
            const auto instance = loadWith (file, settings.text, allUsers ? std::string() : settings.smaller, where);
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

// The preset a settings file names as the default, which every instance loads as it is made,
// in each costly shape: the instance is made at a cost in proportion to the shape's size, and
// takes the preset's values
// where what the preset held of its own reads, and none of them where the whole is refused.
TEST_P (SettingsFileHost, LoadsWithACostlyDefaultPreset)
{
    ScopedXdgFolders folders;
    ScopedAddressSpaceLimit limit;

    // A preset of the plug-in's own, away from the defaults: its host state's parameter
    // element inside the preset's root.
    juce::String preset;
    std::vector<float> defaults;
    {
        const auto source = load();
        ASSERT_NE (source, nullptr);
        defaults = values (*source);
        // Hosts process only prepared plug-ins (JUCE's VST2 hosting has no buffers before).
        source->setRateAndBufferSizeDetails (44100.0, 512);
        source->prepareToPlay (44100.0, 512);
        for (auto* p : source->getParameters())
            p->setValueNotifyingHost (0.33f);
        juce::AudioBuffer<float> buffer (juce::jmax (2, source->getTotalNumOutputChannels()), 64);
        juce::MidiBuffer midi;
        buffer.clear();
        source->processBlock (buffer, midi);
        const auto chunk = StateEnvelope (GetParam().format, saveState (*source)).chunk();
        const auto state = juce::parseXML (textOfBinaryXmlChunk (juce::MemoryBlock (chunk.getData(), (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4) + 9)));
        ASSERT_NE (state, nullptr);
        ASSERT_NE (state->getFirstChildElement(), nullptr);
        // The host state's tag is the product's name with '_' for ' '.
        preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Brivane product=\"" + state->getTagName().replaceCharacter ('_', ' ')
                 + "\" version=\"1.0.0\">"
                 + state->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) + "</Brivane>\n";
    }

    const auto presetFile = folders.data().getChildFile ("Presets/default preset");
    const auto settingsFile = folders.config().getChildFile ("Brivane/" + productName() + "/" + productName() + ".settings");
    ASSERT_TRUE (presetFile.getParentDirectory().createDirectory() && settingsFile.getParentDirectory().createDirectory());
    juce::XmlElement settings ("PROPERTIES");
    auto* entry = settings.createNewChildElement ("VALUE");
    entry->setAttribute ("name", "DefaultPreset");
    entry->setAttribute ("val", presetFile.getFullPathName());
    ASSERT_TRUE (settings.writeTo (settingsFile));

    // What the preset sets: an instance made with it as it stands.
    ASSERT_TRUE (presetFile.replaceWithText (preset));
    std::vector<float> presetValues;
    {
        const auto instance = load();
        ASSERT_NE (instance, nullptr);
        presetValues = values (*instance);
    }
    // An LV2 host sets every control port to the default the bundle's metadata gives.
    const bool valuesShow = ! isFormat (Format::lv2);
    if (valuesShow)
        ASSERT_NE (presetValues, defaults);

    for (const auto& shape : costlyShapes (preset))
    {
        const auto instance = loadWith (presetFile, shape.text.toStdString(), shape.smaller.toStdString(), shape.what);
        ASSERT_NE (instance, nullptr) << shape.what;
        if (valuesShow)
            EXPECT_EQ (values (*instance), shape.readable ? presetValues : defaults) << shape.what;
        EXPECT_TRUE (run (*instance, {}).allFinite) << shape.what;
    }
}

INSTANTIATE_TEST_SUITE_P (Built, SettingsFileHost, ::testing::ValuesIn (binariesReadingSettings()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (SettingsFileHost);
