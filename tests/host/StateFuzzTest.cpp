#include "PluginHost.h"

#include <support/HostileInput.h>
#include <support/Signals.h>

#include <gtest/gtest.h>

#include <functional>

using namespace brivane::test;

// Damaged host state through every built binary, as a host hands a corrupt project's chunk
// to the plug-in: the plug-in's own chunk is mutated inside the envelope JUCE's hosting puts
// around it, so every mutation reaches the format wrapper and the processor. Nothing may
// crash, the output stays finite, and a valid state afterwards is restored exactly.
namespace
{
    constexpr int mutationsPerBinary = 2100;

    // The VST3 wrapper appends its private data to the processor's state: eight zero bytes,
    // the data, its size as 64 bits, then this identifier.
    const juce::String trailerId { "JUCEPrivateData" };

    // Mutations of a VST3 component state's trailer: its size word, its bytes, and a
    // trailer left after the processor's part was cut.
    juce::MemoryBlock trailerMutation (const juce::MemoryBlock& valid, juce::Random& random)
    {
        juce::MemoryBlock block (valid);
        const auto size = block.getSize();
        const auto sizeOffset = size - (size_t) trailerId.length() - 8;
        switch (random.nextInt (4))
        {
            case 0:
            {
                const juce::int64 sizes[] { 0x7fffffffffffffffLL, -1, (juce::int64) size, (juce::int64) size - 23,
                                            (juce::int64) size + 1, (juce::int64) 1 << 31, random.nextInt64(),
                                            random.nextInt ((int) size + 64) };
                const auto value = juce::ByteOrder::swapIfBigEndian ((juce::uint64) sizes[random.nextInt (8)]);
                block.copyFrom (&value, sizeOffset, 8);
                break;
            }
            case 1:
            {
                auto* bytes = static_cast<juce::uint8*> (block.getData());
                const auto span = juce::jmin ((int) size, 64);
                for (int flips = 1 + random.nextInt (4); --flips >= 0;)
                    bytes[size - 1 - (size_t) random.nextInt (span)] ^= (juce::uint8) (1 << random.nextInt (8));
                break;
            }
            case 2: // the trailer alone, or behind part of the processor's state
            {
                const auto keep = (size_t) random.nextInt ((int) sizeOffset + 1);
                juce::MemoryBlock cut (valid.getData(), keep);
                cut.append (static_cast<const char*> (valid.getData()) + sizeOffset, size - sizeOffset);
                block = cut;
                break;
            }
            default: // the identifier alone, or with its size word only
            {
                const auto start = sizeOffset + (random.nextBool() ? 8 : 0);
                block = juce::MemoryBlock (static_cast<const char*> (valid.getData()) + start, size - start);
                break;
            }
        }
        return block;
    }

    class StateFuzz : public HostedPluginTest
    {
    protected:
        void process (juce::AudioPluginInstance& instance, int numSamples = 64)
        {
            buffer.setSize (juce::jmax (2, instance.getTotalNumOutputChannels()), numSamples, false, false, true);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.copyFrom (c, 0, tone.data(), numSamples);
            instance.processBlock (buffer, midi);
        }

        bool outputFinite() const
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                if (! allFinite (buffer.getReadPointer (c), (size_t) buffer.getNumSamples()))
                    return false;
            return true;
        }

        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        const std::vector<float> tone = sine (440.0, 44100.0, 512, 0.25f);
    };
}

