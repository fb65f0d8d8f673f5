/*
 * Plays looping recordings into the signal while the host transport runs. addNoiseSource decodes a
 * stream into memory and chains a looping source to a resampling source; prepare then gives each
 * chain its ratio, so recordings are added before prepare. Per block, render reads the parameters
 * and picks the destination, and renderNoise pulls the chosen recording into noiseBuffer, scales
 * it by the level ramp, high-passes it and adds it on top of what the destination holds.
 */
#include "fennrow_NoiseModule.h"
#include "ParameterValue.h"

namespace fennrow
{
const juce::StringArray kNoiseSourceNames { "Cassette 1", "Cassette 2", "Cassette 3", "Cassette 4", "Microcassette",
                                            "Reel To Reel 1", "Reel To Reel 2", "Vinyl 1", "Vinyl 2", "Vinyl 3",
                                            "Vinyl 4", "Vinyl 5", "Vinyl 6" };

namespace
{
    // The values are the positions at which getParameterList adds the parameters, so the two have
    // to change together.
    enum ParameterIndex : size_t
    {
        noisePost = 0,
        noiseSource = 1,
        noiseLevel = 2
    };

    // The whole recording, or nothing when no basic format reads the stream.
    std::unique_ptr<juce::AudioBuffer<float>> decode (std::unique_ptr<juce::MemoryInputStream> stream, double& sampleRate)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        const auto start = stream->getPosition();
        std::unique_ptr<juce::AudioFormatReader> reader;
        for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
        {
            stream->setPosition (start);
            // With false, a format that declines leaves the stream alive for the next one. It may
            // have read some of the header by then, hence the return to the start before each try.
            reader.reset (formats.getKnownFormat (i)->createReaderFor (stream.get(), false));
            if (reader != nullptr)
                stream.release(); // the reader owns it now
        }

        // Lengths above the int range are refused before the casts below. The negated comparison
        // also refuses a NaN rate, which a test for <= 0.0 would let through.
        if (reader == nullptr || reader->numChannels == 0 || reader->lengthInSamples <= 0
            || reader->lengthInSamples > std::numeric_limits<int>::max() || ! (reader->sampleRate > 0.0))
            return {};

        auto audio = std::make_unique<juce::AudioBuffer<float>> ((int) reader->numChannels, (int) reader->lengthInSamples);
        if (! reader->read (audio.get(), 0, audio->getNumSamples(), 0, true, true))
            return {};

        // Written only on success, so after an empty result the caller's value is unchanged.
        sampleRate = reader->sampleRate;
        return audio;
    }
}

fennrow_NoiseModule::fennrow_NoiseModule() : brivane::ModuleBase ("Noise", "Noise") {}

fennrow_NoiseModule::~fennrow_NoiseModule()
{
    while (! sources.empty())
        sources.pop_back();
}

void fennrow_NoiseModule::addNoiseSource (std::unique_ptr<juce::MemoryInputStream> stream)
{
    if (stream == nullptr)
        return;

    double rate = 0.0;
    auto audio = decode (std::move (stream), rate);
    if (audio == nullptr)
    {
        // A stand-in of one silent stereo frame keeps the later recordings at their indices.
        audio = std::make_unique<juce::AudioBuffer<float>> (2, 1);
        audio->clear();
        // The rate has to be above zero even for silence, because prepare turns it into the
        // resampling ratio.
        rate = 44100.0;
    }

    auto entry = std::make_unique<NoiseSourceEntry>();
    entry->sourceSampleRate = rate;
    // The first true copies the samples, so the decoded buffer may go at the end of this function;
    // the second makes it loop.
    entry->memorySource = std::make_unique<juce::MemoryAudioSource> (*audio, true, true);
    // With false the resampler does not own the memory source, which stays with the entry.
    entry->resamplingSource = std::make_unique<juce::ResamplingAudioSource> (entry->memorySource.get(), false, 2);
    sources.push_back (std::move (entry));
}

brivane::ParameterList fennrow_NoiseModule::getParameterList()
{
    const auto& id = moduleInfo.id;
    brivane::ParameterList list;
    list.add (brivane::createBoolParameter (id + "NoisePost", "Noise Post", false));
    list.add (brivane::createChoiceParameter (id + "NoiseSource", "Noise Source", kNoiseSourceNames, 0));
    list.add (brivane::createContinuousParameter (id + "NoiseLevel", "Noise Level", { 0.0f, 1.0f }, 0.0f,
                                                  brivane::ParameterMapping::linear,
                                                  brivane::ParameterUnit::normalisedPercent));
    return list;
}

