// CPU time per second of stereo audio, and the worst single block against the mean,
// for the engine's Process (on the fastest vector routines this processor runs, and
// on the baseline ones), zita-convolver (synchronous and real-time) and JUCE's
// non-uniform convolution.
//
// Each iteration processes one second of audio at 48 kHz, so the reported CPU time
// is the CPU time per second of audio. CPU time is the whole process's, so the
// threads zita-convolver runs its later partitions on are counted. Synchronous, each
// of its cycles waits for those threads, so their work lands in the cycle's block;
// in real time they run beside the audio thread, so its worst block is measured on
// the audio thread's own clock, like the engine's (which does all its work there).
//
// Compare contenders interleaved in one run, for example:
//   brivane_engine_bench --benchmark_filter=/26/ --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_format=json > run.json
//   python3 bench/ratios.py run.json
// The counter load_avg is the machine's one-minute load average as each case ended.
//
// Every case first processes as much input as its response is long, untimed, and times
// the steady state after it: the engine leaves out partitions whose input spectra are all
// zeros, so for a while after a preparation its far partitions cost nothing.
//
// Default run: 1 s, 5 s and 26 s responses, blocks 64, 256 and 1024, 3 iterations each
// (JUCE on the 26 s response at blocks 64 and 256 only with BRIVANE_BENCH_FULL set).

