/*
 * Takes audio from an embedded resource to numbers a test can compare. A file is looked up by its
 * original name, decoded in memory to float samples together with its format details, and then
 * measured for level, stereo likeness, band content or decay. Nothing is shared between calls: the
 * filters work on a copy, and the measurements only read the buffer they are given.
 */
#include "ResourceAudio.h"

#include <cmath>

namespace brivane::test
{
    juce::MemoryBlock findResource (const ResourceTable& table, const juce::String& fileName)
    {
        for (int i = 0; i < table.count; ++i)
            if (fileName == table.originalFileName (table.names[i]))
            {
                int size = 0;
                // The data is fetched by the table's own name for the entry, not by the original
                // file name that was matched. The returned block holds a copy.
                const auto* data = table.data (table.names[i], size);
                return { data, (size_t) size };
            }
        return {};
    }

    std::optional<DecodedAudio> decode (const juce::MemoryBlock& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The stream reads straight from `file` without copying it (the false), so the block has
        // to outlive the reader. The samples are copied out before both go.
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (file, false)));
        if (reader == nullptr)
            return std::nullopt;

        DecodedAudio audio;
        audio.formatName = reader->getFormatName();
        audio.sampleRate = reader->sampleRate;
        audio.channels = (int) reader->numChannels;
        audio.bitsPerSample = (int) reader->bitsPerSample;
        audio.floatingPoint = reader->usesFloatingPointData;
        audio.frames = reader->lengthInSamples;
        audio.samples.setSize (audio.channels, (int) audio.frames);
        reader->read (&audio.samples, 0, (int) audio.frames, 0, true, true);
        return audio;
    }

    std::vector<DecodedAudio> decodeAll (const ResourceTable& table, const juce::StringArray& fileNames)
    {
        std::vector<DecodedAudio> result;
        for (const auto& name : fileNames)
        {
            // An absent file arrives here as an empty block, for which no reader is made. The
            // default entry keeps result[i] in step with fileNames[i].
            auto audio = decode (findResource (table, name));
            result.push_back (audio ? std::move (*audio) : DecodedAudio {});
        }
        return result;
    }

    double peak (const juce::AudioBuffer<float>& audio)
    {
        double result = 0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            result = std::max (result, (double) audio.getMagnitude (c, 0, audio.getNumSamples()));
        return result;
    }

    double rms (const juce::AudioBuffer<float>& audio, int start, int length)
    {
        double sum = 0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = start; i < start + length; ++i)
                sum += (double) audio.getSample (c, i) * audio.getSample (c, i);
        // The squares of all channels are pooled before the root. With one channel at 1 and the
        // other silent the mean is 0.5 and the result about 0.707. The max keeps an empty range
        // from dividing by zero.
        return std::sqrt (sum / std::max (1, length * audio.getNumChannels()));
    }

    double rms (const juce::AudioBuffer<float>& audio) { return rms (audio, 0, audio.getNumSamples()); }

    // Needs two channels, both with some signal. The means are not removed: equal channels give 1,
    // inverted ones -1, and a gain on either side changes nothing.
    double correlation (const juce::AudioBuffer<float>& audio)
    {
        double ll = 0, rr = 0, lr = 0;
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double l = audio.getSample (0, i), r = audio.getSample (1, i);
            ll += l * l;
            rr += r * r;
            lr += l * r;
        }
        return lr / std::sqrt (ll * rr);
    }

    namespace
    {
        juce::AudioBuffer<float> filtered (const juce::AudioBuffer<float>& audio, const juce::IIRCoefficients& coefficients)
        {
            juce::AudioBuffer<float> out (audio);
            for (int c = 0; c < out.getNumChannels(); ++c)
                for (int pass = 0; pass < 2; ++pass)
                {
                    // A new filter for each pass starts from zero state, so no channel or pass
                    // hears the tail of the one before.
                    juce::IIRFilter filter;
                    filter.setCoefficients (coefficients);
                    filter.processSamples (out.getWritePointer (c), out.getNumSamples());
                }
            return out;
        }
    }

    juce::AudioBuffer<float> lowPassed (const juce::AudioBuffer<float>& audio, double rate, double frequency)
    {
        return filtered (audio, juce::IIRCoefficients::makeLowPass (rate, frequency));
    }

    juce::AudioBuffer<float> highPassed (const juce::AudioBuffer<float>& audio, double rate, double frequency)
    {
        return filtered (audio, juce::IIRCoefficients::makeHighPass (rate, frequency));
    }

    double reverbTime (const juce::AudioBuffer<float>& audio, double rate)
    {
        const auto n = (size_t) audio.getNumSamples();
        // The extra last element stays 0, so the backward sum needs no special case at the end.
        std::vector<double> decay (n + 1, 0.0);
        for (size_t i = n; i-- > 0;)
        {
            double energy = 0;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                energy += (double) audio.getSample (c, (int) i) * audio.getSample (c, (int) i);
            decay[i] = decay[i + 1] + energy;
        }

        double t5 = -1, t35 = -1;
        for (size_t i = 0; i < n && t35 < 0; ++i)
        {
            // Levels are relative to the total energy, so the curve starts at 0 dB. For silence
            // this is 0 / 0, neither comparison holds and the result is 0.
            const auto db = 10.0 * std::log10 (decay[i] / decay[0]);
            if (t5 < 0 && db <= -5.0)
                t5 = (double) i;
            if (db <= -35.0)
                t35 = (double) i;
        }
        // Example at 48 kHz: -5 dB at sample 4800 and -35 dB at 33600 are 0.6 s apart, which gives
        // 1.2 s. A sound that never falls that far gives 0.
        return t5 < 0 || t35 < 0 ? 0.0 : 2.0 * (t35 - t5) / rate;
    }
}
