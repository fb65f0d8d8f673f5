#include "EditorHarness.h"

#include <products/revalo/RevaloParameterIds.h>
#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace revalo::test;
using brivane::test::RepaintCounter;

namespace
{
    int transparencyByte (const juce::Component& c) { return juce::roundToInt ((1.0f - c.getAlpha()) * 255.0f); }

    class PowerDisplay : public EditorFixture
    {
    protected:
        void update (Editor& editor, int times = 1)
        {
            for (int i = 0; i < times; ++i)
                editor.updateUI();
        }
    };
}

TEST_F (PowerDisplay, ThePowerSwitchMovesTheLevelTheEditorReads)
{
    prepare (44100.0, 512);
    setPlain (kParamFadeIn, 0.0f); // "Inst": 10 ms
    EXPECT_EQ (processor->powerLevel.load(), 1.0f);
    auto editor = open();

    // Each step switches the power with a fade-out time, runs blocks and updates once.
    // "1/16" at 120 bpm fades over 5512 samples; a first block of a fade takes 513 steps.
    const struct { float power, fadeOut; int blocks; float level, overlay; } steps[] {
        { 0.0f, 1.0f, 1, 1.0f - 513.0f / 5512.0f, 0.5f + 0.5f * 513.0f / 5512.0f },
        { 0.0f, 0.0f, 8, 0.0f, 0.5f * (0.5f + 0.5f * 513.0f / 5512.0f) + 0.5f },
        { 1.0f, 0.0f, 8, 1.0f, 0.5f * (0.5f * (0.5f + 0.5f * 513.0f / 5512.0f) + 0.5f) },
    };
    for (const auto& step : steps)
    {
        setPlain (kParamFadeOut, step.fadeOut);
        setPlain (kParamPower, step.power);
        run (*processor, noiseBuffer (2, 512 * step.blocks), 512);
        update (*editor);

        const auto level = processor->powerLevel.load();
        EXPECT_NEAR (level, step.level, 1.0e-5f);
        EXPECT_NEAR (editor->mainView.overlayOpacity, step.overlay, 1.0e-5f);
        EXPECT_EQ (editor->mainView.visualiser.getAlpha(), juce::roundToInt (level * 255.0f) / 255.0f);
    }
}

TEST_F (PowerDisplay, OverlayFollowsTheLevelByHalvesAndTheWaveformTakesIt)
{
    auto editor = open();
    auto& view = editor->mainView;

    processor->powerLevel = 0.0f;
    view.overlayOpacity = 0.0f;
    for (const auto expected : { 0.5f, 0.75f, 0.875f })
    {
        update (*editor);
        EXPECT_EQ (view.overlayOpacity, expected);
        EXPECT_EQ (view.overlayImage.getAlpha(), juce::roundToInt (expected * 255.0f) / 255.0f);
        EXPECT_EQ (view.visualiser.getAlpha(), 0.0f);
    }

    processor->powerLevel = 1.0f;
    update (*editor);
    EXPECT_EQ (view.overlayOpacity, 0.4375f);
    EXPECT_EQ (view.visualiser.getAlpha(), 1.0f);
}

TEST_F (PowerDisplay, ALevelBetweenTwoAlphaStepsSettlesWithoutRepainting)
{
    auto editor = open();
    auto& view = editor->mainView;
    int overlayRepaints = 0, waveformRepaints = 0;
    view.overlayImage.setCachedComponentImage (new RepaintCounter (overlayRepaints));
    view.visualiser.setCachedComponentImage (new RepaintCounter (waveformRepaints));
    overlayRepaints = waveformRepaints = 0; // installing a cache repaints once

    processor->powerLevel = 0.3f; // 0.3 x 255 = 76.5: between two steps
    update (*editor, 30);
    EXPECT_EQ (waveformRepaints, 1);
    EXPECT_GT (overlayRepaints, 1);
    EXPECT_EQ (transparencyByte (view.overlayImage), 255 - juce::roundToInt (view.overlayOpacity * 255.0f));

    const auto settled = overlayRepaints;
    update (*editor, 30);
    EXPECT_EQ (overlayRepaints, settled);
    EXPECT_EQ (waveformRepaints, 1);
}

