#include "PluginHost.h"

#include <support/CostComparison.h>
#include <support/HostileInput.h>
#include <support/Signals.h>
#include <support/SpecialFiles.h>

#include <gtest/gtest.h>

#include <optional>

using namespace brivane::test;

// Host state whose bytes once decided how deep, how long and how much the plug-in worked,
// through every built binary as a host hands a project's chunk to it: nesting hidden behind
// a stray quote in a tag or far past the reader's limit, tens of thousands of unknown
// attributes or elements, base64 counts of gigabytes, and (VST3) a private-data trailer that
// nests 400,000 levels or announces billions of entries with nothing behind them. With the
// address space limited as under `ulimit -v 8000000`, each loads, and is saved again, at a
// cost in proportion to its size (against the same shape ten times smaller); what the state
// held of its own takes effect or the whole is refused; the plug-in keeps making sound; and a
// valid state afterwards is restored exactly.
namespace
{
    // The processor's part of a chunk: its binary XML form, whose length word gives the text.
    juce::MemoryBlock processorPartOf (const juce::MemoryBlock& chunk)
    {
        return juce::MemoryBlock (chunk.getData(), (size_t) textOfBinaryXmlChunk (chunk).getNumBytesAsUTF8() + 9);
    }

    // The bypass flag of the trailer at the end of a VST3 chunk the plug-in wrote; nothing
    // when the trailer holds no data (a plug-in with a bypass parameter of its own).
    std::optional<bool> savedBypassFlag (const juce::MemoryBlock& chunk)
    {
        const auto* bytes = static_cast<const char*> (chunk.getData());
        const auto sizeAt = chunk.getSize() - (size_t) juce::String (vst3TrailerId).length() - 8;
        const auto size = (size_t) juce::ByteOrder::littleEndianInt64 (bytes + sizeAt);
        if (size == 0)
            return {};
        const auto tree = juce::ValueTree::readFromData (bytes + sizeAt - size, size);
        return (bool) tree.getProperty ("Bypass", false);
    }

    class CostlyState : public HostedPluginTest
    {
    protected:
        void SetUp() override
        {
            instance = load (44100.0, 512);
            ASSERT_NE (instance, nullptr);
            instance->setRateAndBufferSizeDetails (44100.0, 512);
            instance->prepareToPlay (44100.0, 512);

            // A valid state away from the defaults: every parameter a third of the way along.
            for (auto* p : instance->getParameters())
                p->setValueNotifyingHost (0.33f);
            process();
            valid = saveState (*instance);
            envelope = std::make_unique<StateEnvelope> (GetParam().format, valid);
            chunk = envelope->chunk();
            processorPart = isFormat (Format::vst3) ? processorPartOf (chunk) : chunk;
            trailer = juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + processorPart.getSize(),
                                         chunk.getSize() - processorPart.getSize());
            text = textOfBinaryXmlChunk (processorPart);
            ASSERT_TRUE (text.isNotEmpty());
            // The same state with every value 0: a state read after it shows whether it was.
            zeroed = envelope->wrap (withTrailer (binaryXmlChunk (withAllValues (text, "0"))));
            restore (zeroed);
            restore (valid);
            validValues = values();
            restore (zeroed);
            zeroedValues = values();
            ASSERT_NE (zeroedValues, validValues);
        }

        void TearDown() override
        {
            if (instance != nullptr)
                instance->releaseResources();
        }

        void process (int numSamples = 64)
        {
            buffer.setSize (juce::jmax (2, instance->getTotalNumOutputChannels()), numSamples, false, false, true);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.copyFrom (c, 0, tone.data(), numSamples);
            instance->processBlock (buffer, midi);
        }

        bool outputFinite() const
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                if (! allFinite (buffer.getReadPointer (c), (size_t) buffer.getNumSamples()))
                    return false;
            return true;
        }

        void restore (const juce::MemoryBlock& state)
        {
            instance->setStateInformation (state.getData(), (int) state.getSize());
            process(); // an LV2 host learns the plug-in's values from its output during a block
        }

        // The plug-in's parameters as the host sees them (the format's own bypass left out).
        std::vector<float> values() const
        {
            std::vector<float> result;
            for (auto* p : instance->getParameters())
                if (p != instance->getBypassParameter())
                    result.push_back (p->getValue());
            return result;
        }

        juce::MemoryBlock withTrailer (juce::MemoryBlock part) const
        {
            part.append (trailer.getData(), trailer.getSize());
            return part;
        }

        // Loads the state and saves one again, as a host restores a project and saves it,
        // after `before` (not counted); gives the processor seconds it took.
        double costOfLoadingAndSavingAgain (const juce::MemoryBlock& state, const juce::MemoryBlock& before)
        {
            restore (before);
            return processorSecondsOf ([&]
            {
                restore (state);
                saved = saveState (*instance);
            });
        }

        void expectRestoredExactly()
        {
            restore (valid);
            EXPECT_EQ (StateEnvelope (GetParam().format, saveState (*instance)).chunk(), chunk);
            for (int block = 0; block < 20; ++block)
            {
                process (512);
                ASSERT_TRUE (outputFinite()) << "block " << block;
            }
        }

        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::unique_ptr<StateEnvelope> envelope;
        juce::MemoryBlock valid, chunk, processorPart, trailer, zeroed, saved;
        juce::String text;
        std::vector<float> validValues, zeroedValues;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        const std::vector<float> tone = sine (440.0, 44100.0, 512, 0.25f);
    };
}

