// The Revalo main view's built-in pictures as the editor reads them (lookup by name, PNG
// decoded through JUCE, the power icon loaded as a path), checked against the layout the
// view places them by; and the generator's output the same on every run.
#include <products/revalo/editor/RevaloArtwork.h>
#include <products/revalo/editor/RevaloLayout.h>

#include "ResourceArtwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    namespace images = revalo::images;
    namespace layout = revalo::layout;
    constexpr float pi = juce::MathConstants<float>::pi;

    using brivane::test::samePixels;

    // Frames are squares stacked from top to bottom, so an 85 by 8585 strip holds 101 of them and
    // frame 100 starts at row 8500. The result has its own origin at its top left corner.
    juce::Image frameOf (const juce::Image& strip, int k)
    {
        return strip.getClippedImage ({ 0, k * layout::knobSize, layout::knobSize, layout::knobSize });
    }

    // WCAG relative luminance and contrast ratio.
    double luminance (juce::Colour c)
    {
        auto channel = [] (juce::uint8 v)
        {
            // Undoes the sRGB transfer curve, as the weights below apply to linear light. The
            // weights add up to 1, so white gives 1 and black 0. Alpha plays no part.
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    double contrast (juce::Colour a, juce::Colour b)
    {
        const double la = luminance (a), lb = luminance (b);
        // The lighter colour goes on top whichever argument it is, so the order does not matter.
        // White against black gives 1.05 / 0.05 = 21, the largest possible value.
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

    //==============================================================================
    struct ImageSpec { const char* name; int width, height; };

    // The sizes the main view is built for; only the background is opaque RGB.
    const ImageSpec imageSpecs[] {
        { images::background, 870, 615 },      { images::displayOverlay, 452, 172 },
        { images::knobStrip, 85, 8585 },       { images::bandSlider, 304, 9 },
        { images::bandSolo[0], 13, 11 },       { images::bandSolo[1], 13, 11 },  { images::bandSolo[2], 13, 11 },
        { images::bandSolo[3], 13, 11 },       { images::bandSolo[4], 13, 11 },  { images::bandSolo[5], 13, 11 },
        { images::intervalSelected, 202, 179 }, { images::modeSelected, 192, 187 },
        { images::makerLogo[0], 72, 11 },      { images::makerLogo[1], 72, 11 }, { images::makerLogo[2], 72, 11 },
        { images::productLogo, 143, 25 },
        { images::sizeButton[0], 20, 20 },     { images::sizeButton[1], 20, 20 }, { images::sizeButton[2], 20, 20 },
        { images::manualButton[0], 20, 20 },   { images::manualButton[1], 20, 20 }, { images::manualButton[2], 20, 20 },
    };

    TEST (RevaloArtwork, EveryImageIsAPngThatDecodesAtItsSize)
    {
        // The loop indexes both lists with one counter, so a difference in length has to stop the
        // test here. The entries must also stand in the same order, which the name comparison
        // below checks.
        ASSERT_EQ (std::size (imageSpecs), images::all.size());
        for (size_t i = 0; i < images::all.size(); ++i)
        {
            const auto& spec = imageSpecs[i];
            SCOPED_TRACE (spec.name);
            EXPECT_STREQ (spec.name, images::all[i]);
            const auto file = revalo::getArtworkFile (spec.name);
            ASSERT_NE (file.data, nullptr);
            // The PNG signature (8 bytes) and the whole IHDR chunk (25 bytes) take 33 bytes, so
            // this makes sure the header bytes read below exist. Bit depth is at offset 24 because
            // signature, chunk length, chunk type, width and height come before it (8 + 4 + 4 + 4
            // + 4).
            ASSERT_GT (file.size, 33);
            const auto* bytes = static_cast<const juce::uint8*> (file.data);
            const bool opaque = std::strcmp (spec.name, images::background) == 0;
            EXPECT_EQ (bytes[24], 8);                    // IHDR bit depth
            EXPECT_EQ (bytes[25], opaque ? 2 : 6);       // RGB, or RGB with alpha

            const auto image = revalo::getArtworkImage (spec.name);
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), spec.width);
            EXPECT_EQ (image.getHeight(), spec.height);
            EXPECT_EQ (image.hasAlphaChannel(), ! opaque);
        }
        // Names outside the image list must give null data or an invalid image, not some other
        // picture. The power icon is no exception: it has its own accessors and is not found here.
        EXPECT_EQ (revalo::getArtworkFile ("power-icon").data, nullptr);
        EXPECT_EQ (revalo::getArtworkFile ("").data, nullptr);
        EXPECT_FALSE (revalo::getArtworkImage ("knob").isValid());
    }

    TEST (RevaloArtwork, ImagesFitTheRectanglesTheViewPlacesThemIn)
    {
        // One picture stands for each set of button or logo states, because the size test above
        // already holds the other states to the same size.
        const std::pair<const char*, juce::Rectangle<int>> placed[] {
            { images::background, { 0, 0, layout::viewWidth, layout::viewHeight } },
            { images::displayOverlay, layout::overlay },   { images::bandSolo[0], layout::bandSoloButton },
            { images::intervalSelected, layout::loopButton (0) }, { images::modeSelected, layout::modeButton (0) },
            { images::makerLogo[0], layout::makerLogo },   { images::productLogo, layout::productLogo },
            { images::sizeButton[0], layout::sizeButton }, { images::manualButton[0], layout::manualButton },
        };
        // An image's bounds start at 0, 0, so the position is dropped from the layout rectangle
        // and only the sizes are compared.
        for (const auto& [name, bounds] : placed)
            EXPECT_EQ (revalo::getArtworkImage (name).getBounds(), bounds.withZeroOrigin()) << name;
        // Each knob must be as wide as one frame is high, so that a frame is drawn without
        // scaling: 85 * 101 = 8585.
        for (const auto& knob : layout::knobs)
            EXPECT_EQ (knob.getWidth() * layout::knobFrames, revalo::getArtworkImage (images::knobStrip).getHeight());
    }

    //==============================================================================
    TEST (RevaloArtwork, NeighbouringKnobFramesDiffer)
    {
        const auto strip = revalo::getArtworkImage (images::knobStrip);
        // Stops one short of the last frame, since each step also reads frame k + 1.
        for (int k = 0; k + 1 < layout::knobFrames; ++k)
            EXPECT_FALSE (samePixels (frameOf (strip, k), frameOf (strip, k + 1))) << "frame " << k;
    }

    // Where a frame's pointer and value arc point, as turns of the sweep from its start
    // (0 at lower left, 1 at lower right), from the frame's own pixels.
    struct Reading
    {
        // Both positions start at -1, which sweepOf cannot return (its lowest value is -1/6), so a
        // frame where nothing was found fails the check instead of passing as the start of the
        // sweep.
        float pointer = -1.0f;     // centre of the dark pointer's ink on the light cap
        float arcEnd = -1.0f;      // farthest strongly violet pixel of the ring
        // Ring pixels that counted as violet. While this is 0, arcEnd is still -1.
        int violetPixels = 0;
    };

    float sweepOf (juce::Point<float> p, juce::Point<float> centre)
    {
        // Swapping the usual atan2 arguments puts zero at the top, and centre.y - p.y turns the
        // downward y axis round. A point straight to the right of the centre gives pi / 2.
        auto angle = std::atan2 (p.x - centre.x, centre.y - p.y);   // clockwise from 12 o'clock
        if (angle < 0.0f)
            angle += 2.0f * pi;
        // The start (1.25 pi) maps to 0; angles below it belong to the second half turn.
        auto fromStart = angle - layout::knobStartAngle;
        // The sweep leaves a gap of half pi at the bottom, and this limit splits it in the middle.
        // Points a little before the start come out just below 0 and points a little past the end
        // just above 1, instead of jumping to the other end. Twelve o'clock has angle 0: -1.25 pi
        // becomes 0.75 pi, which is 0.5 of the sweep.
        if (fromStart < -0.25f * pi)
            fromStart += 2.0f * pi;
        return fromStart / (layout::knobEndAngle - layout::knobStartAngle);
    }

    // Makes both readings in one pass over the frame. The pointer's direction is that of the
    // summed offsets of its dark pixels, and the arc's end is the largest sweep position among the
    // violet ring pixels.
    Reading read (const juce::Image& frame)
    {
        const juce::Point<float> centre { 0.5f * (float) layout::knobSize, 0.5f * (float) layout::knobSize };
        Reading r;
        double sx = 0.0, sy = 0.0, weight = 0.0;
        for (int y = 0; y < frame.getHeight(); ++y)
        {
            for (int x = 0; x < frame.getWidth(); ++x)
            {
                const auto c = frame.getPixelAt (x, y);
                // Pixels are measured at their centres, hence the half. Without it each angle
                // would lean towards the top left.
                const juce::Point<float> p { (float) x + 0.5f, (float) y + 0.5f };
                const float radius = p.getDistanceFrom (centre);
                // Only dark, nearly opaque pixels between 4 and 18 pixels from the centre count as
                // pointer ink. At the very centre an offset says little about direction, and the
                // ring lies outside this band.
                if (radius > 4.0f && radius < 18.0f && c.getAlpha() > 200 && c.getBrightness() < 0.3f)
                {
                    // The sums are not divided by the count, since only their direction is used.
                    // Ink on opposite sides of the centre would cancel out.
                    sx += p.x - centre.x;
                    sy += p.y - centre.y;
                    weight += 1.0;
                }
                // Violet means red and blue both more than 50 above green, which no grey can meet,
                // and the alpha limit leaves out the faint edge pixels.
                const bool violet = c.getAlpha() > 200 && c.getRed() > c.getGreen() + 50 && c.getBlue() > c.getGreen() + 50;
                if (violet && std::abs (radius - layout::knobTrackRadius) < 1.5f)
                {
                    ++r.violetPixels;
                    r.arcEnd = std::max (r.arcEnd, sweepOf (p, centre));
                }
            }
        }
        // A handful of stray dark pixels is not a pointer. With ten or fewer the reading stays at
        // -1.
        if (weight > 10.0)
            r.pointer = sweepOf (centre + juce::Point<float> ((float) sx, (float) sy), centre);
        return r;
    }

    TEST (RevaloArtwork, KnobFramesPointAndLightTheArcAtTheirValue)
    {
        const auto strip = revalo::getArtworkImage (images::knobStrip);
        // The sweep of 1.5 pi is 270 degrees. The pointer's tolerance of two degrees is about
        // 0.0074, less than the 0.01 between neighbouring frames, so a strip shifted by one frame
        // fails.
        const float degree = 1.0f / 270.0f;   // of the sweep
        EXPECT_FLOAT_EQ (layout::knobStartAngle, 1.25f * pi);   // lower left
        EXPECT_FLOAT_EQ (layout::knobEndAngle - layout::knobStartAngle, 1.5f * pi);
        for (const int k : { 0, 1, 10, 25, 50, 64, 75, 99, 100 })
        {
            SCOPED_TRACE ("frame " + std::to_string (k));
            // The last frame stands for 1, so the divisor is one less than the number of frames.
            // Of 101 frames, number 25 stands for 0.25.
            const float value = (float) k / (float) (layout::knobFrames - 1);
            const auto r = read (frameOf (strip, k));
            EXPECT_NEAR (r.pointer, value, 2.0f * degree);
            // At the start there must be no arc at all, so there is no end to measure.
            if (k == 0)
            {
                EXPECT_EQ (r.violetPixels, 0);
                continue;
            }
            // The arc ends at the value, its round end reaching a little beyond.
            EXPECT_GT (r.arcEnd, value - 1.0f * degree);
            // For frame 50 the end has to lie between about 0.496 and 0.515. Frame 100 may read
            // slightly above 1, which sweepOf allows for.
            EXPECT_LT (r.arcEnd, value + 4.0f * degree);
        }
    }

    //==============================================================================
    TEST (RevaloArtwork, SelectedTabsStayInsideTheHitAreaAndCarryALightTab)
    {
        // `tab` and `caption` are in the image's own pixels. The caption points lie halfway across
        // their images (101 of 202, 96 of 192), 20 rows down.
        struct Case { const char* name; juce::Rectangle<int> tab; juce::Point<int> caption; };
        for (const auto& c : { Case { images::intervalSelected, layout::loopTabPixels, { 101, 20 } },
                               Case { images::modeSelected, layout::modeTabPixels, { 96, 20 } } })
        {
            SCOPED_TRACE (c.name);
            const auto image = revalo::getArtworkImage (c.name);
            // Stray pixels are counted and checked once, so a misplaced tab gives one failure with
            // a number instead of one message per pixel.
            int stray = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (! c.tab.contains (x, y) && image.getPixelAt (x, y).getAlpha() != 0)
                        ++stray;
            EXPECT_EQ (stray, 0);

            // Under the caption the tab is opaque and light enough for the on colour.
            const auto under = image.getPixelAt (c.caption.x, c.caption.y);
            EXPECT_EQ (under.getAlpha(), 255);
            EXPECT_GE (contrast (under, juce::Colour (0xff24252b)), 12.0);
        }
    }

    TEST (RevaloArtwork, OverlayCoversTheDisplayWindowOnly)
    {
        const auto overlay = revalo::getArtworkImage (images::displayOverlay);
        // The display window is given in view coordinates. Taking away the overlay's position
        // turns it into the overlay's own pixels.
        const auto glass = layout::displayWindow - layout::overlay.getPosition();
        // Shrinking by the corner radius gives a rectangle that the rounded corners cannot reach.
        // The strip between `inner` and `glass` is left unchecked, as its alpha may be anything
        // there.
        const auto inner = glass.reduced ((int) layout::displayCornerRadius);
        for (int y = 0; y < overlay.getHeight(); ++y)
        {
            for (int x = 0; x < overlay.getWidth(); ++x)
            {
                // The checks in this loop are ASSERTs, so the first wrong pixel ends the test. An
                // overlay of 452 by 172 has 77744 pixels that could each report a failure.
                const int alpha = overlay.getPixelAt (x, y).getAlpha();
                if (! glass.contains (x, y))
                    ASSERT_EQ (alpha, 0) << x << ", " << y;
                else if (inner.contains (x, y))
                    ASSERT_GT (alpha, 80) << x << ", " << y;
            }
        }
    }

    // The ink of a label's text as JUCE's label draws it (fitted into the bounds less its
    // 5-pixel side borders, never squeezed, clipped to the label), in the editor's mono face.
    juce::Image labelInk (const juce::String& text, juce::Rectangle<int> bounds, float height)
    {
        // The font file is read on the first call only, and the typeface is then shared by all
        // later calls.
        static const auto typeface = []
        {
            juce::MemoryBlock data;
            juce::File (BRIVANE_REVALO_CAPTION_FONT).loadFileAsData (data);
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }();
        const auto font = juce::Font (typeface).withHeight (height);
        // The ink image is as large as the whole view, so a pixel here and the same pixel of the
        // background picture lie at the same place. It starts out cleared, and a pixel's alpha is
        // the ink's coverage.
        juce::Image ink (juce::Image::SingleChannel, layout::viewWidth, layout::viewHeight, true);
        juce::Graphics g (ink);
        g.reduceClipRegion (bounds);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        const auto area = bounds.withTrimmedLeft (5).withTrimmedRight (5).reduced (0, 1);
        // The number of lines is how many font heights fit into the area, rounded down but at
        // least one. A label 40 pixels high leaves 38, which gives two lines at a height of 18.
        g.drawFittedText (text, area, juce::Justification::centred,
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), 1.0f);
        return ink;
    }

    TEST (RevaloArtwork, CaptionsAndHelpLineReadOnThePanelAndThePowerIconOnTheDisplay)
    {
        const auto background = revalo::getArtworkImage (images::background);
        // Finds the lowest contrast between a text colour and the background under its ink. A
        // pixel touched only faintly counts like a fully covered one, so the result is on the
        // strict side.
        auto worstContrast = [&] (const juce::Image& ink, juce::Colour colour)
        {
            // Starts above 21, the highest contrast there is, so the first inked pixel always
            // replaces it.
            double worst = 100.0;
            int inked = 0;
            for (int y = 0; y < ink.getHeight(); ++y)
                for (int x = 0; x < ink.getWidth(); ++x)
                    if (ink.getPixelAt (x, y).getAlpha() > 0)
                    {
                        ++inked;
                        worst = std::min (worst, contrast (background.getPixelAt (x, y), colour));
                    }
            // Text that drew almost nothing, for instance because it was clipped away, gives 0 and
            // fails whatever limit the caller uses.
            return inked > 20 ? worst : 0.0;
        };

        using namespace layout;
        // The text, place and font height of each caption are repeated here by hand, so a change
        // to a caption in the editor has to be made here too.
        struct Caption { const char* text; juce::Rectangle<int> bounds; float height; };
        const Caption captions[] {
            { "FADE IN", fadeInCaption, 18.0f }, { "INST", fadeInMinLabel, 13.0f }, { "16 BARS", fadeInMaxLabel, 13.0f },
            { "FADE OUT", fadeOutCaption, 18.0f }, { "INST", fadeOutMinLabel, 13.0f }, { "16 BARS", fadeOutMaxLabel, 13.0f },
            { "LOOP", loopCaption, 18.0f }, { "MODE", modeCaption, 18.0f }, { "BAND", bandCaption, 18.0f },
            { "LOW CUT", lowCutLabel, 13.0f }, { "HIGH CUT", highCutLabel, 13.0f }, { "SMOOTH", smoothCaption, 18.0f },
            { "MIX", mixCaption, 18.0f },
            { "Sets the length of the pitch-shifted intervals produced by the plugin.", hintLabel, 16.0f },
        };
        const juce::Colour ink { 0xff2b2d34 };
        for (const auto& c : captions)
            EXPECT_GE (worstContrast (labelInk (c.text, c.bounds, c.height), ink), 7.0) << c.text;

        // Unselected tab captions (12.5 px, 0xff6e7385) on their channels.
        const char* const loopCaptions[] { "1/16", "1/8T", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "8 Bars" };
        const char* const modeCaptions[] { "1.5X", "2X", "4X" };
        const juce::Colour tabInk { 0xff6e7385 };
        // The caption arrays are indexed up to the layout's button counts, so a button added to
        // the layout needs a caption here as well.
        for (int i = 0; i < numLoopButtons; ++i)
            EXPECT_GE (worstContrast (labelInk (loopCaptions[i], loopButton (i) + loopCaptionOffset, 12.5f), tabInk), 3.0) << i;
        for (int i = 0; i < numModeButtons; ++i)
            EXPECT_GE (worstContrast (labelInk (modeCaptions[i], modeButton (i) + modeCaptionOffset, 12.5f), tabInk), 3.0) << i;

        // The display is dark, for the power icon (white on, 0xff9ca2b3 off) and the waveform.
        double brightest = 0.0;
        // Leaves out the rounded corners, where the lighter panel may show.
        const auto glass = displayWindow.reduced ((int) displayCornerRadius);
        for (int y = glass.getY(); y < glass.getBottom(); ++y)
            for (int x = glass.getX(); x < glass.getRight(); ++x)
                brightest = std::max (brightest, luminance (background.getPixelAt (x, y)));
        // Below 0.05, white on the display has a contrast of more than 1.05 / 0.1 = 10.5. The
        // icon's limit of 12 further down is stricter and asks for at most 0.0375 behind it.
        EXPECT_LT (brightest, 0.05);
        juce::Image icon (juce::Image::SingleChannel, layout::viewWidth, layout::viewHeight, true);
        {
            // The inner braces end the Graphics object, and with it the drawing, before the icon's
            // pixels are read.
            juce::Graphics g (icon);
            g.setColour (juce::Colours::white);
            g.fillPath (revalo::getPowerIcon(), revalo::getPowerIcon().getTransformToScaleToFit (
                                                    powerButton.withSizeKeepingCentre (20, 20).toFloat(), true));
        }
        EXPECT_GE (worstContrast (icon, juce::Colours::white), 12.0);
        EXPECT_GE (worstContrast (icon, juce::Colour (0xff9ca2b3)), 6.0);
    }

    //==============================================================================
    TEST (RevaloArtwork, PowerIconIsOneSquareClosedOutline)
    {
        const auto data = revalo::getPowerIconData();
        ASSERT_NE (data.data, nullptr);
        const auto icon = revalo::getPowerIcon();
        ASSERT_FALSE (icon.isEmpty());
        EXPECT_TRUE (icon.isUsingNonZeroWinding());

        const auto bounds = icon.getBounds();
        EXPECT_GT (bounds.getWidth(), 1.0f);
        // The tolerance is a thousandth of the width, because the path may be in units of any
        // size.
        EXPECT_NEAR (bounds.getWidth(), bounds.getHeight(), 1.0e-3f * bounds.getWidth());

        // Every sub-path ends closed: a filled outline, not a stroke to be drawn.
        int subPaths = 0;
        // Set when a sub-path starts and cleared when one closes. A start while it is still set
        // means the one before was left open, and the check after the loop covers the last one.
        bool open = false;
        for (juce::Path::Iterator it (icon); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
            {
                EXPECT_FALSE (open) << "sub-path " << subPaths << " left open";
                open = true;
                ++subPaths;
            }
            else if (it.elementType == juce::Path::Iterator::closePath)
            {
                open = false;
            }
        }
        EXPECT_FALSE (open);
        EXPECT_GE (subPaths, 1);

        // Fitted into the power button's 20 x 20 icon area as the glow button does it, it
        // fills the square and leaves the middle (inside the ring) and the corners empty.
        auto fitted = icon;
        // Proportions are kept, so all four edges land on the target (10 to 30 both ways) only
        // because the outline is square. A narrower one would be centred with gaps at its sides.
        fitted.scaleToFit (10.0f, 10.0f, 20.0f, 20.0f, true);
        const auto fittedBounds = fitted.getBounds();
        EXPECT_NEAR (fittedBounds.getX(), 10.0f, 1.0e-3f);
        EXPECT_NEAR (fittedBounds.getY(), 10.0f, 1.0e-3f);
        EXPECT_NEAR (fittedBounds.getRight(), 30.0f, 1.0e-3f);
        EXPECT_NEAR (fittedBounds.getBottom(), 30.0f, 1.0e-3f);
        // The centre is at 20, 20. The last two points are about 6.4 and 13.4 away from it, one
        // well within the ring and one beyond its outer radius of 10.
        EXPECT_TRUE (fitted.contains (20.0f, 12.5f));    // the bar
        EXPECT_TRUE (fitted.contains (11.0f, 20.0f));    // the ring's left side
        EXPECT_FALSE (fitted.contains (15.0f, 24.0f));   // inside the ring
        EXPECT_FALSE (fitted.contains (10.5f, 10.5f));   // a corner
    }

    //==============================================================================
    bool fileHolds (const juce::File& file, revalo::EmbeddedFile embedded)
    {
        // Null data from a failed lookup makes the shared check return false, so a missing
        // embedded file counts as a difference.
        return brivane::test::fileHolds (file, embedded.data, (size_t) embedded.size);
    }

    TEST (RevaloArtworkGenerator, RunningItAgainGivesTheSameBytes)
    {
        // The embedded files come from the build's own run of the generator.
        const auto folder = brivane::test::scratchFolder ("revalo-artwork");
        // Stops here on failure, as each comparison below would otherwise fail for the same
        // reason.
        ASSERT_TRUE (brivane::test::runGenerator (BRIVANE_REVALO_ARTWORK_GENERATOR, folder));

        for (const auto* name : images::all)
            EXPECT_TRUE (fileHolds (folder.getChildFile (juce::String (name) + ".png"), revalo::getArtworkFile (name))) << name;
        EXPECT_TRUE (fileHolds (folder.getChildFile (images::powerIconFile), revalo::getPowerIconData()));
        // One file per image plus the power icon. The folder started out empty, so any extra file
        // was written by this run.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), images::numImages + 1);
        folder.deleteRecursively();
    }
}
