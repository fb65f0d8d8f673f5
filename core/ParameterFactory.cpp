#include "ParameterFactory.h"

#include <cmath>
#include <limits>

namespace brivane
{
namespace
{
    float clamp01 (float x) { return juce::jlimit (0.0f, 1.0f, x); }

    // Truncation toward zero, kept inside the 32-bit range (NaN shows as 0).
    int truncatedInteger (float v)
    {
        if (std::isnan (v))
            return 0;
        if (v >= 2147483648.0f)
            return std::numeric_limits<int>::max();
        if (v <= -2147483648.0f)
            return std::numeric_limits<int>::min();
        return (int) v;
    }

    // Every value a host or an editor shows has passed through its normalised form (plain
    // to 0..1 and back, in single precision), which can bring it back a few units of the
    // last float digit short: 149.99995 for 150. Truncation and the choice between decimal
    // forms therefore take a value within that error of the next whole number (or of a
    // limit) as that number, so the text is that of the value the parameter holds; values
    // that really lie between two shown digits keep theirs. The error grows with the
    // value's size, with a small floor for values near zero in a wide range.
    float movedPastFloatError (float v)
    {
        return v + std::copysign (std::abs (v) * 0x1p-20f + 1.0e-4f, v);
    }

    int shownInteger (float v) { return truncatedInteger (movedPastFloatError (v)); }
    bool below (float v, float limit) { return movedPastFloatError (v) < limit; }

    juce::String fixed (float v, int decimals) { return juce::String (v, decimals); }

    // e^-4 in single precision and one minus it: the log curve runs from start to end
    // as start + (end - start) (1 - e^(-4x)) / (1 - e^-4).
    constexpr float logBase = 0.018315639f;
    constexpr double logSpan = 0.981684360653162;

    float logScale (float start, float end) { return (float) ((double) (end - start) / logSpan); }

