/*
 * Turns four parameters into settings for a resampler and an optional high-pass, which work on the
 * block one after the other. prepare must run before the first render: it readies both and
 * publishes the latency, which render then refreshes at the start of each block.
 */
#include "fennrow_ResamplerModule.h"
#include "ParameterValue.h"

namespace fennrow
{
fennrow_ResamplerModule::fennrow_ResamplerModule() : brivane::ModuleBase ("Resampler", "Resampler") {}

brivane::ParameterList fennrow_ResamplerModule::getParameterList()
{
    const auto& id = moduleInfo.id;
    brivane::ParameterList list;
    // The other methods read these by position, 0 to 3 in the order added here, so a new parameter
    // belongs at the end.
    list.add (brivane::createContinuousParameter (id + "SampleRate", "Resample Freq", { 44.1f, 44100.0f }, 44100.0f,
                                                  brivane::ParameterMapping::resamplerFilter,
                                                  brivane::ParameterUnit::hertz));
    list.add (brivane::createBoolParameter (id + "PreFilter", "Pre Filter", true));
    list.add (brivane::createBoolParameter (id + "PostFilter", "Post Filter", true));
    list.add (brivane::createBoolParameter (id + "HighPassFilter", "HPF", false));
    return list;
}

void fennrow_ResamplerModule::updateLatency() noexcept
{
    moduleInfo.latencyInSamples = (std::int32_t) resampler.getLatencyInSamples();
}

void fennrow_ResamplerModule::prepare (brivane::RenderSpec& spec)
{
    // The filters are designed in prepare for the frequency the first block will ask for.
    if (const float rate = parameterValue (moduleInfo, 0); rate > 0.0f)
        resampler.filterFrequency = rate * 0.5f;
    resampler.prepare (spec);
    highPass.prepare (spec);
    // Known once the oversampler is prepared: the host can be told before the first block.
    updateLatency();
}

void fennrow_ResamplerModule::reset()
{
    resampler.reset();
    highPass.reset();
}

void fennrow_ResamplerModule::render (juce::AudioBuffer<float>& buffer, brivane::RenderInfo& info)
{
    updateLatency();

    const float rate = parameterValue (moduleInfo, 0);
    resampler.targetRate = (double) rate;
    // Half the hold rate is its Nyquist frequency: a rate of 8000 Hz puts both low-passes at 4000
    // Hz.
    resampler.filterFrequency = rate * 0.5f;
    resampler.preFilterOn = parameterValue (moduleInfo, 1) != 0.0f;
    resampler.postFilterOn = parameterValue (moduleInfo, 2) != 0.0f;
    resampler.render (buffer, info);

    if (parameterValue (moduleInfo, 3) != 0.0f)
    {
        // Below a processing rate of 388 Hz the cutoff stays under the Nyquist frequency.
        const double sampleRate = highPass.getSampleRate();
        // At 300 Hz the cutoff is 150 - 20 = 130. At 388 Hz the formula would give 194 - 20 = 174,
        // the fixed cutoff, so the two cases meet without a jump.
        const float cutoff = sampleRate < 388.0 ? (float) ((int) sampleRate / 2 - 20) : highPassCutoff;
        highPass.mode = brivane::SVFilter::highPass;
        highPass.cutoff.setTarget (cutoff);
        highPass.resonance.setTarget (0.0f);
        highPass.render (buffer, info);
    }
}
}
