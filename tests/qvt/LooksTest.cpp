/*
 * Draws knobs, sliders and value bubbles into small images and reads the pixels back, then checks
 * how pictures are registered, decoded and found. Film strips are built so that a frame's colour
 * gives its number, which lets one pixel tell which frame was drawn. The looks get their strips by
 * registered name, so a strip has to be registered before the look that uses it is built. The last
 * tests call the image loader directly, with pictures from memory and from a folder.
 */
#include "ControlsTestSupport.h"

#include <framework/qvt/controls/QVTImageLoader.h>
#include <framework/qvt/controls/QVTLookAndFeel.h>
#include <framework/qvt/controls/QVTSlider.h>
#include <framework/qvt/controls/TwoValueSliderLookAndFeel.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace qvt::test;

namespace
{
    // The grey level of the knob's middle pixel as the look draws it at `proportion`.
    int shownFrame (juce::QVTLookAndFeel& look, juce::Slider& knob, float proportion)
    {
        const auto picture = drawn (12, 12, [&] (juce::Graphics& g) {
            look.drawRotarySlider (g, 0, 0, 12, 12, proportion, 0.0f, 5.0f, knob);
        });
        const auto pixel = picture.getPixelAt (6, 6);
        // A pixel that is not opaque grey gives -1, which no case expects, so a missing or blended
        // picture cannot pass as a frame.
        return pixel.getAlpha() == 255 && pixel.getRed() == pixel.getGreen() && pixel.getGreen() == pixel.getBlue()
                   ? (int) pixel.getRed() : -1;
    }

    // A 101-frame strip whose frame k is grey k, registered once.
    const juce::String& greyStrip()
    {
        static const auto name = registerStrip (4, 3, 101);
        return name;
    }

    juce::Colour bodyPixel (const juce::Image& i) { return i.getPixelAt (i.getWidth() / 2, i.getHeight() / 2); }
}

TEST (QVTLookAndFeel, FilmStripFrameIsTruncatedAndOffsetFramesStayOnTheStrip)
{
    juce::QVTLookAndFeel look (greyStrip(), 101);
    juce::QVTSlider knob;
    // Later cases depend on this: without frames the look draws a vector knob and no grey level
    // would mean anything.
    ASSERT_EQ (look.numFrames, 101);
    EXPECT_EQ (look.frameWidth, 4);
    EXPECT_EQ (look.frameHeight, 3);

    // The frame is proportion times 100 with the fraction dropped, so the float just below 1 gives
    // 99. An inverted strip counts from the other end, so 0 gives 100. The offset is added
    // afterwards and the sum is held within 0 to 100: 0.98 with offset 5 would reach 103 and gives
    // 100, and 0.02 with offset -5 would reach -3 and gives 0.
    const struct { bool inverted; int offset; float proportion; int frame; } cases[] {
        { false, 0,  0.0f,                            0 },
        { false, 0,  0.5f,                            50 },
        { false, 0,  1.0f,                            100 },
        { false, 0,  std::nextafter (1.0f, 0.0f),     99 },
        { true,  0,  0.0f,                            100 },
        { true,  0,  1.0f,                            0 },
        { false, 5,  0.98f,                           100 },
        { false, -5, 0.02f,                           0 },
        { false, 5,  0.5f,                            55 },
    };
    for (const auto& c : cases)
    {
        look.invertedStrip = c.inverted;
        look.frameOffset = c.offset;
        EXPECT_EQ (shownFrame (look, knob, c.proportion), c.frame)
            << "proportion " << c.proportion << (c.inverted ? " inverted" : "") << " offset " << c.offset;
    }
}

TEST (QVTLookAndFeel, WithoutAStripTheKnobIsJucesVectorKnob)
{
    juce::QVTSlider knob;
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xFFFF0000));
    // The limits are loose so that blended pixels at the edge of the drawn shape count as red too.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getAlpha() > 100; };

    // An unknown name and a frame count of 0 are two separate ways to end up without a strip, and
    // both must lead to the same fallback.
    for (const auto& look : { std::make_unique<juce::QVTLookAndFeel> ("NOT_REGISTERED", 101),
                              std::make_unique<juce::QVTLookAndFeel> (greyStrip(), 0) })
    {
        EXPECT_EQ (look->numFrames, 0);
        EXPECT_TRUE (look->filmStrip.isNull());
        const auto picture = drawn (60, 60, [&] (juce::Graphics& g) {
            look->drawRotarySlider (g, 0, 0, 60, 60, 0.7f, 3.8f, 8.8f, knob);
        });
        // Out of 3600 pixels, 50 only proves that the fill was drawn; it does not measure its
        // size.
        EXPECT_GT (brivane::test::countPixels (picture, isRed), 50);
    }
}