    // The resampler-filter curve ignores the range and joins fixed points.
    constexpr float resamplerX[] { 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f };
    constexpr float resamplerY[] { 44.0f, 2750.0f, 5500.0f, 11000.0f, 22000.0f, 44100.0f };
}

float linearMapFunction (float s, float e, float x)      { return s + (e - s) * clamp01 (x); }
float quadraticMapFunction (float s, float e, float x)   { return s + std::min (x * x, 1.0f) * (e - s); }
float cubicMapFunction (float s, float e, float x)       { return s + (e - s) * clamp01 (std::pow (x, 3.0f)); }
float synthFilterMapFunction (float s, float e, float x) { return s + (e - s) * clamp01 (std::pow (x, 5.0f)); }

float logMapFunction (float s, float e, float x)
{
    const float d = logScale (s, e);
    return (s + d) - std::pow (logBase, x) * d;
}

float resamplerFilterMapFunction (float, float, float x)
{
    const double xd = x;
    const int segment = xd >= 0.8 ? 4 : xd >= 0.6 ? 3 : xd >= 0.4 ? 2 : xd >= 0.2 ? 1 : 0;
    const float width = resamplerX[segment + 1] - resamplerX[segment];
    return resamplerY[segment] + (x - resamplerX[segment]) * (resamplerY[segment + 1] - resamplerY[segment]) / width;
}

namespace
{
    float proportion (float s, float e, float v) { return (juce::jlimit (s, e, v) - s) / (e - s); }
}

float linearUnMapFunction (float s, float e, float v)       { return proportion (s, e, v); }
float quadraticUnMapFunction (float s, float e, float v)    { return std::sqrt (proportion (s, e, v)); }
float cubicUnMapFunction (float s, float e, float v)        { return std::pow (proportion (s, e, v), 0.33333334f); }
float synthFilterUnmapFunction (float s, float e, float v)  { return std::pow (proportion (s, e, v), 0.2f); }

float logUnMapFunction (float s, float e, float v)
{
    const float d = logScale (s, e);
    return std::log ((s + d - v) / d) * -0.25f;
}

float resamplerFilterUnmapFunction (float, float, float v)
{
    const int segment = v >= 22000.0f ? 4 : v >= 11000.0f ? 3 : v >= 5500.0f ? 2 : v >= 2750.0f ? 1 : 0;
    const float width = resamplerX[segment + 1] - resamplerX[segment];
    return resamplerX[segment] + (v - resamplerY[segment]) * width / (resamplerY[segment + 1] - resamplerY[segment]);
}

juce::String parameterValueToText (float v, int)
{
    return juce::String (shownInteger (v));
}

juce::String parameterValueToDecibelText (float v, int)
{
    return (v < 0.0f ? "-" : "") + fixed (std::abs (v), 1) + " dB";
}

juce::String parameterValueToSecondsText (float v, int)
{
    const int decimals = below (v, 0.5f) ? 3 : below (v, 1.0f) ? 2 : 1;
    return fixed (v, decimals) + " s";
}

juce::String parameterValueToMsText (float v, int)
{
    return (below (v, 10.0f) ? fixed (v, 1) : juce::String (shownInteger (v))) + " ms";
}

juce::String reverbParameterValueToMsText (float v, int)
{
    return juce::String (shownInteger (v)) + " ms";
}

juce::String parameterValueToHzText (float v, int)
{
    if (below (v, 1.0f))  return fixed (v, 3) + " Hz";
    if (below (v, 5.0f))  return fixed (v, 2) + " Hz";
    if (below (v, 10.0f)) return fixed (v, 1) + " Hz";
    return juce::String (shownInteger (v)) + " Hz";
}

juce::String parameterValueToPercentText (float v, int)
{
    return juce::String (shownInteger (v)) + " %";
}

juce::String parameterValueToNormalisedPercentText (float v, int)
{
    const float percent = v * 100.0f;
    return juce::String (shownInteger (percent)) + " %";
}

juce::String parameterValueToSemitonesText (float v, int)
{
    const int semitones = shownInteger (v);
    return (semitones > 0 ? "+" : "") + juce::String (semitones) + " semi";
}

float normalisedPercentTextToValue (const juce::String& text)
{
    return text.getFloatValue() / 100.0f;
}

MappingFunctions mappingFunctionsFor (ParameterMapping mapping, CoreRevision revision)
{
    // The reverb revision stops at synthFilter; anything else is linear.
    const int known = revision == CoreRevision::reverb ? 3 : 5;
    const int value = (int) mapping;

    switch (value <= known ? value : -1)
    {
        case (int) ParameterMapping::quadratic:       return { quadraticMapFunction, quadraticUnMapFunction };
        case (int) ParameterMapping::cubic:           return { cubicMapFunction, cubicUnMapFunction };
        case (int) ParameterMapping::synthFilter:     return { synthFilterMapFunction, synthFilterUnmapFunction };
        case (int) ParameterMapping::log:             return { logMapFunction, logUnMapFunction };
        case (int) ParameterMapping::resamplerFilter: return { resamplerFilterMapFunction, resamplerFilterUnmapFunction };
        default:                                      return { linearMapFunction, linearUnMapFunction };
    }
}

TextFunction textFunctionFor (ParameterUnit unit, CoreRevision revision)
{
    // The reverb revision stops at normalisedPercent; anything else is plain.
    const bool reverb = revision == CoreRevision::reverb;
    const int known = reverb ? 6 : 7;
    const int value = (int) unit;

    switch (value <= known ? value : -1)
    {
        case (int) ParameterUnit::decibel:           return parameterValueToDecibelText;
        case (int) ParameterUnit::seconds:           return parameterValueToSecondsText;
        case (int) ParameterUnit::milliseconds:      return reverb ? reverbParameterValueToMsText : parameterValueToMsText;
        case (int) ParameterUnit::hertz:             return parameterValueToHzText;
        case (int) ParameterUnit::percent:           return parameterValueToPercentText;
        case (int) ParameterUnit::normalisedPercent: return parameterValueToNormalisedPercentText;
        case (int) ParameterUnit::semitones:         return parameterValueToSemitonesText;
        default:                                     return parameterValueToText;
    }
}

std::unique_ptr<juce::RangedAudioParameter> createContinuousParameter (juce::String parameterId,
                                                                        juce::String name,
                                                                        juce::Range<float> range,
                                                                        float defaultValue,
                                                                        ParameterMapping mapping,
                                                                        ParameterUnit unit,
                                                                        CoreRevision revision)
{
    const auto functions = mappingFunctionsFor (mapping, revision);
    // A host may send a NaN, which no mapping and no limit stops: it reads as the range's
    // start, or it would stay in the modules' filters and ramps for good.
    juce::NormalisableRange<float> normalisable (
        range.getStart(), range.getEnd(),
        [fromNormalised = functions.fromNormalised] (float start, float end, float normalised)
        { return fromNormalised (start, end, std::isnan (normalised) ? 0.0f : normalised); },
        functions.toNormalised);

    const auto toText = textFunctionFor (unit, revision);
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ({})
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withStringFromValueFunction ([toText] (float v, int length) { return toText (v, length); });

    // Other texts are read by their leading number; a percentage shown for a 0..1 value is
    // read back as that share.
    if (toText == parameterValueToNormalisedPercentText)
        attributes = attributes.withValueFromStringFunction (normalisedPercentTextToValue);

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterId },
                                                        name, std::move (normalisable), defaultValue, attributes);
}

std::unique_ptr<juce::RangedAudioParameter> createChoiceParameter (juce::String parameterId,
                                                                    juce::String name,
                                                                    juce::StringArray choices,
                                                                    int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { parameterId }, name, choices, defaultIndex,
                                                         juce::AudioParameterChoiceAttributes().withLabel ({}));
}

std::unique_ptr<juce::RangedAudioParameter> createBoolParameter (juce::String parameterId,
                                                                  juce::String name,
                                                                  bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId }, name, defaultValue,
                                                       juce::AudioParameterBoolAttributes().withLabel ({}));
}
}
