/*
 * Drives small component trees, rendered pictures and an editor size table through the controls
 * under test. In the tooltip tests, simulated mouse moves reach the viewer because it listens to
 * the whole editor, and the tests then read the text it holds. The drawing tests create no window:
 * they set bounds and content, take a snapshot and count pixels. The last test compares computed
 * window sizes and runs the message loop until change callbacks arrive.
 */
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    struct Tipped : public juce::Component, public juce::SettableTooltipClient
    {
    };

    class TooltipViewerInWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            editor.setSize (300, 100);
            knob.setBounds (0, 0, 100, 60);
            knob.setTooltip ("Turns the level");
            silent.setBounds (100, 0, 100, 60);
            plain.setBounds (200, 0, 100, 60);
            viewer.setBounds (0, 70, 300, 30);
            for (auto* c : std::initializer_list<juce::Component*> { &knob, &silent, &plain, &viewer })
                editor.addAndMakeVisible (c);
            // The true asks for events from nested children as well. Without it the viewer would
            // hear only of moves over the editor's own area, not of those over the controls.
            editor.addMouseListener (&viewer, true);
            window = std::make_unique<TestWindow> (editor);
        }

        // The editor keeps listeners as raw pointers, and the viewer, declared later, is destroyed
        // before it, so the viewer has to be unregistered while both exist.
        void TearDown() override { editor.removeMouseListener (&viewer); }

        juce::Component editor;
        Tipped knob;
        Tipped silent; // a tooltip client without a tooltip
        juce::Component plain; // no tooltip client at all
        TooltipViewer viewer;
        // Declared after the editor and its children, so it is destroyed before them.
        std::unique_ptr<TestWindow> window;
        GuiDriver mouse;
    };

    TEST_F (TooltipViewerInWindow, ShowsTheTooltipOfTheControlEnteredAndClearsOnExit)
    {
        mouse.move (knob, { 50, 30 });
        EXPECT_EQ (viewer.text, "Turns the level");

        mouse.move (silent, { 50, 30 });
        EXPECT_TRUE (viewer.text.isEmpty());

        // Back to the knob first, so that there is text to clear. The text is already empty here,
        // and the next check would otherwise prove nothing.
        mouse.move (knob, { 50, 30 });
        mouse.move (plain, { 50, 30 });
        EXPECT_TRUE (viewer.text.isEmpty());

        mouse.move (knob, { 50, 30 });
        mouse.leave();
        EXPECT_TRUE (viewer.text.isEmpty());
    }

    TEST_F (TooltipViewerInWindow, ShowsNothingWhileAModalComponentIsUp)
    {
        juce::Component modal;
        modal.setBounds (0, 0, 10, 10);
        modal.addToDesktop (0);
        modal.enterModalState (false);

        mouse.move (plain, { 50, 30 });
        mouse.move (knob, { 50, 30 });
        EXPECT_TRUE (viewer.text.isEmpty());

        modal.exitModalState (0);
        modal.removeFromDesktop();
        // The mouse still rests on the knob, so it has to go elsewhere before a new entry can
        // happen.
        mouse.move (plain, { 50, 30 });
        mouse.move (knob, { 50, 30 });
        EXPECT_EQ (viewer.text, "Turns the level");
    }

    TEST (TooltipViewer, ALongTooltipStaysOnOneLine)
    {
        TooltipViewer viewer;
        viewer.setBounds (0, 0, 120, 40);
        viewer.font = juce::Font (14.0f);
        viewer.setColour (TooltipViewer::textColourId, juce::Colours::black);
        viewer.text = "A tooltip far longer than the area it is shown in";
        const auto picture = snapshot (viewer);
        auto ink = [] (juce::Colour c) { return c.getAlpha() > 60; };
        EXPECT_GT (countPixels (picture, ink), 0);
        // One centred line of a 14 point font stays near the middle of the 40 pixel height, so the
        // top and bottom 10 rows must be free of ink. A wrapped text would reach into them.
        EXPECT_EQ (countPixels (picture, ink, { 0, 0, 120, 10 }) + countPixels (picture, ink, { 0, 30, 120, 10 }), 0);
    }

    TEST (brivane_SVGViewer, DrawsAtItsOwnSizeCentredAndClipped)
    {
        brivane_SVGViewer viewer;
        viewer.setBounds (0, 0, 20, 20);
        auto svg = svgRect (40, 10, juce::Colours::red);
        viewer.drawable = juce::Drawable::createFromSVG (*svg);
        const auto picture = snapshot (viewer);
        // The 40 by 10 picture centred in 20 by 20 spans x from -10 to 30 and y from 5 to 15.
        // Clipping leaves 20 by 10 pixels, whereas shrinking it to fit would leave 20 by 5.
        EXPECT_EQ (countPixels (picture, [] (juce::Colour c) { return c.getAlpha() > 0; }), 20 * 10);
        EXPECT_COLOUR (pixel (picture, 0, 5), juce::Colours::red);
        EXPECT_COLOUR (pixel (picture, 19, 14), juce::Colours::red);
        EXPECT_EQ (pixel (picture, 10, 4).getAlpha(), 0);
    }

    TEST (EditorInfo, SizesGiveTruncatedWindowsAndEverySendIsHeard)
    {
        EditorInfo info (978.0f, 615.0f);
        ASSERT_EQ (info.sizes.size(), 1u);
        EXPECT_EQ (info.sizes[0].first, "Default");
        EXPECT_EQ (info.getScaledBounds(), juce::Rectangle<int> (978, 615));

        info.sizes = { { "Small", 0.75f }, { "Medium", 0.875f }, { "Large", 1.0f } };
        // Fractions are cut, not rounded: 978 * 0.75 = 733.5 gives 733, and 978 * 0.875 = 855.75
        // gives 855.
        const juce::Rectangle<int> expected[] = { { 733, 461 }, { 855, 538 }, { 978, 615 } };
        for (int i = 0; i < 3; ++i)
        {
            info.currentIndex = i;
            EXPECT_EQ (info.getScaledBounds(), expected[i]);
        }

        struct Counter : juce::ChangeListener
        {
            void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
            int count = 0;
        } counter;
        info.addChangeListener (&counter);
        info.sendChangeMessage();
        // Change messages are delivered asynchronously and pending ones are merged, so the first
        // must arrive before the second is sent, or the count could stop at 1.
        ASSERT_TRUE (dispatchUntil ([&counter] { return counter.count == 1; }));
        info.sendChangeMessage(); // the same index again
        ASSERT_TRUE (dispatchUntil ([&counter] { return counter.count == 2; }));
        info.removeChangeListener (&counter);
    }
}
}
