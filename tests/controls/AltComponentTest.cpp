#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    // Two plain children over each other in a group, the group in a holder with room around it.
    class AltComponentInWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            for (auto* child : { &primary, &alternate })
            {
                child->setBounds (0, 0, 60, 60);
                child->addChildComponent (inner[child == &alternate ? 1 : 0]);
                inner[child == &alternate ? 1 : 0].setBounds (20, 20, 20, 20);
                inner[child == &alternate ? 1 : 0].setVisible (true);
            }
            group.addAndMakeVisible (primary);
            group.addChildComponent (alternate);
            group.primaryComponent = &primary;
            group.alternateComponent = &alternate;
            group.setBounds (50, 50, 60, 60);
            holder.setSize (200, 200);
            holder.addAndMakeVisible (group);
            window = std::make_unique<TestWindow> (holder);
        }

        static void settle()
        {
            for (int i = 0; i < 4; ++i)
                dispatchPendingMessages();
        }

        bool showsAlternate() const { return alternate.isVisible() && ! primary.isVisible(); }
        bool showsPrimary() const { return primary.isVisible() && ! alternate.isVisible(); }

        const juce::ModifierKeys shift { juce::ModifierKeys::shiftModifier };
        juce::Component primary, alternate, inner[2], holder;
        Brivane_AltComponent group;
        std::unique_ptr<TestWindow> window;
        GuiDriver mouse;
    };

    TEST_F (AltComponentInWindow, ShiftHeldWhileMovingOverTheGroupShowsTheAlternateUntilThePointerLeaves)
    {
        EXPECT_TRUE (group.getWantsKeyboardFocus());

        // Over a nested child, then over the alternate with JUCE's follow-up moves run. (The
        // driver moves the X pointer to whole pixels first, which JUCE sees as a move without
        // Shift; half-pixel points keep the driver's own move with Shift from being dropped
        // as no move at all.)
        mouse.move (holder, { 80.5f, 80.5f }, shift);
        settle();
        EXPECT_TRUE (showsAlternate());
        mouse.move (holder, { 75.5f, 85.5f }, shift);
        settle();
        EXPECT_TRUE (showsAlternate());

        // Moving on without Shift shows the primary again.
        mouse.move (holder, { 60.5f, 60.5f });
        settle();
        EXPECT_TRUE (showsPrimary());

        // Leaving the group, even with Shift held, shows the primary.
        mouse.move (holder, { 62.5f, 62.5f }, shift);
        settle();
        ASSERT_TRUE (showsAlternate());
        mouse.move (holder, { 150.5f, 150.5f }, shift);
        settle();
        EXPECT_TRUE (showsPrimary());
    }

    TEST (Brivane_AltComponent, DoesNothingUntilBothComponentsAreSet)
    {
        Brivane_AltComponent group;
        juce::Component only;
        group.primaryComponent = &only;
        group.addAndMakeVisible (only);
        const juce::MouseEvent move (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::shiftModifier,
                                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &group, &group, juce::Time(), {}, juce::Time(), 0, false);
        group.mouseMove (move);
        group.mouseExit (move);
        EXPECT_TRUE (only.isVisible());
    }
}
}
