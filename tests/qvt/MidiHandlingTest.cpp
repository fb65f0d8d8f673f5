/*
 * Sends MIDI buffers to a processor and checks what its mappings make of them. A test adds mapping
 * records, or arms a learn that takes its signal and number from a coming message, and then hands
 * over a buffer. Parameter changes and browsing steps show as soon as the buffer is handled, while
 * scenes and presets load only when the pending messages are dispatched. The last two tests run
 * learning across two threads and count the allocations made while a buffer is handled.
 */
#include "QvtTestSupport.h"

#include <support/RealtimeCheck.h>

#include <atomic>
#include <thread>

using juce::MidiMessage;
using juce::QVTMidiMapping;
using qvt::test::ProcessorFixture;

namespace
{
    juce::MidiBuffer bufferOf (std::initializer_list<MidiMessage> messages)
    {
        juce::MidiBuffer buffer;
        int position = 0;
        for (const auto& message : messages)
            buffer.addEvent (message, position++);
        return buffer;
    }

    MidiMessage raw (juce::uint8 a, juce::uint8 b, juce::uint8 c) { return MidiMessage (a, b, c); }
    MidiMessage cc (int number, int value, int channel = 1) { return MidiMessage::controllerEvent (channel, number, value); }
    // The status byte is 0x90 plus the channel counted from 0, so channel 10 gives 0x99. A
    // velocity of 0 keeps that status, which gives the tests a silent note-on.
    MidiMessage noteOn (int note, int velocity, int channel = 1) { return raw ((juce::uint8) (0x90 + channel - 1), (juce::uint8) note, (juce::uint8) velocity); }
    MidiMessage program (int number, int channel = 1) { return MidiMessage::programChange (channel, number); }
}

class MidiHandling : public ProcessorFixture
{
protected:
    void map (int type, int signal, const juce::String& target, int number, int custom = -1)
    {
        // The record holds the custom value before the number, the reverse of the parameters here.
        // Type 1 sets a parameter, 2 runs a live action and 3 loads a preset; signal 1 is a
        // controller, 2 a program change and 3 a note. For a parameter, a custom value of -1 means
        // that the message's own value is used.
        processor->midiMappingsModel->addMapping ({ type, signal, target, custom, number, -1 });
    }

    void send (std::initializer_list<MidiMessage> messages)
    {
        auto buffer = bufferOf (messages);
        // Runs on the calling thread, so whatever is posted from here waits until a test
        // dispatches the pending messages.
        processor->handleMidiEvents (buffer);
    }

    float mix() const { return processor->value ("paramMix"); }
};

TEST_F (MidiHandling, NoteOnControllerAndProgramChangeOnAnyChannelAreTheOnlyMessages)
{
    map (1, 1, "paramMix", 7);
    map (1, 3, "paramMix", 60);
    map (1, 2, "paramMix", 60); // a parameter mapping does nothing for a program change

    // The value is divided by 126, so 63 gives 0.5 and the mix reads 50. An expected 30 is the
    // starting value set before each message and means that the message was ignored. Several
    // ignored ones carry a mapped number, 7 or 60, so only their kind can rule them out.
    const std::pair<MidiMessage, float> cases[] {
        { cc (7, 63), 50.0f },
        { cc (7, 63, 16), 50.0f },
        { noteOn (60, 63, 10), 50.0f },
        { cc (7, 126), 100.0f },
        { cc (7, 127), 100.0f }, // 127/126 is clamped to the top
        { cc (7, 0), 0.0f },
        { noteOn (60, 0), 30.0f },
        { MidiMessage::noteOff (1, 60, (juce::uint8) 63), 30.0f },
        { raw (0xa0, 60, 63), 30.0f },
        { raw (0xd0, 60, 0), 30.0f },
        { raw (0xe0, 7, 63), 30.0f },
        { program (60), 30.0f },
        { cc (8, 63), 30.0f },
        { MidiMessage::createSysExMessage ("\x07\x3f", 2), 30.0f },
    };

    for (const auto& [message, expected] : cases)
    {
        processor->setNormalised ("paramMix", 0.3f);
        send ({ message });
        EXPECT_FLOAT_EQ (mix(), expected) << message.getDescription();
    }
}

