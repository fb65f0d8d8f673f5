#pragma once

#include <core/CoreRevision.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace brivane
{
    // How a normalised value (0 to 1) maps to a parameter's plain value.
    // The numeric values are fixed: callers may pass any of them, and unknown
    // values fall back to linear. The reverb revision knows only 0 to 3.
    enum class ParameterMapping : int
    {
        linear = 0,
        quadratic = 1,
        cubic = 2,
        synthFilter = 3,
        log = 4,
        resamplerFilter = 5
    };

    // How a plain value is shown. Unknown values fall back to plain.
    // The reverb revision knows only 0 to 6.
    enum class ParameterUnit : int
    {
        plain = 0,
        decibel = 1,
        seconds = 2,
        milliseconds = 3,
        hertz = 4,
        percent = 5,
        normalisedPercent = 6,
        semitones = 7
    };

    // A module's own parameters, in the order they appear in its group.
    class ParameterList
    {
    public:
        void add (std::unique_ptr<juce::RangedAudioParameter> parameter)
        {
            parameters.push_back (std::move (parameter));
        }

        std::size_t size() const noexcept { return parameters.size(); }
        auto begin() noexcept { return parameters.begin(); }
        auto end() noexcept { return parameters.end(); }
        auto begin() const noexcept { return parameters.begin(); }
        auto end() const noexcept { return parameters.end(); }

        std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    };

    // Parameter factory. The revision selects the mapping and unit sets and the
    // millisecond text of the revision the product carries.
    std::unique_ptr<juce::RangedAudioParameter> createContinuousParameter (juce::String parameterId,
                                                                            juce::String name,
                                                                            juce::Range<float> range,
                                                                            float defaultValue,
                                                                            ParameterMapping mapping,
                                                                            ParameterUnit unit,
                                                                            CoreRevision revision = CoreRevision::vintage);

    std::unique_ptr<juce::RangedAudioParameter> createChoiceParameter (juce::String parameterId,
                                                                        juce::String name,
                                                                        juce::StringArray choices,
                                                                        int defaultIndex);

    std::unique_ptr<juce::RangedAudioParameter> createBoolParameter (juce::String parameterId,
                                                                      juce::String name,
                                                                      bool defaultValue);

    // Curves: (range start, range end, normalised) -> plain, and (start, end, plain) -> normalised.
    float linearMapFunction (float start, float end, float normalised);
    float linearUnMapFunction (float start, float end, float value);
    float quadraticMapFunction (float start, float end, float normalised);
    float quadraticUnMapFunction (float start, float end, float value);
    float cubicMapFunction (float start, float end, float normalised);
    float cubicUnMapFunction (float start, float end, float value);
    float synthFilterMapFunction (float start, float end, float normalised);
    float synthFilterUnmapFunction (float start, float end, float value);
    float logMapFunction (float start, float end, float normalised);
    float logUnMapFunction (float start, float end, float value);
    float resamplerFilterMapFunction (float start, float end, float normalised);
    float resamplerFilterUnmapFunction (float start, float end, float value);

    // Value texts: (plain value, maximum length, ignored) -> text.
    juce::String parameterValueToText (float value, int maximumLength);
    juce::String parameterValueToDecibelText (float value, int maximumLength);
    juce::String parameterValueToSecondsText (float value, int maximumLength);
    juce::String parameterValueToMsText (float value, int maximumLength);
    juce::String parameterValueToHzText (float value, int maximumLength);
    juce::String parameterValueToPercentText (float value, int maximumLength);
    juce::String parameterValueToNormalisedPercentText (float value, int maximumLength);
    juce::String parameterValueToSemitonesText (float value, int maximumLength);

    // The reverb revision's millisecond text: always the truncated integer.
    juce::String reverbParameterValueToMsText (float value, int maximumLength);

    // Text to value for the normalised-percent unit: the leading number over 100, so that
    // "50 %" reads as 0.5 (other units read the leading number itself).
    float normalisedPercentTextToValue (const juce::String& text);

    using MapFunction = float (*) (float, float, float);
    using TextFunction = juce::String (*) (float, int);

    struct MappingFunctions
    {
        MapFunction fromNormalised;
        MapFunction toNormalised;
    };

    // The functions a revision installs for a mapping or unit value (unknown values
    // give linear and plain).
    MappingFunctions mappingFunctionsFor (ParameterMapping mapping, CoreRevision revision = CoreRevision::vintage);
    TextFunction textFunctionFor (ParameterUnit unit, CoreRevision revision = CoreRevision::vintage);
}
