/*
 * Checks the processor's parameters: their declared table, the frequency and fade-time
 * conversions, their way into the audio chain, and non-finite input. A value set with setPlain is
 * looked for in the chain after reset() or after a processed block, so the tests do one of these
 * before they check it. Whether a fade is running is read from enableGain, and non-finite input is
 * judged by the parameter values and by the finiteness of the output.
 */
#include "ProcessorHarness.h"

#include <products/revalo/RevaloParameterIds.h>
#include <support/HostileInput.h>
#include <support/Signals.h>

using namespace revalo::test;

namespace
{
    // One expected parameter. The id is held by address, so the table does not copy a string that
    // another file's globals may not have built yet.
    struct ParameterRow
    {
        const juce::String* id;
        const char* name;
        float normalisedDefault;
        const char* text;
        const char* label;
    };

    // Row order is part of the test, as row i is compared with parameter i. For a choice the
    // normalised default is its index over the count less one: "1 Bar" is index 5 of 9, so 5/8,
    // and "1/2" is index 4 of 10, so 4/9.
    const ParameterRow table[] {
        { &kParamSmooth,    "Smooth",      0.5f,        "0",       "%" },
        { &kParamMix,       "Mix",         1.0f,        "100",     "%" },
        { &kParamLoop,      "Loop",        5.0f / 8.0f, "1 Bar",   "" },
        { &kParamMode,      "Mode",        0.5f,        "2x",      "" },
        { &kParamFadeIn,    "Fade In",     4.0f / 9.0f, "1/2",     "" },
        { &kParamFadeOut,   "Fade Out",    4.0f / 9.0f, "1/2",     "" },
        { &kParamSplitLow,  "Split Low",   0.0f,        "20.0",    "Hz" },
        { &kParamSplitHigh, "Split High",  1.0f,        "20000.0", "Hz" },
        { &kParamBandSolo,  "Band - Solo", 0.0f,        "Off",     "" },
        { &kParamPower,     "Power",       1.0f,        "On",      "" },
    };
}

TEST_F (ProcessorFixture, TenParametersInOrderWithDefaultsTextsAndVersionHint)
{
    const auto& parameters = processor->getParameters();
    // Stops here on another count, since the loop below indexes ten rows and ten parameters.
    ASSERT_EQ (parameters.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        const auto& row = table[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), *row.id);
        EXPECT_EQ (p->getVersionHint(), 1) << row.name;
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_NEAR (p->getDefaultValue(), row.normalisedDefault, 1.0e-6f) << row.name;
        EXPECT_EQ (p->getCurrentValueAsText(), row.text) << row.name;
        EXPECT_EQ (p->getLabel(), row.label) << row.name;
    }

    EXPECT_EQ (processor->parameters.state.getType().toString(), "brivane_revalo");
    EXPECT_EQ (processor->getProductIdentifier(), "brivane_revalo");
    EXPECT_EQ (processor->presetModel->extension, "brivane");
    EXPECT_EQ (processor->presetModel->getCurrentPresetPath(),
               processor->presetModel->getPresetFolder().getChildFile ("Default.brivane").getFullPathName());
}

TEST (RevaloFrequencyRange, LogarithmicWithATenthOfAHertzGrid)
{
    const auto range = BrivaneRevaloAudioProcessor::getFrequencyRange (20.0f, 20000.0f, 0.1f);
    // The middle of a logarithmic range is the geometric mean: the square root of 20 x 20000 =
    // 400000 is 632.456.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 632.456f, 0.01f);
    EXPECT_NEAR (range.convertFrom0to1 (0.0f), 20.0f, 1.0e-4f);
    EXPECT_NEAR (range.convertFrom0to1 (1.0f), 20000.0f, 0.1f);
    // Frequencies beyond either end are held at 0 or 1 instead of running past them.
    EXPECT_EQ (range.convertTo0to1 (10.0f), 0.0f);
    EXPECT_EQ (range.convertTo0to1 (30000.0f), 1.0f);
    EXPECT_NEAR (range.convertTo0to1 (632.456f), 0.5f, 1.0e-5f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (20.04f), 20.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (20.06f), 20.1f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (30000.0f), 20000.0f);
    EXPECT_EQ (range.interval, 0.1f);
    // The skew is carried along but does not shape the conversion: 0.25 on its own would put the
    // middle at 20 + 19980 x 0.5^4 = 1268.75 Hz, not 632.456.
    EXPECT_EQ (range.skew, 0.25f);
}