TEST_P (CostlyState, EachShapeLoadsInProportionAndTheStateReadsOrIsRefusedWhole)
{
    ScopedAddressSpaceLimit limit;
    for (const auto& shape : costlyShapes (text))
    {
        const auto state = envelope->wrap (withTrailer (binaryXmlChunk (shape.text)));
        if (shape.smaller.isEmpty())
            costOfLoadingAndSavingAgain (state, zeroed);
        else
        {
            const auto smaller = envelope->wrap (withTrailer (binaryXmlChunk (shape.smaller)));
            EXPECT_TRUE (costsInProportion ([&] (bool larger) { return costOfLoadingAndSavingAgain (larger ? state : smaller, zeroed); }))
                << shape.what;
        }
        ASSERT_TRUE (outputFinite()) << shape.what;
        EXPECT_EQ (values(), shape.readable ? validValues : zeroedValues) << shape.what;
    }
    expectRestoredExactly();
}

// What the plug-in carries of a state beyond its own stays with it and is written again in
// every later save (presets of the framework keep their root's attributes so): 40,000 unknown
// attributes load and are saved again at about ten times the cost of 4,000 (one at a time, a
// save of 40,000 took seconds and of 400,000 minutes; brivane_state_bench has the times).
TEST_P (CostlyState, UnknownAttributesStayAndAreWrittenAgainInEverySave)
{
    ScopedAddressSpaceLimit limit;
    const auto state = envelope->wrap (withTrailer (binaryXmlChunk (withUnknownAttributes (text, 40000))));
    const auto smaller = envelope->wrap (withTrailer (binaryXmlChunk (withUnknownAttributes (text, 4000))));
    EXPECT_TRUE (costsInProportion ([&] (bool larger) { return costOfLoadingAndSavingAgain (larger ? state : smaller, zeroed); }));
    EXPECT_EQ (values(), validValues);
    const auto savedChunk = StateEnvelope (GetParam().format, saved).chunk();
    const auto again = textOfBinaryXmlChunk (isFormat (Format::vst3) ? processorPartOf (savedChunk) : savedChunk);
    EXPECT_TRUE (again.contains (" u0=\"0\"") && again.contains (" u39999=\"39999\""));
    expectRestoredExactly();
}

// The trailer the VST3 wrapper appends carries the bypass flag of a plug-in without a bypass
// parameter of its own: it is read for that flag alone, within its bytes; a damaged one is
// ignored and the processor's part loads as it stands.
namespace
{
    class CostlyVst3State : public CostlyState {};
}

TEST_P (CostlyVst3State, TrailersOfAnyShapeLeaveTheRestOfTheStateToLoad)
{
    ScopedAddressSpaceLimit limit;
    const bool readsTrailer = savedBypassFlag (chunk).has_value();
    const auto flagOn = vst3TrailerOf (TreeWriter().text (vst3TrailerId).count (1).flag ("Bypass", true).count (0).bytes());
    const auto zeroedPart = binaryXmlChunk (withAllValues (text, "0"));

    auto before = zeroedPart;
    before.append (flagOn.getData(), flagOn.getSize());
    before = envelope->wrap (before);
    const auto withHostile = [this] (const juce::MemoryBlock& data)
    {
        auto state = processorPart;
        const auto hostile = vst3TrailerOf (data);
        state.append (hostile.getData(), hostile.getSize());
        return envelope->wrap (state);
    };

    for (const auto& shape : trailerShapes())
    {
        restore (before);
        if (readsTrailer)
            ASSERT_EQ (savedBypassFlag (StateEnvelope (GetParam().format, saveState (*instance)).chunk()), true) << shape.what;

        const auto state = withHostile (shape.data);
        if (shape.smaller.isEmpty())
            costOfLoadingAndSavingAgain (state, before);
        else
        {
            const auto smaller = withHostile (shape.smaller);
            EXPECT_TRUE (costsInProportion ([&] (bool larger) { return costOfLoadingAndSavingAgain (larger ? state : smaller, before); }))
                << shape.what;
        }
        ASSERT_TRUE (outputFinite()) << shape.what;
        EXPECT_EQ (values(), validValues) << shape.what;
        if (readsTrailer)
            EXPECT_EQ (savedBypassFlag (StateEnvelope (GetParam().format, saved).chunk()), shape.bypassAfter) << shape.what;
    }
    expectRestoredExactly();
}

INSTANTIATE_TEST_SUITE_P (Built, CostlyState, ::testing::ValuesIn (allBuiltBinaries()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (CostlyState);
INSTANTIATE_TEST_SUITE_P (Built, CostlyVst3State, ::testing::ValuesIn (builtVst3Binaries()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (CostlyVst3State);