TEST_F (MidiHandling, LastMatchingMappingWinsAndFixedValuesAreClamped)
{
    map (1, 1, "paramMix", 7);
    map (1, 1, "paramPower", 7, 0);
    processor->setNormalised ("paramMix", 0.3f);
    send ({ cc (7, 126) });
    // The first mapping would have set the mix to 100. It stays at 30, so of two matches only the
    // later one acts.
    EXPECT_FLOAT_EQ (mix(), 30.0f);
    EXPECT_FLOAT_EQ (processor->value ("paramPower"), 0.0f);

    const std::pair<int, float> fixed[] { { 0, 0.0f }, { 1, 100.0f }, { 5, 100.0f }, { -3, 0.0f } };
    for (const auto& [custom, expected] : fixed)
    {
        // Each pass adds another mapping for controller 9. Earlier ones can stay, because the last
        // match wins.
        map (1, 1, "paramMix", 9, custom);
        processor->setNormalised ("paramMix", 0.3f);
        // A value of 63 would give 50 if the message counted, so the results show that the fixed
        // value replaces it: 5 is held at the top and -3 at the bottom.
        send ({ cc (9, 63) });
        EXPECT_FLOAT_EQ (mix(), expected) << custom;
    }

    map (1, 1, "noSuchParameter", 10);
    send ({ cc (10, 63) });
    map (4, 1, "paramMix", 11);
    send ({ cc (11, 63) });
    // The mix is still 0 from the last fixed value, so neither the unknown parameter nor type 4
    // changed anything.
    EXPECT_FLOAT_EQ (mix(), 0.0f);
}

TEST_F (MidiHandling, GroupStepsStayWithinTheTenGroups)
{
    map (2, 1, "liveNextGroup", 20);
    map (2, 1, "livePrevGroup", 21);
    map (2, 2, "liveNextGroup", 3); // live actions answer program changes too
    map (2, 1, "liveOther", 22);
    auto& live = *processor->liveModel;
    live.currentGroup = 2;
    live.currentScene = 4;

    // Browsing starts at group 0, so two steps reach group 2. That is the current group, so the
    // browsed scene becomes the current scene, 4.
    send ({ cc (20, 1), cc (20, 1) });
    EXPECT_EQ (live.browseGroup.load(), 2);
    EXPECT_EQ (live.browseScene.load(), 4);
    send ({ program (3) });
    EXPECT_EQ (live.browseGroup.load(), 3);
    // Group 3 is not the current group, so no scene is marked in it.
    EXPECT_EQ (live.browseScene.load(), -1);

    for (int i = 0; i < 12; ++i)
        send ({ cc (20, 1), cc (22, 1) });
    // Twelve steps from group 3 would pass the end, but browsing stops at 9 and does not wrap
    // round. The unknown action on controller 22 has no effect.
    EXPECT_EQ (live.browseGroup.load(), 9);
    for (int i = 0; i < 12; ++i)
        send ({ cc (21, 1) });
    EXPECT_EQ (live.browseGroup.load(), 0);
    // Browsing leaves the current group alone; that changes only when a scene is selected.
    EXPECT_EQ (live.currentGroup.load(), 2);
}

