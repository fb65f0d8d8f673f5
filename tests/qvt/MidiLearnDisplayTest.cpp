#include "ControlsTestSupport.h"
#include "FrameworkEditor.h"

#include <support/ScriptedDialogs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qvt::test;
using brivane::test::GuiDriver;
using brivane::test::TestWindow;

namespace
{
    class MidiLearnDisplay : public FrameworkEditorFixture
    {
    protected:
        // The editor's 33 ms update, driven by hand.
        void tick() { editor->updateUI(); }

        juce::QVTMidiLearnComponent& panel() { return editor->midiLearnComponent; }

        // What the knob's "MIDI learn..." asks for.
        void requestLearn() { editor->knob.onMidiLearn (learnRequest); }

        std::unique_ptr<FrameworkEditor> editor = open();
        juce::QVTMidiMapping learnRequest { juce::QVTMidiMapping::setParameter, 0, "paramMix", -1, -1, -1 };
    };
}

// The whole path: right click, "MIDI learn...", the panel listening over the editor, a
// note detected and named, the panel gone 1500 ms later, the mapping playing the knob.
TEST_F (MidiLearnDisplay, RightClickLearnListensThenNamesTheNoteAndTheMappingPlays)
{
    BRIVANE_REQUIRE_DISPLAY();
    brivane::test::ScriptedDialogs dialogs;
    TestWindow window (*editor);
    GuiDriver mouse;

    mouse.rightClick (editor->knob, { 40.0f, 40.0f });
    ASSERT_EQ (menuTexts (dialogs.pending().menu), (juce::StringArray { "Param: Mix", "MIDI learn..." }));
    dialogs.chooseMenuItem (qvt::midiLearnItemId);
    ASSERT_TRUE (processor->isMidiLearnActive());
    EXPECT_FALSE (panel().isVisible()) << "shown by the next update";

    tick();
    ASSERT_TRUE (panel().isVisible());
    EXPECT_EQ (panel().getBounds(), editor->mainContainer.getLocalBounds());
    EXPECT_EQ (editor->mainContainer.getChildren().getLast(), &panel()) << "in front of the view and the other panels";
    EXPECT_EQ (panel().displayText(), "Listening...");
    tick();
    EXPECT_EQ (panel().displayText(), "Listening...");

    sendNoteOn (60);
    tick();
    EXPECT_EQ (panel().displayText(), "Note #60 (C3) detected");
    EXPECT_TRUE (panel().isTimerRunning());
    EXPECT_EQ (panel().getTimerInterval(), 1500);
    tick();
    EXPECT_TRUE (panel().isVisible());

    panel().timerCallback(); // 1500 ms later
    EXPECT_FALSE (panel().isVisible());
    EXPECT_FALSE (panel().isTimerRunning());
    tick();
    EXPECT_FALSE (panel().isVisible());

    ASSERT_EQ (processor->midiMappingsModel->getNumMappings(), 1);
    const auto m = processor->midiMappingsModel->getMapping (0);
    EXPECT_EQ (std::make_tuple (m.type, m.signal, m.data1, m.number), std::make_tuple (1, 3, juce::String ("paramMix"), 60));

    sendNoteOn (60, 63);
    EXPECT_NEAR (processor->value ("paramMix"), 50.0f, 0.01f);
    mouse.leave();
}

// A learn that starts and ends between two updates, by a message or by a cancel, shows
// nothing; "Cancel" hides the panel at once and the next update leaves it hidden.
TEST_F (MidiLearnDisplay, WhatStartsAndEndsBetweenUpdatesShowsNothingAndCancelHidesAtOnce)
{
    requestLearn();
    sendController (7);
    tick();
    EXPECT_FALSE (panel().isVisible());
    EXPECT_EQ (processor->midiMappingsModel->getNumMappings(), 1);

    requestLearn();
    panel().onCancel();
    tick();
    EXPECT_FALSE (panel().isVisible());

    requestLearn();
    tick();
    ASSERT_TRUE (panel().isVisible());
    panel().buttonClicked (&panel().cancelButton);
    EXPECT_FALSE (panel().isVisible());
    EXPECT_FALSE (processor->isMidiLearnActive());
    tick();
    EXPECT_FALSE (panel().isVisible());

    // Nothing is learned after a cancel.
    sendNoteOn (61);
    EXPECT_EQ (processor->midiMappingsModel->getNumMappings(), 1);
}

// Learning again while a detection is up leaves the line as it is until the panel's timer
// hides it; the next update then shows the panel listening again.
TEST_F (MidiLearnDisplay, LearningAgainWhileTheDetectionIsUpDoesNotRefillIt)
{
    requestLearn();
    tick();
    sendNoteOn (60);
    tick();
    ASSERT_EQ (panel().displayText(), "Note #60 (C3) detected");

    requestLearn();
    tick();
    EXPECT_EQ (panel().displayText(), "Note #60 (C3) detected");
    sendController (7);
    tick();
    EXPECT_EQ (panel().displayText(), "Note #60 (C3) detected");
    EXPECT_EQ (processor->midiMappingsModel->getNumMappings(), 2);

    requestLearn();
    panel().timerCallback();
    tick();
    EXPECT_TRUE (panel().isVisible());
    EXPECT_EQ (panel().displayText(), "Listening...");
}

TEST (LearnedMessageTexts, KindNumberAndNoteName)
{
    const struct { int signal, number; const char* kind; const char* detail; } cases[] {
        { juce::QVTMidiMapping::noteOn, 0, "Note", "(C-2)" },
        { juce::QVTMidiMapping::noteOn, 60, "Note", "(C3)" },
        { juce::QVTMidiMapping::noteOn, 61, "Note", "(C#3)" },
        { juce::QVTMidiMapping::noteOn, 127, "Note", "(G8)" },
        { juce::QVTMidiMapping::noteOn, 128, "Note", "" },
        { juce::QVTMidiMapping::controllerChange, 7, "CC", "" },
        { juce::QVTMidiMapping::programChange, 5, "PC", "" },
        { 0, -1, "", "" },
    };
    for (const auto& c : cases)
    {
        juce::QVTMidiMapping m;
        m.signal = c.signal;
        m.number = c.number;
        EXPECT_EQ (QVTAudioProcessorEditorBase::learnedKindText (m), c.kind) << c.signal << " " << c.number;
        EXPECT_EQ (QVTAudioProcessorEditorBase::learnedTargetText (m), c.detail) << c.signal << " " << c.number;
    }
}

// Run under ThreadSanitizer: the editor arms, cancels and updates while another thread
// feeds MIDI through the processor, as a host's audio thread does.
TEST_F (MidiLearnDisplay, ArmingAndCancellingWhileAThreadFeedsMidi)
{
    std::atomic<bool> stop { false };
    std::thread feeder ([this, &stop]
    {
        juce::MidiBuffer midi;
        midi.ensureSize (64);
        for (int i = 0; ! stop.load(); ++i)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), 1);
            processor->handleMidiEvents (midi);
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        requestLearn();
        tick();
        if (i % 3 == 0)
            panel().onCancel();
        tick();
        if (panel().isTimerRunning())
            panel().timerCallback();
    }

    stop.store (true);
    feeder.join();
    tick();

    // Each learn either completed or was cancelled, never left half done.
    EXPECT_FALSE (processor->isMidiLearnActive() && ! panel().isVisible());
    for (const auto& m : processor->midiMappingsModel->getMappings())
        EXPECT_TRUE ((m.signal == 3 && m.number == 60) || (m.signal == 1 && m.number == 7)) << m.signal << " " << m.number;
}
