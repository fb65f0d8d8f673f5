/*
 * Drives a whole processor as a host would: prepare, parameter changes, then audio block by block
 * with a scripted play head and a hand-moved clock. run works on the calling thread and collects
 * the output, while AudioThread keeps sending silence from a second thread until it is destroyed.
 */
#include "ProcessorHarness.h"

#include <support/Signals.h>

namespace revalo::test
{
void ScriptedPlayHead::set (double bpm, juce::int64 timeInSamples, bool playing)
{
    // Starting from an empty PositionInfo means that nothing from an earlier call carries over.
    PositionInfo info;
    info.setBpm (bpm);
    info.setTimeInSamples (timeInSamples);
    info.setIsPlaying (playing);
    position = info;
}

std::unique_ptr<BrivaneRevaloAudioProcessor> ProcessorFixture::makeProcessor()
{
    // The lambda reads now through the fixture at each call, so the processor must not outlive the
    // fixture.
    return std::make_unique<BrivaneRevaloAudioProcessor> ([this] { return now; });
}

void ProcessorFixture::prepare (double sampleRate, int blockSize)
{
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

void ProcessorFixture::setPlain (BrivaneRevaloAudioProcessor& p, const juce::String& id, float plain)
{
    // A failed ASSERT leaves only this function; the calling test goes on.
    auto* parameter = p.parameters.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

juce::AudioBuffer<float> ProcessorFixture::run (BrivaneRevaloAudioProcessor& p, const juce::AudioBuffer<float>& input,
                                                int blockSize)
{
    const auto channels = juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (p.getTotalNumOutputChannels(), input.getNumSamples());
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, input.getNumSamples() - start);
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and 488.
        // Clearing keeps the previous output out of channels the input doesn't fill.
        block.setSize (channels, n, false, false, true);
        block.clear();
        for (int c = 0; c < input.getNumChannels(); ++c)
            block.copyFrom (c, 0, input, c, start, n);
        p.processBlock (block, midi);
        for (int c = 0; c < output.getNumChannels(); ++c)
            output.copyFrom (c, start, block, c, 0, n);
    }
    return output;
}

juce::AudioBuffer<float> noiseBuffer (int channels, int numSamples, unsigned seed)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
    {
        const auto samples = brivane::test::noise ((size_t) numSamples, seed + (unsigned) c, 0.5f);
        buffer.copyFrom (c, 0, samples.data(), numSamples);
    }
    return buffer;
}

AudioThread::AudioThread (juce::AudioProcessor& processor, int blockSize)
    : thread ([this, &processor, blockSize]
      {
          juce::AudioBuffer<float> buffer (2, blockSize);
          juce::MidiBuffer midi;
          while (! stop)
          {
              buffer.clear();
              processor.processBlock (buffer, midi);
          }
      })
{
}

AudioThread::~AudioThread()
{
    // The loop looks at stop between blocks, so join waits for the current block to end. The
    // processor must live until then.
    stop = true;
    thread.join();
}
}