TEST_F (MidiHandling, ScenesAndPresetsLoadLaterOnTheMessageThread)
{
    const auto scenePreset = savePreset ("Scene", "paramMix", 0.2f);
    const auto notePreset = savePreset ("Note", "paramMix", 0.4f);
    processor->liveModel->groups[1].scenes[2].preset = scenePreset;

    map (2, 1, "liveNextGroup", 20);
    map (2, 3, "liveScene", 40, 2);
    map (2, 3, "liveScene", 41);           // scene -1 selects nothing
    map (3, 3, notePreset.getFullPathName(), 50);
    map (3, 1, notePreset.getFullPathName(), 51); // a preset only loads from a note

    // Controller 51 is mapped to a preset but is not a note, and note 41 has no scene number, so
    // the mix keeps its initial 100.
    send ({ cc (51, 64), noteOn (41, 64) });
    brivane::test::dispatchPendingMessages();
    EXPECT_FLOAT_EQ (mix(), 100.0f);
    EXPECT_EQ (processor->liveModel->currentScene.load(), -1);

    // The group is read when the posted call runs.
    send ({ noteOn (40, 64), cc (20, 1) });
    // Nothing has loaded yet. The controller after the note moves browsing from group 0 to 1, and
    // the scene is then taken from group 1, the only group with a preset there.
    EXPECT_FLOAT_EQ (mix(), 100.0f);
    brivane::test::dispatchPendingMessages();
    EXPECT_EQ (processor->liveModel->currentGroup.load(), 1);
    EXPECT_EQ (processor->liveModel->currentScene.load(), 2);
    EXPECT_EQ (processor->presetModel->currentPresetPath, scenePreset.getFullPathName());
    EXPECT_FLOAT_EQ (mix(), 20.0f);

    send ({ noteOn (50, 64) });
    brivane::test::dispatchPendingMessages();
    EXPECT_EQ (processor->presetModel->currentPresetPath, notePreset.getFullPathName());
    EXPECT_FLOAT_EQ (mix(), 40.0f);

    // Calls posted for a processor that is gone do nothing: a processor made meanwhile in the
    // same folders keeps its preset, scene and values.
    send ({ noteOn (50, 64), noteOn (40, 64) });
    // Destroys the processor while its two posted calls are still waiting.
    processor.reset();
    qvt::test::TestProcessor other;
    other.liveModel->groups[1].scenes[2].preset = scenePreset;
    const auto presetBefore = other.presetModel->currentPresetPath;
    brivane::test::dispatchPendingMessages();
    EXPECT_EQ (other.presetModel->currentPresetPath, presetBefore);
    EXPECT_EQ (other.liveModel->currentScene.load(), -1);
    // The note's preset would have brought the mix to 40.
    EXPECT_FLOAT_EQ (other.value ("paramMix"), 100.0f);
}

TEST_F (MidiHandling, LearnCompletesWithTheNextSuitableMessage)
{
    struct Counter : juce::QVTMidiMappingsModel::Listener
    {
        void mappingsChanged() override { ++calls; }
        int calls = 0;
    } counter;
    processor->midiMappingsModel->addListener (&counter);

    processor->setNormalised ("paramMix", 0.3f);
    // Signal 0 and number -1 are open places that the learned message fills in, here with 1 and
    // 20.
    processor->armMidiLearn ({ 1, 0, "paramMix", -1, -1, -1 });
    EXPECT_TRUE (processor->isMidiLearnActive());

    // Program change and silent note skipped; the controller completes; the next message of
    // the same buffer already acts through the new mapping.
    send ({ program (3), noteOn (10, 0), cc (20, 126), cc (20, 63) });
    EXPECT_FALSE (processor->isMidiLearnActive());
    ASSERT_EQ (processor->midiMappingsModel->getNumMappings(), 1);
    const auto learned = processor->midiMappingsModel->getMapping (0);
    EXPECT_EQ (learned.signal, 1);
    EXPECT_EQ (learned.number, 20);
    EXPECT_EQ (learned.data1, "paramMix");
    EXPECT_EQ (processor->midiLearnMapping.number, 20);
    EXPECT_FLOAT_EQ (mix(), 50.0f);

    // The message that completes a learn is not dispatched.
    processor->armMidiLearn ({ 1, 0, "paramPower", 0, -1, -1 });
    // Controller 20 already sets the mix, and 126 would raise it to 100. The mix stays at 50, so
    // the message that completes a learn is kept from older mappings too.
    send ({ cc (20, 126) });
    EXPECT_FLOAT_EQ (mix(), 50.0f);
    EXPECT_FLOAT_EQ (processor->value ("paramPower"), 1.0f);
    send ({ cc (20, 126) });
    // The new mapping is now the last match for controller 20 and sets its fixed value, 0.
    EXPECT_FLOAT_EQ (processor->value ("paramPower"), 0.0f);

    // Only a live action learns a program change.
    processor->armMidiLearn ({ 2, 0, "liveNextGroup", -1, -1, -1 });
    send ({ program (7), program (7) });
    EXPECT_EQ (processor->midiMappingsModel->getMapping (2).signal, 2);
    // The first program change completed the learn and the second used it, moving browsing from
    // group 0 to 1.
    EXPECT_EQ (processor->liveModel->browseGroup.load(), 1);

    // Cancelled: messages are dispatched as usual.
    processor->armMidiLearn ({ 1, 0, "paramMix", 0, -1, -1 });
    processor->cancelMidiLearn();
    send ({ cc (20, 126) });
    EXPECT_EQ (processor->midiMappingsModel->getNumMappings(), 3);

    brivane::test::dispatchPendingMessages();
    // The three completed learns give one notification each and the cancelled one gives none.
    EXPECT_EQ (counter.calls, 3);
    // The counter is a local object and the processor outlives it, so it must be taken off the
    // list here.
    processor->midiMappingsModel->removeListener (&counter);
}

