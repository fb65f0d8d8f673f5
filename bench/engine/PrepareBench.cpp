// Wall time of one full impulse-response preparation as the reverb's worker runs it:
// SetImpulseResponse, four filters, stretch of both parts, ApplyParameterChanges (with
// the analysis a new response asks for) and the take-over. Stereo decaying noise at
// 48 kHz, 1 s, 5 s and 26 s, stretch 1 and 1.5.

#include <products/halcyra/engine/ehalcyraIf.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace
{
    constexpr int kRate = 48000;

    const std::vector<std::vector<float>>& response (int seconds)
    {
        static std::map<int, std::vector<std::vector<float>>> cache;
        auto& ir = cache[seconds];
        if (ir.empty())
        {
            std::mt19937 random (static_cast<unsigned> (seconds));
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            const size_t length = static_cast<size_t> (seconds) * kRate;
            ir.assign (2, std::vector<float> (length));
            for (auto& channel : ir)
                for (size_t i = 0; i < length; ++i)
                    channel[i] = noise (random) * std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (length));
        }
        return ir;
    }

    void BM_Preparation (benchmark::State& state)
    {
        const int seconds = static_cast<int> (state.range (0));
        const float stretch = static_cast<float> (state.range (1)) / 100.0f;
        const auto& ir = response (seconds);
        const float* channels[] = { ir[0].data(), ir[1].data() };

        ehalcyraIf* engine = nullptr;
        ehalcyraIf::CreateInstance (engine);
        engine->Initialize (kRate, 2, 512);
        engine->SetParameter (ehalcyraIf::kBlockSize, 512.0f);
        for (auto _ : state)
        {
            engine->SetImpulseResponse (channels, static_cast<int> (ir[0].size()), 2, kRate);
            const struct { ehalcyraIf::_FilterTypes_ type; ehalcyraIf::_IRPart_ part; float hz; } filters[] = {
                { ehalcyraIf::kLowPass, ehalcyraIf::kEarlyPart, 20000.0f }, { ehalcyraIf::kHighPass, ehalcyraIf::kEarlyPart, 10.0f },
                { ehalcyraIf::kLowPass, ehalcyraIf::kLatePart, 12000.0f }, { ehalcyraIf::kHighPass, ehalcyraIf::kLatePart, 100.0f }
            };
            void* handles[4] = {};
            for (int i = 0; i < 4; ++i)
            {
                engine->CreateFilter (&handles[i], filters[i].type, filters[i].part);
                engine->SetFilterParameter (handles[i], filters[i].hz, 0.0f, 0.0f);
            }
            engine->SetStretchnPitch (stretch, 1.0f, ehalcyraIf::kEarlyPart);
            engine->SetStretchnPitch (stretch, 1.0f, ehalcyraIf::kLatePart);
            if (engine->ApplyParameterChanges (nullptr, nullptr) != 0)
                state.SkipWithError ("preparation failed");
            engine->Process (nullptr, nullptr, 0);
            for (auto*& h : handles)
                engine->DestroyFilter (&h);
        }
        state.counters["processed_s"] = engine->GetParameter (ehalcyraIf::kProcessedDuration);
        ehalcyraIf::DestroyInstance (engine);
    }
}

BENCHMARK (BM_Preparation)
    ->ArgsProduct ({ { 1, 5, 26 }, { 100, 150 } })
    ->ArgNames ({ "seconds", "stretch_percent" })
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations (3);
BENCHMARK_MAIN();