TEST_F (PowerDisplay, ClosingOneOfTwoEditorsKeepsTheOthersColours)
{
    const auto textEditorBackground = []
    {
        juce::TextEditor text;
        return text.findColour (juce::TextEditor::backgroundColourId);
    };

    auto otherProcessor = makeProcessor();
    auto first = open();
    auto second = open (*otherProcessor);
    EXPECT_EQ (first->defaultLookAndFeel, second->defaultLookAndFeel);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first->defaultLookAndFeel.get());

    first.reset();
    EXPECT_EQ (textEditorBackground(), juce::Colour (0xFF17191A));
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second->defaultLookAndFeel.get());

    second.reset();
    EXPECT_NE (textEditorBackground(), juce::Colour (0xFF17191A));
}

TEST_F (PowerDisplay, NoBlockReachesAViewOnceItsDestructionBegan)
{
    prepare (44100.0, 64);
    RevaloComponent::pushesDuringDestruction = 0;

    int viewsThatGotBlocks = 0;
    {
        AudioThread audio (*processor, 64);
        for (int i = 0; i < 200; ++i)
        {
            auto editor = open();
            editor->setVisible (true);
            // Some iterations close the editor before any block arrives, some after; those
            // paint the waveform while blocks keep arriving, up to the close.
            if (i % 2 == 0)
            {
                brivane::test::dispatchUntil ([&] { return editor->mainView.pushes.load() > 0; });
                EXPECT_TRUE (brivane::test::snapshot (editor->mainView.visualiser).isValid());
            }
            viewsThatGotBlocks += editor->mainView.pushes.load() > 0 ? 1 : 0;
            editor.reset();
        }
    }

    EXPECT_GE (viewsThatGotBlocks, 100);
    EXPECT_EQ (RevaloComponent::pushesDuringDestruction.load(), 0);
    EXPECT_EQ (processor->visualiser.load(), nullptr);
    EXPECT_FALSE (processor->editorVisible.load());
}

// The editor's update, both preset bars and the waveform tick every 33 ms only while they
// have something to do; at rest the hops' clock looks for them at its own pace.
TEST_F (PowerDisplay, IdleTimersRestAndRunAgainWhenSomethingChanges)
{
    prepare (48000.0, 512);
    auto editor = open();
    editor->setVisible (true);
    auto& view = editor->mainView;
    const std::pair<const char*, juce::Timer*> timers[] {
        { "update", editor.get() }, { "waveform", &view.visualiser },
        { "framework bar", &editor->presetMenu }, { "product bar", &editor->productPresetMenu },
    };
    const auto silence = juce::AudioBuffer<float> (2, 512 * 4);
    const auto allResting = [&]
    {
        return std::none_of (std::begin (timers), std::end (timers), [] (auto& t) { return t.second->isTimerRunning(); });
    };
    const auto runningNames = [&]
    {
        juce::StringArray names;
        for (auto& [name, timer] : timers)
            if (timer->isTimerRunning())
                names.add (name);
        return names.joinIntoString (", ");
    };

    run (*processor, silence, 512);
    EXPECT_TRUE (brivane::test::dispatchUntil (allResting)) << "still running: " << runningNames();

    // A sound reaches the waveform through the clock's look, which repaints it and
    // restarts its timer at its period. The sound keeps coming, as from a host's audio
    // thread, while the test waits: the timer's first tick after the look would otherwise
    // find nothing new and rest it again, before the wait looks if the message thread is
    // held up that long.
    {
        std::atomic<bool> playing { true };
        std::thread audio ([&]
        {
            // Blocks that differ: a ring full of one block's range would draw no change.
            const auto noise = noiseBuffer (2, 512 * 8);
            while (playing)
                run (*processor, noise, 512);
        });
        EXPECT_TRUE (brivane::test::dispatchUntil ([&] { return view.visualiser.isTimerRunning(); }));
        EXPECT_EQ (view.visualiser.getTimerInterval(), 33);
        playing = false;
        audio.join();
    }

    // Switching the power off on the message thread wakes the update at once; it then
    // follows the fade to its end and rests again.
    run (*processor, silence, 512);
    EXPECT_TRUE (brivane::test::dispatchUntil (allResting)) << "still running: " << runningNames();
    setPlain (kParamFadeOut, 0.0f);
    setPlain (kParamPower, 0.0f);
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 33);
    run (*processor, silence, 512);
    EXPECT_EQ (processor->powerLevel.load(), 0.0f);
    EXPECT_TRUE (brivane::test::dispatchUntil (allResting)) << "still running: " << runningNames();
    EXPECT_EQ (view.overlayOpacity, 1.0f);
    EXPECT_EQ (view.visualiser.getAlpha(), 0.0f);
    EXPECT_EQ (view.overlayImage.getAlpha(), 1.0f);
}
