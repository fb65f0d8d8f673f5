/*
 * Feeds a convolution engine with impulse responses and settings, normally from a worker thread.
 * Requests land in pendingIndex or pendingImpulse and settings in atomics, and each change wakes
 * the worker, which takes the busy flag and calls applyPendingChanges. That pass records the
 * wanted settings, loads a waiting response shaped by the decay envelope, then sends filters,
 * stretch, pre-delay and reverse to the engine. The lock guards the pending stream and the applied
 * settings; the busy flag guards the use of the engine.
 */
#include "ConvolutionReverb.h"

#include <algorithm>
#include <climits>

namespace brivane
{
    ConvolutionSettings WantedConvolutionSettings::load() const
    {
        ConvolutionSettings s;
        // Relaxed order is enough: no other data is published through these fields.
        s.decay = decay.load (std::memory_order_relaxed);
        s.stretch = stretch.load (std::memory_order_relaxed);
        s.predelayMs = predelayMs.load (std::memory_order_relaxed);
        s.lowPassHz = lowPassHz.load (std::memory_order_relaxed);
        s.highPassHz = highPassHz.load (std::memory_order_relaxed);
        s.pitch = pitch.load (std::memory_order_relaxed);
        s.reverse = reverse.load (std::memory_order_relaxed);
        return s;
    }

    void DecayEnvelope::setUp (float decay, double sampleRate, int64_t length)
    {
        // The first half second is never shortened by the decay. At 48000 Hz, h is 24000, and
        // 120000 samples at decay 0.5 give n = 96000 * 0.5 + 24000 = 72000. A response shorter
        // than h ends before the curve does.
        const int h = static_cast<int> (static_cast<float> (sampleRate) * 0.5f);
        const int n = static_cast<int> (static_cast<float> (std::max<int64_t> (0, length - h)) * decay + static_cast<float> (h));
        const float cubed = static_cast<float> (std::pow (static_cast<double> (decay), 3.0));
        // 0.993262053001672 is 1 - e^-5: the curve reaches decay^3 exactly after n samples.
        const double k = static_cast<double> (cubed - 1.0f) / 0.993262053001672;
        // The guard avoids dividing by zero; with n = 0 no steps are left, so the coefficient goes
        // unused.
        coefficient = n > 0 ? std::exp (-5.0 / n) : 0.0;
        offset = 1.0 + k;
        // The gain is offset - state, which starts at 1. For decay 0.5, k is about -0.881; after n
        // steps the state has shrunk by e^-5 to about -0.006 and the gain is 0.125.
        state = k;
        gain = 1.0f;
        stepsLeft = std::max (n, 0);
    }

    ConvolutionReverb::ConvolutionReverb() : juce::Thread ("ConvolutionReverb")
    {
        // A thread's listeners hear of its exit signal, which is how stopThread reaches a worker
        // asleep in wake.wait().
        addListener (&wake);
    }

    ConvolutionReverb::~ConvolutionReverb()
    {
        // The listener is removed only after the stop, which needs it to wake the worker. With -1
        // the wait has no time limit, so the engine is not destroyed under a running pass.
        stopThread (-1);
        removeListener (&wake);
        setEngine (nullptr);
    }

    int ConvolutionReverb::prepareEngine (int sampleRate, int channels, int maxBlockSize)
    {
        stopThread (-1);
        ehalcyraIf* fresh = nullptr;
        ehalcyraIf::CreateInstance (fresh);
        // Ownership passes here, before Initialize. If that fails the new engine stays installed,
        // but the worker is not started.
        setEngine (fresh);
        if (fresh == nullptr)
            return ehalcyraIf::kMemError;
        const int result = fresh->Initialize (sampleRate, channels, maxBlockSize);
        if (result == ehalcyraIf::kNoError)
        {
            fresh->SetParameter (ehalcyraIf::kBlockSize, static_cast<float> (maxBlockSize));
            fresh->SetParameter (ehalcyraIf::kWetMix, 1.0f);
            fresh->SetParameter (ehalcyraIf::kNormalize, 1.0f);
            startThread();
        }
        return result;
    }

