#include "ControlsTestSupport.h"

#include <framework/qvt/controls/QVTSlider.h>
#include <framework/qvt/controls/QVTSliderAttachment.h>
#include <framework/qvt/controls/TwoValueSliderAttachment.h>
#include <support/RealtimeCheck.h>

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace qvt::test;

// Host automation reaches the controls' attachments on the audio thread: there they may
// only store the value. The controls move on the message thread, at the hop's tick.
namespace
{
    struct Counts
    {
        std::size_t allocations = 0, locks = 0;
    };

    // Sets the parameters `changes` times each on another thread (as host automation does),
    // ending at `last`.
    Counts automateOnAnotherThread (ControlsProcessor& processor, const juce::StringArray& ids, int changes,
                                    const std::vector<float>& last)
    {
        Counts counts;
        std::thread host ([&]
        {
            brivane::test::RealtimeScope scope;
            for (int i = 0; i < changes; ++i)
                for (int p = 0; p < ids.size(); ++p)
                    processor.parameter (ids[p]).setValueNotifyingHost (i == changes - 1 ? last[(size_t) p]
                                                                                          : (float) (i % 100) / 100.0f);
            counts.allocations = scope.allocations();
            counts.locks = scope.locks();
        });
        host.join();
        return counts;
    }

    // Records on which thread the slider hears of a change.
    struct ThreadWitness : juce::Slider::Listener
    {
        explicit ThreadWitness (juce::Slider& s) : slider (s) { slider.addListener (this); }
        ~ThreadWitness() override { slider.removeListener (this); }
        void sliderValueChanged (juce::Slider*) override
        {
            ++changes;
            offMessageThread += juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1;
        }

        juce::Slider& slider;
        int changes = 0, offMessageThread = 0;
    };
}

TEST (AttachmentThreads, KnobMovesOnlyAtTheTickAndTheHostThreadOnlyStoresTheValue)
{
    ControlsProcessor processor;
    const juce::StringArray ids { "paramMix" };
    constexpr int changes = 2000;
    const auto unbound = automateOnAnotherThread (processor, ids, changes, { 0.1f });

    processor.hostSets ("paramMix", 50.0f);
    juce::QVTSlider knob;
    juce::QVTSlider::SliderAttachment attachment (processor.state, "paramMix", knob);
    ThreadWitness witness (knob);

    const auto bound = automateOnAnotherThread (processor, ids, changes, { 0.25f });
    EXPECT_LE (bound.allocations, unbound.allocations);
    if (brivane::test::lockCountingAvailable())
        EXPECT_LE (bound.locks, unbound.locks);

    EXPECT_EQ (knob.getValue(), 50.0);
    attachment.deliverPending();
    EXPECT_EQ (knob.getValue(), 25.0);
    EXPECT_EQ (witness.changes, 1);
    EXPECT_EQ (witness.offMessageThread, 0);
    EXPECT_EQ (processor.plain ("paramMix"), 25.0f); // nothing echoed back
}

TEST (AttachmentThreads, BandThumbsMoveTogetherAtTheTickAndTheHostThreadOnlyStoresTheValues)
{
    ControlsProcessor processor;
    const juce::StringArray ids { "paramSplitLow", "paramSplitHigh" };
    constexpr int changes = 2000;
    auto& low = processor.parameter ("paramSplitLow");
    auto& high = processor.parameter ("paramSplitHigh");
    const std::vector<float> last { low.convertTo0to1 (300.0f), high.convertTo0to1 (4000.0f) };
    const auto unbound = automateOnAnotherThread (processor, ids, changes, last);
    processor.hostSets ("paramSplitLow", 20.0f);
    processor.hostSets ("paramSplitHigh", 20000.0f);

    juce::QVTSlider band;
    band.setSliderStyle (juce::Slider::TwoValueHorizontal);
    juce::TwoValueSliderAttachment attachment (processor.state, "paramSplitLow", "paramSplitHigh", band);
    ThreadWitness witness (band);

    const auto bound = automateOnAnotherThread (processor, ids, changes, last);
    EXPECT_LE (bound.allocations, unbound.allocations);
    if (brivane::test::lockCountingAvailable())
        EXPECT_LE (bound.locks, unbound.locks);

    EXPECT_EQ (band.getMinValue(), 20.0);
    EXPECT_EQ (band.getMaxValue(), 20000.0);
    attachment.deliverPending();
    EXPECT_NEAR (band.getMinValue(), 300.0, 0.05);
    EXPECT_NEAR (band.getMaxValue(), 4000.0, 0.05);
    EXPECT_EQ (witness.offMessageThread, 0);

    // The hop's own timer delivers too.
    std::thread ([&] { high.setValueNotifyingHost (high.convertTo0to1 (9000.0f)); }).join();
    ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return std::abs (band.getMaxValue() - 9000.0) < 0.05; }));
    EXPECT_NEAR (band.getMinValue(), 300.0, 0.05);
    EXPECT_EQ (witness.offMessageThread, 0);
}

