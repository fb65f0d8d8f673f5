/*
 * Drives the whole processor from a test: prepare sets the rate and block size, set changes a
 * parameter by id in plain units, and run passes signals through processBlock piece by piece. Call
 * prepare before run. The transport starts out stopped, so a test that needs playback must set its
 * playing flag first.
 */
#pragma once

#include <products/fennrow/BrivaneFennrowAudioProcessor.h>
#include <support/TestFolders.h>

#include <vector>

// The processor as a host drives it, in a temporary folder tree, with a transport
// the test starts and stops.
namespace fennrow::test
{
    struct Transport : juce::AudioPlayHead
    {
        // Only the playing state is filled in; tempo and time stay unset, as from a host that does
        // not report them.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }

        bool playing = false;
    };

    struct ProcessorRig
    {
        ProcessorRig() { processor.setPlayHead (&transport); }
        // The transport is declared after the processor and so destroyed before it. Detaching it
        // here keeps the processor from holding a dangling pointer.
        ~ProcessorRig() { processor.setPlayHead (nullptr); }

        void prepare (double rate, int blockSize)
        {
            // prepareToPlay does not store these values in the JUCE base class; this call does, so
            // getSampleRate and getBlockSize agree with what is prepared.
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            preparedBlockSize = blockSize;
        }

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            // The id must exist in the tree, since the result is dereferenced directly.
            return *processor.getPluginCore().getParameterTree().getParameter (id);
        }

        void set (const juce::String& id, float plain)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        // Processes the signals (one per input channel) in blocks of the given size and
        // returns every output channel.
        std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input, int blockSize = 0)
        {
            if (blockSize == 0)
                blockSize = preparedBlockSize;
            const size_t length = input[0].size();
            // Processing is in place, so the buffer needs room for inputs or outputs, whichever
            // are more.
            const int channels = juce::jmax ((int) input.size(), processor.getTotalNumOutputChannels());
            std::vector<std::vector<float>> out ((size_t) processor.getTotalNumOutputChannels(), std::vector<float> (length));
            juce::AudioBuffer<float> buffer (channels, blockSize);
            for (size_t start = 0; start < length; start += (size_t) blockSize)
            {
                const int n = (int) std::min ((size_t) blockSize, length - start);
                // The last block may be shorter: 1300 samples in blocks of 512 end with 276. The
                // final argument reuses the memory already allocated.
                buffer.setSize (channels, n, false, false, true);
                buffer.clear();
                for (size_t c = 0; c < input.size(); ++c)
                    buffer.copyFrom ((int) c, 0, input[c].data() + start, n);
                processor.processBlock (buffer, midi);
                for (size_t c = 0; c < out.size(); ++c)
                    std::copy_n (buffer.getReadPointer ((int) c), n, out[c].data() + start);
            }
            return out;
        }

        // The same signal on both inputs; returns the left output.
        std::vector<float> runStereo (const std::vector<float>& input) { return run ({ input, input })[0]; }

        // Must stay the first member: the temporary folders have to exist before the processor is
        // built and outlast its destruction.
        brivane::test::ScopedXdgFolders folders;
        BrivaneFennrowAudioProcessor processor;
        Transport transport;
        juce::MidiBuffer midi;
        int preparedBlockSize = 512;
    };
}
