/*
 * Checks the image, text, glow and arrow buttons through hit tests, mouse events and painted
 * pixels. Tests that depend on hovering, pressing or help bubbles need a display: they put the
 * button in a TestWindow and steer it with a GuiDriver. The others call the button directly or
 * paint it into an image and look at chosen pixels. Buttons are configured through their public
 * fields, usually before they are sized or shown, since some of them work out their layout when
 * resized.
 */
#include "ControlsTestSupport.h"

#include <framework/qvt/controls/GlowButton.h>
#include <framework/qvt/controls/QVTArrowButton.h>
#include <framework/qvt/controls/QVTImageButton.h>
#include <framework/qvt/controls/QVTTextButton.h>

#include <gtest/gtest.h>

using namespace qvt::test;
using brivane::test::GuiDriver;
using brivane::test::TestWindow;

namespace
{
    juce::Image filled (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    // An image button as the main view sets one up: the same image in every state, its
    // size recorded, an inset hit area.
    void giveImages (juce::QVTImageButton& button, const juce::Image& image)
    {
        // The first flag sizes the button to the image, so tests that go straight to a window set
        // no size. The empty colours are transparent overlays, which leave the image's own colours
        // as they are.
        button.setImages (true, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
        button.imageWidth = image.getWidth();
        button.imageHeight = image.getHeight();
    }

    // Notes the requests for help instead of showing a bubble. Both lists grow together, so an
    // index names one request in each.
    struct HelpRecorder : juce::ContextualHelpManager
    {
        void showHelpBubble (juce::Component* target, const juce::String& text) override
        {
            targets.push_back (target);
            texts.add (text);
        }
        std::vector<juce::Component*> targets;
        juce::StringArray texts;
    };

    // Any alpha above zero counts, so even the faint edge of an antialiased letter makes an area
    // visible.
    bool anyVisible (const juce::Image& image, juce::Rectangle<int> area = {})
    {
        return brivane::test::countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; }, area) > 0;
    }
}