TEST (AttachmentThreads, NothingArrivesAfterTheAttachmentsAreGone)
{
    ControlsProcessor processor;
    juce::QVTSlider knob, band;
    band.setSliderStyle (juce::Slider::TwoValueHorizontal);
    {
        juce::QVTSlider::SliderAttachment knobAttachment (processor.state, "paramMix", knob);
        juce::TwoValueSliderAttachment bandAttachment (processor.state, "paramSplitLow", "paramSplitHigh", band);
        std::thread ([&] {
            processor.parameter ("paramMix").setValueNotifyingHost (0.3f);
            processor.parameter ("paramSplitHigh").setValueNotifyingHost (0.3f);
        }).join();
    }
    const auto knobValue = knob.getValue();
    const auto bandValue = band.getMaxValue();
    brivane::test::dispatchMessagesFor (100);
    EXPECT_EQ (knob.getValue(), knobValue);
    EXPECT_EQ (band.getMaxValue(), bandValue);
}

namespace
{
    // The attachments' shared base with a recording slider side. Its first update on the
    // message thread can let host automation land between the read of a parameter and the
    // use of what was read, as a host's audio thread may.
    class RecordingAttachment : public juce::MultiValueAttachedControlBase
    {
    public:
        RecordingAttachment (juce::AudioProcessorValueTreeState& s, const juce::StringArray& ids, std::function<void()> raceOnce)
            : MultiValueAttachedControlBase (s, ids), race (std::move (raceOnce))
        {
            startListening();
        }

        ~RecordingAttachment() override { stopListening(); }

        void parameterChanged (const juce::String& id, float newValue) override
        {
            if (race && juce::MessageManager::getInstance()->isThisTheMessageThread())
                std::exchange (race, {})();
            MultiValueAttachedControlBase::parameterChanged (id, newValue);
        }

        void setValue (const juce::String& id, float value) override { shown[id] = value; }

        std::map<juce::String, float> shown;

    private:
        std::function<void()> race;
    };
}

// The newest value wins, whichever thread gave it: automation that lands while the band's
// first update is under way is what the thumbs show once the hop has delivered, and
// automation racing the message thread's own changes ends on what the parameters hold.
TEST (AttachmentThreads, BandThumbsEndOnTheNewestValueWhenThreadsRace)
{
    ControlsProcessor processor;
    auto& low = processor.parameter ("paramSplitLow");
    auto& high = processor.parameter ("paramSplitHigh");

    RecordingAttachment attachment (processor.state, { "paramSplitLow", "paramSplitHigh" }, [&] {
        std::thread ([&] { low.setValueNotifyingHost (low.convertTo0to1 (500.0f)); }).join();
    });
    attachment.deliverPending();
    EXPECT_NEAR (attachment.shown["paramSplitLow"], 500.0f, 0.01f);
    EXPECT_EQ (attachment.shown["paramSplitHigh"], 20000.0f);

    for (int round = 0; round < 20; ++round)
    {
        std::atomic<bool> started { false };
        std::thread automation ([&] {
            started = true;
            for (int i = 0; i < 300; ++i)
                high.setValueNotifyingHost ((float) (i % 100) / 100.0f);
        });
        while (! started.load())
            std::this_thread::yield();
        for (int i = 0; i < 300; ++i)
            high.setValueNotifyingHost ((float) (99 - i % 100) / 100.0f);
        automation.join();

        attachment.deliverPending();
        EXPECT_EQ (attachment.shown["paramSplitHigh"], processor.plain ("paramSplitHigh")) << round;
    }
}
