#include "FrameworkEditor.h"

#include <gtest/gtest.h>

using namespace qvt::test;
using brivane::test::GuiDriver;
using brivane::test::TestWindow;

namespace
{
    class HelpBubble : public FrameworkEditorFixture
    {
    protected:
        // Where the bubble would be when pointing at `area` (main container coordinates).
        static juce::Rectangle<int> bubbleBoundsFor (FrameworkEditor& editor, juce::Rectangle<int> area)
        {
            QVT::BubbleMessageComponent probe;
            probe.textLayout = editor.helpBubble.textLayout;
            editor.mainContainer.addChildComponent (probe);
            probe.setPosition (area, 15, 10);
            return probe.getBounds();
        }

        static float fontHeightOf (const juce::TextLayout& layout)
        {
            return layout.getLine (0).runs.getFirst()->font.getHeight();
        }
    };
}

// A mouse move over a control whose help manager is the editor shows its hint beside it:
// white, in a font 0.015 of the container's width, for 500 ms after the last move,
// checked every 77 ms; the bubble takes clicks from nothing and clicks do not close it.
TEST_F (HelpBubble, MouseMoveShowsTheHintBesideTheControl)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = open();
    TestWindow window (*editor);
    GuiDriver mouse;
    auto& bubble = editor->helpBubble;
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_EQ (bubble.getParentComponent(), &editor->mainContainer);

    const auto before = (double) juce::Time::getMillisecondCounter();
    mouse.move (editor->knob, { 40.0f, 40.0f });
    const auto after = (double) juce::Time::getMillisecondCounter();
    ASSERT_TRUE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 1.0f);
    ASSERT_EQ (bubble.textLayout.getNumLines(), 1);
    EXPECT_FLOAT_EQ (fontHeightOf (bubble.textLayout), 13.05f);
    EXPECT_EQ (bubble.textLayout.getLine (0).runs.getFirst()->colour, juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (bubble.getBounds(), bubbleBoundsFor (*editor, editor->knob.getBounds()));
    EXPECT_EQ (bubble.findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (0xFF000000));
    EXPECT_EQ (bubble.findColour (juce::BubbleComponent::outlineColourId), juce::Colour (0xFFFFFFFF));
    EXPECT_GE ((double) bubble.expiryTime, before + 500.0);
    EXPECT_LE ((double) bubble.expiryTime, after + 500.0);
    EXPECT_EQ (bubble.getTimerInterval(), 77);
    EXPECT_FALSE (bubble.deleteAfterUse);

    // Clicks, here or anywhere, leave it up while it has not expired (however long they
    // take on a busy machine).
    bubble.expiryTime = 0;
    mouse.click (editor->counter, { 10.0f, 10.0f });
    mouse.click (editor->view, { 5.0f, 5.0f });
    bubble.timerCallback();
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_EQ (editor->counter.presses, 1);

    // The mouse reaches what lies below the bubble.
    EXPECT_NE (editor->mainContainer.getComponentAt (bubble.getBounds().getCentre()), &bubble);
    mouse.leave();
}

TEST_F (HelpBubble, FontFollowsTheUnscaledContainerWidth)
{
    const struct { bool transform; float scale, fontHeight; } cases[] {
        { false, 1.0f, 13.05f }, { false, 0.8f, 10.44f }, { true, 0.9f, 13.05f } };
    for (const auto& c : cases)
    {
        auto editor = open (true, c.transform);
        editor->setGuiScale (c.scale, false);
        editor->showHelpBubble (&editor->knob, "Mix");
        EXPECT_NEAR (fontHeightOf (editor->helpBubble.textLayout), c.fontHeight, 1e-4f) << c.scale;
    }
}

