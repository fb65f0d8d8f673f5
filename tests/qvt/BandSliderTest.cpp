/*
 * Checks how a two-value slider and two frequency parameters are kept in step: the logarithmic
 * range between them, host changes moving the thumbs, and typed or dragged values going back as
 * host gestures. Band ties one processor, one slider and one attachment together; hostSets plays
 * the host, and a HostRecorder notes what reaches a parameter. Recorders are made after the
 * starting values are set, so their events come from the step under test. The drag needs a
 * display; the other tests call the slider or the range directly.
 */
#include "ControlsTestSupport.h"

#include <framework/qvt/controls/QVTSlider.h>
#include <framework/qvt/controls/TwoValueSliderAttachment.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace qvt::test;

namespace
{
    using Pimpl = juce::TwoValueSliderAttachment::Pimpl;

    juce::NormalisableRange<float> hertz() { return { 20.0f, 20000.0f, 0.1f }; }

    // A two-value slider bound to the band edges.
    struct Band
    {
        Band()
        {
            // The two-value style comes before the attachment, because a JUCE slider has minimum
            // and maximum thumbs only in such a style.
            slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
            slider.setBounds (0, 0, 300, 20);
            attachment = std::make_unique<juce::TwoValueSliderAttachment> (processor.state, "paramSplitLow", "paramSplitHigh", slider);
        }

        // The attachment was given the slider and the parameter state, so it has to go before
        // both. The member order below keeps to the same rule.
        ~Band() { attachment.reset(); }

        ControlsProcessor processor;
        juce::QVTSlider slider;
        std::unique_ptr<juce::TwoValueSliderAttachment> attachment;
    };
}

TEST (FrequencyRange, MapsLogarithmicallyAndSnapsToTheInterval)
{
    const auto range = Pimpl::getFrequencyRange (hertz());

    // The midpoint is the geometric mean of the ends: sqrt (20 * 20000) = 632.46, where a linear
    // range would give 10010.
    const struct { double normalised, value; } points[] { { 0.0, 20.0 }, { 0.5, 632.46 }, { 1.0, 20000.0 } };
    for (const auto& p : points)
    {
        EXPECT_NEAR (range.convertFrom0to1 (p.normalised), p.value, 0.01) << p.normalised;
        EXPECT_NEAR (range.convertTo0to1 (p.value), p.normalised, 1e-5) << p.value;
    }
    EXPECT_EQ (range.convertTo0to1 (20.0), 0.0);
    EXPECT_EQ (range.convertTo0to1 (20000.0), 1.0);
    // Values outside the range clamp to its ends instead of giving a proportion below 0 or above
    // 1.
    EXPECT_EQ (range.convertTo0to1 (5.0), 0.0);
    EXPECT_EQ (range.convertTo0to1 (50000.0), 1.0);

    const struct { double value, snapped; } snaps[] {
        { 1000.0, 1000.0 }, { 1000.04, 1000.0 }, { 1000.06, 1000.1 }, { 5.0, 20.0 }, { 30000.0, 20000.0 },
    };
    for (const auto& s : snaps)
        EXPECT_NEAR (range.snapToLegalValue (s.value), s.snapped, 1e-3) << s.value;
    // Exact on purpose: 0.1f widened to double is slightly more than 0.1, so 20 plus 9800 such
    // steps gives about 1000.00001, which the tolerance above would let pass.
    EXPECT_EQ (range.snapToLegalValue (1000.0), 1000.0);
}

TEST (TwoValueSliderAttachment, GivesTheSliderTheBandAndTheThumbsTheParameters)
{
    Band band;
    band.processor.hostSets ("paramSplitLow", 200.0f);
    band.processor.hostSets ("paramSplitHigh", 5000.0f);

    EXPECT_EQ (band.slider.getMinimum(), 20.0);
    EXPECT_EQ (band.slider.getMaximum(), 20000.0);
    EXPECT_NEAR (band.slider.getMinValue(), 200.0, 1e-3);
    EXPECT_NEAR (band.slider.getMaxValue(), 5000.0, 1e-3);
    // Half the slider's length falls on the geometric mean, so the slider uses the logarithmic
    // range and not just its two ends.
    EXPECT_NEAR (band.slider.valueToProportionOfLength (632.46), 0.5, 1e-5);
    EXPECT_EQ (band.slider.getTextFromValue (1000.0), "1000.0");
}

