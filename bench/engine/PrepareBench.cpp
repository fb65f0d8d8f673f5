// Wall time of one full impulse-response preparation as the reverb's worker runs it:
// SetImpulseResponse, four filters, stretch of both parts, ApplyParameterChanges (with
// the analysis a new response asks for) and the take-over. Stereo decaying noise at
// 48 kHz, 1 s, 5 s and 26 s, stretch 1 and 1.5.
//
// BM_BuiltInStretch compares, for each built-in response at stretch 1.5, the engine's
// prepared response with the reference stretch (the stretcher's finest mode, all
// channels in one instance, as the engine stretched before): decay times and octave
// band levels, the decay times an exact stretch would give (the source's times 1.5),
// and the wall time of each.

#include "StretchQuality.h"

#include <products/halcyra/engine/CElastiqueMCIf.h>
#include <products/halcyra/engine/ehalcyraIf.h>

#include <HalcyraImpulses.h>

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace
{
    constexpr int kRate = 48000;

    // The reference stays valid while later lengths are added, because a std::map never moves its
    // elements. Seeding with the length gives the same samples in every run, so timings of one
    // case compare like with like.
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
            // One generator runs on through both channels, so left and right differ. The envelope
            // ends at exp(-6.9), about 0.001 or -60 dB, whatever the length: halfway through it
            // stands at exp(-3.45), about 0.032 or -30 dB.
            for (auto& channel : ir)
                for (size_t i = 0; i < length; ++i)
                    channel[i] = noise (random) * std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (length));
        }
        return ir;
    }

    // The engine is created and initialised once, outside the timed loop. Each iteration hands
    // over the response again and makes new filters, so it repeats the whole preparation instead
    // of finding it already done.
    void BM_Preparation (benchmark::State& state)
    {
        const int seconds = static_cast<int> (state.range (0));
        // Benchmark arguments are integers, so the stretch arrives in percent: 150 becomes 1.5.
        const float stretch = static_cast<float> (state.range (1)) / 100.0f;
        const auto& ir = response (seconds);
        const float* channels[] = { ir[0].data(), ir[1].data() };

        ehalcyraIf* engine = nullptr;
        ehalcyraIf::CreateInstance (engine);
        engine->Initialize (kRate, 2, 512);
        engine->SetParameter (ehalcyraIf::kBlockSize, 512.0f);
        for (auto _ : state)
        {
            // The response's rate equals the one given to Initialize, so the figure holds no
            // sample-rate conversion.
            engine->SetImpulseResponse (channels, static_cast<int> (ir[0].size()), 2, kRate);
            // Each part gets its own low-pass and high-pass, so the early and the late part are
            // filtered with different corner frequencies.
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
            // A call without buffers and with zero frames makes the engine take over what was just
            // prepared, and its cost belongs to the measured time.
            engine->Process (nullptr, nullptr, 0);
            // The loop variable is a reference to the array slot, so DestroyFilter receives the
            // address of the handle itself, as CreateFilter did. This follows the take-over and is
            // timed too.
            for (auto*& h : handles)
                engine->DestroyFilter (&h);
        }
        // Read while the engine still exists; it describes the response prepared in the last
        // iteration.
        state.counters["processed_s"] = engine->GetParameter (ehalcyraIf::kProcessedDuration);
        ehalcyraIf::DestroyInstance (engine);
    }
}

namespace
{
    using brivane::bench::Channels;

    // The reverb modes' responses: "Halcyra", "Hall Long", "Spring 1".
    const char* const kBuiltIn[] = { "Halcyra.wav", "Hall Long.aif", "Spring 1.wav" };

    // Empty channels mean that the response was not found or could not be decoded, in which case
    // rate stays 0.
    struct Decoded
    {
        Channels channels;
        int rate = 0;
    };

