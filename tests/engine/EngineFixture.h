/*
 * Gives the engine tests a wrapper that creates, initialises and finally destroys one engine, with
 * helpers for the usual steps. A test calls load, then prepare, then run; control calls can be
 * made directly on the public engine pointer in between. Signals are vectors of channels, turned
 * into the pointer arrays the interface expects.
 */
#pragma once

#include <products/halcyra/engine/CConvolver.h>

#include <gtest/gtest.h>

#include <vector>

namespace engine_test
{
    using Signal = std::vector<std::vector<float>>; // channels of samples

    // The pointers refer into s, which must outlive them and not be resized meanwhile.
    inline std::vector<const float*> pointers (const Signal& s)
    {
        std::vector<const float*> p;
        for (const auto& c : s)
            p.push_back (c.data());
        return p;
    }

    // An engine created and initialised, owning its lifetime.
    struct Engine
    {
        Engine (int rate, int channels, int blockSize)
        {
            EXPECT_EQ (ehalcyraIf::CreateInstance (engine), 0);
            EXPECT_EQ (engine->Initialize (rate, channels, blockSize), 0);
        }
        ~Engine() { ehalcyraIf::DestroyInstance (engine); }

        // The cast is unchecked and relies on CreateInstance making a CConvolver.
        CConvolver& convolver() { return *static_cast<CConvolver*> (engine); }

        // The length comes from the first channel, so ir needs at least one and the others must
        // not be shorter.
        int load (const Signal& ir, int rate)
        {
            auto p = pointers (ir);
            return engine->SetImpulseResponse (p.data(), static_cast<int> (ir[0].size()), static_cast<int> (ir.size()), rate);
        }

        // Prepares and takes the preparation over.
        void prepare()
        {
            ASSERT_EQ (engine->ApplyParameterChanges (nullptr, nullptr), 0);
            // Null buffers are enough for the takeover, so 5000003 is the expected result here.
            ASSERT_EQ (engine->Process (nullptr, nullptr, 0), 5000003);
        }

        // Runs input through Process in calls of the given sizes, cycling.
        Signal run (const Signal& input, const std::vector<int>& callSizes)
        {
            const size_t length = input[0].size();
            Signal output (input.size(), std::vector<float> (length, 0.0f));
            size_t position = 0;
            for (size_t call = 0; position < length; ++call)
            {
                // The last call is cut to what remains: 100 samples with sizes 64 and 16 run as
                // 64, 16, 20. callSizes must not be empty.
                const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (callSizes[call % callSizes.size()]), length - position));
                std::vector<const float*> in;
                std::vector<float*> out;
                for (size_t c = 0; c < input.size(); ++c)
                {
                    in.push_back (input[c].data() + position);
                    out.push_back (output[c].data() + position);
                }
                EXPECT_EQ (engine->Process (in.data(), out.data(), n), 0);
                position += static_cast<size_t> (n);
            }
            return output;
        }

        ehalcyraIf* engine = nullptr;
    };
}
