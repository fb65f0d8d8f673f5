#pragma once

#include <core/LinearRamp.h>
#include <core/ModuleInterfaces.h>
#include <core/dsp/StereoLanes.h>
#include <platform/WorkerWake.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace brivane
{
    // Steep high-order IIR low-pass for two channels. A worker thread of its own
    // watches the design settings and designs a new cascade of sections when they
    // change; the audio thread installs it into the bank that is silent and
    // crossfades to it over 0.05 s, never waiting and never allocating.
    //
    // Both banks run on both channels all the time: the four run together in the
    // lanes of one register, each lane computing exactly what the framework's
    // second-order section (transposed direct form II) computes for its channel.
    //
    // Owners store the settings at any time, from any thread (they are atomics); the worker
    // sleeps until one of them changes.
    class IIRFilter : public juce::Thread
    {
        // Declared first: the settings wake the worker through it.
        platform::WorkerWake wake;

    public:
        // A design setting. Storing a different value wakes the worker; storing is lock- and
        // allocation-free, so the audio thread may do it every block.
        template <typename T>
        class Setting
        {
        public:
            Setting (platform::WorkerWake& w, T initial) noexcept : wake (w), value (initial) {}

            Setting& operator= (T v) noexcept
            {
                if (! (value.exchange (v) == v)) // a NaN never equals itself: it wakes too
                    wake.post();
                return *this;
            }

            T load() const noexcept { return value.load(); }
            operator T() const noexcept { return value.load(); }

        private:
            platform::WorkerWake& wake;
            std::atomic<T> value;
        };

        enum DesignType : std::int32_t
        {
            elliptic = 0,
            chebyshev1 = 1,
            chebyshev2 = 2
        };

        static constexpr std::int32_t sectionCapacity = 8;

        // The design is only valid with both band edges below half the rate; with the
        // transition band as wide as the frequency that means below a third of it.
        static constexpr double maximumDesignFrequency = 0.33;

        IIRFilter();
        ~IIRFilter() override;

        void prepare (RenderSpec& spec);
        void reset() noexcept;
        void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept;

        void run() override;

        // One design from the current settings; raises ready only for a usable design.
        void calculateImpulseResponse();

        Setting<std::int32_t> type { wake, elliptic };
        Setting<float> frequency { wake, 1000.0f };       // Hz
        Setting<float> transitionWidth { wake, 1.0f };    // relative to the normalised frequency
        Setting<float> passbandAmplitude { wake, -3.0f }; // dB
        Setting<float> stopbandAmplitude { wake, -60.0f };

        // Audio-thread view: the bank the crossfade heads for and its section count.
        std::int32_t getActiveBank() const noexcept { return activeBank; }
        std::int32_t getSectionsInUse() const noexcept { return activeBank == 0 ? sectionsInUseA : sectionsInUseB; }

        // Designs finished so far (usable or not), from any thread. The worker counts one
        // once it has let go of it, so the next block can hand it over.
        int getDesignCount() const noexcept { return designCount.load(); }

    private:
        using Coefficients = juce::dsp::IIR::Coefficients<float>;
        using Design = std::array<Coefficients::Ptr, sectionCapacity>;

        // Section j's coefficients per lane: bank A left, bank A right, bank B left,
        // bank B right.
        struct SectionLanes
        {
            Lanes b0, b1, b2, a1, a2;
        };

        void design();
        bool settingsApplied() const noexcept;
        void applySettings() noexcept;
        void handOver() noexcept;
        bool banksAtRest() const noexcept;
        template <int sections>
        void runSections (int numSamples, int common) noexcept;
        void zeroAllSections() noexcept;

        double sampleRate = 44100.0;
        int preparedChannels = 0;
        std::vector<Lanes> laneBuffer; // one entry per sample, the four lanes above
        std::int32_t sectionsInUseA = 0, sectionsInUseB = 0;
        std::int32_t activeBank = 0;
        LinearRamp crossfade { 0.05f };

        // What each bank's sections run; left and right share the coefficients.
        Design bankA, bankB;
        std::array<SectionLanes, sectionCapacity> coefficientLanes {};
        // Each section's two state variables, per lane.
        std::array<Lanes, sectionCapacity> state1 {}, state2 {};

        // Read and written only by the holder of busy.
        juce::ReferenceCountedArray<Coefficients> designedSections;
        float designedFrequency = 0.0f; // Hz, of designedSections
        // Audio thread: the frequency of the design each bank runs (0 before its first).
        std::array<float, 2> bankFrequency {};
        // Coefficients a hand-over replaced; released by the next design, off the audio thread.
        Design retiredSections;

        std::atomic<std::int32_t> appliedType { elliptic };
        std::atomic<float> appliedFrequency { 1000.0f };
        std::atomic<float> appliedWidth { 1.0f };
        std::atomic<float> appliedPassband { -3.0f };
        std::atomic<float> appliedStopband { -60.0f };

        // After a design, or while the audio thread holds busy for a hand-over, the worker
        // looks again this much later.
        const int waitTimeMs = 10;
        std::atomic<bool> busy { false };
        std::atomic<bool> ready { false };
        std::atomic<int> designCount { 0 };
    };
}