TEST_P (StateFuzz, DamagedChunksNeitherCrashNorSilenceAndAValidStateRestoresExactly)
{
    const auto instance = load (44100.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->setRateAndBufferSizeDetails (44100.0, 512);
    instance->prepareToPlay (44100.0, 512);

    // A valid state away from the defaults: every parameter a third of the way along.
    for (auto* p : instance->getParameters())
        p->setValueNotifyingHost (0.33f);
    process (*instance);
    const auto valid = saveState (*instance);
    const StateEnvelope envelope (GetParam().format, valid);
    const auto chunk = envelope.chunk();
    ASSERT_GT (chunk.getSize(), 9u);

    // The processor's part of the chunk (the VST3 wrapper's trailer cut off) as text.
    auto processorPart = chunk;
    juce::MemoryBlock trailer;
    const bool hasTrailer = GetParam().format == Format::vst3;
    if (hasTrailer)
    {
        const auto tail = juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + chunk.getSize() - (size_t) trailerId.length(),
                                             (size_t) trailerId.length());
        ASSERT_EQ (tail.toString(), trailerId);
        processorPart = juce::MemoryBlock (chunk.getData(), (size_t) textOfBinaryXmlChunk (chunk).getNumBytesAsUTF8() + 9);
        trailer = juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + processorPart.getSize(),
                                     chunk.getSize() - processorPart.getSize());
    }
    const auto text = textOfBinaryXmlChunk (processorPart);
    ASSERT_TRUE (text.isNotEmpty());
    const auto typed = withDocumentTypes (text);
    const auto withTrailer = [&] (juce::MemoryBlock part)
    {
        part.append (trailer.getData(), trailer.getSize());
        return part;
    };

    // The envelope reaches the plug-in: a state with every value 0 comes back different.
    {
        const auto zeroed = envelope.wrap (withTrailer (binaryXmlChunk (withAllValues (text, "0"))));
        instance->setStateInformation (zeroed.getData(), (int) zeroed.getSize());
        process (*instance);
        ASSERT_NE (StateEnvelope (GetParam().format, saveState (*instance)).chunk(), chunk);
    }

    ChunkMutator mutator (1 + (int) GetParam().format);
    using Make = std::function<juce::MemoryBlock()>;
    std::vector<std::pair<const char*, Make>> kinds {
        { "random", [&] { return mutator.randomBytes(); } },
        { "truncated", [&] { return mutator.truncated (chunk); } },
        { "bit-flipped", [&] { return mutator.bitFlipped (chunk); } },
        { "spliced", [&] { return mutator.spliced (chunk); } },
        { "huge length", [&] { return withTrailer (mutator.hugeLength (processorPart)); } },
        { "document type", [&] { return withTrailer (binaryXmlChunk (typed[(size_t) mutator.random.nextInt ((int) typed.size())].text)); } },
        { "non-finite value", [&] { return withTrailer (binaryXmlChunk (withNonFiniteValue (text, mutator.random))); } },
    };
    if (hasTrailer)
        kinds.push_back ({ "trailer", [&] { return trailerMutation (chunk, mutator.random); } });

    for (int i = 0; i < mutationsPerBinary; ++i)
    {
        const auto& [what, make] = kinds[(size_t) i % kinds.size()];
        const auto state = envelope.wrap (make());
        instance->setStateInformation (state.getData(), (int) state.getSize());
        process (*instance);
        ASSERT_TRUE (outputFinite()) << what << " " << i;
    }

    // LV2's state string carries its byte count before its characters: damaged counts.
    if (GetParam().format == Format::lv2)
    {
        const juce::String counts[] { "-1", "-4000", "99999999999", "4294967296", "2147483647", "2000000000", "12x", "",
                                      juce::String (chunk.getSize() * 2), juce::String (chunk.getSize() / 2) };
        for (const auto& count : counts)
        {
            const auto state = envelope.wrapWithByteCount (chunk, count);
            instance->setStateInformation (state.getData(), (int) state.getSize());
            process (*instance);
            ASSERT_TRUE (outputFinite()) << "byte count " << count;
        }
    }

    // The valid state afterwards: the plug-in gives back exactly the chunk it saved, and sound.
    instance->setStateInformation (valid.getData(), (int) valid.getSize());
    process (*instance);
    EXPECT_EQ (StateEnvelope (GetParam().format, saveState (*instance)).chunk(), chunk);

    for (int block = 0; block < 20; ++block)
    {
        process (*instance, 512);
        ASSERT_TRUE (outputFinite()) << "block " << block;
    }
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, StateFuzz, ::testing::ValuesIn (allBuiltBinaries()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (StateFuzz);
