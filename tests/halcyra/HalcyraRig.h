/*
 * Feeds test signals through a single module or the whole processor, block by block, and collects
 * the output. ModuleRig stands in for the core: it owns the parameter values, hands the module
 * pointers to them and calls prepare and render itself. ProcessorRig plays the host: it sets the
 * bus layout, prepares, changes parameters through the parameter tree and calls processBlock. In
 * both, prepare comes before run, and state carries over from one run to the next, so a test can
 * let ramps settle or change a value between runs.
 */
#pragma once

#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

#include <support/TestFolders.h>

#include <atomic>
#include <memory>
#include <vector>

// Reverb modules and the processor, driven as the core and a host drive them.
namespace halcyra::test
{
    // One module on its own, its parameter values at their defaults.
    struct ModuleRig
    {
        ModuleRig (brivane::IModule& moduleToUse, int blockSizeToUse, bool nonRealtime = false)
            : module (moduleToUse), blockSize (blockSizeToUse)
        {
            // The module reads its parameters through these handles. Replacing them with pointers
            // into this rig lets set() reach it directly, so the rig has to live as long as the
            // module renders.
            auto& handles = module.getModuleInfo().parameterValues;
            handles.clear();
            for (auto& parameter : module.getParameterList())
            {
                // The default is normalised and the module reads plain units, hence the
                // conversion. Each atomic has its own allocation, so its address stays valid while
                // the vector grows.
                values.push_back (std::make_unique<std::atomic<float>> (parameter->convertFrom0to1 (parameter->getDefaultValue())));
                handles.push_back (values.back().get());
            }
            info.isNonRealtime = nonRealtime;
        }

        // Prepares with the values set so far, which every ramp takes at once.
        void prepare (double rate)
        {
            brivane::RenderSpec spec;
            spec.sampleRate = rate;
            spec.numChannels = 2;
            spec.maximumBlockSize = blockSize;
            module.prepare (spec);
        }

        // The index is the position in the module's parameter list, and neither it nor the value
        // is checked against a range. A value stored after prepare is a change that ramps may
        // glide to.
        void set (size_t index, float plain) { values[index]->store (plain); }

        // Renders left and right in blocks; returns both output channels.
        std::vector<std::vector<float>> run (const std::vector<float>& left, const std::vector<float>& right)
        {
            std::vector<std::vector<float>> out (2, std::vector<float> (left.size()));
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
            {
                // The last block may be shorter: 2048 samples in blocks of 333 make six full
                // blocks and one of 50.
                const int n = (int) std::min ((size_t) blockSize, left.size() - start);
                buffer.copyFrom (0, 0, left.data() + start, n);
                buffer.copyFrom (1, 0, right.data() + start, n);
                // The buffer keeps its full size, so this count alone tells the module how many
                // samples are valid.
                info.numSamples = n;
                module.render (buffer, info);
                for (int c = 0; c < 2; ++c)
                    std::copy_n (buffer.getReadPointer (c), n, out[(size_t) c].data() + start);
            }
            return out;
        }

        brivane::IModule& module;
        int blockSize;
        std::vector<std::unique_ptr<std::atomic<float>>> values;
        brivane::RenderInfo info;
    };

    // The processor in a temporary folder tree.
    struct ProcessorRig
    {
        // Set before prepare, so the processor already knows the mode when it is prepared.
        explicit ProcessorRig (bool offline = true) { processor.setNonRealtime (offline); }

        void prepare (double rate, int blockSize, bool mono = false)
        {
            const auto set = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            // The layout has to be in place before prepareToPlay, which prepares for the channels
            // it finds.
            processor.setBusesLayout (layout);
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
            preparedBlockSize = blockSize;
        }

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            // The id must exist, as the tree returns null for an unknown one.
            return *processor.getPluginCore().getParameterTree().getParameter (id);
        }

        void set (const juce::String& id, float plain)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        // Processes one signal per channel in blocks; returns every output channel.
        std::vector<std::vector<float>> run (const std::vector<std::vector<float>>& input, int blockSize = 0)
        {
            // Without a size of its own, run relies on an earlier prepare; a block size of 0 would
            // never advance the loop.
            if (blockSize == 0)
                blockSize = preparedBlockSize;
            // Every channel must be at least as long as the first, which sets the length.
            const size_t length = input[0].size();
            const int channels = (int) input.size();
            std::vector<std::vector<float>> out ((size_t) channels, std::vector<float> (length));
            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;
            for (size_t start = 0; start < length; start += (size_t) blockSize)
            {
                const int n = (int) std::min ((size_t) blockSize, length - start);
                // Here the block length is the buffer's own size, so the buffer shrinks for a
                // short last block, without reallocating.
                buffer.setSize (channels, n, false, false, true);
                for (int c = 0; c < channels; ++c)
                    buffer.copyFrom (c, 0, input[(size_t) c].data() + start, n);
                processor.processBlock (buffer, midi);
                for (int c = 0; c < channels; ++c)
                    std::copy_n (buffer.getReadPointer (c), n, out[(size_t) c].data() + start);
            }
            return out;
        }

        // Declared before the processor, so the temporary folders exist before it is built and
        // outlast its destructor.
        brivane::test::ScopedXdgFolders folders;
        BrivaneHalcyraVelkAudioProcessor processor;
        int preparedBlockSize = 0;
    };
}