TEST_F (HelpBubble, EmptyHintShowsNothingAndALongOneWrapsWithin512)
{
    auto editor = open();
    auto& bubble = editor->helpBubble;

    editor->knob.setHint ({});
    editor->showHelpBubble (&editor->knob, editor->knob.getHint());
    EXPECT_FALSE (bubble.isVisible());

    const juce::String longHint ("Fade In sets how long the effect takes to come in when the power switch is "
                                 "engaged, in note values at the host's tempo, from at once to sixteen bars.");
    editor->showHelpBubble (&editor->knob, longHint);
    ASSERT_TRUE (bubble.isVisible());
    const auto& layout = bubble.textLayout;
    EXPECT_GT (layout.getNumLines(), 1);
    EXPECT_LE (layout.getWidth(), 512.0f);

    // As few lines as 512 allows, the last as long as the one before within a word or two.
    juce::AttributedString plain;
    plain.append (longHint, juce::Font (fontHeightOf (layout)));
    juce::TextLayout widest;
    widest.createLayout (plain, 512.0f);
    EXPECT_EQ (layout.getNumLines(), widest.getNumLines());
    const auto last = layout.getLine (layout.getNumLines() - 1).getLineBoundsX().getLength();
    const auto before = layout.getLine (layout.getNumLines() - 2).getLineBoundsX().getLength();
    EXPECT_GT (last, before * 0.75f);
    int width = 0, height = 0;
    bubble.getContentSize (width, height);
    EXPECT_EQ (width, (int) (bubble.textLayout.getWidth() + 20.0f));
    EXPECT_EQ (height, (int) (bubble.textLayout.getHeight() + 14.0f));
}

// The bubble lives in the main container: a control deep inside the view is pointed at
// where it is on screen, and a slider's inset hit area narrows what is pointed at.
TEST_F (HelpBubble, PointsAtNestedControlsAndAtASlidersHitArea)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = open();
    TestWindow window (*editor);
    GuiDriver mouse;

    mouse.move (editor->nestedKnob, { 30.0f, 30.0f });
    ASSERT_TRUE (editor->helpBubble.isVisible());
    const juce::Rectangle<int> nestedOnScreen (450, 340, 60, 60);
    EXPECT_EQ (editor->helpBubble.getBounds(), bubbleBoundsFor (*editor, nestedOnScreen));
    mouse.leave();

    auto& knob = editor->knob;
    knob.customHitBox = true;
    knob.hitBoxTop = 20;
    knob.hitBoxRight = -10;
    editor->showHelpBubble (&knob, "Mix");
    EXPECT_EQ (editor->helpBubble.getBounds(), bubbleBoundsFor (*editor, { 100, 120, 70, 60 }));
}

// Once expired the bubble fades out over 150 ms on a picture of itself; showing it again
// meanwhile keeps it up after the fade has run out.
TEST_F (HelpBubble, ExpiryFadesItOutAndANewHintDuringTheFadeStays)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = open();
    TestWindow window (*editor);
    auto& bubble = editor->helpBubble;
    auto& animator = juce::Desktop::getInstance().getAnimator();

    editor->showHelpBubble (&editor->knob, "Mix");
    bubble.timerCallback();
    ASSERT_TRUE (bubble.isVisible()) << "not expired yet";

    bubble.expiryTime = (juce::int64) juce::Time::getMillisecondCounter() - 1; // 500 ms later
    const auto childrenBefore = editor->mainContainer.getNumChildComponents();
    const auto fadeStart = juce::Time::getMillisecondCounterHiRes();
    bubble.timerCallback();
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_FALSE (bubble.isTimerRunning());
    EXPECT_TRUE (animator.isAnimating (&bubble));
    EXPECT_EQ (editor->mainContainer.getNumChildComponents(), childrenBefore + 1) << "the fading picture";
    ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return ! animator.isAnimating (&bubble); }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - fadeStart, 140.0);
    EXPECT_EQ (editor->mainContainer.getNumChildComponents(), childrenBefore);

    editor->showHelpBubble (&editor->knob, "Mix");
    bubble.expiryTime = (juce::int64) juce::Time::getMillisecondCounter() - 1;
    bubble.timerCallback();
    editor->showHelpBubble (&editor->nestedKnob, "Mode");
    bubble.expiryTime = 0; // only the old fade could hide it now, however slow the machine
    EXPECT_FALSE (animator.isAnimating (&bubble));
    brivane::test::dispatchMessagesFor (200);
    EXPECT_TRUE (bubble.isVisible());
    EXPECT_EQ (bubble.getAlpha(), 1.0f);
}

// Without an expiry the bubble stays until a click passes its click count.
TEST (BubbleMessage, StaysWithoutExpiryAndHidesAtAClickPastItsCount)
{
    juce::Component parent;
    parent.setSize (400, 300);
    QVT::BubbleMessageComponent bubble;
    parent.addChildComponent (bubble);
    bubble.setVisible (true);
    bubble.mouseClickCounter = juce::Desktop::getInstance().getMouseButtonClickCounter();

    bubble.timerCallback();
    EXPECT_TRUE (bubble.isVisible());

    bubble.mouseClickCounter -= 1; // a click since it was shown
    bubble.startTimer (77);
    bubble.timerCallback();
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_FALSE (bubble.isTimerRunning());
}
