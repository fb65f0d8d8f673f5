#include "PluginHost.h"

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

INSTANTIATE_TEST_SUITE_P (Built, RevaloEditorHost, ::testing::ValuesIn (builtBinaries ("BrivaneRevalo")), formatTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (RevaloEditorHost);
