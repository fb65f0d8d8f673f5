/*
 * Checks a slider control by its drawn pixels, its values and the events a host would hear. The
 * plain tests build the knob on a TestCore, then read a snapshot or set the parameter from the
 * host side. The fixture tests put a bound knob in a window and send it mouse input, while a
 * recorder lists begin, change and end in order. Values cross two scales: the host sets 0 to 1,
 * while the knob holds the parameter's own units, so 0.8 on ControlsLevel reads 8.0.
 */
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    TEST (Brivane_Slider, FilmstripShowsTheFrameOfThePositionWholeAndUnscaled)
    {
        TestCore core;
        Brivane_Slider knob (core.tree());
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setRange (0.0, 1.0);
        auto strip = filmstrip (120, 120, 101);
        knob.setImage (strip);
        // No setBounds call comes before this: setImage itself gives the knob the size of one
        // frame, and the corner pixels read below depend on it.
        ASSERT_EQ (knob.getBounds(), juce::Rectangle<int> (0, 0, 120, 120));

        // With 101 frames the index is the position times 100, rounded down: 0.5 gives 50, and 1.0
        // - 1e-6 gives 99.9999, so frame 99. Rounding to the nearest would show frame 100 there.
        const struct { double position; int frame; } cases[] = { { 0.0, 0 }, { 0.5, 50 }, { 1.0, 100 }, { 1.0 - 1e-6, 99 } };
        for (const auto& c : cases)
        {
            knob.setValue (c.position, juce::dontSendNotification);
            const auto picture = snapshot (knob);
            // Frame k is rows 120k to 120k + 119 of the strip: its first and last row show.
            EXPECT_EQ (pixel (picture, 0, 0), frameColour (c.frame)) << c.position;
            EXPECT_EQ (pixel (picture, 119, 119), frameColour (c.frame)) << c.position;
        }
    }

    TEST (Brivane_Slider, NullFilmstripGivesAnEmptyKnob)
    {
        TestCore core;
        Brivane_Slider knob (core.tree());
        knob.setBounds (5, 6, 50, 50);
        juce::Image none;
        knob.setImage (none);
        // A null image takes the size to zero but leaves the position at 5, 6.
        EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (5, 6, 0, 0));
    }

    TEST (Brivane_Slider, WithoutFilmstripTheLookDrawsAThinArcInsideATwoPixelMargin)
    {
        TestCore core;
        Brivane_Slider knob (core.tree());
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // Angles run clockwise from 12 o'clock. The middle of this span is (1.06 + 2.94) / 2 = 2
        // pi, which is 12 o'clock again, so the value 0.5 ends its arc exactly at the top.
        knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.06f, juce::MathConstants<float>::pi * 2.94f, true);
        knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::red);
        knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::lime);
        knob.setRange (0.0, 1.0);
        knob.setValue (0.5);
        knob.setBounds (0, 0, 100, 100);
        knob.setLookAndFeel (&knob.lookAndFeel);

        auto opaque = [] (juce::Colour c) { return c.getAlpha() > 0; };
        auto picture = snapshot (knob);
        EXPECT_EQ (countPixels (picture, opaque, { 0, 0, 100, 2 }), 0);
        EXPECT_EQ (countPixels (picture, opaque, { 0, 0, 2, 100 }), 0);

        // At the left the value arc (start to 12 o'clock) covers the background arc; the
        // right holds only the background arc. Each is at most 4 pixels wide.
        const auto row = picture.getBounds().withY (50).withHeight (1);
        EXPECT_GT (countPixels (picture, [] (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 50; }, row.withWidth (50)), 0);
        EXPECT_GT (countPixels (picture, [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 50; }, row.withX (50)), 0);
        // The row cuts the ring once on this side, so the count is the arc's thickness, with one
        // pixel to spare for a blended edge.
        EXPECT_LE (countPixels (picture, opaque, row.withWidth (50)), 5);

        knob.setEnabled (false);
        picture = snapshot (knob);
        EXPECT_EQ (countPixels (picture, [] (juce::Colour c) { return c.getGreen() > 100; }), 0);
        // The look is a member of the knob and is destroyed before the knob's Component base, so
        // it has to be detached while both still exist.
        knob.setLookAndFeel (nullptr);
    }

    TEST (Brivane_Slider, BindingGivesTheParametersRangeTextsAndDefault)
    {
        TestCore core;
        Brivane_Slider knob (core.tree());
        knob.setParameterId ("ControlsFreq");
        auto& freq = core.parameter ("ControlsFreq");

        for (auto hz : { 44.1, 1000.0, 12000.0 })
        {
            // The parameter converts in float and the slider in double, hence a tolerance here,
            // while the texts must match exactly.
            EXPECT_NEAR (knob.valueToProportionOfLength (hz), freq.convertTo0to1 ((float) hz), 1e-6);
            EXPECT_EQ (knob.getTextFromValue (hz), freq.getText (freq.convertTo0to1 ((float) hz), 0));
        }
        EXPECT_EQ (knob.getValue(), 44100.0);
        // The parameter keeps its default on the 0 to 1 scale, so it is converted before the
        // comparison.
        EXPECT_EQ (knob.getDoubleClickReturnValue(), freq.convertFrom0to1 (freq.getDefaultValue()));

        hostSets (core, "ControlsFreq", 0.5f);
        EXPECT_DOUBLE_EQ (knob.getValue(), freq.convertFrom0to1 (0.5f));
    }

    TEST (Brivane_Slider, AnUnknownIdKeepsTheEarlierBinding)
    {
        TestCore core;
        Brivane_Slider knob (core.tree());
        knob.setParameterId ("ControlsLevel");
        knob.setParameterId ("NoSuchParameter");
        hostSets (core, "ControlsLevel", 0.8f);
        EXPECT_DOUBLE_EQ (knob.getValue(), 8.0);
    }

    TEST (Brivane_Slider, RebindingNeverWritesTheOldParameter)
    {
        TestCore core;
        Brivane_Slider knob (core.tree());
        knob.setParameterId ("ControlsLevel");
        // Created after the first binding, so whatever it records comes from the rebinding alone.
        HostRecorder host (core, core.parameter ("ControlsLevel"));
        knob.setParameterId ("ControlsFreq");
        EXPECT_TRUE (host.events.isEmpty());
        EXPECT_EQ (core.plain ("ControlsLevel"), 5.0f);
    }

    // Members are destroyed in reverse order: the window goes before the knob it shows, and the
    // core outlives everything built on it. The recorder exists before SetUp binds the knob, so a
    // write made by binding would also appear in its events.
    class SliderInWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob.setBounds (0, 0, 120, 120);
            knob.setParameterId ("ControlsLevel");
            window = std::make_unique<TestWindow> (knob);
        }

        TestCore core;
        Brivane_Slider knob { core.tree() };
        HostRecorder host { core, core.parameter ("ControlsLevel") };
        std::unique_ptr<TestWindow> window;
        GuiDriver mouse;
    };

    TEST_F (SliderInWindow, ADragIsOneGestureFromStartToEnd)
    {
        mouse.drag (knob, { 60, 60 }, { 60, 20 });
        // The shortest valid record is begin, one change, end. Stopping here also keeps the
        // indexing below within the array.
        ASSERT_GE (host.events.size(), 3);
        EXPECT_EQ (host.events[0], "begin");
        EXPECT_EQ (host.events[host.events.size() - 1], "end");
        EXPECT_EQ (host.count ("begin"), 1);
        EXPECT_EQ (host.count ("end"), 1);
        EXPECT_GT (core.plain ("ControlsLevel"), 5.0f);
    }

    TEST_F (SliderInWindow, DoubleClickAndAltClickReturnToTheDefaultAsOneGesture)
    {
        for (int altClick = 0; altClick < 2; ++altClick)
        {
            // Moves the level away from its default of 5.0, so that the return is a real change.
            // The record is then cleared to leave out this host write.
            hostSets (core, "ControlsLevel", 0.9f);
            host.clear();
            if (altClick == 1)
                mouse.click (knob, { 60, 60 }, juce::ModifierKeys::altModifier);
            else
                mouse.doubleClick (knob, { 60, 60 });

            EXPECT_EQ (core.plain ("ControlsLevel"), 5.0f);
            // The clicks of a double click open and close gestures of their own, as drags.
            ASSERT_EQ (host.count ("change"), 1) << altClick;
            // With exactly one change asserted, the index is valid and the three entries around it
            // form the gesture that carried the reset.
            const auto change = host.events.indexOf ("change");
            EXPECT_EQ (host.events.joinIntoString (",", change - 1, 3), "begin,change,end") << altClick;
            EXPECT_EQ (host.count ("begin"), host.count ("end")) << altClick;
        }
    }

    TEST_F (SliderInWindow, AKnobReportingOnReleaseWritesOnceAsAWholeGestureAfterTheDrag)
    {
        knob.setChangeNotificationOnlyOnRelease (true);
        mouse.press (knob, { 60, 60 });
        for (int y = 55; y >= 20; y -= 5)
            mouse.dragTo (knob, { 60, (float) y });
        EXPECT_EQ (host.count ("change"), 0);
        EXPECT_EQ (core.plain ("ControlsLevel"), 5.0f);

        mouse.release (knob, { 60, 20 });
        // The write arrives through the message loop after the release, so the test waits for it,
        // then drains the queue to catch the closing end and any surplus event.
        ASSERT_TRUE (dispatchUntil ([this] { return host.count ("change") > 0; }));
        dispatchPendingMessages();
        // The first begin and end belong to the drag, which wrote nothing. The delayed write then
        // opens and closes a gesture of its own, so no change reaches the host outside one.
        EXPECT_EQ (host.events, juce::StringArray ({ "begin", "end", "begin", "change", "end" }));
        EXPECT_FLOAT_EQ (core.plain ("ControlsLevel"), (float) knob.getValue());
    }
}
}