TEST (QVTImageButton, InsetHitAreaIsStrictAndNegativeInsetsShrinkIt)
{
    juce::QVTImageButton button;
    button.setSize (40, 30);
    button.customHitBox = true;
    // Points must lie strictly between the edges, and the right and bottom insets are added to the
    // button's 40 by 30 size. With 10, 0, -10, -20 the hits are x 11 to 29 and y 1 to 9: (11, 5)
    // is in, while (30, 5) and (20, 10) sit on an edge and are out.
    const struct { int left, top, right, bottom, x, y; bool hit; } cases[] {
        { 0,  0, 0,   0,   0,  15, false },
        { 0,  0, 0,   0,   1,  15, true },
        { 0,  0, 0,   0,   39, 15, true },
        { 0,  0, 0,   0,   20, 0,  false },
        { 10, 0, -10, -20, 11, 5,  true },
        { 10, 0, -10, -20, 30, 5,  false },
        { 10, 0, -10, -20, 20, 10, false },
    };
    for (const auto& c : cases)
    {
        button.hitBoxLeft = c.left;
        button.hitBoxTop = c.top;
        button.hitBoxRight = c.right;
        button.hitBoxBottom = c.bottom;
        EXPECT_EQ (button.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
    }
}

TEST (QVTImageButton, HintIsAlsoTheHelpTextAndMovesFeedTheHelpManager)
{
    BRIVANE_REQUIRE_DISPLAY();
    juce::QVTImageButton button;
    giveImages (button, filled (30, 20, juce::Colour (0xFF336699)));
    HelpRecorder help;
    button.helpManager = &help;
    button.setHint ("Turns it on.");
    EXPECT_EQ (button.getHint(), "Turns it on.");
    EXPECT_EQ (button.helpText, "Turns it on.");

    TestWindow window (button);
    GuiDriver mouse;
    mouse.move (button, { 10.0f, 10.0f });
    // The second move comes with help switched off and must add nothing, so the single text and
    // target expected below belong to the first move.
    button.helpEnabled = false;
    mouse.move (button, { 12.0f, 10.0f });
    mouse.leave();
    EXPECT_EQ (help.texts, juce::StringArray { "Turns it on." });
    EXPECT_EQ (help.targets, std::vector<juce::Component*> { &button });
    EXPECT_EQ (button.popup, nullptr) << "no state bubble unless enabled";
}

TEST (QVTImageButton, StateBubbleNamesTheStateAndDoesNotReturnWithin250ms)
{
    BRIVANE_REQUIRE_DISPLAY();
    juce::Component view;
    view.setSize (200, 100);
    juce::QVTImageButton button;
    giveImages (button, filled (40, 30, juce::Colour (0xFF336699)));
    button.setClickingTogglesState (true);
    button.popupEnabled = true;
    // The bubble becomes a child of this larger view, not of the button, whose 40 by 30 pixels
    // would clip it.
    button.parentForPopup = &view;
    button.popupTextOff = "Off";
    button.popupTextOn = "On";
    button.popupOffset = { 5, 4 };
    view.addAndMakeVisible (button);
    button.setTopLeftPosition (80, 60);

    TestWindow window (view);
    GuiDriver mouse;
    mouse.move (button, { 20.0f, 15.0f });
    ASSERT_NE (button.popup, nullptr);
    EXPECT_EQ (button.popup->text, "Off");
    EXPECT_EQ (button.popup->getParentComponent(), &view);
    EXPECT_TRUE (button.popup->isTimerRunning());

    // The click toggles the button under a resting mouse, so the bubble has to follow the new
    // state without the mouse leaving first.
    mouse.click (button, { 20.0f, 15.0f });
    ASSERT_NE (button.popup, nullptr);
    EXPECT_EQ (button.popup->text, "On");

    // The helper leaves the button and comes back, and its result holds a value only if the return
    // fell inside the 250 ms. A machine too slow for that stops the test at the assertion instead
    // of passing it for the wrong reason.
    const auto quickReturn = bubbleOnAQuickReturn (mouse, view, { 5.0f, 5.0f }, button, { 20.0f, 15.0f }, button.lastPopupDismissal,
                                                   [&button] { return button.popup != nullptr; });
    ASSERT_TRUE (quickReturn.has_value()) << "no return came within 250 ms of a close";
    EXPECT_FALSE (*quickReturn);
    // Moving the recorded dismissal 300 ms into the past ends the 250 ms pause without a sleep.
    button.lastPopupDismissal -= 300.0;
    // With a timeout of -1 the bubble starts no timer and stays until the mouse leaves.
    button.popupHoverTimeout = -1;
    mouse.move (button, { 21.0f, 15.0f });
    ASSERT_NE (button.popup, nullptr);
    EXPECT_FALSE (button.popup->isTimerRunning());
    mouse.leave();
    EXPECT_EQ (button.popup, nullptr);
}

TEST (QVTImageButtonWithText, PressOrReleaseOutsideTheHitAreaDoesNothing)
{
    BRIVANE_REQUIRE_DISPLAY();
    juce::Component view;
    view.setSize (200, 100);
    juce::QVTImageButtonWithText button;
    giveImages (button, filled (100, 80, juce::Colour (0xFF202020)));
    button.customHitBox = true;
    button.hitBoxLeft = 30;
    button.hitBoxRight = -30;
    button.hitBoxBottom = -40; // the hit area: x 31 to 69, y 1 to 39
    int clicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    view.addAndMakeVisible (button);
    button.setTopLeftPosition (50, 10);

    TestWindow window (view);
    GuiDriver mouse;

    mouse.press (button, { 50.0f, 60.0f }); // on the image, below the hit area
    EXPECT_FALSE (button.isDown());
    mouse.release (button, { 50.0f, 60.0f });

    // A press that starts inside but is let go at y 60, below the hit area, must not count as a
    // click.
    mouse.press (button, { 50.0f, 20.0f });
    EXPECT_TRUE (button.isDown());
    mouse.dragTo (button, { 50.0f, 60.0f });
    mouse.release (button, { 50.0f, 60.0f });
    EXPECT_EQ (clicks, 0);

    // A plain click inside shows that the zero above comes from the release point and not from a
    // button that never clicks.
    mouse.click (button, { 50.0f, 20.0f });
    EXPECT_EQ (clicks, 1);
    mouse.leave();
}

TEST (QVTImageButtonWithText, CaptionShowsOnlyOnceItsColoursAreSet)
{
    juce::QVTImageButtonWithText button;
    giveImages (button, juce::Image (juce::Image::ARGB, 120, 60, true)); // a blank image, as the interval buttons
    button.setSize (120, 60);
    button.text = "1/4";
    button.textFont = juce::Font (20.0f);
    // The caption's centre moves from y 30 to y 10 of the 60, so the 20-point text should show in
    // the top rows and leave the lower half empty.
    button.textOffset = { 0, -20 };

    // The image is blank, so any visible pixel would come from the caption, whose colours have not
    // been set yet.
    EXPECT_FALSE (anyVisible (brivane::test::snapshot (button)));

    button.textColourOff = juce::Colour (0xFF6E7385);
    button.textColourOn = juce::Colour (0xFF24252B);
    auto picture = brivane::test::snapshot (button);
    EXPECT_TRUE (anyVisible (picture, { 0, 0, 120, 20 }));
    EXPECT_FALSE (anyVisible (picture, { 0, 30, 120, 30 })) << "the offset moves the caption up";
    // An exact match needs pixels fully covered by a letter; blended edge pixels do not count.
    EXPECT_TRUE (brivane::test::countPixels (picture, [] (juce::Colour c) { return c == juce::Colour (0xFF6E7385); }) > 0);

    button.setToggleState (true, juce::dontSendNotification);
    picture = brivane::test::snapshot (button);
    EXPECT_TRUE (brivane::test::countPixels (picture, [] (juce::Colour c) { return c == juce::Colour (0xFF24252B); }) > 0);
}

//==============================================================================
TEST (QVTTextButton, CaptionIsHalfTheHeightUnlessFixed)
{
    juce::QVTTextButton button ("Open Manual");
    const auto fontHeight = [&button] { return button.getLookAndFeel().getTextButtonFont (button, button.getHeight()).getHeight(); };
    EXPECT_EQ (&button.getLookAndFeel(), &button.buttonLookAndFeel);
    // Read before the button has any size, so this is the starting height and not half of
    // something.
    EXPECT_EQ (fontHeight(), 32.0f);

    // A fixed height of -1 means half the button's height, so 40 gives 20; 12 stays 12 at either
    // height. Neighbouring rows differ in height because JUCE reports a resize only when the size
    // changes: two equal heights in a row would leave the font as it was.
    const struct { float fixed; int height; float expected; } cases[] { { -1.0f, 40, 20.0f }, { -1.0f, 60, 30.0f },
                                                                         { 12.0f, 40, 12.0f }, { 12.0f, 70, 12.0f } };
    for (const auto& c : cases)
    {
        button.fixedFontHeight = c.fixed;
        button.setSize (100, c.height);
        EXPECT_EQ (fontHeight(), c.expected) << c.height;
    }
    // A height of zero is raised to 0.1, so the font never has an empty size.
    button.buttonLookAndFeel.fontHeight = 0.0f;
    EXPECT_EQ (fontHeight(), 0.1f);

    qvt::TextButton hinted;
    EXPECT_TRUE (hinted.getHint().isEmpty());
    hinted.setHint ("Cancels.");
    EXPECT_EQ (hinted.getHint(), "Cancels.");
}

//==============================================================================
namespace
{
    juce::Path square (float size)
    {
        juce::Path p;
        p.addRectangle (0.0f, 0.0f, size, size);
        return p;
    }

    // Setting the state directly stands in for the mouse, so the glow tests need neither a window
    // nor a display.
    juce::Image paintGlow (GlowButton& button, bool on, juce::Button::ButtonState state)
    {
        button.setToggleState (on, juce::dontSendNotification);
        button.setState (state);
        return drawn (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) { button.paintEntireComponent (g, false); });
    }
}