TEST (QVTLookAndFeel, GreyedOutKnobIsADesaturatedCopyOfItsFrame)
{
    // Only red changes from frame to frame, up to 20 * 10 = 200, which still fits in 8 bits.
    // Proportion 0.5 picks frame 5 of 0 to 10, so its red is 100.
    const auto name = registerStrip (4, 3, 11, [] (int k) { return juce::Colour ((juce::uint8) (20 * k), 200, 40); });
    juce::QVTLookAndFeel look (name, 11);
    juce::QVTSlider knob;

    const auto frameAt = [&] (float proportion) {
        return drawn (8, 8, [&] (juce::Graphics& g) { look.drawRotarySlider (g, 0, 0, 8, 8, proportion, 0.0f, 5.0f, knob); })
            .getPixelAt (4, 4);
    };
    EXPECT_EQ (frameAt (0.5f), juce::Colour (100, 200, 40));
    // The flag is set on the slider, not on the look, and takes effect at the next draw.
    knob.greyedOut = true;
    EXPECT_EQ (frameAt (0.5f), juce::Colour (113, 113, 113)); // (100 + 200 + 40) / 3
    knob.greyedOut = false;
    EXPECT_EQ (frameAt (0.5f), juce::Colour (100, 200, 40)); // the strip itself is untouched
}

TEST (QVTLookAndFeel, BubbleFontPlacementAndTooltipColour)
{
    juce::QVTLookAndFeel look ("NOT_REGISTERED", 0);
    juce::QVTSlider qvtSlider;
    juce::Slider plain;
    qvtSlider.popupPlacement = juce::BubbleComponent::below;

    EXPECT_EQ (look.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (look.getSliderPopupPlacement (qvtSlider), (int) juce::BubbleComponent::below);
    // A plain slider has no popupPlacement of its own, so the look falls back to above.
    EXPECT_EQ (look.getSliderPopupPlacement (plain), (int) juce::BubbleComponent::above);
    EXPECT_EQ (look.getSliderPopupFont (plain).getHeight(), 15.0f);
    look.popupFontHeight = 0.0f;
    // JUCE keeps font heights at 0.1 or more, so a height of 0 does not come back as 0.
    EXPECT_EQ (look.getSliderPopupFont (plain).getHeight(), 0.1f);
}

// The default bubble is black at half opacity inside a 1-pixel yellow outline; with the
// product's values (transparent colours, no fill, no line) only its text remains.
TEST (BubbleLooks, DefaultBoxAndTheProductsTextOnlyBubble)
{
    juce::QVTLookAndFeel filmStripLook ("NOT_REGISTERED", 0);
    TwoValueSliderLookAndFeel bandLook ({});
    juce::QVTSlider owner;
    juce::QVTSlider::PopupDisplayComponent bubble (owner);

    for (auto* look : std::initializer_list<juce::LookAndFeel*> { &filmStripLook, &bandLook })
    {
        // Both looks also derive from BubbleLook, so the loop can set the bubble values through
        // that base and draw through LookAndFeel.
        auto& values = *dynamic_cast<qvt::BubbleLook*> (look);
        // The lambda draws a new picture at each call, so the second call shows the values changed
        // in between.
        const auto draw = [&] { return drawn (40, 20, [&] (juce::Graphics& g) { look->drawBubble (g, bubble, {}, { 0.0f, 0.0f, 40.0f, 20.0f }); }); };

        auto picture = draw();
        // Half of 255 is 127.5 while 0x80 is 128, so the comparison leaves room for a difference
        // of 1.
        EXPECT_TRUE (brivane::test::sameColour (bodyPixel (picture), juce::Colour (0x80000000), 1));
        // The middle of each side is tested, away from the corners, which may be rounded.
        for (const auto edge : { juce::Point<int> (0, 10), juce::Point<int> (39, 10), juce::Point<int> (20, 0), juce::Point<int> (20, 19) })
            EXPECT_EQ (picture.getPixelAt (edge.x, edge.y), juce::Colour (0xFFFFFF00)) << edge.toString();

        values.bubbleOutlineColour = values.bubbleFillColour = juce::Colour (0x00FFFFFF);
        values.bubbleFillOpacity = 0.0f;
        values.bubbleLineThickness = 0.0f;
        values.bubbleCornerSize = 10;
        picture = draw();
        // drawBubble paints only the box and not the text, so with these values the picture must
        // stay empty.
        EXPECT_EQ (brivane::test::countPixels (picture, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
    }
}

// The bar spans the selected range plus 3 pixels at each end; the track under it is a
// quarter of the slider's height thick, at most 6.
TEST (TwoValueSliderLookAndFeel, BarAndTrackSizes)
{
    TwoValueSliderLookAndFeel look ({});
    juce::Slider slider (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xFFFF0000));
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF00FF00));
    // The background has no green, so this picks out the bar where it covers the middle row.
    const auto notRed = [] (juce::Colour c) { return c.getAlpha() == 255 && c.getGreen() > 100; };

    // A quarter of 10 is 2.5 and of 20 is 5; a quarter of 40 would be 10 and is held at 6.
    const struct { int height; float track; } cases[] { { 10, 2.5f }, { 20, 5.0f }, { 40, 6.0f } };
    for (const auto& c : cases)
    {
        slider.setSize (200, c.height);
        const auto picture = drawn (200, c.height, [&] (juce::Graphics& g) {
            look.drawLinearSlider (g, 0, 0, 200, c.height, 0.0f, 120.0f, 120.0f, slider.getSliderStyle(), slider);
        });
        // Column 50 is far from the bar around 120, so only the track adds to the coverage. The
        // tolerance allows for blended edge rows.
        EXPECT_NEAR (columnCoverage (picture, 50), c.track, 0.15f) << c.height;
        // Both ends of the range are drawn at 120, so the selected part has no width and 3 + 3 = 6
        // pixels remain.
        EXPECT_EQ (brivane::test::countPixels (picture, notRed, { 0, c.height / 2, 200, 1 }), 6) << c.height;
        // White at the top edge of the slider, the track colour towards the bottom.
        const auto top = picture.getPixelAt (120, 3), bottom = picture.getPixelAt (120, c.height - 4);
        // White has full red and the track colour has none, so red must fall from top to bottom.
        EXPECT_GT (top.getRed(), bottom.getRed()) << c.height;
    }
    EXPECT_EQ (look.getSliderPopupFont (slider).getHeight(), 15.0f);
}