    void ConvolutionReverb::setEngine (ehalcyraIf* newEngine)
    {
        jassert (! isThreadRunning());
        if (auto* old = engine.exchange (newEngine, std::memory_order_acq_rel))
            ehalcyraIf::DestroyInstance (old);
    }

    void ConvolutionReverb::setBuiltInImpulses (std::vector<ImpulseFile> files)
    {
        jassert (! isThreadRunning());
        builtInImpulses = std::move (files);
    }

    void ConvolutionReverb::requestImpulse (int index)
    {
        if (index < 0 || index >= static_cast<int> (builtInImpulses.size()) || getEngine() == nullptr)
            return;
        // Stored before the post, so that the woken worker finds the request.
        pendingIndex.store (index, std::memory_order_release);
        wake.post();
    }

    void ConvolutionReverb::setPendingImpulse (std::unique_ptr<juce::InputStream> stream)
    {
        // Declared outside the locked scope, so the old stream is destroyed after the lock is
        // released.
        std::unique_ptr<juce::InputStream> replaced;
        {
            const juce::ScopedLock sl (lock);
            replaced = std::exchange (pendingImpulse, std::move (stream));
            // The newest request wins over a built-in one asked for before.
            pendingIndex.store (-1, std::memory_order_release);
        }
        wake.post();
    }

    std::unique_ptr<juce::InputStream> ConvolutionReverb::takePendingStream()
    {
        // Taking and clearing in one step means a request stored just afterwards survives for the
        // next pass. The caller holds the lock that guards pendingImpulse.
        const int index = pendingIndex.exchange (-1, std::memory_order_acq_rel);
        if (index >= 0)
        {
            // setPendingImpulse clears the index, so one that is set was asked for after the
            // stream, and the older stream is dropped.
            pendingImpulse.reset();
            const auto& file = builtInImpulses[static_cast<size_t> (index)];
            // With false the stream reads the file's bytes in place instead of copying them.
            return std::make_unique<juce::MemoryInputStream> (file.data, file.size, false);
        }
        return std::move (pendingImpulse);
    }

    bool ConvolutionReverb::applyPendingChanges()
    {
        const juce::ScopedLock sl (lock);
        const auto wanted = wantedSettings.load();
        const bool waiting = pendingImpulse != nullptr || pendingIndex.load (std::memory_order_acquire) >= 0;
        if (! waiting && wanted == appliedSettings)
            return false;
        // Recorded first because the call below works from appliedSettings. A value changed during
        // the pass then differs from it and counts as pending.
        appliedSettings = wanted;
        applyReverbParameters();
        return true;
    }

    bool ConvolutionReverb::hasPendingChanges()
    {
        // Under the lock: the offline path writes the applied settings while holding it.
        const juce::ScopedLock sl (lock);
        return pendingImpulse != nullptr || pendingIndex.load (std::memory_order_acquire) >= 0
            || ! (wantedSettings.load() == appliedSettings);
    }

    void ConvolutionReverb::run()
    {
        // Looks once as it starts, then sleeps until something is asked of it.
        while (! threadShouldExit())
        {
            // The busy flag makes the audio thread skip its convolution: take it only
            // when there is something to apply.
            if (hasPendingChanges())
            {
                if (! tryAcquire())
                {
                    // A timed wait, because the change has already been posted and nothing else
                    // may come to wake the worker.
                    wait (kWaitMs); // the audio thread is convolving
                    continue;
                }
                flagTakenPasses.fetch_add (1, std::memory_order_relaxed);
                // The changes may have been applied by another holder of the flag since the check
                // above; the call then does nothing.
                applyPendingChanges();
                release();

                // The audio thread convolves again before more changes (automation) are
                // applied: at most one pass per wait, as before.
                wait (kWaitMs);
                continue;
            }
            wake.wait();
        }
    }