TEST (GlowButton, ShapeFitsTheMiddleHalfAndTinyButtonsLeaveItAlone)
{
    GlowButton button;
    // The shape goes in before the sizes, because the button fits it when resized. At 1 by 1 there
    // is no useful area to fit into and the 7-pixel square stays; at 40 by 40 it fills the middle
    // half, (10, 10, 20, 20).
    button.shape = square (7.0f);
    button.setSize (1, 1);
    EXPECT_EQ (button.shape.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 7.0f, 7.0f));
    button.setSize (40, 40);
    EXPECT_EQ (button.shape.getBounds(), juce::Rectangle<float> (10.0f, 10.0f, 20.0f, 20.0f));
    button.setSize (60, 40); // kept square, centred in (15, 10, 30, 20)
    EXPECT_EQ (button.shape.getBounds(), juce::Rectangle<float> (20.0f, 10.0f, 20.0f, 20.0f));
}

// Flat by state when idle; over the mouse a half-strength white glow spills around the
// shape, whatever the state; pressed, a full one.
TEST (GlowButton, FlatFillOrGlowByState)
{
    GlowButton button;
    button.shape = square (1.0f);
    button.setSize (40, 40); // the shape becomes (10, 10, 20, 20)
    const auto inside = [] (const juce::Image& i) { return i.getPixelAt (20, 20); };
    // Two pixels left of the shape's edge at x 10, where the flat fill cannot reach: any alpha
    // here is glow.
    const auto halo = [] (const juce::Image& i) { return i.getPixelAt (8, 20).getAlpha(); };

    auto picture = paintGlow (button, false, juce::Button::buttonNormal);
    EXPECT_EQ (inside (picture), juce::Colour (0xFF9CA2B3));
    EXPECT_EQ (halo (picture), 0);

    picture = paintGlow (button, true, juce::Button::buttonNormal);
    EXPECT_EQ (inside (picture), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (halo (picture), 0);

    picture = paintGlow (button, true, juce::Button::buttonOver);
    EXPECT_EQ (inside (picture), juce::Colour (0xFFFFFFFF));
    const auto halfGlow = halo (picture);
    EXPECT_GT (halfGlow, 0);

    // Toggled off, unlike the hover case, so the stronger halo has to come from the press and not
    // from the toggle state.
    picture = paintGlow (button, false, juce::Button::buttonDown);
    EXPECT_GT (halo (picture), halfGlow);
}

TEST (QVTArrowButton, ChevronPlacementAndDisabledBackground)
{
    juce::QVTArrowButton arrow ("previous", 0.0f, juce::Colour (0xFFFF0000));
    arrow.setSize (40, 56);
    arrow.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF2060A0));
    // The bounds are loose enough for antialiased reds, yet the blue background fails them on both
    // red (0x20) and blue (0xA0).
    const auto isArrow = [] (juce::Colour c) { return c.getRed() > 200 && c.getBlue() < 120 && c.getAlpha() > 200; };

    // Style 0: a 2-pixel chevron over (13.3, 14, 10, 28), its tip at the left.
    arrow.drawBackground = false;
    auto picture = brivane::test::snapshot (arrow);
    juce::Rectangle<int> box;
    // Grows a box around the arrow-coloured pixels. The first one replaces the empty box, since a
    // union would depend on how an empty rectangle is treated. The right and bottom edges are
    // exclusive, one past the last pixel.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (isArrow (picture.getPixelAt (x, y)))
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
    EXPECT_NEAR (box.getX(), 12, 1);      // the tip at 13.3, less the stroke's mitre
    EXPECT_NEAR (box.getRight(), 24, 1);  // 23.3 and the stroke
    EXPECT_NEAR (box.getY(), 13, 1);
    EXPECT_NEAR (box.getBottom(), 43, 1);
    // Row 28 is the middle of the chevron, 14 plus half of 28, where its two strokes meet.
    EXPECT_TRUE (isArrow (picture.getPixelAt (13, 28)));   // the tip
    EXPECT_FALSE (isArrow (picture.getPixelAt (20, 28))); // open inside

    // Style 1 fills the shape over the button less 6 pixels.
    arrow.arrowStyle = 1;
    picture = brivane::test::snapshot (arrow);
    // The same point that was open inside the chevron is now covered, which tells the filled shape
    // from the stroked one.
    EXPECT_TRUE (isArrow (picture.getPixelAt (20, 28)));
    EXPECT_FALSE (isArrow (picture.getPixelAt (3, 28)));

    // Disabled: the background at half alpha, the arrow as it is.
    arrow.drawBackground = true;
    arrow.arrowStyle = 0;
    // The point (36, 4) lies in the top right corner, clear of the chevron, so its alpha is the
    // background's alone.
    const auto backgroundAlpha = [&arrow] { return brivane::test::snapshot (arrow).getPixelAt (36, 4).getAlpha(); };
    const auto enabledAlpha = backgroundAlpha();
    arrow.setEnabled (false);
    // The margin of 2 allows for rounding: an alpha of 255 should come out near 127.
    EXPECT_NEAR ((int) backgroundAlpha(), enabledAlpha / 2, 2);
    EXPECT_TRUE (isArrow (brivane::test::snapshot (arrow).getPixelAt (13, 28)));
}
