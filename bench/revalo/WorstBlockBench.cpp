#include <benchmark/benchmark.h>

#include <bench/BenchSupport.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>
#include <products/revalo/RevaloParameterIds.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sys/resource.h>
#include <thread>

// The plug-in's worst block where its capture lines are largest: "8 Bars" at 20 BPM grows
// them to 135 MB each, then "1/16" restarts the loop every 0.75 s while the lines are
// rebuilt smaller, with transport jumps and mode changes on the way. 44.1 kHz, 512-sample
// blocks (11.6 ms each), a playing transport; blocks follow each other with a 1 ms gap.
// Each block's CPU time is the processing thread's own (page faults included, preemption
// not); its wall time is reported beside it.
namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr double blockMs = 1000.0 * blockSize / sampleRate;

    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    long threadPageFaults()
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    }

    struct Worst
    {
        double cpuMs = 0.0, wallMs = 0.0, totalCpuMs = 0.0;
        long blocks = 0, pageFaults = 0;
    };

    void worstBlock (benchmark::State& state)
    {
        for (auto _ : state)
        {
            BrivaneRevaloAudioProcessor plugin;
            brivane::bench::PlayingTransport transport (20.0);
            plugin.setPlayHead (&transport);
            plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
            plugin.prepareToPlay (sampleRate, blockSize);

            const auto source = brivane::bench::noiseBuffer (2, blockSize);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            Worst eightBars, sixteenth;

            const auto set = [&] (const juce::String& id, float plain)
            {
                auto* p = plugin.parameters.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (plain));
            };

            const auto block = [&] (Worst& worst)
            {
                for (int c = 0; c < 2; ++c)
                    buffer.copyFrom (c, 0, source, c, 0, blockSize);
                const auto faults = threadPageFaults();
                const auto wallStart = std::chrono::steady_clock::now();
                const auto cpuStart = threadCpuMs();
                plugin.processBlock (buffer, midi);
                const auto cpu = threadCpuMs() - cpuStart;
                const auto wall = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wallStart).count();
                worst.pageFaults += threadPageFaults() - faults;
                worst.cpuMs = std::max (worst.cpuMs, cpu);
                worst.wallMs = std::max (worst.wallMs, wall);
                worst.totalCpuMs += cpu;
                ++worst.blocks;
                transport.time += blockSize;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            };

            auto& stage = plugin.revaloProcessor.playbackRateStage;

            // "8 Bars" at 20 BPM: 4,233,600 samples; blocks run on while the lines grow.
            set (kParamLoop, 8.0f);
            block (eightBars);
            while (stage.intervalLength != stage.getRequestedIntervalLength())
                block (eightBars);

            // Blocks with a mode change every `period` blocks and a transport jump back half a
            // period later: every one restarts the loop.
            const auto restarting = [&] (Worst& worst, int blocks, int period, juce::int64 jump)
            {
                for (int i = 0; i < blocks; ++i)
                {
                    if (i % period == period / 2)
                        transport.time = std::max<juce::int64> (0, transport.time - jump);
                    if (i % period == 0)
                        set (kParamMode, (float) ((i / period) % 3));
                    block (worst);
                }
            };

            // On the large lines.
            restarting (eightBars, 200, 40, 44100);

            // "1/16": a restart every 33075 samples besides, while the lines are rebuilt
            // smaller and taken over.
            set (kParamLoop, 0.0f);
            restarting (sixteenth, 2000, 150, 10000);

            for (const auto& [name, worst] : { std::pair { "8bars", eightBars }, std::pair { "16th", sixteenth } })
            {
                const juce::String prefix (name);
                state.counters[(prefix + "_worst_cpu_ms").toStdString()] = worst.cpuMs;
                state.counters[(prefix + "_worst_share").toStdString()] = worst.cpuMs / blockMs;
                state.counters[(prefix + "_worst_wall_ms").toStdString()] = worst.wallMs;
                state.counters[(prefix + "_mean_cpu_ms").toStdString()] = worst.totalCpuMs / (double) worst.blocks;
                state.counters[(prefix + "_page_faults").toStdString()] = (double) worst.pageFaults;
            }
            state.counters["lines_after"] = (double) stage.getLineMaxDelay();
            plugin.setPlayHead (nullptr);
        }
    }
}

BENCHMARK (worstBlock)->Iterations (1)->Unit (benchmark::kMillisecond);