TEST (RevaloFadeTimes, ChoicesAt120Bpm)
{
    // At 120 BPM a beat lasts 0.5 s, so "1/2" (choice 4) is two beats or 1 s, and "16 Bars"
    // (choice 9) is 64 beats or 32 s. From choice 1 on, each time is twice the one before.
    const float expected[] { 0.0f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f };
    for (int choice = 0; choice < 10; ++choice)
        EXPECT_EQ (BrivaneRevaloAudioProcessor::fadeChoiceSeconds (choice, 120.0), expected[choice]) << choice;
    // An index past the last choice gives the time of choice 5, one bar, instead of reading beyond
    // the table.
    EXPECT_EQ (BrivaneRevaloAudioProcessor::fadeChoiceSeconds (10, 120.0), 2.0f);
}

// Each parameter reaches its setting in the chain, unscaled where the chain takes it so.
TEST_F (ProcessorFixture, ParametersDriveTheChain)
{
    prepare (44100.0, 512);
    auto& chain = processor->revaloProcessor;
    auto& stage = chain.playbackRateStage;

    setPlain (kParamSmooth, -100.0f);
    setPlain (kParamSplitLow, 5000.0f); // above the high edge: taken as it comes
    setPlain (kParamSplitHigh, 1000.0f);
    setPlain (kParamBandSolo, 1.0f);
    setPlain (kParamMode, 2.0f);
    setPlain (kParamFadeIn, 9.0f);
    setPlain (kParamFadeOut, 0.0f);
    // Brings the new values into the chain without processing a block.
    processor->reset();

    EXPECT_EQ (stage.smoothingAmount.getTargetValue(), -100.0f);
    EXPECT_EQ (stage.getSplitLowFrequency(), 5000.0f);
    EXPECT_EQ (stage.getSplitHighFrequency(), 1000.0f);
    EXPECT_TRUE (stage.bandSolo);
    EXPECT_EQ (chain.modeRate, 0.25);
    EXPECT_EQ (chain.fadeInSeconds, 32.0f);
    // Choice 0 stands for 0 s in fadeChoiceSeconds, but the chain receives 0.01 s.
    EXPECT_EQ (chain.fadeOutSeconds, 0.01f);

    setPlain (kParamSmooth, 100.0f);
    setPlain (kParamMode, 0.0f);
    processor->reset();
    EXPECT_EQ (stage.smoothingAmount.getTargetValue(), 100.0f);
    EXPECT_EQ (stage.playbackRate, 0.749);

    // Fade times are taken at the tempo of the change and kept through later tempo changes.
    chain.setBpm (60.0);
    // Worked out again at 60 BPM, choice 9 would be 64 s, so 32 shows the old time was kept.
    EXPECT_EQ (chain.fadeInSeconds, 32.0f);
    setPlain (kParamFadeIn, 4.0f);
    processor->reset();
    // The change to choice 4 comes after the tempo change: two beats of 1 s each.
    EXPECT_EQ (chain.fadeInSeconds, 2.0f);
}

TEST_F (ProcessorFixture, EveryChangeMarksThePresetChanged)
{
    for (auto* parameter : processor->getParameters())
    {
        // Cleared for each parameter, so every one has to set the flag itself.
        processor->presetModel->changed = false;
        // Jumps to the far end, so the value really changes whatever the default: Mode at 0.5 goes
        // to 1 and Power at 1 goes to 0.
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (processor->presetModel->changed.load()) << parameter->getName (100);
    }
}

TEST_F (ProcessorFixture, FadeTimeChangeEndsARunningFade)
{
    prepare (44100.0, 512);
    setPlain (kParamPower, 0.0f);
    run (*processor, noiseBuffer (2, 512), 512);
    // Without a running fade the rest of the test would prove nothing.
    ASSERT_TRUE (processor->revaloProcessor.enableGain.isSmoothing());

    setPlain (kParamFadeOut, 7.0f);
    const auto input = noiseBuffer (2, 512, 3);
    const auto output = run (*processor, input, 512);
    EXPECT_FALSE (processor->revaloProcessor.enableGain.isSmoothing());
    EXPECT_EQ (processor->revaloProcessor.enableGain.getCurrentValue(), 0.0f);
    // With the gain at 0 the input has to pass sample for sample, without delay or rounding.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i;
}