// The message thread arms and cancels while another thread handles MIDI: every learned
// mapping is one of the armed records, never a mix of two.
TEST_F (MidiHandling, LearnHandOverAcrossThreadsNeverMixesRecords)
{
    std::atomic<bool> done { false };
    std::thread midiThread ([&]
    {
        // Either message can complete a learn, so an armed record is taken up soon after it is
        // set.
        auto buffer = bufferOf ({ cc (30, 5), noteOn (31, 5) });
        while (! done)
            processor->handleMidiEvents (buffer);
    });

    for (int i = 0; i < 200; ++i)
    {
        const bool mix = i % 2 == 0;
        // The custom value belongs to the name, 1 with paramMix and 0 with paramMode, so a record
        // put together from two armed ones shows up as a wrong pair.
        processor->armMidiLearn ({ 1, 0, mix ? "paramMix" : "paramMode", mix ? 1 : 0, -1, -1 });
        if (i % 7 == 0)
            processor->cancelMidiLearn();
        // Waits until the record is learned or cancelled, so that the next round does not arm over
        // one still waiting.
        while (processor->isMidiLearnActive())
            std::this_thread::yield();
    }
    done = true;
    midiThread.join();
    brivane::test::dispatchPendingMessages();

    const auto mappings = processor->midiMappingsModel->getMappings();
    // A cancel follows in 29 of the 200 rounds, which leaves at least 171 that must learn. The
    // limit of 100 only makes sure that the check below has plenty of records to look at.
    EXPECT_GT (mappings.size(), 100u);
    for (const auto& m : mappings)
        EXPECT_EQ (m.custom_value, m.data1 == "paramMix" ? 1 : 0) << m.data1;
}

TEST_F (MidiHandling, MatchingAndSettingParametersAllocateNothing)
{
    // Even controller numbers set paramMix and odd ones paramMode, so matching has to search a
    // longer list.
    for (int n = 0; n < 24; ++n)
        map (1, 1, n % 2 == 0 ? "paramMix" : "paramMode", n);
    map (1, 3, "paramPower", 60);
    map (2, 1, "liveNextGroup", 30);
    map (2, 1, "livePrevGroup", 31);
    map (1, 1, "noSuchParameter", 32);
    map (1, 2, "paramMix", 5);

    auto buffer = bufferOf ({ cc (3, 40), cc (4, 90), noteOn (60, 10), noteOn (60, 0), cc (30, 1), cc (31, 1),
                              cc (32, 1), cc (99, 1), program (5), MidiMessage::noteOff (1, 60), cc (23, 127),
                              raw (0xe0, 1, 2) });
    // This first run is outside the measured scope, so memory taken only once is not counted.
    processor->handleMidiEvents (buffer);

    std::size_t allocations = 0;
    {
        brivane::test::RealtimeScope scope;
        for (int i = 0; i < 10; ++i)
            processor->handleMidiEvents (buffer);
        // The count is copied out and checked after the scope, so that the check's own allocations
        // cannot be counted.
        allocations = scope.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    // Controller 4 with value 90 is the only message in the buffer that reaches the mix, which
    // gives about 71.4.
    EXPECT_FLOAT_EQ (mix(), 100.0f * 90.0f / 126.0f);
    brivane::test::dispatchPendingMessages();
}
