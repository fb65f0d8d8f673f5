/*
 * Checks a unit made of a knob and a row below or above it, where a caption and a number box take
 * turns. The first tests read bounds, texts, tooltips and colours without a window. The fixture's
 * tests move a simulated pointer over the unit in a window while a HostRecorder collects what the
 * parameter reports. They cover the hover swap and the linked display, where dragging one part
 * updates the other at once but writes the parameter only at release.
 */
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    TEST (Brivane_SliderComposite, LaysOutKnobAndCaptionRowFromTheFilmstrip)
    {
        using R = juce::Rectangle<int>;
        // The unit is as wide as a frame plus a margin on both sides and as high as a frame plus
        // the row. With margin 10 in the reverb revision, 55 + 2 * 10 gives 75 and 55 + 30 gives
        // 85. Position 1 puts the row on top and moves the knob down by its height; position 0
        // puts it below, shifted by the offset, so 193 - 9 gives 184. The offset leaves the unit's
        // height at 223.
        const struct
        {
            CoreRevision revision;
            int width, frameHeight, frames, margin, labelHeight, position, offset;
            // The unit's rectangle is in its parent's coordinates, the knob's and the row's are
            // relative to the unit.
            R unit, knob, row;
        } cases[] = {
            { CoreRevision::vintage, 120, 120, 101, 0, 18, 1, 0, { 7, 9, 120, 138 }, { 0, 18, 120, 120 }, { 0, 0, 120, 18 } },
            { CoreRevision::vintage, 120, 120, 101, 0, 30, 0, 0, { 7, 9, 120, 150 }, { 0, 0, 120, 120 }, { 0, 120, 120, 30 } },
            // The vintage revision has no margin.
            { CoreRevision::vintage, 120, 120, 101, 10, 30, 0, 0, { 7, 9, 120, 150 }, { 0, 0, 120, 120 }, { 0, 120, 120, 30 } },
            { CoreRevision::reverb, 55, 55, 91, 10, 30, 1, 0, { 7, 9, 75, 85 }, { 10, 30, 55, 55 }, { 0, 0, 75, 30 } },
            { CoreRevision::reverb, 193, 193, 91, 0, 30, 0, -9, { 7, 9, 193, 223 }, { 0, 0, 193, 193 }, { 0, 184, 193, 30 } },
        };

        for (const auto& c : cases)
        {
            TestCore core (c.revision);
            Brivane_SliderComposite unit (core.tree(), c.revision);
            // A position other than the origin shows that sizing the unit leaves its place alone.
            unit.setTopLeftPosition (7, 9);
            unit.setLabelHeight (c.labelHeight);
            unit.setLabelPosition (c.position);
            unit.setLabelOffset (c.offset);
            auto strip = filmstrip (c.width, c.frameHeight, c.frames);
            // No argument carries the frame size, so the knob's bounds show that the unit worked
            // it out: a strip of 120 x 12120 must give a knob of 120 x 120.
            unit.setImage (strip, c.margin, false, 0);

            EXPECT_EQ (unit.getBounds(), c.unit) << c.width;
            EXPECT_EQ (unit.slider.getBounds(), c.knob) << c.width;
            EXPECT_EQ (unit.label.getBounds(), c.row) << c.width;
            EXPECT_EQ (unit.numberBox.getBounds(), c.row) << c.width;
        }
    }

    TEST (Brivane_SliderComposite, BindingNamesTheCaptionOnlyInTheVintageRevisionAndOnlyWithoutOwnText)
    {
        TestCore core;
        Brivane_SliderComposite named (core.tree());
        named.setParameterId ("ControlsLevel");
        EXPECT_EQ (named.label.getText(), "Level");

        Brivane_SliderComposite captioned (core.tree());
        // Set before the binding, which must not replace it with the parameter's name.
        captioned.setLabelText ("Amount");
        captioned.setParameterId ("ControlsLevel");
        EXPECT_EQ (captioned.label.getText(), "Amount");

        TestCore reverbCore (CoreRevision::reverb);
        Brivane_SliderComposite reverb (reverbCore.tree(), CoreRevision::reverb);
        reverb.setParameterId ("ControlsLevel");
        EXPECT_TRUE (reverb.label.getText().isEmpty());
        // Both parts are bound all the same.
        hostSets (reverbCore, "ControlsLevel", 0.75f);
        // The parameter runs from 0 to 10, so 0.75 is exactly 7.5 on the knob.
        EXPECT_EQ (reverb.slider.getValue(), 7.5);
        // The expected text comes from the parameter's own formatting; 100 is just the maximum
        // length.
        EXPECT_EQ (reverb.numberBox.getText(), reverbCore.parameter ("ControlsLevel").getText (0.75f, 100));
    }

    TEST (Brivane_SliderComposite, TooltipsGoToThePartsAndColourToLabelAndNumberBox)
    {
        TestCore core;
        Brivane_SliderComposite unit (core.tree());
        unit.setTooltip ("Turn me");
        // The unit hands the text on and keeps none for itself.
        EXPECT_TRUE (unit.getTooltip().isEmpty());
        EXPECT_EQ (unit.slider.getTooltip(), "Turn me");
        EXPECT_EQ (unit.numberBox.getTooltip(), "Turn me");
        EXPECT_EQ (unit.label.getTooltip(), "Turn me");

        // One colour id of the unit sets two different ids, one on each part.
        unit.setColour (Brivane_SliderComposite::textColourId, juce::Colours::orange);
        EXPECT_EQ (unit.label.findColour (juce::Label::textColourId), juce::Colours::orange);
        EXPECT_EQ (unit.numberBox.findColour (Brivane_NumberBox::textColourId), juce::Colours::orange);
    }

    class KnobUnitInWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            unit.setImage (strip);
            unit.setParameterId ("ControlsLevel");
            holder.setSize (200, 200);
            holder.addAndMakeVisible (unit);
            unit.setTopLeftPosition (40, 20);
            window = std::make_unique<TestWindow> (holder);
        }

        // The middle of the 120 x 120 knob, in the knob's own coordinates.
        juce::Point<float> knobCentre() const { return { 60, 60 }; }

        TestCore core;
        juce::Image strip = filmstrip (120, 120, 101);
        Brivane_SliderComposite unit { core.tree() };
        juce::Component holder;
        // Listens from construction and isn't cleared in SetUp, so a change written by the binding
        // there would show in the counts. It must be declared after the core, because its
        // destructor unregisters from it.
        HostRecorder host { core, core.parameter ("ControlsLevel") };
        std::unique_ptr<TestWindow> window;
        GuiDriver mouse;
    };

    TEST_F (KnobUnitInWindow, ThePointerOverAnyPartShowsTheNumberBoxInPlaceOfTheCaption)
    {
        EXPECT_TRUE (unit.label.isVisible());
        EXPECT_FALSE (unit.numberBox.isVisible());

        // The first point is on the knob, the second in the row below it, where the number box
        // appears right under the pointer and has to stay.
        for (auto point : { juce::Point<float> (60, 60), juce::Point<float> (60, 135) })
        {
            mouse.move (unit, point);
            EXPECT_TRUE (unit.numberBox.isVisible()) << point.toString();
            EXPECT_FALSE (unit.label.isVisible()) << point.toString();
        }

        // Outside the unit, which ends at x 160 in the holder.
        mouse.move (holder, { 190, 190 });
        EXPECT_TRUE (unit.label.isVisible());
        EXPECT_FALSE (unit.numberBox.isVisible());
    }

    TEST_F (KnobUnitInWindow, NoTimerRunsWithoutTheLinkedDisplay)
    {
        mouse.press (unit.slider, knobCentre());
        mouse.dragTo (unit.slider, knobCentre() - juce::Point<float> (0, 30));
        // Checked in mid-drag as well as after the release, since a timer tied to the drag would
        // be gone by then.
        EXPECT_FALSE (unit.isTimerRunning());
        mouse.release (unit.slider, knobCentre() - juce::Point<float> (0, 30));
        EXPECT_FALSE (unit.isTimerRunning());
    }

    TEST_F (KnobUnitInWindow, TheLinkedDisplayShowsTheDraggedValueAndWritesOnlyAtRelease)
    {
        unit.setLinkedDisplay (true);

        // Knob drag: the number box follows through the unit's timer; the parameter waits.
        mouse.press (unit.slider, knobCentre());
        mouse.dragTo (unit.slider, knobCentre() - juce::Point<float> (0, 40));
        EXPECT_TRUE (unit.isTimerRunning());
        // Called by hand, so the test doesn't depend on the timer's real interval.
        unit.timerCallback();
        const auto dragged = (float) unit.slider.getValue();
        // The drag starts at the default of 5. Ending above it also keeps the later number-box
        // drag, which takes off 2.5, clear of the lower limit.
        ASSERT_GT (dragged, 5.0f);
        EXPECT_EQ (unit.numberBox.getText(), core.parameter ("ControlsLevel").getText (dragged / 10.0f, 100));
        EXPECT_EQ (host.count ("change"), 0);
        mouse.release (unit.slider, knobCentre() - juce::Point<float> (0, 40));
        EXPECT_FALSE (unit.isTimerRunning());
        // The write may arrive through the message queue, so the test dispatches until it is
        // heard.
        ASSERT_TRUE (dispatchUntil ([this] { return host.count ("change") == 1; }));
        EXPECT_FLOAT_EQ (core.plain ("ControlsLevel"), dragged);

        // Number-box drag: the knob follows without writing; one change at mouse-up.
        host.clear();
        // The number box is hidden until the pointer is over the unit, so hovering has to come
        // before the drag.
        mouse.move (unit, { 60, 135 });
        mouse.drag (unit.numberBox, { 60, 15 }, { 60, 15 + 48 });
        dispatchPendingMessages();
        EXPECT_EQ (host.events, juce::StringArray ("change"));
        EXPECT_NEAR (unit.slider.getValue(), (double) core.plain ("ControlsLevel"), 1e-5);
        // 48 pixels down out of 192 for the full range take off 0.25: a knob left at 7 would end
        // at 0.45.
        EXPECT_NEAR (normalised (core, "ControlsLevel"), dragged / 10.0f - 0.25f, 1e-5);
    }
}
}