TEST_F (ProcessorFixture, PowerOffThenFadeOutChangeInOneGapEndsTheFadeAtOnce)
{
    // Both changes arrive before the next block, the switch first: the later fade-time
    // change ends the fade the switch started, whatever order the parameters are declared in.
    prepare (44100.0, 512);
    // A first block with the power on, so that switching it off starts a real fade.
    run (*processor, noiseBuffer (2, 512), 512);

    setPlain (kParamPower, 0.0f);
    setPlain (kParamFadeOut, 9.0f); // "16 Bars"
    const auto input = noiseBuffer (2, 512, 3);
    const auto output = run (*processor, input, 512);

    EXPECT_FALSE (processor->revaloProcessor.enableGain.isSmoothing());
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i;

    // The other way round the new time applies to the fade the switch starts.
    setPlain (kParamFadeIn, 9.0f);
    setPlain (kParamPower, 1.0f);
    run (*processor, noiseBuffer (2, 512, 4), 512);
    // The rise takes 32 s at 120 BPM and a block of 512 samples lasts about 12 ms, so the fade
    // must still be under way.
    EXPECT_TRUE (processor->revaloProcessor.enableGain.isSmoothing());
}

TEST_F (ProcessorFixture, NonFiniteValuesInStateAndPresetsReadAsDefaults)
{
    prepare (44100.0, 512);
    // Moves four parameters off their defaults. Otherwise a load that changed nothing would look
    // like a fall back to the defaults.
    for (const auto& id : { kParamMix, kParamSplitLow, kParamSplitHigh, kParamSmooth })
        setPlain (id, 50.0f);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto stateText = brivane::test::textOfBinaryXmlChunk (state);

    const auto preset = folders.root().getChildFile ("NotANumber.brivane");
    for (const auto* value : { "nan", "-nan", "inf", "-inf" })
    {
        // Takes a state the processor wrote itself and replaces its values, so the structure stays
        // one it accepts.
        const auto text = brivane::test::withAllValues (stateText, value);
        for (const bool asPreset : { false, true })
        {
            // Repeated before each load, because the previous one has left these parameters at
            // their defaults.
            for (const auto& id : { kParamMix, kParamSplitLow, kParamSplitHigh, kParamSmooth })
                setPlain (id, 50.0f);

            if (asPreset)
            {
                ASSERT_TRUE (preset.replaceWithText (text));
                ASSERT_TRUE (processor->loadPreset (preset.getFullPathName(), false));
            }
            else
            {
                const auto chunk = brivane::test::binaryXmlChunk (text);
                processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
            }

            for (auto* parameter : processor->getParameters())
                EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << value << " " << parameter->getName (20);

            // Eight blocks follow the load, enough to show a NaN that got into the chain's memory
            // and keeps coming back.
            const auto output = run (*processor, noiseBuffer (2, 4096, 5), 512);
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE (brivane::test::allFinite (output.getReadPointer (c), 4096)) << value << (asPreset ? " preset" : " state");
        }
    }
}

TEST_F (ProcessorFixture, NonFiniteValuesFromTheHostLeaveTheSoundAsItWas)
{
    prepare (44100.0, 512);
    const auto input = noiseBuffer (2, 8192, 6);

    for (const float value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        for (auto* parameter : processor->getParameters())
        {
            // Kept to restore the parameter after the run, so that each one is tried with the
            // others at ordinary values.
            const auto normalised = parameter->getValue();
            parameter->setValueNotifyingHost (value);
            // The same processor serves every round, so a NaN left behind in the chain by one
            // parameter would also spoil the runs after it.
            const auto output = run (*processor, input, 512);
            parameter->setValueNotifyingHost (normalised);

            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE (brivane::test::allFinite (output.getReadPointer (c), 8192)) << value << " " << parameter->getName (20);
        }
    }
}

// Comparisons with a NaN are false, so a plain clamp hands it on unchanged. Each conversion has to
// catch it and answer with the bottom of the range.
TEST (RevaloFrequencyRange, NoConversionLetsANaNThrough)
{
    const auto range = BrivaneRevaloAudioProcessor::getFrequencyRange (20.0f, 20000.0f, 0.1f);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (range.convertTo0to1 (nan), 0.0f);
    EXPECT_EQ (range.convertFrom0to1 (nan), 20.0f);
    EXPECT_EQ (range.snapToLegalValue (nan), 20.0f);
    // A negative frequency has no real logarithm, so it must be brought into the range before the
    // logarithm is taken.
    EXPECT_EQ (range.convertTo0to1 (-5.0f), 0.0f);
}
