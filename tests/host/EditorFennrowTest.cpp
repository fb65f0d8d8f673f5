#include "PluginHost.h"

#include <support/GuiTestKit.h>

#include <gtest/gtest.h>

using namespace brivane::test;

// "Brivane Fennrow"'s own editor as each binary shows it: the window takes the interface
// size the host's project holds when it opens.
namespace
{
    class FennrowEditorHost : public HostedPluginTest
    {
    protected:
        void SetUp() override { BRIVANE_REQUIRE_DISPLAY(); }
    };
}

TEST_P (FennrowEditorHost, OpensAtTheInterfaceSizeOfTheProject)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    // Prepared first: an LV2 host re-creates its instance then.
    instance->setRateAndBufferSizeDetails (44100.0, 512);
    instance->prepareToPlay (44100.0, 512);
    auto* uiSize = parameterNamed (*instance, "GlobalUISize");
    ASSERT_NE (uiSize, nullptr);

    const struct
    {
        float value;
        int width, height;
    } sizes[] { { 1.0f, 978, 615 }, { 0.0f, 733, 461 }, { 0.5f, 855, 538 } };

    for (const auto& size : sizes)
    {
        uiSize->setValueNotifyingHost (size.value);
        // Hosts deliver parameter changes with a block.
        juce::AudioBuffer<float> buffer (juce::jmax (2, instance->getTotalNumOutputChannels()), 512);
        juce::MidiBuffer midi;
        buffer.clear();
        instance->processBlock (buffer, midi);

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        {
            TestWindow window (*editor);
            const juce::Rectangle<int> expected (size.width, size.height);
            EXPECT_TRUE (dispatchUntil ([&] { return editor->getLocalBounds() == expected; }, 3000))
                << editor->getLocalBounds().toString() << " instead of " << expected.toString();
            EXPECT_TRUE (editor->isShowing());
        }
        editor.reset();
        dispatchPendingMessages();
    }
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, FennrowEditorHost, ::testing::ValuesIn (builtBinaries ("BrivaneFennrow")), formatTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (FennrowEditorHost);