//==============================================================================
TEST (QVTImageLoader, FirstRegistrationOfANameWinsAndOneDecodeServesEveryLook)
{
    auto* loader = juce::QVTImageLoader::getInstance();
    ASSERT_EQ (loader, juce::QVTImageLoader::getInstance());
    const auto red = encodedImage (juce::Image (juce::Image::RGB, 2, 2, true).convertedToFormat (juce::Image::ARGB));
    juce::Image blueImage (juce::Image::ARGB, 3, 3, true);
    blueImage.clear (blueImage.getBounds(), juce::Colour (0xFF0000FF));
    const auto blue = encodedImage (blueImage);
    loader->addImage ("TWICE", blue.data, blue.size);
    // This second picture is 2 by 2 and the first 3 by 3, so the width and the blue pixel below
    // can only come from the first.
    loader->addImage ("TWICE", red.data, red.size);

    const auto first = loader->getImage ("TWICE", {});
    const auto again = loader->getImage ("TWICE", {});
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 3);
    EXPECT_EQ (first.getPixelAt (1, 1), juce::Colour (0xFF0000FF));
    // Equal pixel data pointers show that both calls share one decoded image instead of holding a
    // copy each.
    EXPECT_EQ (first.getPixelData(), again.getPixelData());

    // Four bytes are too few for a picture, and the next line gives a size without any data. Both
    // must end in a null image.
    loader->addImage ("BROKEN", red.data, 4);
    loader->addImage ("NOTHING", nullptr, 100);
    EXPECT_TRUE (loader->getImage ("BROKEN", {}).isNull());
    EXPECT_TRUE (loader->getImage ("NOTHING", {}).isNull());
}

TEST (QVTImageLoader, FallsBackToAFolderOnlyWhenOneIsGiven)
{
    brivane::test::ScopedXdgFolders folders;
    const auto folder = folders.root().getChildFile ("pictures");
    ASSERT_TRUE (folder.createDirectory());
    juce::Image image (juce::Image::ARGB, 5, 4, true);
    {
        // The inner block closes the stream, which writes out its buffer before the loader reads
        // the file.
        juce::FileOutputStream out (folder.getChildFile ("knob.png"));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
    auto* loader = juce::QVTImageLoader::getInstance();

    EXPECT_EQ (loader->getImage ("knob.png", folder.getFullPathName()).getWidth(), 5);
    // The picture was found in the folder just before, yet it is not kept under its name, so
    // without a folder the name is still unknown.
    EXPECT_TRUE (loader->getImage ("knob.png", {}).isNull());
    // A full path as the name, and a relative folder, read nothing either.
    EXPECT_TRUE (loader->getImage (folder.getChildFile ("knob.png").getFullPathName(), {}).isNull());
    EXPECT_TRUE (loader->getImage ("knob.png", "pictures").isNull());
    // Here the folder is missing; in the next check the folder exists but the file does not.
    EXPECT_TRUE (loader->getImage ("knob.png", folder.getChildFile ("missing").getFullPathName()).isNull());
    EXPECT_TRUE (loader->getImage ("other.png", folder.getFullPathName()).isNull());
}
