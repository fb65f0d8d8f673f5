#include "EditorChecks.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/SpecialFiles.h>
#include <support/CostComparison.h>
#include <support/HostileInput.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <platform/SafeXml.h>


using namespace brivane::test;

// Revalo's own editor window as a host shows it, through every binary the build made.
namespace
{
    class RevaloEditorHost : public HostedPluginTest
    {
    protected:
        void SetUp() override { BRIVANE_REQUIRE_DISPLAY(); }
    };
}

TEST_P (RevaloEditorHost, OpensAtMediumWithAnEmptyConfigFolderAndStoresTheSizeOnClose)
{
    ScopedXdgFolders folders; // the plug-in reads the variables when its editor opens
    const auto settings = folders.config().getChildFile ("Brivane/Brivane Revalo/plugin.settings");

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        TestWindow window (*editor);
        dispatchMessagesFor (50);
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (editor->getWidth(), 783);
        EXPECT_EQ (editor->getHeight(), 553);
        EXPECT_EQ (window.window().getWidth(), 783);
        EXPECT_FALSE (settings.exists());
    }
    dispatchPendingMessages();

    EXPECT_EQ (settings.loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<settings>\r\n  <gui size=\"2\"/>\r\n</settings>\r\n");
}

// A named pipe where the editor's settings file lies: the editor opens at once at its
// default size, without waiting for some program to write into the pipe.
TEST_P (RevaloEditorHost, OpensAtOnceWhenItsSettingsFileIsANamedPipe)
{
    ScopedXdgFolders folders;
    const auto settings = folders.config().getChildFile ("Brivane/Brivane Revalo/plugin.settings");
    ASSERT_TRUE (makeSpecialFile (SpecialFile::namedPipe, settings));

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    PipeWatchdog watchdog (settings, 5000);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    EXPECT_FALSE (watchdog.fired());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 783, 553));
}

namespace
{
    // The plug-in's own state names its current preset in "additional_data": this runs
    // `edit` on that element of a host state and gives the state back with the change. The
    // VST3 host keeps the plug-in's bytes in JUCE's base64 inside an XML of its own; LV2 as
    // the quoted value of the plug-in's state string. Empty when the state is of no such form.
    juce::MemoryBlock editAdditionalData (const juce::MemoryBlock& hostState, const std::function<void (juce::XmlElement&)>& edit)
    {
        const auto edited = [&edit] (const juce::String& base64)
        {
            juce::MemoryBlock inner;
            if (! inner.fromBase64Encoding (base64))
                return juce::String();
            const auto changed = editAdditionalData (inner, edit);
            return changed.isEmpty() ? juce::String() : changed.toBase64Encoding();
        };

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        {
            if (auto* component = xml->getChildByName ("IComponent"))
            {
                const auto text = edited (component->getAllSubText().trim());
                if (text.isEmpty())
                    return {};
                component->deleteAllTextElements();
                component->addTextElement (text);
            }
            else
            {
                for (auto* child : xml->getChildIterator())
                    if (child->getStringAttribute ("id") == "additional_data")
                        edit (*child);
            }
            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
            return result;
        }

        const auto text = hostState.toString();
        const auto key = text.indexOf (":StateString> \"");
        if (key < 0)
            return {};
        const auto start = text.indexOfChar (key, '"') + 1;
        const auto end = text.indexOfChar (start, '"');
        const auto changed = end < 0 ? juce::String() : edited (text.substring (start, end));
        if (changed.isEmpty())
            return {};
        const auto result = text.substring (0, start) + changed + text.substring (end);
        return juce::MemoryBlock (result.toRawUTF8(), result.getNumBytesAsUTF8());
    }
}

// A hostile preset folder (a link to an ancestor, two folders linking to each other, a
// malformed and a foreign file) and a host state naming a file outside it: the editor,
// whose preset bar walks the folder at every opening, comes and goes while audio runs, and
// the outside file stays as it was.
TEST_P (RevaloEditorHost, OpensAndClosesOverAHostilePresetFolderAndLeavesOutsideFilesAlone)
{
    ScopedXdgFolders folders;
    const auto presets = folders.data().getChildFile ("Audio/Presets/Brivane/Brivane Revalo");
    const auto user = presets.getChildFile ("User");
    ASSERT_TRUE (user.getChildFile ("A").createDirectory() && user.getChildFile ("B").createDirectory());
    ASSERT_TRUE (presets.createSymbolicLink (user.getChildFile ("A/Up"), true));
    ASSERT_TRUE (user.getChildFile ("B").createSymbolicLink (user.getChildFile ("A/ToB"), true));
    ASSERT_TRUE (user.getChildFile ("A").createSymbolicLink (user.getChildFile ("B/ToA"), true));
    ASSERT_TRUE (user.getChildFile ("A/Broken.brivane").replaceWithText ("<BRIVANE_REVALO broken"));
    ASSERT_TRUE (user.getChildFile ("B/Foreign.brivane").replaceWithText ("<?xml version=\"1.0\"?>\n<OTHER_PRODUCT/>\n"));
    const auto outside = folders.root().getChildFile ("notes.txt");
    ASSERT_TRUE (outside.replaceWithText ("my notes\n"));
    const auto outsideBytes = outside.loadFileAsString();

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto hostile = editAdditionalData (state, [&outside] (juce::XmlElement& data)
    {
        data.setAttribute ("preset_path", outside.getFullPathName());
    });
    ASSERT_FALSE (hostile.isEmpty());
    instance->setStateInformation (hostile.getData(), (int) hostile.getSize());
    const auto named = [&instance]
    {
        juce::MemoryBlock restored;
        instance->getStateInformation (restored);
        juce::String path;
        editAdditionalData (restored, [&path] (juce::XmlElement& data) { path = data.getStringAttribute ("preset_path"); });
        return path;
    };
    ASSERT_EQ (named(), outside.getFullPathName());

    const auto result = checkEditorOpenings (*instance);
    EXPECT_TRUE (result.opened);
    EXPECT_GT (result.blocks, 20);
    EXPECT_TRUE (result.allFinite);
    EXPECT_EQ (outside.loadFileAsString(), outsideBytes);
    EXPECT_EQ (named(), outside.getFullPathName());
    EXPECT_TRUE (user.getChildFile ("A/Broken.brivane").loadFileAsString().startsWith ("<BRIVANE_REVALO broken"));
}