#include <products/halcyra/engine/ehalcyraIf.h>
#include <products/halcyra/engine/zplServices.h>

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <zita-convolver.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int kRate = 48000;
    constexpr int kChannels = 2;

    using Stereo = std::vector<std::vector<float>>;

    // Decaying stereo noise, built once per length.
    const Stereo& response (int seconds)
    {
        static std::map<int, Stereo> cache;
        auto& ir = cache[seconds];
        if (ir.empty())
        {
            std::mt19937 random (static_cast<unsigned> (seconds));
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
            const size_t length = static_cast<size_t> (seconds) * kRate;
            ir.assign (kChannels, std::vector<float> (length));
            for (auto& channel : ir)
                for (size_t i = 0; i < length; ++i)
                    channel[i] = noise (random) * std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (length));
        }
        return ir;
    }

    double cpuSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return static_cast<double> (t.tv_sec) + 1e-9 * static_cast<double> (t.tv_nsec);
    }

    // Threads this process runs now (Linux).
    int processThreads()
    {
        std::ifstream status ("/proc/self/status");
        for (std::string line; std::getline (status, line);)
            if (line.rfind ("Threads:", 0) == 0)
                return std::atoi (line.c_str() + 8);
        return 0;
    }

    double loadAverage()
    {
        double load = 0.0;
        return getloadavg (&load, 1) == 1 ? load : -1.0;
    }

    // Times each block by a CPU clock (the process's: all threads; or the audio
    // thread's own), which leaves out the time the thread waits while preempted, and
    // reports worst against mean; one iteration is one second of audio.
    // Paced, each block starts at its own time as an audio callback would, so that
    // threads working beside the audio thread have their real-time budget.
    // Before timing, `warmUpBlock` (by default the block itself) runs over the response's
    // length of input, unpaced and untimed.
    template <typename ProcessBlock, typename WarmUpBlock>
    void runSeconds (benchmark::State& state, int block, ProcessBlock&& processBlock, clockid_t blockClock, bool paced,
                     WarmUpBlock&& warmUpBlock)
    {
        const long long warmUpBlocks = (state.range (0) * kRate + block - 1) / block;
        for (long long b = 0; b < warmUpBlocks; ++b)
            warmUpBlock();

        const int blocksPerSecond = kRate / block;
        double total = 0.0, worst = 0.0;
        long long count = 0;
        const auto period = std::chrono::nanoseconds (1000000000LL * block / kRate);
        auto next = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            for (int b = 0; b < blocksPerSecond; ++b)
            {
                if (paced)
                {
                    next += period;
                    std::this_thread::sleep_until (next);
                }
                const double start = cpuSeconds (blockClock);
                processBlock();
                const double seconds = cpuSeconds (blockClock) - start;
                total += seconds;
                worst = std::max (worst, seconds);
                ++count;
            }
        }
        state.counters["worst_over_mean"] = worst / (total / static_cast<double> (count));
        state.counters["worst_block_us"] = worst * 1e6;
        state.counters["load_avg"] = loadAverage();
        state.counters["warm_up_s"] = static_cast<double> (warmUpBlocks * block) / kRate;
        state.SetLabel (std::to_string (state.range (0)) + " s response, block " + std::to_string (block)
                        + ", timed after " + std::to_string (state.range (0)) + " s of input");
    }

    template <typename ProcessBlock>
    void runSeconds (benchmark::State& state, int block, ProcessBlock&& processBlock)
    {
        runSeconds (state, block, processBlock, CLOCK_PROCESS_CPUTIME_ID, false, processBlock);
    }

    Stereo noiseBlock (int block)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        Stereo in (kChannels, std::vector<float> (static_cast<size_t> (block)));
        for (auto& c : in)
            for (auto& v : c)
                v = noise (random);
        return in;
    }

    void runEngine (benchmark::State& state, zplVecLibSet vectors)
    {
        if (! zplVecLibDispatcher (vectors))
        {
            state.SkipWithError ("this processor lacks the vector routines");
            return;
        }
        const int seconds = static_cast<int> (state.range (0)), block = static_cast<int> (state.range (1));
        const auto& ir = response (seconds);
        ehalcyraIf* engine = nullptr;
        ehalcyraIf::CreateInstance (engine);
        engine->Initialize (kRate, kChannels, block);
        engine->SetParameter (ehalcyraIf::kNormalize, 0.0f);
        const float* irPointers[] = { ir[0].data(), ir[1].data() };
        engine->SetImpulseResponse (irPointers, static_cast<int> (ir[0].size()), kChannels, kRate);
        if (engine->ApplyParameterChanges (nullptr, nullptr) != 0)
            state.SkipWithError ("preparation failed");
        engine->Process (nullptr, nullptr, 0);

        auto in = noiseBlock (block);
        Stereo out (kChannels, std::vector<float> (static_cast<size_t> (block)));
        const float* inPointers[] = { in[0].data(), in[1].data() };
        float* outPointers[] = { out[0].data(), out[1].data() };
        runSeconds (state, block, [&] { engine->Process (inPointers, outPointers, block); });
        ehalcyraIf::DestroyInstance (engine);
    }

    zplVecLibSet fastestSet()
    {
        for (auto set : { kZplVecLibAvx512, kZplVecLibAvx2Fma })
            if (zplVecLibDispatcher (set))
                return set;
        return kZplVecLibBaseline;
    }

    // The fastest set this processor runs, and the baseline x86-64 one.
    void Engine (benchmark::State& state) { runEngine (state, fastestSet()); }
    void EngineBaseline (benchmark::State& state) { runEngine (state, kZplVecLibBaseline); }
    void EngineAvx2 (benchmark::State& state) { runEngine (state, kZplVecLibAvx2Fma); }

    void runZita (benchmark::State& state, bool synchronous)
    {
        const int seconds = static_cast<int> (state.range (0)), block = static_cast<int> (state.range (1));
        const auto& ir = response (seconds);
        auto convolver = std::make_unique<Convproc>();
        const auto length = static_cast<uint32_t> (ir[0].size());
        // Partitions from the block (at least its smallest) up to its largest; only
        // the two direct paths of the 2 x 2 matrix are filled.
        if (convolver->configure (kChannels, kChannels, length, static_cast<uint32_t> (block),
                                  static_cast<uint32_t> (std::max<int> (block, Convproc::MINPART)), Convproc::MAXPART, 0.5f) != 0)
        {
            state.SkipWithError ("configure failed");
            return;
        }
        for (uint32_t c = 0; c < kChannels; ++c)
            convolver->impdata_create (c, c, 1, const_cast<float*> (ir[c].data()), 0, static_cast<int32_t> (length));
        const int threadsBefore = processThreads();
        convolver->start_process (0, SCHED_OTHER);

        const auto in = noiseBlock (block);
        std::vector<float> out (static_cast<size_t> (block));
        const auto cycle = [&] (bool waitForLevels) {
            for (uint32_t c = 0; c < kChannels; ++c)
                std::copy (in[c].begin(), in[c].end(), convolver->inpdata (c));
            convolver->process (waitForLevels);
            for (uint32_t c = 0; c < kChannels; ++c)
                std::copy (convolver->outdata (c), convolver->outdata (c) + block, out.begin());
        };
        // The warm-up waits for the level threads, in real time too: unpaced, they would
        // fall behind and drop cycles.
        runSeconds (state, block, [&] { cycle (synchronous); },
                    synchronous ? CLOCK_PROCESS_CPUTIME_ID : CLOCK_THREAD_CPUTIME_ID, ! synchronous,
                    [&] { cycle (true); });
        convolver->stop_process();
        // On a loaded machine a level thread has been seen still waiting for work after
        // the stop, never reporting itself idle: the wait is bounded.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        bool stopped = false;
        while (! (stopped = convolver->check_stop()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        // A level thread reports itself idle and then still writes to its level (4.0.3
        // clears its thread handle after setting the idle state) on its way out: freeing
        // the levels on the idle report alone corrupts the heap, now and then, on a loaded
        // machine. The threads are detached: wait until they are gone, and should one never
        // stop or end, leave its convolver allocated rather than free memory it may still write.
        while (stopped && processThreads() > threadsBefore && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        if (! stopped || processThreads() > threadsBefore)
        {
            state.SkipWithError (stopped ? "zita-convolver's level threads did not end" : "zita-convolver did not stop");
            static_cast<void> (convolver.release());
            return;
        }
        convolver->cleanup();
    }

    // Synchronous: each cycle waits for the level threads. Real time: they run beside
    // the audio thread (the process's CPU time still counts them).
    void ZitaConvolver (benchmark::State& state) { runZita (state, true); }
    void ZitaRealtime (benchmark::State& state) { runZita (state, false); }

    void JuceConvolution (benchmark::State& state)
    {
        const int seconds = static_cast<int> (state.range (0)), block = static_cast<int> (state.range (1));
        const auto& ir = response (seconds);
        juce::dsp::Convolution convolution (juce::dsp::Convolution::NonUniform { block });
        juce::AudioBuffer<float> buffer (kChannels, static_cast<int> (ir[0].size()));
        for (int c = 0; c < kChannels; ++c)
            buffer.copyFrom (c, 0, ir[static_cast<size_t> (c)].data(), buffer.getNumSamples());
        convolution.loadImpulseResponse (std::move (buffer), kRate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        // Preparing after loading makes the response active for the first block.
        convolution.prepare ({ static_cast<double> (kRate), static_cast<juce::uint32> (block), static_cast<juce::uint32> (kChannels) });
        if (convolution.getCurrentIRSize() != static_cast<int> (ir[0].size()))
            state.SkipWithError ("response not active");

        const auto in = noiseBlock (block);
        juce::AudioBuffer<float> work (kChannels, block);
        runSeconds (state, block, [&] {
            for (int c = 0; c < kChannels; ++c)
                work.copyFrom (c, 0, in[static_cast<size_t> (c)].data(), block);
            juce::dsp::AudioBlock<float> audio (work);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (audio));
        });
    }

    // JUCE's convolution takes minutes per second of audio on the 26 s response at the
    // two smaller blocks: those two cases run only with BRIVANE_BENCH_FULL set.
    void arguments (benchmark::internal::Benchmark* b, bool slowCases)
    {
        for (int seconds : { 1, 5, 26 })
            for (int block : { 64, 256, 1024 })
                if (slowCases || seconds < 26 || block == 1024)
                    b->Args ({ seconds, block });
        b->Iterations (3)->MeasureProcessCPUTime()->Unit (benchmark::kMillisecond);
    }

    void allCases (benchmark::internal::Benchmark* b) { arguments (b, true); }
    void quickCases (benchmark::internal::Benchmark* b) { arguments (b, std::getenv ("BRIVANE_BENCH_FULL") != nullptr); }
}

BENCHMARK (Engine)->Apply (allCases);
BENCHMARK (EngineBaseline)->Apply (allCases);
BENCHMARK (EngineAvx2)->Apply (allCases);
BENCHMARK (ZitaConvolver)->Apply (allCases);
BENCHMARK (ZitaRealtime)->Apply (allCases);
BENCHMARK (JuceConvolution)->Apply (quickCases);

BENCHMARK_MAIN();
