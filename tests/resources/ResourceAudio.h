#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

// Finding, decoding and measuring the audio files built into the plug-ins.
namespace brivane::test
{
    // The lookup functions of one JUCE binary-data namespace.
    struct ResourceTable
    {
        const char** names;
        int count;
        const char* (*data) (const char* name, int& size);
        const char* (*originalFileName) (const char* name);
    };

    // The embedded file whose original name is `fileName` (as a plug-in finds it); empty when absent.
    juce::MemoryBlock findResource (const ResourceTable& table, const juce::String& fileName);

    struct DecodedAudio
    {
        juce::String formatName;
        double sampleRate = 0;
        int channels = 0, bitsPerSample = 0;
        bool floatingPoint = false;
        juce::int64 frames = 0;
        juce::AudioBuffer<float> samples;
    };

    // Through an AudioFormatManager with the basic formats, as the plug-ins decode them.
    std::optional<DecodedAudio> decode (const juce::MemoryBlock& file);

    // Every named file of a table, decoded in the given order (an empty entry where one fails).
    std::vector<DecodedAudio> decodeAll (const ResourceTable& table, const juce::StringArray& fileNames);

    double peak (const juce::AudioBuffer<float>& audio);
    double rms (const juce::AudioBuffer<float>& audio, int start, int length);
    double rms (const juce::AudioBuffer<float>& audio);
    double correlation (const juce::AudioBuffer<float>& audio);

    // Fourth-order low- or high-pass (two second-order sections) of every channel.
    juce::AudioBuffer<float> lowPassed (const juce::AudioBuffer<float>& audio, double rate, double frequency);
    juce::AudioBuffer<float> highPassed (const juce::AudioBuffer<float>& audio, double rate, double frequency);

    // Reverberation time from the energy decay curve (backward-integrated energy of all
    // channels): twice the time of its fall from -5 dB to -35 dB.
    double reverbTime (const juce::AudioBuffer<float>& audio, double rate);
}