// The thumbs a host moves are not sent back: the lower edge set above the upper one pushes
// the upper thumb along, and the upper parameter keeps its value.
TEST (TwoValueSliderAttachment, HostSettingTheLowerEdgeAboveTheUpperPushesTheThumbOnly)
{
    Band band;
    band.processor.hostSets ("paramSplitHigh", 3000.0f);
    HostRecorder high (band.processor, band.processor.parameter ("paramSplitHigh"));

    band.processor.hostSets ("paramSplitLow", 8000.0f);
    // The lower thumb goes to 8000 and takes the upper one from 3000 with it. Thumb and upper
    // parameter now differ, and no event may reach the host to level them.
    EXPECT_NEAR (band.slider.getMinValue(), 8000.0, 1e-2);
    EXPECT_NEAR (band.slider.getMaxValue(), 8000.0, 1e-2);
    EXPECT_NEAR (band.processor.plain ("paramSplitHigh"), 3000.0f, 1e-2f);
    EXPECT_TRUE (high.events.isEmpty());
}

TEST (TwoValueSliderAttachment, TypedValueSetsItsThumbsParameterAsOneGesture)
{
    Band band;
    HostRecorder low (band.processor, band.processor.parameter ("paramSplitLow"));
    HostRecorder high (band.processor, band.processor.parameter ("paramSplitHigh"));

    // Thumb 1 is the lower one, so the typed text belongs to paramSplitLow. The Return handler is
    // called directly, which spares the test a window and keyboard focus.
    band.slider.draggedThumb = 1;
    band.slider.textEditor->setText ("1000");
    band.slider.textEditorReturnKeyPressed (*band.slider.textEditor);
    ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return low.count ("end") == 1; }));

    EXPECT_FLOAT_EQ (band.processor.plain ("paramSplitLow"), 1000.0f);
    EXPECT_EQ (band.slider.getTextFromValue (band.slider.getMinValue()), "1000.0");
    EXPECT_EQ (low.events, (juce::StringArray { "begin", "change", "end" }));
    EXPECT_TRUE (high.events.isEmpty());
}

TEST (TwoValueSliderAttachment, MissingIdBindsNothing)
{
    ControlsProcessor processor;
    juce::QVTSlider slider;
    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    slider.setRange (1.0, 9.0);
    slider.setMinAndMaxValues (2.0, 8.0);
    HostRecorder high (processor, processor.parameter ("paramSplitHigh"));

    // Either id may be the unknown one. The id that does exist must stay unbound too, so half a
    // band is never attached.
    for (const auto& ids : { std::pair<juce::String, juce::String> { "paramNowhere", "paramSplitHigh" },
                             std::pair<juce::String, juce::String> { "paramSplitLow", "paramNowhere" } })
    {
        juce::TwoValueSliderAttachment attachment (processor.state, ids.first, ids.second, slider);
        EXPECT_EQ (slider.getRange(), juce::Range<double> (1.0, 9.0));
        // One move from each side: the slider's must not reach paramSplitHigh, and the host's 500
        // must not move the lower thumb from 2.
        slider.setMaxValue (7.0);
        processor.hostSets ("paramSplitLow", 500.0f);
        EXPECT_EQ (slider.getMinValue(), 2.0);
        EXPECT_TRUE (std::isfinite (slider.valueToProportionOfLength (5.0)));
    }
    EXPECT_TRUE (high.events.isEmpty());
}

TEST (TwoValueSliderAttachment, DragOfAThumbIsOneGestureOnEachParameter)
{
    BRIVANE_REQUIRE_DISPLAY();
    Band band;
    band.processor.hostSets ("paramSplitLow", 100.0f);
    band.processor.hostSets ("paramSplitHigh", 2000.0f);
    HostRecorder low (band.processor, band.processor.parameter ("paramSplitLow"));
    HostRecorder high (band.processor, band.processor.parameter ("paramSplitHigh"));

    brivane::test::TestWindow window (band.slider);
    brivane::test::GuiDriver mouse;
    const auto x = (float) band.slider.getPositionOfValue (2000.0);
    // The track is at most 300 pixels for three decades, so 60 pixels are at least a fifth of it,
    // a factor of about 4: 2000 heads for 8000, well clear of the 2500 asked below.
    mouse.drag (band.slider, { x, 10.0f }, { x + 60.0f, 10.0f });
    brivane::test::dispatchPendingMessages();
    mouse.leave();

    EXPECT_GT (band.processor.plain ("paramSplitHigh"), 2500.0f);
    EXPECT_NEAR (band.processor.plain ("paramSplitLow"), 100.0f, 1e-3f);
    EXPECT_TRUE (high.oneWholeGesture()) << high.events.joinIntoString (" ").toStdString();
    // A drag opens and closes a gesture on both parameters, but the thumb left alone sends no
    // change between the two.
    EXPECT_EQ (low.events, (juce::StringArray { "begin", "end" }));
    // The last step reached the parameter inside the gesture.
    EXPECT_NEAR (band.processor.plain ("paramSplitHigh"), (float) band.slider.getMaxValue(), 0.05f);
}