void fennrow_NoiseModule::prepare (brivane::RenderSpec& spec)
{
    levelRamp.prepare (spec.sampleRate);

    const int blockSize = juce::jmax (0, spec.maximumBlockSize);
    for (auto& entry : sources)
    {
        // The ratio comes first: the resampling source sizes its buffer for it while
        // preparing, and would otherwise grow it on the audio thread at the first block.
        entry->resamplingSource->setResamplingRatio (entry->sourceSampleRate / spec.sampleRate);
        // A 44100 Hz recording in an 88200 Hz chain has a ratio of 0.5: each output sample moves
        // half a sample through the recording.
        entry->memorySource->prepareToPlay (blockSize, spec.sampleRate);
        entry->resamplingSource->prepareToPlay (blockSize, spec.sampleRate);
    }

    // Allocated here so that rendering need not; its length also caps the samples renderNoise
    // makes per block.
    noiseBuffer.setSize (juce::jmax (0, spec.numChannels), blockSize);
    highPass.prepare (spec);
}

void fennrow_NoiseModule::reset()
{
    // The recordings keep their read positions across a reset.
    levelRamp.reset();
    highPass.reset();
}

float fennrow_NoiseModule::levelToGain (float level) noexcept
{
    // Level 0.5 squares to 0.25, about -12 dB, and comes back as 0.25. Level 0.003 squares to
    // 0.000009, below -100 dB, and comes back as exactly 0, the value the early return in
    // renderNoise tests for.
    return juce::Decibels::decibelsToGain (juce::Decibels::gainToDecibels (level * level));
}

void fennrow_NoiseModule::render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info)
{
    const bool post = parameterValue (moduleInfo, noisePost) != 0.0f;
    const int index = (int) parameterValue (moduleInfo, noiseSource);
    const float level = parameterValue (moduleInfo, noiseLevel);

    // A host that gives no position counts as stopped. The ramp and the filter do not advance
    // either.
    if (info.positionInfo == nullptr || ! info.positionInfo->isPlaying)
        return;

    renderNoise (post ? info.auxBuffer : buffer, info, index, level);
}

void fennrow_NoiseModule::renderNoise (juce::AudioBuffer<float>& destination, brivane::RenderInfo& info, int sourceIndex,
                                       float level)
{
    const int n = juce::jmin (info.numSamples, noiseBuffer.getNumSamples());
    if (sources.empty() || n <= 0)
        return;

    levelRamp.setTarget (levelToGain (level));
    highPass.mode = brivane::SVFilter::highPass;
    // The cutoff stays 20 Hz under half the rate. The cap matters only below 562 Hz: at 500 Hz it
    // gives 250 - 20 = 230 instead of 261.
    highPass.cutoff.setTarget (juce::jmin (highPassCutoff, (float) ((int) highPass.getSampleRate() / 2 - 20)));
    highPass.resonance.setTarget (0.0f);

    // Scaled to nothing, the noise adds nothing: at level 0, settled, with the filter at
    // rest, the recording waits where it is, as it does while the transport stops.
    if (! levelRamp.isGliding() && levelRamp.current == 0.0f && levelRamp.target == 0.0f && highPass.isAtRest())
        return;

    // A choice with no recording behind it plays the nearest one: with 5 sources, index 9 plays
    // source 4. Only the chosen recording advances.
    auto& entry = *sources[(size_t) juce::jlimit (0, (int) sources.size() - 1, sourceIndex)];
    entry.resamplingSource->getNextAudioBlock (juce::AudioSourceChannelInfo (&noiseBuffer, 0, n));

    const int channels = noiseBuffer.getNumChannels();
    auto* const* noise = noiseBuffer.getArrayOfWritePointers();
    for (int i = 0; i < n; ++i)
    {
        // One step per sample, shared by the channels; stepping inside the inner loop would give
        // each channel a different gain and shorten the glide.
        const float gain = levelRamp.next();
        for (int c = 0; c < channels; ++c)
            noise[c][i] *= gain;
    }

    // The filter gets a record of its own because n may be smaller than the block's sample count.
    brivane::RenderInfo filterInfo;
    filterInfo.numSamples = n;
    highPass.render (noiseBuffer, filterInfo);

    // The destination may be the side buffer, so its own channel count and length limit the sum.
    for (int c = 0; c < juce::jmin (channels, destination.getNumChannels()); ++c)
        destination.addFrom (c, 0, noiseBuffer, c, 0, juce::jmin (n, destination.getNumSamples()));
}
}
