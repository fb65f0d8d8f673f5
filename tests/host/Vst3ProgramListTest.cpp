/*
 * Loads each built VST3 binary, takes the component pointer from the hosted instance and queries
 * it for its unit information. The checks build on each other: the list's id, read first, is
 * compared with the root unit's and then used to fetch the program name.
 */
#include "PluginHost.h"

// Limits the JUCE header to the SDK's declarations, leaving out its source files.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <gtest/gtest.h>

using namespace brivane::test;

// What a VST3 validator asks of the program list, through JUCE's VST3 hosting: JUCE lists no
// programs for a plug-in without a program parameter, so the test reads the plug-in's unit
// information itself.
namespace
{
    struct Vst3Component : juce::ExtensionsVisitor
    {
        // The pointer is borrowed from the instance, and stays null if no VST3 client is visited.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    class Vst3ProgramList : public HostedPluginTest {};
}

TEST_P (Vst3ProgramList, TheOneProgramIsNamedDefault)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    Vst3Component visitor;
    instance->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    // queryInterface hands over a counted reference, which the release at the end gives back while
    // the instance still exists.
    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    ASSERT_EQ (list.programCount, 1);

    Steinberg::Vst::UnitInfo root {};
    ASSERT_EQ (units->getUnitInfo (0, root), Steinberg::kResultTrue);
    EXPECT_EQ (root.programListId, list.id);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)), "Default");
    units->release();
}

INSTANTIATE_TEST_SUITE_P (Built, Vst3ProgramList, ::testing::ValuesIn (builtVst3Binaries()), binaryTestName);
// Without this, GoogleTest reports a failure when no VST3 binary was built and the parameter list
// is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (Vst3ProgramList);
