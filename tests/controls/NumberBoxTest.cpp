/*
 * Checks how the number box turns drags, wheel moves and double clicks into parameter values, and
 * what it shows. Dragging 192 pixels upward covers the whole normalised range, and the expected
 * numbers follow from that. The HostRecorder tells the ways of writing apart: drags and the wheel
 * send bare changes, a reset is wrapped in a gesture. With commitOnRelease a drag is only
 * displayed until mouse-up. The last two tests need no window and look at the text and its
 * painting.
 */
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    class NumberBoxInWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            box.setBounds (0, 0, 100, 30);
            box.setParameterId ("ControlsLevel");
            window = std::make_unique<TestWindow> (box);
            // Starts away from the default of 0.5, so a reset has something to change. The
            // recorder is cleared afterwards, so this write isn't counted.
            hostSets (core, "ControlsLevel", 0.25f);
            host.clear();
        }

        TestCore core;
        Brivane_NumberBox box { core.tree() };
        HostRecorder host { core, core.parameter ("ControlsLevel") };
        std::unique_ptr<TestWindow> window;
        GuiDriver mouse;
    };

    TEST_F (NumberBoxInWindow, DraggingUpNinetySixPixelsCoversHalfTheRangeOrOneFortiethWithShift)
    {
        // 96 of 192 pixels add 0.5 to the start of 0.25. Shift makes the drag twenty times finer,
        // so the same distance adds 0.025.
        const struct { juce::ModifierKeys keys; float expected; } cases[] = {
            { {}, 0.75f }, { juce::ModifierKeys::shiftModifier, 0.275f }
        };
        for (const auto& c : cases)
        {
            // The previous case moved the value, so each case begins again from 0.25.
            hostSets (core, "ControlsLevel", 0.25f);
            host.clear();
            mouse.drag (box, { 50, 15 }, { 50, 15 - 96 }, c.keys);

            EXPECT_NEAR (normalised (core, "ControlsLevel"), c.expected, 1e-5);
            EXPECT_EQ (box.getText(), core.parameter ("ControlsLevel").getText (normalised (core, "ControlsLevel"), 100));
            // Written step by step, without a change gesture.
            EXPECT_GT (host.count ("change"), 1);
            EXPECT_EQ (host.count ("begin") + host.count ("end"), 0);
        }
    }

    TEST_F (NumberBoxInWindow, DraggingPastTheTopHoldsOneAndTheFirstPixelBackLowersAtOnce)
    {
        mouse.press (box, { 50, 15 });
        // Without a limit this would reach 0.25 + 300 / 192, about 1.81.
        mouse.dragTo (box, { 50, 15 - 300 });
        EXPECT_EQ (normalised (core, "ControlsLevel"), 1.0f);
        // One pixel back must lower the value by 1/192. If the overshoot were kept, it would still
        // read 1 here.
        mouse.dragTo (box, { 50, 15 - 299 });
        EXPECT_NEAR (normalised (core, "ControlsLevel"), 1.0f - 1.0f / 192.0f, 1e-6);
        mouse.release (box, { 50, 15 - 299 });
    }

    // A choice takes whole steps only: each small move, added to the value it rounded to,
    // was lost (a slow drag never moved) or rounded up (a fast one overshot).
    TEST_F (NumberBoxInWindow, DraggingAChoiceGoesAsFarAsTheDistanceWhateverTheSpeed)
    {
        box.setParameterId ("ControlsSource"); // 13 choices
        // 13 choices have 12 steps between them, so one step takes 16 pixels and 96 pixels make 6.
        // With 96 moves, each covers a single pixel, far less than a step, so the distance has to
        // add up before it is rounded.
        for (const int steps : { 1, 8, 96 })
        {
            hostSets (core, "ControlsSource", 0.0f);
            mouse.drag (box, { 50, 15 }, { 50, 15 - 96 }, {}, steps);
            EXPECT_EQ (core.parameter ("ControlsSource").convertFrom0to1 (normalised (core, "ControlsSource")), 6.0f) << steps << " moves";
        }
    }

    TEST_F (NumberBoxInWindow, CommitOnReleaseShowsEveryStepAndWritesOnceAtMouseUp)
    {
        box.commitOnRelease = true;
        mouse.press (box, { 50, 15 });
        // 48 pixels add 0.25 to the start. The next move goes to 96 pixels from the press, not 96
        // further, and so shows 0.75.
        mouse.dragTo (box, { 50, 15 - 48 });
        EXPECT_EQ (box.getText(), core.parameter ("ControlsLevel").getText (0.5f, 100));
        mouse.dragTo (box, { 50, 15 - 96 });
        EXPECT_EQ (box.getText(), core.parameter ("ControlsLevel").getText (0.75f, 100));
        // Both steps changed the text, yet the host has heard nothing.
        EXPECT_TRUE (host.events.isEmpty());

        mouse.release (box, { 50, 15 - 96 });
        EXPECT_EQ (host.events, juce::StringArray ("change"));
        EXPECT_NEAR (host.values.at (0), 0.75f, 1e-6);
    }

    TEST_F (NumberBoxInWindow, AltAtMouseUpResetsAfterTheCommit)
    {
        box.commitOnRelease = true;
        mouse.press (box, { 50, 15 });
        mouse.dragTo (box, { 50, 15 - 96 });
        mouse.release (box, { 50, 15 - 96 }, juce::ModifierKeys::altModifier);

        // The first change is the commit of the dragged 0.75. The reset follows as a gesture of
        // its own, so the default is what remains.
        EXPECT_EQ (host.events, juce::StringArray ({ "change", "begin", "change", "end" }));
        EXPECT_NEAR (host.values.at (0), 0.75f, 1e-6);
        EXPECT_EQ (core.plain ("ControlsLevel"), 5.0f);
    }

    TEST_F (NumberBoxInWindow, DoubleClickReturnsToTheDefaultAsOneGestureAndNothingAtTheDefault)
    {
        mouse.doubleClick (box, { 50, 15 });
        EXPECT_EQ (host.events, juce::StringArray ({ "begin", "change", "end" }));
        EXPECT_EQ (core.plain ("ControlsLevel"), 5.0f);

        host.clear();
        // The value already is the default, so not even an empty gesture may reach the host.
        mouse.doubleClick (box, { 50, 15 });
        EXPECT_TRUE (host.events.isEmpty());
    }

    TEST_F (NumberBoxInWindow, TheWheelWritesWithoutAGestureAlsoWhenCommittingOnRelease)
    {
        box.commitOnRelease = true;
        // A wheel delta of 0.1 adds 0.1 to the normalised value; with Shift it adds a twentieth of
        // that, 0.005.
        mouse.wheel (box, { 50, 15 }, 0.1f);
        EXPECT_NEAR (normalised (core, "ControlsLevel"), 0.35f, 1e-6);
        mouse.wheel (box, { 50, 15 }, 0.1f, juce::ModifierKeys::shiftModifier);
        EXPECT_NEAR (normalised (core, "ControlsLevel"), 0.355f, 1e-6);
        EXPECT_EQ (host.events, juce::StringArray ({ "change", "change" }));
    }

    // The box shows the value the parameter holds: for every whole frequency a host sets (or
    // the box itself, at its default), the text of that number, none a unit lower.
    TEST (Brivane_NumberBox, ShowsEveryWholeFrequencyAsItIs)
    {
        TestCore core;
        Brivane_NumberBox box (core.tree());
        box.setParameterId ("ControlsFreq");
        EXPECT_EQ (box.getText(), "44100 Hz");

        auto& frequency = core.parameter ("ControlsFreq");
        // Mismatches are gathered and reported once, since a failed expectation for each of some
        // 44000 values would flood the log.
        juce::StringArray wrong;
        for (int hz = 45; hz <= 44100; ++hz)
        {
            // Whole numbers of this size are exact in a float, but the trip through the normalised
            // value can land just below one. Cutting off the decimals would then show 1 Hz too
            // little.
            hostSets (core, "ControlsFreq", frequency.convertTo0to1 ((float) hz));
            if (box.getText() != juce::String (hz) + " Hz")
                wrong.add (juce::String (hz) + " as " + box.getText());
        }
        EXPECT_TRUE (wrong.isEmpty()) << wrong.size() << " wrong, first " << wrong.joinIntoString ("; ").substring (0, 300);
    }

    TEST (Brivane_NumberBox, TextWiderThanTheBoxWrapsFromTheMiddleAndGoesGreyWhenDisabled)
    {
        TestCore core;
        Brivane_NumberBox box (core.tree());
        box.setBounds (0, 0, 40, 60);
        box.setDisplayValue (0.0f); // an unbound box shows nothing
        EXPECT_TRUE (box.getText().isEmpty());
        box.setParameterId ("ControlsFreq"); // "44100 Hz" and more: wider than 40 pixels
        // Makes sure that the text really has to wrap; otherwise the checks below would prove
        // nothing.
        ASSERT_GT (box.font.getStringWidthFloat (box.getText()), 40.0f);

        auto ink = [] (juce::Colour c) { return c.getAlpha() > 128; };
        auto picture = snapshot (box);
        // The first line sits on the middle (its baseline at 30): ink above the middle and a
        // second line below it, none in the top rows.
        EXPECT_EQ (countPixels (picture, ink, { 0, 0, 40, 15 }), 0);
        EXPECT_GT (countPixels (picture, ink, { 0, 18, 40, 12 }), 0);
        EXPECT_GT (countPixels (picture, ink, { 0, 34, 40, 14 }), 0);
        // Enabled text is dark: no mostly opaque pixel has a red above 60.
        EXPECT_EQ (countPixels (picture, [] (juce::Colour c) { return c.getAlpha() > 128 && c.getRed() > 60; }), 0);

        box.setEnabled (false);
        picture = snapshot (box);
        EXPECT_EQ (countPixels (picture, [] (juce::Colour c) { return c.getAlpha() > 128 && c.getRed() < 100; }), 0);
        // Only fully covered pixels show the text colour unblended, so the exact grey of 128 is
        // looked for at full opacity.
        EXPECT_GT (countPixels (picture, [] (juce::Colour c) { return c.getAlpha() == 255 && c.getRed() == 128; }), 0);
    }
}
}
