#include "EditorChecks.h"

#include <support/GuiTestKit.h>

#include <gtest/gtest.h>

using namespace brivane::test;

// A host that offers a product in several formats may load two of them into one process:
// the user tries the VST3 and then the LV2, say. Each binary carries its own copy of our
// code and of JUCE; if a symbol bound across them, the second would use the first one's
// objects, and after the first is unloaded, its freed memory or unmapped code.
namespace
{
    struct FormatPair
    {
        PluginBinary first, second;
    };

    // How a failure names the pair.
    [[maybe_unused]] void PrintTo (const FormatPair& pair, std::ostream* out)
    {
        PrintTo (pair.first, out);
        *out << " then ";
        PrintTo (pair.second, out);
    }

    // Each product's VST3 binary with each of its other binaries.
    std::vector<FormatPair> formatPairs()
    {
        std::vector<FormatPair> pairs;
        for (const auto& binary : allBuiltBinaries())
            if (binary.format == Format::vst3)
                for (const auto& other : builtBinaries (binary.target))
                    if (other.format != Format::vst3)
                        pairs.push_back ({ binary, other });
        return pairs;
    }

    std::string pairName (const ::testing::TestParamInfo<FormatPair>& info)
    {
        return std::string (info.param.first.target) + "_" + formatName (info.param.first.format) + "_then_"
             + formatName (info.param.second.format);
    }

    class TwoFormatsInOneProcess : public ::testing::TestWithParam<FormatPair>
    {
    protected:
        void SetUp() override { BRIVANE_REQUIRE_DISPLAY(); }

        // Opens the editor while audio runs; the real-time figures belong to the editor
        // checks, this test is about the two binaries.
        static void useWithEditor (juce::AudioPluginInstance& instance, const char* where)
        {
            EditorCheckOptions options;
            options.openings = 1;
            const auto result = checkEditorOpenings (instance, options);
            EXPECT_TRUE (result.opened) << where;
            EXPECT_GT (result.blocks, 0) << where;
            EXPECT_TRUE (result.allFinite) << where;
        }

        static void process (juce::AudioPluginInstance& instance, const char* where)
        {
            RunOptions options;
            options.numBlocks = 16;
            const auto result = run (instance, options);
            EXPECT_TRUE (result.allFinite) << where;
        }
    };
}

TEST_P (TwoFormatsInOneProcess, EachGoesOnWhenTheOtherIsUnloaded)
{
    const auto& [first, second] = GetParam();
    juce::String error;

    auto a = createInstance (first, 44100.0, 256, &error);
    ASSERT_NE (a, nullptr) << error;
    useWithEditor (*a, "first binary, alone");

    auto b = createInstance (second, 44100.0, 256, &error);
    ASSERT_NE (b, nullptr) << error;
    useWithEditor (*b, "second binary, beside the first");
    process (*a, "first binary, beside the second");

    const auto stateOfB = saveState (*b);
    a.reset();
    dispatchPendingMessages();

    process (*b, "second binary, the first unloaded");
    useWithEditor (*b, "second binary, the first unloaded");
    b->setStateInformation (stateOfB.getData(), (int) stateOfB.getSize());
    process (*b, "second binary, state restored");

    // The first format loaded again beside the second, then the second unloaded.
    a = createInstance (first, 44100.0, 256, &error);
    ASSERT_NE (a, nullptr) << error;
    process (*a, "first binary, loaded again");
    b.reset();
    dispatchPendingMessages();
    useWithEditor (*a, "first binary, loaded again, the second unloaded");
}

INSTANTIATE_TEST_SUITE_P (Built, TwoFormatsInOneProcess, ::testing::ValuesIn (formatPairs()), pairName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (TwoFormatsInOneProcess);
