/*
 * Tests the path of a parameter value between host and screen: curves map a normalised 0..1 value
 * to plain units and back, text functions format it by unit, and the parameters built by the
 * factory join both. Curves and texts are first checked alone against tables, then through juce
 * parameters, where a text has to survive the way through the normalised value. Which curves and
 * formats exist depends on the CoreRevision; leaving it out gives the vintage set. The parameter
 * list and the version and name rules of ProductInfo are checked as well.
 */
#include <core/ModuleInterfaces.h>
#include <core/ParameterFactory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace brivane
{
namespace
{
    struct MapCase
    {
        const char* name;
        MapFunction map;
        MapFunction unmap;
        float start, end, normalised, plain, tolerance;
    };

    class Mappings : public ::testing::TestWithParam<MapCase> {};

    TEST_P (Mappings, CurveAndInverse)
    {
        const auto c = GetParam();
        EXPECT_NEAR (c.map (c.start, c.end, c.normalised), c.plain, c.tolerance) << c.name;
        // The inverse starts from the mapped result and not from plain, so a rounded table value
        // cannot blur this check.
        EXPECT_NEAR (c.unmap (c.start, c.end, c.map (c.start, c.end, c.normalised)), c.normalised, 2.0e-6f) << c.name;
    }

    // On 20..20000 the span is 19980: at 0.5 quadratic gives 20 + 19980 / 4 = 5015, cubic 20 +
    // 19980 / 8 = 2517.5 and synthFilter 20 + 19980 / 32 = 644.375. The log curve rises early and
    // has passed half the span by 0.25. The resampler curve ignores start and end, here 100 and
    // 200, and runs from 44 to 44100; its 1397 at 0.1 lies midway between 44 and 2750.
    INSTANTIATE_TEST_SUITE_P (
        Table, Mappings,
        ::testing::Values (MapCase { "linear", linearMapFunction, linearUnMapFunction, 0, 1, 0.5f, 0.5f, 0 },
                           MapCase { "linear", linearMapFunction, linearUnMapFunction, -12, 12, 0.25f, -6, 0 },
                           MapCase { "quadratic", quadraticMapFunction, quadraticUnMapFunction, 20, 20000, 0.5f, 5015, 0 },
                           MapCase { "cubic", cubicMapFunction, cubicUnMapFunction, 20, 20000, 0.5f, 2517.5f, 1e-3f },
                           MapCase { "synthFilter", synthFilterMapFunction, synthFilterUnmapFunction, 20, 20000, 0.5f, 644.375f, 1e-3f },
                           MapCase { "log", logMapFunction, logUnMapFunction, 20, 20000, 0.0f, 20, 2e-3f },
                           MapCase { "log", logMapFunction, logUnMapFunction, 20, 20000, 0.25f, 12885.41f, 0.01f },
                           MapCase { "log", logMapFunction, logUnMapFunction, 20, 20000, 0.5f, 17618.32f, 0.01f },
                           MapCase { "log", logMapFunction, logUnMapFunction, 20, 20000, 0.75f, 19359.47f, 0.01f },
                           MapCase { "log", logMapFunction, logUnMapFunction, 20, 20000, 1.0f, 20000, 0.01f },
                           MapCase { "resampler", resamplerFilterMapFunction, resamplerFilterUnmapFunction, 100, 200, 0.0f, 44, 0 },
                           MapCase { "resampler", resamplerFilterMapFunction, resamplerFilterUnmapFunction, 100, 200, 0.1f, 1397, 1e-3f },
                           MapCase { "resampler", resamplerFilterMapFunction, resamplerFilterUnmapFunction, 100, 200, 0.2f, 2750, 1e-3f },
                           MapCase { "resampler", resamplerFilterMapFunction, resamplerFilterUnmapFunction, 100, 200, 0.5f, 8250, 2e-3f },
                           MapCase { "resampler", resamplerFilterMapFunction, resamplerFilterUnmapFunction, 100, 200, 0.9f, 33050, 5e-3f },
                           MapCase { "resampler", resamplerFilterMapFunction, resamplerFilterUnmapFunction, 100, 200, 1.0f, 44100, 0 }));

    // Input outside the range is held at the ends in both directions: 1.5 maps to 10 just as 1.0
    // would, and 12 on a range of 0..10 reads as 1.
    TEST (Mappings, ClampsOutsideTheUnitRange)
    {
        EXPECT_EQ (linearMapFunction (0, 10, 1.5f), 10.0f);
        EXPECT_EQ (quadraticMapFunction (0, 10, 1.5f), 10.0f);
        EXPECT_EQ (cubicMapFunction (0, 10, -1.0f), 0.0f);
        EXPECT_EQ (linearUnMapFunction (0, 10, 12.0f), 1.0f);
        EXPECT_EQ (cubicUnMapFunction (0, 10, -3.0f), 0.0f);
        EXPECT_EQ (resamplerFilterUnmapFunction (0, 1, 44100.0f), 1.0f);
        EXPECT_NEAR (resamplerFilterUnmapFunction (0, 1, 2750.0f), 0.2f, 1e-7f);
    }

    TEST (Mappings, RevisionsKnowTheirOwnSets)
    {
        // Value 9 is unknown everywhere; 4 and 5 exist only in the vintage revision.
        const auto unknown = mappingFunctionsFor (static_cast<ParameterMapping> (9));
        // An unknown mapping value yields the linear curve and not a null pointer, so the result
        // can be called without a check.
        EXPECT_EQ (unknown.fromNormalised, &linearMapFunction);

        EXPECT_EQ (mappingFunctionsFor (ParameterMapping::log).fromNormalised, &logMapFunction);
        EXPECT_EQ (mappingFunctionsFor (ParameterMapping::resamplerFilter).toNormalised, &resamplerFilterUnmapFunction);
        // The reverb revision has neither log nor resamplerFilter and falls back to linear, while
        // synthFilter is known to both.
        EXPECT_EQ (mappingFunctionsFor (ParameterMapping::log, CoreRevision::reverb).fromNormalised, &linearMapFunction);
        EXPECT_EQ (mappingFunctionsFor (ParameterMapping::resamplerFilter, CoreRevision::reverb).fromNormalised, &linearMapFunction);
        EXPECT_EQ (mappingFunctionsFor (ParameterMapping::synthFilter, CoreRevision::reverb).fromNormalised, &synthFilterMapFunction);
    }

    struct TextCase
    {
        ParameterUnit unit;
        float value;
        const char* vintage;
        const char* reverb;
    };

    class ValueTexts : public ::testing::TestWithParam<TextCase> {};

    TEST_P (ValueTexts, BothRevisions)
    {
        const auto c = GetParam();
        // The length argument 3 does not shorten the text: 44100 Hz comes out whole.
        EXPECT_EQ (textFunctionFor (c.unit, CoreRevision::vintage) (c.value, 3), juce::String (c.vintage));
        EXPECT_EQ (textFunctionFor (c.unit, CoreRevision::reverb) (c.value, 3), juce::String (c.reverb));
    }

    // Whole-number texts are cut toward zero, so 99.9 % reads 99 and -0.5 % reads 0, while texts
    // with decimals are rounded: 3.26 dB gives 3.3. Larger values show fewer decimals: 0.25 s has
    // three, 0.5 s two and 1 s one. The plus sign of vintage semitones follows the cut value, so
    // 0.9 is 0 without a sign and 1.0 is +1. Unit 12 is unknown and reads like plain.
    INSTANTIATE_TEST_SUITE_P (
        Table, ValueTexts,
        ::testing::Values (TextCase { ParameterUnit::plain, 3.99f, "3", "3" },
                           TextCase { ParameterUnit::plain, -3.99f, "-3", "-3" },
                           TextCase { ParameterUnit::decibel, -6.02f, "-6.0 dB", "-6.0 dB" },
                           TextCase { ParameterUnit::decibel, -0.04f, "-0.0 dB", "-0.0 dB" },
                           TextCase { ParameterUnit::decibel, 3.26f, "3.3 dB", "3.3 dB" },
                           TextCase { ParameterUnit::seconds, 0.25f, "0.250 s", "0.250 s" },
                           TextCase { ParameterUnit::seconds, 0.5f, "0.50 s", "0.50 s" },
                           TextCase { ParameterUnit::seconds, 0.75f, "0.75 s", "0.75 s" },
                           TextCase { ParameterUnit::seconds, 1.0f, "1.0 s", "1.0 s" },
                           TextCase { ParameterUnit::seconds, 2.5f, "2.5 s", "2.5 s" },
                           TextCase { ParameterUnit::milliseconds, 9.5f, "9.5 ms", "9 ms" },
                           TextCase { ParameterUnit::milliseconds, 250.7f, "250 ms", "250 ms" },
                           TextCase { ParameterUnit::hertz, 0.5f, "0.500 Hz", "0.500 Hz" },
                           TextCase { ParameterUnit::hertz, 2.5f, "2.50 Hz", "2.50 Hz" },
                           TextCase { ParameterUnit::hertz, 7.26f, "7.3 Hz", "7.3 Hz" },
                           TextCase { ParameterUnit::hertz, 10.0f, "10 Hz", "10 Hz" },
                           TextCase { ParameterUnit::hertz, 44100.0f, "44100 Hz", "44100 Hz" },
                           TextCase { ParameterUnit::percent, 99.9f, "99 %", "99 %" },
                           TextCase { ParameterUnit::percent, -0.5f, "0 %", "0 %" },
                           TextCase { ParameterUnit::normalisedPercent, 0.5f, "50 %", "50 %" },
                           TextCase { ParameterUnit::normalisedPercent, 0.999f, "99 %", "99 %" },
                           TextCase { ParameterUnit::semitones, 7.0f, "+7 semi", "7" },
                           TextCase { ParameterUnit::semitones, 0.9f, "0 semi", "0" },
                           TextCase { ParameterUnit::semitones, 1.0f, "+1 semi", "1" },
                           TextCase { ParameterUnit::semitones, -12.0f, "-12 semi", "-12" },
                           TextCase { static_cast<ParameterUnit> (12), 4.7f, "4", "4" }));

    TEST (ParameterFactory, ContinuousParameterCarriesCurveTextAndRawDefault)
    {
        auto parameter = createContinuousParameter ("FilterCutoff", "Cutoff", { 20.0f, 20000.0f }, 1000.0f,
                                                    ParameterMapping::quadratic, ParameterUnit::hertz);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (parameter.get());
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), "FilterCutoff");
        EXPECT_EQ (p->getName (100), "Cutoff");
        // The unit is already part of the text, so the label stays empty; a host that appends the
        // label would otherwise show it twice.
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->get(), 1000.0f);
        // There is no snapping and no skew: the bend comes from the mapping functions alone, which
        // give 5015 at 0.5.
        EXPECT_EQ (p->range.interval, 0.0f);
        EXPECT_EQ (p->range.skew, 1.0f);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (0.5f), 5015.0f);
        // getText() takes the normalised value, so 5015 first goes through the inverse curve, and
        // the whole number has to be recovered after that detour.
        EXPECT_EQ (parameter->getText (p->convertTo0to1 (5015.0f), 10), "5015 Hz");

        // Host text is read as its leading number, clamped to the range; a percentage of a
        // 0..1 value as that share.
        EXPECT_EQ (parameter->getText (parameter->getValueForText ("440 Hz"), 10), "440 Hz");
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getValueForText ("90000 Hz")), 20000.0f);
        auto mix = createContinuousParameter ("Mix", "Mix", { 0.0f, 1.0f }, 1.0f, ParameterMapping::linear,
                                              ParameterUnit::normalisedPercent);
        EXPECT_EQ (mix->convertFrom0to1 (mix->getValueForText ("50 %")), 0.5f);
        // 250 % is 2.5 as a share and is clamped to the end of the range.
        EXPECT_EQ (mix->convertFrom0to1 (mix->getValueForText ("250 %")), 1.0f);

        // A default outside the range is passed on unchanged.
        auto odd = createContinuousParameter ("Odd", "Odd", { 0.0f, 1.0f }, 3.0f, ParameterMapping::linear,
                                              ParameterUnit::plain);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat&> (*odd).get(), 3.0f);
    }

    TEST (ParameterFactory, ANaNFromTheHostReadsAsTheRangeStartOnEveryCurve)
    {
        for (const auto mapping : { ParameterMapping::linear, ParameterMapping::quadratic, ParameterMapping::cubic,
                                    ParameterMapping::synthFilter, ParameterMapping::log, ParameterMapping::resamplerFilter })
        {
            auto parameter = createContinuousParameter ("P", "P", { 20.0f, 20000.0f }, 1000.0f, mapping, ParameterUnit::plain);
            auto& p = dynamic_cast<juce::AudioParameterFloat&> (*parameter);
            p.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
            // The expected value comes from the curve at 0 and not from the range start 20, as the
            // resampler curve begins at 44 whatever the range. A NaN that got through would fail
            // here, since it equals nothing.
            EXPECT_EQ (p.get(), p.convertFrom0to1 (0.0f)) << (int) mapping;
            // A valid value after the NaN must still take effect; being above 1000 shows that the
            // default is no longer in place.
            p.setValueNotifyingHost (1.0f);
            EXPECT_EQ (p.get(), p.convertFrom0to1 (1.0f)) << (int) mapping;
            EXPECT_GT (p.get(), 1000.0f) << (int) mapping;
        }
    }

    // Every value a text can show, on the ranges and curves the products use each unit with:
    // its text through the parameter (as a host or an editor asks for it, through the
    // normalised value) is the text of the value itself, and that text read back gives the
    // same text again. Whole units lost to float error showed 150 Hz as "149 Hz".
    struct Steps
    {
        double from, to, step; // every step from `from` up to `to`, both included
    };

    struct ShownValuesCase
    {
        const char* what;
        ParameterUnit unit;
        CoreRevision revision;
        ParameterMapping mapping;
        float start, end;
        // Stretches whose step matches the last digit shown there: vintage milliseconds go by 0.1
        // below 10 and by 1 from 10 on. They have to stay within start and end, because the way
        // through the normalised value clamps.
        std::vector<Steps> shown;
    };

    class ShownValues : public ::testing::TestWithParam<ShownValuesCase> {};

    TEST_P (ShownValues, SurviveTheNormalisedRoundTripInBothDirections)
    {
        const auto& c = GetParam();
        const auto parameter = createContinuousParameter ("P", "P", { c.start, c.end }, c.start, c.mapping, c.unit, c.revision);
        // Formats a value directly, without any curve, and so gives the reference for both ways
        // through the parameter.
        const auto toText = textFunctionFor (c.unit, c.revision);

        // Mismatches are collected and not asserted one by one, as a case can hold nearly 22000
        // values; the message below is cut to 400 characters.
        juce::StringArray wrong;
        int count = 0;
        for (const auto& steps : c.shown)
        {
            // Rounded, since a quotient such as (0.999 - 0.05) / 0.001 may come out just below
            // 949, and truncation would then lose the last value.
            const auto n = (int) std::llround ((steps.to - steps.from) / steps.step);
            for (int i = 0; i <= n; ++i, ++count)
            {
                // Multiplying from the start keeps the error to one product; adding step again and
                // again would pile it up over thousands of values.
                const auto value = (float) (steps.from + i * steps.step);
                const auto text = toText (value, 100);
                const auto shown = parameter->getText (parameter->convertTo0to1 (value), 100);
                const auto readBack = parameter->getText (parameter->getValueForText (text), 100);
                if (shown != text || readBack != text)
                    wrong.add (juce::String (value, 4) + ": \"" + text + "\" shown as \"" + shown + "\", read back as \"" + readBack + "\"");
            }
        }
        // With no stretches at all, wrong would be empty too and the case would pass without
        // testing anything.
        EXPECT_GT (count, 0);
        EXPECT_TRUE (wrong.isEmpty()) << c.what << ": " << wrong.size() << " of " << count << ", first "
                                      << wrong.joinIntoString ("; ").substring (0, 400);
    }

    const auto vintage = CoreRevision::vintage;
    const auto reverb = CoreRevision::reverb;
    // The resampler case begins at 45, the first whole hertz above 44.1. Where the precision
    // changes inside a range, the stretches split at that point: hertz goes by 0.001 below 1, by
    // 0.01 below 5, by 0.1 below 10 and by 1 from there.
    INSTANTIATE_TEST_SUITE_P (
        PerUnit, ShownValues,
        ::testing::Values (
            ShownValuesCase { "hertz, equaliser", ParameterUnit::hertz, reverb, ParameterMapping::synthFilter, 20, 20000, { { 20, 20000, 1 } } },
            ShownValuesCase { "hertz, pass filters", ParameterUnit::hertz, reverb, ParameterMapping::synthFilter, 10, 22000, { { 10, 22000, 1 } } },
            ShownValuesCase { "hertz, resampler", ParameterUnit::hertz, vintage, ParameterMapping::resamplerFilter, 44.1f, 44100,
                              { { 45, 44100, 1 } } },
            ShownValuesCase { "hertz, log, decimals", ParameterUnit::hertz, vintage, ParameterMapping::log, 0.05f, 20,
                              { { 0.05, 0.999, 0.001 }, { 1, 4.99, 0.01 }, { 5, 9.9, 0.1 }, { 10, 20, 1 } } },
            ShownValuesCase { "hertz, rate", ParameterUnit::hertz, reverb, ParameterMapping::quadratic, 0.05f, 5,
                              { { 0.05, 0.999, 0.001 }, { 1, 5, 0.01 } } },
            ShownValuesCase { "normalised percent", ParameterUnit::normalisedPercent, reverb, ParameterMapping::linear, 0, 1,
                              { { 0, 1, 0.01 } } },
            ShownValuesCase { "normalised percent, both ways", ParameterUnit::normalisedPercent, vintage, ParameterMapping::linear, -1, 1,
                              { { -1, 1, 0.01 } } },
            ShownValuesCase { "milliseconds", ParameterUnit::milliseconds, reverb, ParameterMapping::linear, 0, 250, { { 0, 250, 1 } } },
            ShownValuesCase { "milliseconds, decimals", ParameterUnit::milliseconds, vintage, ParameterMapping::cubic, 0, 2000,
                              { { 0, 9.9, 0.1 }, { 10, 2000, 1 } } },
            ShownValuesCase { "decibel", ParameterUnit::decibel, reverb, ParameterMapping::linear, -10, 10, { { -10, 10, 0.1 } } },
            ShownValuesCase { "seconds", ParameterUnit::seconds, vintage, ParameterMapping::quadratic, 0, 30,
                              { { 0, 0.499, 0.001 }, { 0.5, 0.99, 0.01 }, { 1, 30, 0.1 } } },
            ShownValuesCase { "percent", ParameterUnit::percent, vintage, ParameterMapping::cubic, 0, 100, { { 0, 100, 1 } } },
            ShownValuesCase { "semitones", ParameterUnit::semitones, vintage, ParameterMapping::linear, -24, 24, { { -24, 24, 1 } } },
            ShownValuesCase { "plain", ParameterUnit::plain, vintage, ParameterMapping::synthFilter, 0, 10000, { { 0, 10000, 1 } } }),
        [] (const ::testing::TestParamInfo<ShownValuesCase>& info)
        {
            // GoogleTest needs unique test names made of letters, digits and underscores. Commas
            // are dropped and blanks become underscores, so "hertz, log, decimals" turns into
            // hertz_log_decimals; two cases must not differ only in dropped characters such as
            // digits or capitals.
            return juce::String (info.param.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz ").replaceCharacter (' ', '_').toStdString();
        });

    TEST (ParameterFactory, RevisionChoosesMillisecondTextAndMappings)
    {
        auto vintage = createContinuousParameter ("T", "T", { 0.0f, 100.0f }, 9.5f, ParameterMapping::log, ParameterUnit::milliseconds);
        auto reverb = createContinuousParameter ("T", "T", { 0.0f, 100.0f }, 9.5f, ParameterMapping::log, ParameterUnit::milliseconds,
                                                 CoreRevision::reverb);
        // getValue() is normalised, so 9.5 passes through the log curve and back before it is
        // formatted.
        EXPECT_EQ (vintage->getText (vintage->getValue(), 10), "9.5 ms");
        EXPECT_EQ (reverb->getText (reverb->getValue(), 10), "9 ms");
        EXPECT_NEAR (vintage->convertFrom0to1 (0.5f), logMapFunction (0.0f, 100.0f, 0.5f), 1e-4f);
        EXPECT_FLOAT_EQ (reverb->convertFrom0to1 (0.5f), 50.0f); // log falls back to linear
    }

    TEST (ParameterFactory, ChoiceAndBoolUseFrameworkTexts)
    {
        auto choice = createChoiceParameter ("Mode", "Mode", { "Tube", "Drive" }, 1);
        EXPECT_EQ (choice->getCurrentValueAsText(), "Drive");
        // The text is turned into a normalised value, which converts back to the index of the
        // choice: Tube is 0.
        EXPECT_EQ (choice->convertFrom0to1 (choice->getValueForText ("Tube")), 0.0f);
        EXPECT_EQ (choice->getLabel(), "");

        auto toggle = createBoolParameter ("On", "On", true);
        EXPECT_EQ (toggle->getValue(), 1.0f);
        EXPECT_EQ (toggle->getDefaultValue(), 1.0f);
    }

    TEST (ParameterList, KeepsOrderAndOwnsItsParameters)
    {
        ParameterList list;
        // B, A, C is neither ascending nor descending, so sorting either way would show in the
        // joined ids. The created parameters have no other owner, so the list has to keep them
        // alive for the loop.
        list.add (createBoolParameter ("B", "B", false));
        list.add (createBoolParameter ("A", "A", false));
        list.add (createBoolParameter ("C", "C", false));

        juce::StringArray ids;
        for (auto& p : list)
            ids.add (p->getParameterID());
        EXPECT_EQ (ids.joinIntoString (","), "B,A,C");
    }

    struct VersionCase
    {
        const char* text;
        int major, minor, patch;
    };

    class VersionNumberRule : public ::testing::TestWithParam<VersionCase> {};

    TEST_P (VersionNumberRule, FirstThreeDotTokensReadAsAtoi)
    {
        const auto c = GetParam();
        ProductInfo info;
        info.setVersion (c.text);
        EXPECT_EQ (info.version, juce::String (c.text));
        EXPECT_EQ (info.versionMajor, c.major);
        EXPECT_EQ (info.versionMinor, c.minor);
        EXPECT_EQ (info.versionPatch, c.patch);
    }

    // An empty token counts as 0 and keeps its place, so 1..3 gives 1, 0, 3; tokens past the third
    // are ignored. A leading blank or sign is accepted, and letters after the digits end the
    // number. A dot inside double quotes does not split: the quoted 1.2 is one token, which begins
    // with a quote and so reads as 0. Too large a number stops at 2147483647, the highest 32-bit
    // int.
    INSTANTIATE_TEST_SUITE_P (Table, VersionNumberRule,
                              ::testing::Values (VersionCase { "1.0.0", 1, 0, 0 },
                                                 VersionCase { "2", 2, 0, 0 },
                                                 VersionCase { "", 0, 0, 0 },
                                                 VersionCase { "1..3", 1, 0, 3 },
                                                 VersionCase { "1.2.3.4", 1, 2, 3 },
                                                 VersionCase { "beta.2", 0, 2, 0 },
                                                 VersionCase { " 7.-2.+3rc", 7, -2, 3 },
                                                 VersionCase { "\"1.2\".3", 0, 3, 0 },
                                                 VersionCase { "99999999999.1.1", 2147483647, 1, 1 }));

    TEST (ProductInfo, FullNameIsCompanyBlankProduct)
    {
        ProductInfo info;
        info.company = "Brivane";
        info.product = "Halcyra Velk";
        EXPECT_EQ (info.fullProductName(), "Brivane Halcyra Velk");
        info.product = {};
        // The blank is added even when the product is empty, so the name then ends in one.
        EXPECT_EQ (info.fullProductName(), "Brivane ");

        info.product = "Brivane Fennrow";
        // A product that already starts with the company is returned as it stands, so the company
        // does not appear twice.
        EXPECT_EQ (info.qualifiedProductName(), "Brivane Fennrow");
        info.product = "Halcyra Velk";
        info.revision = CoreRevision::reverb;
        // With the reverb revision and a product lacking the company, the company and a blank go
        // in front.
        EXPECT_EQ (info.qualifiedProductName(), "Brivane Halcyra Velk");
    }
}
}