    void ConvolutionReverb::applyReverbParameters()
    {
        auto* e = getEngine();
        // A waiting response is not taken while there is no engine, so it stays pending.
        if (e == nullptr)
            return;
        const ConvolutionSettings s = appliedSettings;

        // Loading resets the engine's stretch, pre-delay and filters: the settings follow it.
        if (auto stream = takePendingStream())
            loadImpulse (std::move (stream));

        struct FilterSpec
        {
            ehalcyraIf::_FilterTypes_ type;
            ehalcyraIf::_IRPart_ part;
            float frequencyHz;
        };
        // The early part is filtered less at both ends: a 5000 Hz low-pass becomes 8050 Hz there
        // and a 100 Hz high-pass 75 Hz. The default low-pass of 22000 Hz is clamped to 20000 for
        // the early part only.
        const FilterSpec specs[] = {
            { ehalcyraIf::kLowPass, ehalcyraIf::kEarlyPart, std::clamp (s.lowPassHz * 1.61f, 10.0f, 20000.0f) },
            { ehalcyraIf::kHighPass, ehalcyraIf::kEarlyPart, std::clamp (s.highPassHz * 0.75f, 10.0f, 20000.0f) },
            { ehalcyraIf::kLowPass, ehalcyraIf::kLatePart, s.lowPassHz },
            { ehalcyraIf::kHighPass, ehalcyraIf::kLatePart, s.highPassHz },
        };
        // The creation loop stops at the first failure, so later handles stay null.
        void* handles[4] = {};
        bool filtersMade = true;
        for (size_t i = 0; i < 4 && filtersMade; ++i)
            filtersMade = e->CreateFilter (&handles[i], specs[i].type, specs[i].part) == ehalcyraIf::kNoError;
        if (filtersMade)
            for (size_t i = 0; i < 4; ++i)
                e->SetFilterParameter (handles[i], specs[i].frequencyHz, 0.0f, 0.0f);
        else
            // Out of memory: prepare without filters rather than leave a new response silent.
            for (auto*& h : handles)
                e->DestroyFilter (&h);

        e->SetStretchnPitch (s.stretch, s.pitch, ehalcyraIf::kEarlyPart);
        e->SetStretchnPitch (s.stretch, s.pitch, ehalcyraIf::kLatePart);
        e->SetParameter (ehalcyraIf::kPreDelay, static_cast<float> (s.predelayMs));
        e->SetParameter (ehalcyraIf::kReverse, s.reverse ? 1.0f : 0.0f);
        e->ApplyParameterChanges (nullptr, nullptr);
        // The caller holds the busy flag: take the preparation over now.
        e->Process (nullptr, nullptr, 0);
        // The handles last for this pass only; the next one creates its own.
        for (auto*& h : handles)
            e->DestroyFilter (&h);
    }

    void ConvolutionReverb::loadImpulse (std::unique_ptr<juce::InputStream> stream)
    {
        // The basic formats in the order a format manager tries them, each from the stream's start.
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;
        juce::OggVorbisAudioFormat ogg;
        juce::AudioFormat* const formats[] = { &wav, &aiff, &flac, &ogg };

        std::unique_ptr<juce::AudioFormatReader> reader;
        const auto start = stream->getPosition();
        for (auto* format : formats)
        {
            stream->setPosition (start);
            reader.reset (format->createReaderFor (stream.get(), false));
            if (reader != nullptr)
            {
                stream.release(); // the reader owns it now
                break;
            }
        }
        // An undecodable file keeps the previous response; the settings still apply.
        if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0 || reader->lengthInSamples > INT_MAX)
            return;

        const int length = static_cast<int> (reader->lengthInSamples);
        const int channels = static_cast<int> (reader->numChannels);
        juce::AudioBuffer<float> buffer (channels, length);
        reader->read (&buffer, 0, length, 0, true, true);

        // Decay is multiplied into the samples, so a value changed later acts on the next response
        // loaded.
        decayEnvelope.setUp (appliedSettings.decay, reader->sampleRate, length);
        auto* const* samples = buffer.getArrayOfWritePointers();
        for (int n = 0; n < length; ++n)
        {
            // next returns the gain from before its step, so the first sample is scaled by exactly
            // 1.
            const float g = decayEnvelope.next();
            for (int c = 0; c < channels; ++c)
                samples[c][n] *= g;
        }
        // The samples are not resampled here; the file's rate goes along with them, cut to whole
        // hertz.
        getEngine()->SetImpulseResponse (const_cast<const float**> (buffer.getArrayOfReadPointers()), length, channels, static_cast<int> (reader->sampleRate));
    }
}
