// The Fennrow editor's built-in pictures and faces as the editor will read them: PNGs decoded
// through JUCE, SVG drawings parsed and drawn through JUCE's SVG reader, fonts made from the
// embedded data.
#include <products/fennrow/editor/FennrowArtwork.h>
#include <products/fennrow/editor/FennrowFonts.h>
#include <tools/artwork/fennrow/FennrowArtworkGeometry.h>

#include "ResourceArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    namespace art = fennrow::artwork;
    constexpr float pi = juce::MathConstants<float>::pi;

    // Looks the PNG up by id and lets JUCE choose the decoder from the data itself. Bytes that
    // JUCE can't decode give an invalid image, which the size test checks before it measures
    // anything.
    juce::Image decode (int id)
    {
        const auto file = fennrow::getArtworkImage (id);
        return juce::ImageFileFormat::loadFrom (file.data, (size_t) file.size);
    }

    // Frames are stacked from top to bottom, so frame k starts k frame heights down. Image 1 is
    // 12120 rows high: 101 frames make h 120, and frame 2 then starts at row 240. The clipped
    // image refers to the strip's own pixels instead of copying them, so drawing into a frame
    // would change the strip.
    juce::Image frameOf (const juce::Image& strip, int k)
    {
        const int h = strip.getHeight() / art::knobFrames;
        return strip.getClippedImage ({ 0, k * h, strip.getWidth(), h });
    }

    using brivane::test::samePixels;

    // The strongest alpha (0..255) in `area` of an image, with where it was.
    struct Strongest { int alpha = 0; juce::Point<int> at; };

    // Scans row by row and replaces the result only on a strictly greater alpha, so ties keep the
    // topmost, then leftmost pixel. A fully clear area returns alpha 0 at (0, 0). JUCE reads
    // pixels outside an image as transparent, so an area that misses the picture would pass a
    // limit check unnoticed; keep the areas in step with the picture sizes.
    Strongest strongestAlpha (const juce::Image& image, juce::Rectangle<int> area)
    {
        Strongest s;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const int a = image.getPixelAt (x, y).getAlpha(); a > s.alpha)
                    s = { a, { x, y } };
        return s;
    }

    //==============================================================================
    struct ImageSpec { int id, width, height; bool alpha; };

    // Ids run from 0 without gaps, and the lookup test below relies on 8 being the last one. The
    // strip heights are 101 frames of the strip's width: 101 * 120 = 12120 and 101 * 300 = 30300.
    // The alpha flag decides both the colour type expected in the file and the alpha channel
    // expected after decoding.
    const ImageSpec imageSpecs[] {
        { 0, 978, 615, false }, { 1, 120, 12120, true }, { 2, 300, 30300, true },
        { 3, 72, 63, true },    { 4, 72, 63, true },     { 5, 85, 93, true },
        { 6, 85, 93, true },    { 7, 85, 93, true },     { 8, 85, 93, true },
    };

    TEST (FennrowArtwork, EveryImageIsAnEightBitPngThatDecodesAtItsSize)
    {
        for (const auto& spec : imageSpecs)
        {
            SCOPED_TRACE ("image " + std::to_string (spec.id));
            const auto file = fennrow::getArtworkImage (spec.id);
            ASSERT_NE (file.data, nullptr);
            // A PNG opens with an 8 byte signature and an IHDR chunk of 4 length, 4 type, 13 data
            // and 4 checksum bytes, 33 in total. More than that must be present before the header
            // bytes below may be read.
            ASSERT_GT (file.size, 33);
            const auto* bytes = static_cast<const juce::uint8*> (file.data);
            // IHDR: bit depth 8, colour type 2 (RGB) or 6 (RGB with alpha).
            EXPECT_EQ (bytes[24], 8);
            // The IHDR data starts at byte 16. Width and height take four bytes each, which puts
            // the bit depth at 24 and the colour type at 25.
            EXPECT_EQ (bytes[25], spec.alpha ? 6 : 2);

            const auto image = decode (spec.id);
            ASSERT_TRUE (image.isValid());
            EXPECT_EQ (image.getWidth(), spec.width);
            EXPECT_EQ (image.getHeight(), spec.height);
            EXPECT_EQ (image.hasAlphaChannel(), spec.alpha);
        }
        // The ids just outside 0..8 must give null data, so a caller can tell a wrong id from a
        // picture.
        EXPECT_EQ (fennrow::getArtworkImage (-1).data, nullptr);
        EXPECT_EQ (fennrow::getArtworkImage (9).data, nullptr);
    }

    TEST (FennrowArtwork, NeighbouringKnobFramesDiffer)
    {
        for (const int id : { 1, 2 })
        {
            const auto strip = decode (id);
            // The bound is on k + 1 because each step reads two frames; the last pair is the final
            // frame and the one before it. Two equal neighbours would mean a knob step that the
            // user can't see.
            for (int k = 0; k + 1 < art::knobFrames; ++k)
                EXPECT_FALSE (samePixels (frameOf (strip, k), frameOf (strip, k + 1))) << "image " << id << " frame " << k;
        }
    }

    // Angle, clockwise from 12 o'clock in [0, 2 pi), of the cream pointer's ink about the
    // knob centre. Cream: light and nearly neutral (the amber value marks are saturated).
    float pointerAngleOf (const juce::Image& frame, juce::Point<float> centre, float maxRadius)
    {
        // Adds up the offsets of all matching pixels from the centre, so ink on both sides of the
        // pointer's axis cancels out and the sum points along it. The weight only counts pixels;
        // it doesn't scale the sum, since the length has no effect on the angle.
        double sx = 0.0, sy = 0.0, weight = 0.0;
        for (int y = 0; y < frame.getHeight(); ++y)
        {
            for (int x = 0; x < frame.getWidth(); ++x)
            {
                const auto c = frame.getPixelAt (x, y);
                const juce::Point<float> p { (float) x + 0.5f, (float) y + 0.5f };
                // Soft edge pixels are dropped because their colour is a poor guide, and maxRadius
                // keeps out light ink that lies farther from the knob centre.
                if (c.getAlpha() < 230 || p.getDistanceFrom (centre) > maxRadius)
                    continue;
                if (c.getRed() > 200 && c.getGreen() > 190 && c.getBlue() > 150 && c.getRed() - c.getBlue() < 60)
                {
                    sx += p.x - centre.x;
                    sy += p.y - centre.y;
                    weight += 1.0;
                }
            }
        }
        // Fewer than ten matching pixels are too few to give a direction. The -1 can't be mistaken
        // for an angle, as real results are never negative, and the caller asserts on it.
        if (weight < 10.0)
            return -1.0f;
        // Image y grows downwards, so -sy is up. Swapping the usual arguments puts zero at 12
        // o'clock and turns clockwise: ink straight above the centre gives atan2 (0, positive) =
        // 0, ink to the right gives pi / 2.
        const auto angle = (float) std::atan2 (sx, -sy);
        return angle < 0.0f ? angle + 2.0f * pi : angle;
    }

    TEST (FennrowArtwork, KnobPointersFollowTheRotaryRange)
    {
        // The centre and radius are in pixels of a single frame, not of the whole strip.
        struct Case { int id; juce::Point<float> centre; float radius; };
        for (const auto& knob : { Case { 1, { art::knobCentreX, art::knobCentreY }, 30.0f },
                                  Case { 2, { art::largeKnobCentreX, art::largeKnobCentreY }, 80.0f } })
        {
            const auto strip = decode (knob.id);
            // The first, middle and last frames should point at 190.8, 360 and 529.2 degrees, a
            // sweep of 338.4 degrees through 12 o'clock. The last value is the same direction as
            // 169.2 degrees, which is what the measurement returns.
            for (const auto& [frame, expected] : { std::pair { 0, 1.06f * pi }, std::pair { 50, 2.0f * pi },
                                                   std::pair { 100, 2.94f * pi } })
            {
                const float measured = pointerAngleOf (frameOf (strip, frame), knob.centre, knob.radius);
                ASSERT_GE (measured, 0.0f) << "no pointer in image " << knob.id << " frame " << frame;
                // The measured angle lies in one turn while the expected one may lie beyond it, so
                // the difference is wrapped to -pi..pi. At frame 50 a pointer measured at 0.01
                // differs from 2 pi by almost a full turn, yet the remainder is 0.01.
                const float error = std::remainder (measured - expected, 2.0f * pi);
                EXPECT_LT (std::abs (error), juce::degreesToRadians (3.0f))
                    << "image " << knob.id << " frame " << frame << ": " << juce::radiansToDegrees (measured) << " degrees";
            }
        }
    }

    TEST (FennrowArtwork, PicturesStayClearOfWhatOtherControlsTakeTheMouseIn)
    {
        // Mode switches lie on rows 101..119, columns 24..95 of every small knob frame.
        const auto knob = decode (1);
        for (int k = 0; k < art::knobFrames; ++k)
        {
            // The rectangle is x, y, width, height: 24 + 72 ends at column 95 and 101 + 19 at row
            // 119. The limit of 51 is a fifth of full alpha, so a faint shadow may reach in but
            // solid ink may not.
            const auto s = strongestAlpha (frameOf (knob, k), { 24, 101, 72, 19 });
            EXPECT_LE (s.alpha, 51) << "frame " << k << " at " << s.at.toString();
        }

        // Filter keys: the tooltip line covers rows 61..92; the next key covers columns from 60
        // (images 5/6) or 59 (images 7/8).
        for (const int id : { 5, 6, 7, 8 })
        {
            const auto key = decode (id);
            // The covered columns run from here to the picture's right edge at 85, which makes the
            // second rectangle 25 or 26 columns wide.
            const int firstCovered = id <= 6 ? 60 : 59;
            for (const auto area : { juce::Rectangle<int> { 0, 61, 85, 32 },
                                     juce::Rectangle<int> { firstCovered, 0, 85 - firstCovered, 93 } })
            {
                const auto s = strongestAlpha (key, area);
                EXPECT_LE (s.alpha, 51) << "image " << id << " at " << s.at.toString();
            }
        }
    }

    TEST (FennrowArtwork, OffAndOnPicturesDiffer)
    {
        // Each pair is one control's two states; if they matched, the user couldn't see the switch
        // change.
        for (const auto& [off, on] : { std::pair { 3, 4 }, std::pair { 5, 6 }, std::pair { 7, 8 } })
            EXPECT_FALSE (samePixels (decode (off), decode (on))) << off << " / " << on;
    }

    //==============================================================================
    struct DrawingSpec
    {
        const char* name;
        // Size of the viewBox in drawing units, which needn't be whole numbers.
        float width, height;
        juce::uint32 colour;
        // Set where the ink's bounding box must sit in the middle of the viewBox. The others are
        // checked only for staying inside it.
        bool centred;
    };

    // Shared by the drawing tests. The embedding test compares a count and then looks up each
    // name, so the names here must stay distinct and their number must match that count.
    const DrawingSpec drawingSpecs[] {
        { "illustration", 406.0f, 318.1f, 0xff3f3f3f, true },
        { "logo-normal", 39.8f, 20.8f, 0xffa5a4a4, true },
        { "logo-pressed", 39.8f, 20.8f, 0xffffffff, true },
        { "logo-over", 39.8f, 20.8f, 0xffcccccc, true },
        { "power-off", 20.3f, 22.2f, 0xffffffff, false },
        { "power-on", 20.3f, 22.2f, 0xffa5a4a4, false },
        { "bars-normal", 19.5f, 19.8f, 0xffa5a4a4, false },
        { "bars-pressed", 19.5f, 19.8f, 0xffffffff, false },
        { "bars-over", 19.5f, 19.8f, 0xffcccccc, false },
        { "file-normal", 19.5f, 19.8f, 0xffa5a4a4, false },
        { "file-pressed", 19.5f, 19.8f, 0xffffffff, false },
        { "file-over", 19.5f, 19.8f, 0xffcccccc, false },
        { "chevron-up-normal", 10.6f, 6.3f, 0xffa5a4a4, true },
        { "chevron-up-pressed", 10.6f, 6.3f, 0xffffffff, true },
        { "chevron-up-over", 10.6f, 6.3f, 0xffcccccc, true },
        { "chevron-down-normal", 10.6f, 6.3f, 0xffa5a4a4, true },
        { "chevron-down-pressed", 10.6f, 6.3f, 0xffffffff, true },
        { "chevron-down-over", 10.6f, 6.3f, 0xffcccccc, true },
        { "arrow-left-normal", 4.9f, 8.7f, 0xff3f3f3f, true },
        { "arrow-left-pressed", 4.9f, 8.7f, 0xff8c8c8c, true },
        { "arrow-left-over", 4.9f, 8.7f, 0xff666666, true },
        { "arrow-right-normal", 4.9f, 8.7f, 0xff3f3f3f, true },
        { "arrow-right-pressed", 4.9f, 8.7f, 0xff8c8c8c, true },
        { "arrow-right-over", 4.9f, 8.7f, 0xff666666, true },
        { "high-pass", 15.9f, 7.4f, 0xff3f3f3f, false },
    };

    // Returns null for a missing drawing, for text that isn't well-formed XML and for XML that
    // JUCE doesn't accept as SVG, so callers need a single null check. The caller owns the result.
    std::unique_ptr<juce::Drawable> parse (const char* svg)
    {
        if (svg == nullptr)
            return {};
        const auto xml = juce::XmlDocument::parse (juce::String (svg));
        return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    }

    TEST (FennrowArtwork, ExactlyTheTwentyFiveDrawingsAreEmbedded)
    {
        const auto names = fennrow::getArtworkDrawingNames();
        // Equal counts plus every name of the table being found rule out extra drawings as well as
        // missing ones.
        ASSERT_EQ (names.size(), 25);
        for (const auto& spec : drawingSpecs)
        {
            EXPECT_TRUE (names.contains (spec.name)) << spec.name;
            EXPECT_NE (fennrow::getArtworkDrawing (spec.name), nullptr) << spec.name;
        }
        // The logo exists only with a state suffix, so this shows that the lookup doesn't accept
        // the beginning of a name.
        EXPECT_EQ (fennrow::getArtworkDrawing ("logo"), nullptr);
    }

    TEST (FennrowArtwork, DrawingsAreAsciiWithTheirViewBox)
    {
        for (const auto& spec : drawingSpecs)
        {
            SCOPED_TRACE (spec.name);
            const char* svg = fennrow::getArtworkDrawing (spec.name);
            ASSERT_NE (svg, nullptr);
            // The cast matters where char is signed: a byte above 127 would turn negative and pass
            // the comparison.
            for (const char* c = svg; *c != 0; ++c)
                ASSERT_LT ((unsigned char) *c, 128);

            const auto xml = juce::XmlDocument::parse (juce::String (svg));
            ASSERT_NE (xml, nullptr);
            EXPECT_TRUE (xml->hasTagName ("svg"));
            EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("width"), spec.width);
            EXPECT_FLOAT_EQ ((float) xml->getDoubleAttribute ("height"), spec.height);
            // Splits at spaces only, so the four numbers must be separated by spaces and not by
            // commas. The count is asserted before the values are read.
            const auto box = juce::StringArray::fromTokens (xml->getStringAttribute ("viewBox"), " ", "");
            ASSERT_EQ (box.size(), 4);
            EXPECT_EQ (box[0].getFloatValue(), 0.0f);
            EXPECT_EQ (box[1].getFloatValue(), 0.0f);
            EXPECT_FLOAT_EQ (box[2].getFloatValue(), spec.width);
            EXPECT_FLOAT_EQ (box[3].getFloatValue(), spec.height);
            // No text: the editor's fonts are not the reader's.
            EXPECT_EQ (xml->getChildByName ("text"), nullptr);
        }
    }

    TEST (FennrowArtwork, DrawingsLieInsideTheirViewBoxAndTheCentredOnesAreCentred)
    {
        for (const auto& spec : drawingSpecs)
        {
            SCOPED_TRACE (spec.name);
            const auto drawable = parse (fennrow::getArtworkDrawing (spec.name));
            ASSERT_NE (drawable, nullptr);
            const auto extent = drawable->getDrawableBounds();
            // An empty extent could satisfy the limits below without any ink to check.
            ASSERT_FALSE (extent.isEmpty());
            // Half a unit of slack on each side allows for curve and stroke bounds that reach
            // slightly over the edge.
            EXPECT_GE (extent.getX(), -0.5f);
            EXPECT_GE (extent.getY(), -0.5f);
            EXPECT_LE (extent.getRight(), spec.width + 0.5f);
            EXPECT_LE (extent.getBottom(), spec.height + 0.5f);
            if (spec.centred)
            {
                EXPECT_NEAR (extent.getCentreX(), 0.5f * spec.width, 0.5f);
                EXPECT_NEAR (extent.getCentreY(), 0.5f * spec.height, 0.5f);
            }
        }
    }

    TEST (FennrowArtwork, DrawingsShowOnlyTheirColour)
    {
        for (const auto& spec : drawingSpecs)
        {
            SCOPED_TRACE (spec.name);
            const auto drawable = parse (fennrow::getArtworkDrawing (spec.name));
            ASSERT_NE (drawable, nullptr);
            // Enlarged, so most of the ink is fully covered pixels.
            const float scale = 4.0f;
            // Rounded up so that no ink is cut off: 39.8 units become 159.2 pixels and get 160
            // columns. The image starts out cleared, so any alpha found later comes from the
            // drawing.
            juce::Image image (juce::Image::ARGB, (int) std::ceil (spec.width * scale), (int) std::ceil (spec.height * scale), true);
            {
                // The inner scope ends the graphics context before the pixels are read, so that
                // all drawing has reached the image.
                juce::Graphics g (image);
                drawable->draw (g, 1.0f, juce::AffineTransform::scale (scale));
            }
            // Fully covered pixels carry exactly the colour; edge pixels carry it up to the
            // rounding of premultiplied blending (and never black).
            const auto expected = juce::Colour (spec.colour);
            int opaque = 0, wrong = 0;
            for (int y = 0; y < image.getHeight(); ++y)
            {
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    // At low alpha a stored channel has few steps, and converting back to straight
                    // colour magnifies the rounding. At alpha 64 one stored step is already about
                    // 4 levels, which is why partly covered pixels get a tolerance of 8 below.
                    if (c.getAlpha() < 64)
                        continue;
                    const int tolerance = c.getAlpha() == 255 ? 1 : 8;
                    opaque += c.getAlpha() == 255 ? 1 : 0;
                    if (std::abs (c.getRed() - expected.getRed()) > tolerance
                        || std::abs (c.getGreen() - expected.getGreen()) > tolerance
                        || std::abs (c.getBlue() - expected.getBlue()) > tolerance)
                        ++wrong;
                }
            }
            // A blank picture would have no wrong pixels either, so some solid ink is required.
            EXPECT_GT (opaque, 0);
            EXPECT_EQ (wrong, 0);
        }
    }

    TEST (FennrowArtwork, SettingsBarsLieAtTheirHeights)
    {
        for (const char* name : { "bars-normal", "bars-pressed", "bars-over" })
        {
            SCOPED_TRACE (name);
            const auto drawable = parse (fennrow::getArtworkDrawing (name));
            ASSERT_NE (drawable, nullptr);
            std::vector<juce::Rectangle<float>> bars;
            // Children of a drawable are plain components to JUCE, hence the cast. The bars must
            // be direct children; shapes inside a group would be counted as one.
            for (auto* child : drawable->getChildren())
                if (auto* shape = dynamic_cast<juce::Drawable*> (child))
                    bars.push_back (shape->getDrawableBounds());
            ASSERT_EQ (bars.size(), 3u);
            // Sorted by top edge so that the order of the shapes in the SVG doesn't matter.
            std::sort (bars.begin(), bars.end(), [] (auto a, auto b) { return a.getY() < b.getY(); });
            // The bars are 6.2 units apart. The last one ends at 15.4 + 1.4 = 16.8, which leaves
            // the same 3.0 units below it in the 19.8 high box as above the first.
            const float tops[] { 3.0f, 9.2f, 15.4f };
            for (size_t i = 0; i < 3; ++i)
            {
                EXPECT_NEAR (bars[i].getY(), tops[i], 0.01f);
                EXPECT_NEAR (bars[i].getHeight(), 1.4f, 0.01f);
                EXPECT_NEAR (bars[i].getX(), 0.0f, 0.01f);
                EXPECT_NEAR (bars[i].getWidth(), 19.5f, 0.01f);
            }
        }
    }

    //==============================================================================
    // Ink of a text drawn in a font, as the sum of its coverage.
    double inkOf (const juce::Font& font, const juce::String& text)
    {
        // A single-channel image stores coverage alone, so its alpha values can be added up
        // directly. It starts cleared, and both faces are drawn on the same canvas size to keep
        // their sums comparable.
        juce::Image image (juce::Image::SingleChannel, 400, 60, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText (text, image.getBounds(), juce::Justification::centred, false);
        }
        double ink = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ink += image.getPixelAt (x, y).getAlpha();
        return ink;
    }

    TEST (FennrowFonts, BothFacesLoadFromTheEmbeddedData)
    {
        const auto& light = fennrow::SFLightTypeface();
        const auto& regular = fennrow::SFRegularTypeface();
        EXPECT_EQ (light.getTypefaceName(), "Inter Display");
        EXPECT_EQ (regular.getTypefaceName(), "Inter Display");
        EXPECT_EQ (light.getTypefaceStyle(), "Light");
        EXPECT_EQ (regular.getTypefaceStyle(), "Regular");
        // The faces carry JUCE's default height and no size of their own, so users set one with
        // withPointHeight, as the next test does.
        EXPECT_FLOAT_EQ (light.getHeight(), juce::Font().getHeight());
        EXPECT_FALSE (light.isBold() || light.isItalic() || regular.isBold() || regular.isItalic());
    }

    TEST (FennrowFonts, TheFacesDrawTheSameTextWithDifferentInk)
    {
        const juce::String sample ("FENNROW Vintage 44.1 kHz");
        const double light = inkOf (fennrow::SFLightTypeface().withPointHeight (24.0f), sample);
        const double regular = inkOf (fennrow::SFRegularTypeface().withPointHeight (24.0f), sample);
        // Checked first because a Light face that drew nothing would let any ink at all pass the
        // ratio below.
        EXPECT_GT (light, 0.0);
        // Regular strokes are heavier than Light ones.
        EXPECT_GT (regular, 1.15 * light);
    }
}
