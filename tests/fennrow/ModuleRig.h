#pragma once

#include <core/ModuleInterfaces.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

// One module on its own, as the core drives it: parameter values at their defaults,
// a stereo block, the side buffer cleared before each block, a transport that plays.
namespace fennrow::test
{
    struct ModuleRig
    {
        ModuleRig (brivane::IModule& moduleToUse, double rate, int blockSizeToUse) : module (moduleToUse), blockSize (blockSizeToUse)
        {
            auto& handles = module.getModuleInfo().parameterValues;
            handles.clear();
            for (auto& parameter : module.getParameterList())
            {
                values.push_back (std::make_unique<std::atomic<float>> (
                    parameter->convertFrom0to1 (parameter->getDefaultValue())));
                handles.push_back (values.back().get());
            }
            position.isPlaying = true;
            info.positionInfo = &position;
            prepare (rate);
        }

        void prepare (double rate)
        {
            brivane::RenderSpec spec;
            spec.sampleRate = rate;
            spec.numChannels = 2;
            spec.maximumBlockSize = blockSize;
            module.prepare (spec);
            buffer.setSize (2, blockSize);
            info.auxBuffer.setSize (2, blockSize);
            info.auxBuffer.clear();
        }

        void set (size_t index, float plain) { values[index]->store (plain); }

        // One block of n samples; the block's contents are whatever the caller left in `buffer`.
        void renderBlock (int n)
        {
            info.numSamples = n;
            info.auxBuffer.clear (0, n);
            module.render (buffer, info);
        }

        // Renders left and right inputs in blocks; returns both output channels.
        std::array<std::vector<float>, 2> run (const std::vector<float>& left, const std::vector<float>& right)
        {
            std::array<std::vector<float>, 2> out { std::vector<float> (left.size()), std::vector<float> (left.size()) };
            for (size_t start = 0; start < left.size(); start += (size_t) blockSize)
            {
                const int n = (int) std::min ((size_t) blockSize, left.size() - start);
                buffer.copyFrom (0, 0, left.data() + start, n);
                buffer.copyFrom (1, 0, right.data() + start, n);
                renderBlock (n);
                for (int c = 0; c < 2; ++c)
                    std::copy_n (buffer.getReadPointer (c), n, out[(size_t) c].data() + start);
            }
            return out;
        }

        // The same input on both channels; returns the left output.
        std::vector<float> run (const std::vector<float>& input) { return run (input, input)[0]; }

        brivane::IModule& module;
        int blockSize;
        std::vector<std::unique_ptr<std::atomic<float>>> values;
        juce::AudioBuffer<float> buffer;
        juce::AudioPlayHead::CurrentPositionInfo position;
        brivane::RenderInfo info;
    };
}
