#include "PluginHost.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

using namespace brivane::test;

// Halcyra Velk's own editor window as a host shows it, through every binary the build made.
namespace
{
    class HalcyraEditorHost : public HostedPluginTest
    {
    protected:
        void SetUp() override { BRIVANE_REQUIRE_DISPLAY(); }
    };
}

TEST_P (HalcyraEditorHost, OpensAtSmallWithFreshPreferencesAndStoresThatSize)
{
    ScopedXdgFolders folders; // the core reads its preferences when the instance is made
    const auto settings = folders.config().getChildFile ("Brivane/Brivane Halcyra Velk/Brivane Halcyra Velk.settings");

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    // "Mode" is among the parameters the editor checks automate.
    ASSERT_NE (parameterNamed (*instance, "Mode"), nullptr);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        TestWindow window (*editor);
        // The view applies the current size once after opening, which stores it.
        EXPECT_TRUE (dispatchUntil ([&settings] { return settings.loadFileAsString().contains ("Small"); }));
        EXPECT_TRUE (editor->isShowing());
        EXPECT_EQ (editor->getWidth(), 903);
        EXPECT_EQ (editor->getHeight(), 592);
        EXPECT_EQ (window.window().getWidth(), 903);
        EXPECT_EQ (window.window().getHeight(), 592);
    }
    dispatchPendingMessages();

    const auto stored = juce::parseXML (settings);
    ASSERT_NE (stored, nullptr);
    const auto* entry = stored->getChildByAttribute ("name", "GlobalUISize");
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getStringAttribute ("val"), "Small");
}

INSTANTIATE_TEST_SUITE_P (Built, HalcyraEditorHost, ::testing::ValuesIn (builtBinaries ("BrivaneHalcyraVelk")), formatTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (HalcyraEditorHost);
