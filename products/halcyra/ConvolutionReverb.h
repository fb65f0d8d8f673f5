#pragma once

#include <platform/WorkerWake.h>
#include <products/halcyra/engine/ehalcyraIf.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace brivane
{
    // The convolution settings the reverb module wants, and the ones last pushed into the engine.
    struct ConvolutionSettings
    {
        float decay = 1.0f;
        float stretch = 1.0f;
        int32_t predelayMs = 0;
        float lowPassHz = 22000.0f;
        float highPassHz = 10.0f;
        float pitch = 1.0f;
        bool reverse = false;

        bool operator== (const ConvolutionSettings& other) const
        {
            return decay == other.decay && stretch == other.stretch && predelayMs == other.predelayMs && lowPassHz == other.lowPassHz
                && highPassHz == other.highPassHz && pitch == other.pitch && reverse == other.reverse;
        }
        bool operator!= (const ConvolutionSettings& other) const { return ! (*this == other); }
    };

    // Wanted settings, written field by field from any thread (the audio thread among
    // them) without a lock. A non-finite value is a malformed host value: it is ignored.
    // A changed value wakes the worker.
    class WantedConvolutionSettings
    {
    public:
        explicit WantedConvolutionSettings (platform::WorkerWake& onChange) : wake (onChange) {}

        void setDecay (float v) { storeFinite (decay, v); }
        void setStretch (float v) { storeFinite (stretch, v); }
        void setPredelayMs (int32_t v) { store (predelayMs, v); }
        void setLowPassHz (float v) { storeFinite (lowPassHz, v); }
        void setHighPassHz (float v) { storeFinite (highPassHz, v); }
        void setPitch (float v) { storeFinite (pitch, v); }
        void setReverse (bool v) { store (reverse, v); }

        // One field at a time: a copy may mix two writers' values; the next comparison repairs it.
        ConvolutionSettings load() const;

    private:
        template <typename T>
        void store (std::atomic<T>& field, T v)
        {
            if (field.exchange (v, std::memory_order_relaxed) != v)
                wake.post();
        }
        void storeFinite (std::atomic<float>& field, float v)
        {
            if (std::isfinite (v))
                store (field, v);
        }

        platform::WorkerWake& wake;

        std::atomic<float> decay { 1.0f }, stretch { 1.0f };
        std::atomic<int32_t> predelayMs { 0 };
        std::atomic<float> lowPassHz { 22000.0f }, highPassHz { 10.0f }, pitch { 1.0f };
        std::atomic<bool> reverse { false };
    };

    // The gain curve that shapes each newly decoded impulse response: from 1 it
    // approaches decay^3 exponentially, reaching it after N samples and holding it.
    struct DecayEnvelope
    {
        float gain = 1.0f;
        int32_t stepsLeft = 0;
        double coefficient = 0.0, offset = 0.0, state = 0.0;

        void setUp (float decay, double sampleRate, int64_t length);
        // The gain for the current sample; advances to the next.
        float next()
        {
            const float g = gain;
            if (stepsLeft > 0)
            {
                state *= coefficient;
                gain = static_cast<float> (offset - state);
                --stepsLeft;
            }
            return g;
        }
    };

    // Owns the reverb's convolution engine and keeps it in line with the wanted settings
    // from a thread of its own, so that decoding and preparing impulse responses stay
    // off the audio thread. Whoever holds the busy flag may use the engine. The thread
    // sleeps until a setting changes or a response is asked for.
    class ConvolutionReverb : public juce::Thread
    {
        // Declared first: the wanted settings wake the worker through it.
        platform::WorkerWake wake;

    public:
        ConvolutionReverb();
        ~ConvolutionReverb() override;

        // With the thread stopped: stops it, replaces the engine by a new initialised one
        // and starts the thread again when Initialize succeeds. Returns Initialize's result.
        int prepareEngine (int sampleRate, int channels, int maxBlockSize);
        // With the thread stopped: takes ownership of an engine (or none), destroying the old one.
        void setEngine (ehalcyraIf* newEngine);
        ehalcyraIf* getEngine() const { return engine.load (std::memory_order_acquire); }

        // A complete audio file the worker reads in place, so it must outlive the worker.
        // The built-in ones are the plug-in's read-only data: one copy per process, however
        // many instances read it.
        struct ImpulseFile
        {
            const void* data = nullptr;
            size_t size = 0;
        };

        // The built-in impulse-response files by index; set once before any request.
        void setBuiltInImpulses (std::vector<ImpulseFile> files);

        // Lock-free and allocation-free, safe on the audio thread: asks for built-in
        // impulse response `index`. A newer request replaces one not yet taken; an index
        // out of range, or no engine yet, does nothing.
        void requestImpulse (int index);
        // Puts any audio file stream in the pending slot (takes the lock; not for the audio thread).
        void setPendingImpulse (std::unique_ptr<juce::InputStream> stream);

        // The busy flag, taken by compare-and-swap and never waited for.
        bool tryAcquire()
        {
            uint8_t expected = 0;
            return busy.compare_exchange_strong (expected, 1, std::memory_order_acquire);
        }
        void release() { busy.store (0, std::memory_order_release); }

        // For the holder of the busy flag (the worker, or the audio thread when rendering
        // offline): applies a waiting impulse response or changed settings. True when it did.
        bool applyPendingChanges();
        // True when a response or changed settings wait (takes the lock; not for the audio thread).
        bool hasPendingChanges();
        // How many of the worker's passes took the busy flag (for tests).
        int getFlagTakenPasses() const { return flagTakenPasses.load (std::memory_order_relaxed); }

        WantedConvolutionSettings wantedSettings { wake };
        const ConvolutionSettings& getAppliedSettings() const { return appliedSettings; }
        // Gain in dB the module applies to a block before convolution.
        const float inputGainDb = -6.0f;

        // After a pass that applied changes, or while changes wait and the audio thread
        // holds the busy flag, the worker looks again this much later.
        static constexpr int kWaitMs = 50;

    private:
        void run() override;
        void applyReverbParameters();
        std::unique_ptr<juce::InputStream> takePendingStream();
        void loadImpulse (std::unique_ptr<juce::InputStream> stream);

        std::atomic<ehalcyraIf*> engine { nullptr };
        DecayEnvelope decayEnvelope;
        ConvolutionSettings appliedSettings;
        std::atomic<uint8_t> busy { 0 };
        juce::CriticalSection lock;
        std::unique_ptr<juce::InputStream> pendingImpulse;
        std::atomic<int> pendingIndex { -1 };
        std::atomic<int> flagTakenPasses { 0 };
        std::vector<ImpulseFile> builtInImpulses;

        JUCE_DECLARE_NON_COPYABLE (ConvolutionReverb)
    };
}
