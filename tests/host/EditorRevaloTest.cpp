#include "EditorChecks.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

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
    ASSERT_TRUE (user.getChildFile ("A/Up").createSymbolicLink (presets, true));
    ASSERT_TRUE (user.getChildFile ("A/ToB").createSymbolicLink (user.getChildFile ("B"), true));
    ASSERT_TRUE (user.getChildFile ("B/ToA").createSymbolicLink (user.getChildFile ("A"), true));
    ASSERT_TRUE (user.getChildFile ("A/Broken.brivane").replaceWithText ("<BRIVANE_REVALO broken"));
    ASSERT_TRUE (user.getChildFile ("B/Foreign.brivane").replaceWithText ("<?xml version=\"1.0\"?>\n<OTHER_PRODUCT/>\n"));
    const auto outside = folders.root().getChildFile ("notes.txt");
    ASSERT_TRUE (outside.replaceWithText ("my notes\n"));

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    int named = 0;
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "additional_data")
        {
            child->setAttribute ("preset_path", outside.getFullPathName());
            ++named;
        }
    ASSERT_EQ (named, 1);
    juce::MemoryBlock hostile;
    juce::AudioProcessor::copyXmlToBinary (*xml, hostile);
    instance->setStateInformation (hostile.getData(), (int) hostile.getSize());

    const auto result = checkEditorOpenings (*instance);
    EXPECT_TRUE (result.opened);
    EXPECT_GT (result.blocks, 20);
    EXPECT_TRUE (result.allFinite);
    EXPECT_EQ (outside.loadFileAsString(), "my notes\n");
    EXPECT_EQ (user.getChildFile ("A/Broken.brivane").loadFileAsString(), "<BRIVANE_REVALO broken");
}

INSTANTIATE_TEST_SUITE_P (Built, RevaloEditorHost, ::testing::ValuesIn (builtBinaries ("BrivaneRevalo")), formatTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (RevaloEditorHost);