    // Decodes a response on first use and keeps it, so decoding stays out of the timed loop. The
    // index must lie within kBuiltIn. A failure leaves the entry empty, which the caller has to
    // check before touching channels[0].
    const Decoded& builtIn (int index)
    {
        static std::map<int, Decoded> cache;
        auto& decoded = cache[index];
        if (decoded.channels.empty())
        {
            for (int i = 0; i < HalcyraImpulses::namedResourceListSize; ++i)
            {
                // Resource names are C++ identifiers and cannot hold the spaces and dots of a file
                // name, so the match goes by the original file name.
                const auto* name = HalcyraImpulses::namedResourceList[i];
                if (juce::String (HalcyraImpulses::getNamedResourceOriginalFilename (name)) != kBuiltIn[index])
                    continue;
                int bytes = 0;
                const char* data = HalcyraImpulses::getNamedResource (name, bytes);
                juce::AudioFormatManager formats;
                formats.registerBasicFormats();
                // The stream reads the embedded data in place (false: no copy), which works
                // because that data lives as long as the program. The reader takes ownership of
                // the stream.
                std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (bytes), false)));
                if (reader == nullptr)
                    break;
                juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
                reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
                for (int c = 0; c < audio.getNumChannels(); ++c)
                    decoded.channels.emplace_back (audio.getReadPointer (c), audio.getReadPointer (c) + audio.getNumSamples());
                decoded.rate = static_cast<int> (reader->sampleRate);
            }
        }
        return decoded;
    }

    // The stretch as the engine made it before: one instance of the stretcher's finest
    // mode for all channels, fed as the engine feeds it.
    Channels referenceStretch (const Channels& source, int rate, float stretch)
    {
        // Needs at least one channel, and channels of equal length: the first one's length is used
        // for all.
        const int length = static_cast<int> (source[0].size()), channels = static_cast<int> (source.size());
        // Room for a stretch of up to 1.5 plus a margin for output beyond the final length. 48000
        // samples give 72000 + 65536 = 137536, of which 72000 remain after the cut at the end.
        const int capacity = static_cast<int> (std::ceil (length * 1.5)) + 65536;
        Channels part (source.size(), std::vector<float> (static_cast<size_t> (capacity), 0.0f));
        CElastiqueMCIf* stretcher = nullptr;
        CElastiqueMCIf::CreateInstance (stretcher, CElastiqueMCIf::kOutputBlock, channels, static_cast<float> (rate), 0);
        stretcher->SetStretchQPitchFactor (stretch, 1.0f, false);

        std::vector<const float*> in (source.size());
        std::vector<float*> out (source.size());
        int call = 0;
        // Points every channel at the slot for the current call and returns the room left there.
        // Slots are kOutputBlock apart, so call has to advance by exactly one per ProcessData for
        // the output to join up. The offset is clamped to capacity, so late calls get zero room,
        // not a pointer beyond the buffer.
        const auto place = [&]
        {
            const int offset = std::min (CElastiqueMCIf::kOutputBlock * call, capacity);
            for (int c = 0; c < channels; ++c)
                out[static_cast<size_t> (c)] = part[static_cast<size_t> (c)].data() + offset;
            return capacity - offset;
        };
        int position = 0;
        for (;; ++call)
        {
            // Asked anew before each block, since the stretcher decides how much input its next
            // output block takes.
            const int needed = stretcher->GetFramesNeeded();
            // Stopping on equality too leaves at least one sample for the final call. With 10000
            // samples and 4096 needed each time, two blocks are fed and the remaining 1808 go into
            // the padded block below. The break skips ++call, so that block takes the next free
            // slot.
            if (position + needed >= length)
                break;
            for (int c = 0; c < channels; ++c)
                in[static_cast<size_t> (c)] = source[static_cast<size_t> (c)].data() + position;
            stretcher->ProcessData (in.data(), needed, out.data(), place());
            position += needed;
        }
        const int rest = length - position;
        // The rest is padded with zeros to the size the stretcher asks for, as reading that many
        // frames straight from the source would run past its end.
        Channels last (source.size(), std::vector<float> (static_cast<size_t> (std::max (stretcher->GetFramesNeeded(), rest)), 0.0f));
        for (int c = 0; c < channels; ++c)
        {
            std::copy (source[static_cast<size_t> (c)].begin() + position, source[static_cast<size_t> (c)].end(), last[static_cast<size_t> (c)].begin());
            in[static_cast<size_t> (c)] = last[static_cast<size_t> (c)].data();
        }
        stretcher->ProcessData (in.data(), static_cast<int> (last[0].size()), out.data(), place());
        // Drains what the stretcher still holds by calling it without input until it answers -1.
        // The bound on call ends the loop even if that answer never comes.
        for (++call; call <= capacity / CElastiqueMCIf::kOutputBlock + 2; ++call)
            if (stretcher->ProcessData (nullptr, 0, out.data(), place()) == -1)
                break;
        CElastiqueMCIf::DestroyInstance (stretcher);
        // Cuts the padding and surplus output to the rounded nominal length, so 48000 samples at
        // 1.5 become 72000.
        for (auto& c : part)
            c.resize (static_cast<size_t> (length * stretch + 0.5f));
        return part;
    }

    // The engine's whole preparation at the response's own rate (no conversion), both
    // parts at the stretch, no filters; its prepared response read back.
    Channels engineStretch (const Channels& source, int rate, float stretch)
    {
        ehalcyraIf* engine = nullptr;
        ehalcyraIf::CreateInstance (engine);
        engine->Initialize (rate, static_cast<int> (source.size()), 512);
        std::vector<const float*> pointers;
        for (const auto& c : source)
            pointers.push_back (c.data());
        engine->SetImpulseResponse (pointers.data(), static_cast<int> (source[0].size()), static_cast<int> (source.size()), rate);
        engine->SetStretchnPitch (stretch, 1.0f, ehalcyraIf::kEarlyPart);
        engine->SetStretchnPitch (stretch, 1.0f, ehalcyraIf::kLatePart);
        engine->ApplyParameterChanges (nullptr, nullptr);
        // The same take-over as in BM_Preparation, made before the response is read back.
        engine->Process (nullptr, nullptr, 0);
        int length = 0, channels = 0;
        // The first call passes no buffers and only fetches the dimensions; the second fills
        // buffers of that size.
        engine->GetProcessImpulseResponse (nullptr, &length, &channels);
        Channels out (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length), 0.0f));
        std::vector<float*> outPointers;
        for (auto& c : out)
            outPointers.push_back (c.data());
        engine->GetProcessImpulseResponse (outPointers.data(), &length, &channels);
        ehalcyraIf::DestroyInstance (engine);
        return out;
    }

    double secondsOf (const std::chrono::steady_clock::duration& d) { return std::chrono::duration<double> (d).count(); }

    // The argument is an index into kBuiltIn. Only the two stretches are timed; the decay analysis
    // runs after the loop, on the results of the last iteration.
    void BM_BuiltInStretch (benchmark::State& state)
    {
        const auto& response = builtIn (static_cast<int> (state.range (0)));
        if (response.channels.empty())
        {
            state.SkipWithError ("built-in response not found");
            return;
        }
        constexpr float stretch = 1.5f;
        Channels before, after;
        double beforeSeconds = 0.0, afterSeconds = 0.0;
        for (auto _ : state)
        {
            // Interleaved: the reference, then the engine.
            auto t0 = std::chrono::steady_clock::now();
            before = referenceStretch (response.channels, response.rate, stretch);
            auto t1 = std::chrono::steady_clock::now();
            after = engineStretch (response.channels, response.rate, stretch);
            auto t2 = std::chrono::steady_clock::now();
            beforeSeconds += secondsOf (t1 - t0);
            afterSeconds += secondsOf (t2 - t1);
        }
        const auto a = brivane::bench::measureDecay (before, response.rate);
        const auto b = brivane::bench::measureDecay (after, response.rate);
        // An exact stretch scales every decay time by the stretch.
        const auto source = brivane::bench::measureDecay (response.channels, response.rate);
        // Decay times are compared as a relative deviation, levels as an absolute difference in
        // dB: 1.9 s against 2.0 s counts as 0.05. Taking the maximum keeps one bad band from being
        // averaged away.
        double worstBandT30 = 0.0, worstBandLevel = 0.0;
        for (int k = 0; k < brivane::bench::kBands; ++k)
        {
            worstBandT30 = std::max (worstBandT30, std::abs (b.bandT30[k] / a.bandT30[k] - 1.0));
            worstBandLevel = std::max (worstBandLevel, std::abs (b.bandLevelDb[k] - a.bandLevelDb[k]));
        }
        // Printed to stderr to keep it apart from the benchmark report on standard output.
        if (std::getenv ("BRIVANE_BENCH_BANDS") != nullptr)
            for (int k = 0; k < brivane::bench::kBands; ++k)
                std::fprintf (stderr, "%s %6.0f Hz: T30 %.3f -> %.3f s (exact stretch %.3f s), level %.2f -> %.2f dB\n", kBuiltIn[state.range (0)],
                              brivane::bench::kBandCentres[k], a.bandT30[k], b.bandT30[k], stretch * source.bandT30[k], a.bandLevelDb[k], b.bandLevelDb[k]);
        const auto iterations = static_cast<double> (state.iterations());
        state.counters["ref_s"] = beforeSeconds / iterations;
        state.counters["engine_s"] = afterSeconds / iterations;
        state.counters["ref_t30_s"] = a.t30;
        state.counters["engine_t30_s"] = b.t30;
        state.counters["t30_ratio"] = b.t30 / a.t30;
        state.counters["exact_t30_s"] = stretch * source.t30;
        state.counters["band_t30_dev_max"] = worstBandT30;
        state.counters["band_level_dev_max_db"] = worstBandLevel;
        // The reference was cut to the nominal length, so 1 means that the engine's response has
        // that length as well.
        state.counters["length_ratio"] = static_cast<double> (after[0].size()) / static_cast<double> (before[0].size());
        state.SetLabel (kBuiltIn[state.range (0)]);
    }
}

// The range covers the three entries of kBuiltIn and has to grow with them.
BENCHMARK (BM_BuiltInStretch)->DenseRange (0, 2)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

// Every length is paired with every stretch, which makes six cases.
BENCHMARK (BM_Preparation)
    ->ArgsProduct ({ { 1, 5, 26 }, { 100, 150 } })
    ->ArgNames ({ "seconds", "stretch_percent" })
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations (3);
BENCHMARK_MAIN();