// plugin.settings and the current preset, which the editor reads as it opens, in each costly
// shape (nesting hidden behind a stray quote or far past the reader's limit, tens of thousands
// of unknown attributes or elements, a tag of 300,000 characters with 20,000 attributes):
// the editor opens and closes at a cost in proportion to their size, and the settings file is
// written back with all
// it held where it was read (the tag's attributes lined up within the wrap length, not under
// a tag that long), and left as it was where it was refused.
TEST_P (RevaloEditorHost, OpensAndClosesWithCostlySettingsAndPresetFiles)
{
    ScopedXdgFolders folders;
    ScopedAddressSpaceLimit limit;
    const auto settings = folders.config().getChildFile ("Brivane/Brivane Revalo/plugin.settings");
    const auto preset = folders.data().getChildFile ("Audio/Presets/Brivane/Brivane Revalo/User/Costly.brivane");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory() && preset.getParentDirectory().createDirectory());

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto named = editAdditionalData (state, [&] (juce::XmlElement& data) { data.setAttribute ("preset_path", preset.getFullPathName()); });
    ASSERT_FALSE (named.isEmpty());
    // The plug-in's own state is a preset of its own: its binary XML form, whose length word
    // gives the text (a VST3 trailer may follow).
    const auto chunk = StateEnvelope (GetParam().format, named).chunk();
    ASSERT_GT (chunk.getSize(), 9u);
    const auto presetText = juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8,
                                                    (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4));
    instance->setStateInformation (named.getData(), (int) named.getSize());

    const auto settingsShapes = costlyShapes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<settings>\n  <gui size=\"1\"/>\n</settings>\n");
    const auto presetShapes = costlyShapes (presetText);
    ASSERT_EQ (settingsShapes.size(), presetShapes.size());

    for (size_t i = 0; i < settingsShapes.size(); ++i)
    {
        const auto& shape = settingsShapes[i];
        // The editor opened, shown and closed with both files as they are, at a cost in
        // proportion to the shapes' sizes (against the same shapes ten times smaller); the
        // files written first are not counted.
        juce::String stored;
        const auto cost = [&] (const juce::String& settingsContent, const juce::String& presetContent)
        {
            EXPECT_TRUE (settings.replaceWithText (settingsContent) && preset.replaceWithText (presetContent)) << shape.what;
            stored = settings.loadFileAsString();
            return processorSecondsOf ([&]
            {
                {
                    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
                    ASSERT_NE (editor, nullptr) << shape.what;
                    TestWindow window (*editor);
                    dispatchMessagesFor (50);
                    EXPECT_TRUE (editor->isShowing()) << shape.what;
                    // The size the file gives, where it was read.
                    EXPECT_EQ (editor->getWidth(), shape.readable ? 696 : 783) << shape.what;
                }
                dispatchPendingMessages();
            });
        };
        if (shape.smaller.isEmpty())
            cost (shape.text, presetShapes[i].text);
        else
            EXPECT_TRUE (costsInProportion ([&] (bool larger)
            {
                return larger ? cost (shape.text, presetShapes[i].text) : cost (shape.smaller, presetShapes[i].smaller);
            })) << shape.what;

        const auto written = settings.loadFileAsString();
        if (! shape.readable)
        {
            EXPECT_TRUE (written == stored) << shape.what;
            continue;
        }
        // Written back whole, in proportion to what it held, and read as it was.
        EXPECT_LT (written.getNumBytesAsUTF8(), (size_t) 4 * 1024 * 1024) << shape.what;
        const auto before = brivane::xml::parse (shape.text), after = brivane::xml::parse (written);
        ASSERT_TRUE (before != nullptr && after != nullptr) << shape.what;
        EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << shape.what;
    }
}

INSTANTIATE_TEST_SUITE_P (Built, RevaloEditorHost, ::testing::ValuesIn (builtBinaries ("BrivaneRevalo")), formatTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (RevaloEditorHost);
