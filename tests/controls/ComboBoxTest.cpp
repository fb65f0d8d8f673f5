/*
 * Binds a combo box to parameters of a test core and checks its items, its selection in both
 * directions, its drawing and its popup list. The first tests read the box without a window. The
 * fixture behind the others puts the box in a holder, and its state() helper opens a window, poses
 * the pointer, takes a snapshot and lets go again. A test that installs box.lookAndFeel removes it
 * at its end, since that object is a member of the box and dies before the box's Component base
 * does.
 */
#include "ControlsTestSupport.h"

#include <support/ScriptedDialogs.h>

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    TEST (Brivane_ComboBox, AChoiceParameterGivesItsChoicesAsIdsFromOneAndFollowsBothWays)
    {
        TestCore core;
        Brivane_ComboBox box (core.tree());
        box.setParameterId ("ControlsSource");
        // An assertion rather than an expectation, so the loop below doesn't index items that
        // aren't there.
        ASSERT_EQ (box.getNumItems(), 13);
        for (int i = 0; i < 13; ++i)
        {
            EXPECT_EQ (box.getItemId (i), i + 1);
            EXPECT_EQ (box.getItemText (i), "Source " + juce::String (i + 1));
        }

        // The recorder starts after the binding, so it hears only the selection made next and the
        // host's write after it.
        HostRecorder host (core, core.parameter ("ControlsSource"));
        // Synchronous notification runs the listeners before the call returns, so the parameter
        // can be read at once. Ids start at 1 and plain values at 0, so id 5 must store 4.
        box.setSelectedId (5, juce::sendNotificationSync);
        EXPECT_EQ (core.plain ("ControlsSource"), 4.0f);
        EXPECT_EQ (host.events, juce::StringArray ({ "begin", "change", "end" }));

        // Hosts write normalised values, hence the conversion of plain 7, which must come back as
        // id 8.
        hostSets (core, "ControlsSource", core.parameter ("ControlsSource").convertTo0to1 (7.0f));
        EXPECT_EQ (box.getSelectedId(), 8);
        EXPECT_EQ (host.count ("begin"), 1); // the box does not echo what it was told
    }

    TEST (Brivane_ComboBox, AnyOtherIdLeavesTheBoxEmptyAndUnbound)
    {
        TestCore core;
        for (auto id : { "ControlsLevel", "ControlsSwitch", "NoSuchParameter" })
        {
            // A new box for each id, so nothing bound by the previous one can hide a failure.
            Brivane_ComboBox box (core.tree());
            box.setParameterId (id);
            EXPECT_EQ (box.getNumItems(), 0) << id;
            EXPECT_EQ (box.attachment, nullptr) << id;
        }
    }

    TEST (Brivane_ComboBoxLAF, OutlineLookPlacesArrowAndText)
    {
        TestCore core;
        Brivane_ComboBox box (core.tree());
        box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);
        box.setLookAndFeel (&box.lookAndFeel);
        box.setBounds (0, 0, 115, 25);
        box.setParameterId ("ControlsMode");

        // Looked up after setLookAndFeel, because a JUCE combo box builds a new label when its
        // look changes and an earlier pointer would dangle.
        auto* label = findChild<juce::Label> (box);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (5, 0, 100, 25));
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centredLeft);

        // The triangle (99, 10), (103, 15), (107, 10): red inside, nothing red outside it.
        const auto picture = snapshot (box);
        // The loose limits also accept antialiased edge pixels, down to about 40 percent opacity.
        auto red = [] (juce::Colour c) { return c.getRed() > 128 && c.getGreen() < 100 && c.getAlpha() > 100; };
        EXPECT_TRUE (red (pixel (picture, 103, 11)));
        EXPECT_TRUE (red (pixel (picture, 100, 10)));
        EXPECT_TRUE (red (pixel (picture, 106, 10)));
        // The rectangle spans x 98 to 108 and y 9 to 15, about one pixel around the triangle.
        // Equal counts mean that no red pixel lies outside it.
        EXPECT_EQ (countPixels (picture, red), countPixels (picture, red, { 98, 9, 11, 7 }));
        box.setLookAndFeel (nullptr);
    }

    class ComboBoxInWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            box.setBounds (10, 10, 115, 25);
            box.setParameterId ("ControlsMode");
            holder.setSize (150, 60);
            holder.addAndMakeVisible (box);
        }

        // Returns the box as drawn under the given pointer state. The window lives only for this
        // call, so each state starts from a new one.
        juce::Image state (bool press, bool over)
        {
            TestWindow window (holder);
            if (over)
                mouse.move (box, { 20, 12 });
            if (press)
                mouse.press (box, { 20, 12 });
            // Taken while the button is still held, since the release would end the down state.
            auto picture = snapshot (box);
            if (press)
                mouse.release (box, { 20, 12 });
            mouse.leave();
            return picture;
        }

        TestCore core;
        Brivane_ComboBox box { core.tree() };
        juce::Component holder;
        ScriptedDialogs dialogs; // takes the list the press opens
        GuiDriver mouse;
    };

    TEST_F (ComboBoxInWindow, ArtworkLookShowsTheStatesPictureUnscaledAndNoItemText)
    {
        auto normal = svgRect (30, 20, juce::Colours::red);
        auto down = svgRect (30, 20, juce::Colours::lime);
        auto over = svgRect (30, 20, juce::Colours::blue);
        // The order here is normal, down, over, unlike the order of the cases below.
        box.lookAndFeel.setSVGs (normal.get(), down.get(), over.get());
        box.setLookAndFeel (&box.lookAndFeel);
        // Selects an item so that there is a text for the artwork look to leave out; without
        // notification, no listener hears of it.
        box.setSelectedId (2, juce::dontSendNotification);

        const struct { bool press, over; juce::Colour colour; } cases[] = {
            { false, false, juce::Colours::red }, { false, true, juce::Colours::blue }, { true, true, juce::Colours::lime }
        };
        for (const auto& c : cases)
        {
            const auto picture = state (c.press, c.over);
            // (29, 19) is the last pixel of the 30 x 20 picture, so shrinking would miss it, while
            // the count of 600 below catches enlarging.
            EXPECT_EQ (pixel (picture, 29, 19), c.colour) << c.press << c.over;
            // Nothing outside the picture's own 30 x 20: no item text, no outline.
            EXPECT_EQ (countPixels (picture, [] (juce::Colour p) { return p.getAlpha() > 0; }), 30 * 20) << c.press << c.over;
        }
        box.setLookAndFeel (nullptr);
    }

    TEST_F (ComboBoxInWindow, ImageLookOfTheReverbRevisionDrawsTheStatesImageAtTheTopLeft)
    {
        box.lookAndFeel.normalImage = solidImage (20, 12, juce::Colours::red);
        box.lookAndFeel.downImage = solidImage (20, 12, juce::Colours::lime);
        box.lookAndFeel.overImage = solidImage (20, 12, juce::Colours::blue);
        box.lookAndFeel.useImages = true;
        box.setLookAndFeel (&box.lookAndFeel);

        for (auto [press, over, colour] : { std::tuple (false, false, juce::Colours::red),
                                            std::tuple (false, true, juce::Colours::blue),
                                            std::tuple (true, true, juce::Colours::lime) })
        {
            const auto picture = state (press, over);
            // The two opposite corners fix the position and the count of 240 fixes the size, so a
            // shifted or stretched image fails.
            EXPECT_EQ (pixel (picture, 0, 0), colour);
            EXPECT_EQ (pixel (picture, 19, 11), colour);
            EXPECT_EQ (countPixels (picture, [] (juce::Colour p) { return p.getAlpha() > 0; }), 20 * 12);
        }
        box.setLookAndFeel (nullptr);
    }

    TEST_F (ComboBoxInWindow, TheListGoesThroughTheDialogsServiceAndAChoiceSelects)
    {
        // Opened here instead of through state(), because the list has to stay open until an item
        // is chosen.
        TestWindow window (holder);
        mouse.click (box, { 20, 12 });
        // The list may be requested only once messages are dispatched, and pending() must not be
        // read before that.
        ASSERT_TRUE (dispatchUntil ([this] { return dialogs.hasPending(); }));
        EXPECT_EQ (dialogs.pending().kind, platform::DialogKind::menu);
        EXPECT_EQ (dialogs.pending().owner, &box);
        EXPECT_EQ (ScriptedDialogs::menuItemTexts (dialogs.pending().menu), juce::StringArray ({ "Slow", "Fast" }));
        EXPECT_TRUE (box.isPopupActive());

        dialogs.chooseMenuItem (2);
        EXPECT_FALSE (box.isPopupActive());
        // Item 2 is "Fast", whose plain value is 1. The popup is already closed here, but the
        // parameter may follow through the message queue.
        ASSERT_TRUE (dispatchUntil ([this] { return core.plain ("ControlsMode") == 1.0f; }));
    }
}
}
