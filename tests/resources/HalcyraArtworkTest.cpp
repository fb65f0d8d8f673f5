/*
 * Checks the embedded Halcyra pictures in three ways: their sizes, colours and shapes, their fit
 * with the layout header and the editor's control positions, and their equality with what the
 * generator draws now. Files are found through one resource table, decoded once and kept as
 * straight pixels, so the tests share two caches and can run in any order. Knob strips are read as
 * 91 square frames stacked downwards. Several tests look at one colour set only and rely on the
 * colour set test, which shows that the alpha is the same in all three.
 */
#include "ResourceAudio.h"

#include <HalcyraArtwork.h>
#include <tools/artwork/halcyra/HalcyraDrawing.h>
#include <tools/artwork/HalcyraArtworkLayout.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace brivane::test;
namespace art = halcyra::artwork;

namespace
{
    // Bundles the generated name list, its length and the two lookup functions, so that
    // findResource can search by original file name.
    const ResourceTable table { HalcyraArtwork::namedResourceList, HalcyraArtwork::namedResourceListSize,
                                HalcyraArtwork::getNamedResource, HalcyraArtwork::getNamedResourceOriginalFilename };

    // Name and decoded size of one embedded file. The order of the table matters too: the
    // generator test compares its output with these rows by index.
    struct Expected
    {
        const char* fileName;
        int width, height;
    };

    // The files in the order of the editor's image keys (0-5, 7-12, 16-33, 37-40, 47-49).
    const Expected files[] = {
        { "background.png", 1204, 790 },
        { "logo_normal.png", 49, 26 },       { "logo_pressed.png", 49, 26 },       { "logo_over.png", 49, 26 },
        { "power_bypassed.png", 32, 33 },    { "power_active.png", 32, 33 },
        { "menu_normal.png", 30, 30 },       { "menu_pressed.png", 30, 30 },       { "menu_over.png", 30, 30 },
        { "disk_normal.png", 34, 34 },       { "disk_pressed.png", 34, 34 },       { "disk_over.png", 34, 34 },
        { "arrow_up_normal.png", 15, 9 },    { "arrow_up_pressed.png", 15, 9 },    { "arrow_up_over.png", 15, 9 },
        { "arrow_down_normal.png", 15, 9 },  { "arrow_down_pressed.png", 15, 9 },  { "arrow_down_over.png", 15, 9 },
        { "arc_drywet_green.png", 193, 17563 }, { "arc_drywet_red.png", 193, 17563 }, { "arc_drywet_purple.png", 193, 17563 },
        { "arc_large_green.png", 130, 11830 },  { "arc_large_red.png", 130, 11830 },  { "arc_large_purple.png", 130, 11830 },
        { "arc_small_green.png", 55, 5005 },    { "arc_small_red.png", 55, 5005 },    { "arc_small_purple.png", 55, 5005 },
        { "arc_centre_green.png", 55, 5005 },   { "arc_centre_red.png", 55, 5005 },   { "arc_centre_purple.png", 55, 5005 },
        { "glow_green.png", 44, 45 },        { "glow_red.png", 44, 45 },           { "glow_purple.png", 44, 45 },
        { "glow_off.png", 44, 45 },
        { "divider_green.png", 3, 36 },      { "divider_red.png", 3, 36 },         { "divider_purple.png", 3, 36 },
    };

    // The index is the mode number used by the tests. The hue ranges in the colour set test follow
    // the same order.
    const char* const modes[] = { "green", "red", "purple" };
    // Must follow the order of art::Strip, because stripFile uses the enum value as an index here.
    const char* const strips[] = { "drywet", "large", "small", "centre" };

    juce::Image decodeFile (const std::string& fileName)
    {
        const auto bytes = findResource (table, fileName);
        return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    }

    // Each file decoded once for the whole run.
    const juce::Image& image (const std::string& fileName)
    {
        // References handed out stay valid while more files are added, since a std::map doesn't
        // move its elements. An image that fails to decode is kept as well and shows up in the
        // isValid check.
        static std::map<std::string, juce::Image> decoded;
        auto found = decoded.find (fileName);
        if (found == decoded.end())
            found = decoded.emplace (fileName, decodeFile (fileName)).first;
        return found->second;
    }

    // Straight (unpremultiplied) pixels of an image, row by row.
    struct Pixels
    {
        int width = 0, height = 0;
        std::vector<juce::Colour> colours;

        // Opens the bitmap once for the whole copy instead of once for each pixel, which counts
        // for strips of more than three million pixels. The image must be valid, as there is no
        // pixel data to open otherwise.
        explicit Pixels (const juce::Image& image) : width (image.getWidth()), height (image.getHeight())
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            colours.reserve ((size_t) (width * height));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    colours.push_back (data.getPixelColour (x, y));
        }

        // No range check: x and y must lie inside the image. In a strip, row y of frame f is row f
        // * width + y.
        juce::Colour at (int x, int y) const { return colours[(size_t) (y * width + x)]; }
        float alpha (int x, int y) const { return at (x, y).getFloatAlpha(); }
    };

    // Second cache on top of image(), so the conversion to straight colours also happens once for
    // each file. The references stay valid for the same reason as there.
    const Pixels& pixels (const std::string& fileName)
    {
        static std::map<std::string, Pixels> all;
        auto found = all.find (fileName);
        if (found == all.end())
            found = all.emplace (fileName, Pixels (image (fileName))).first;
        return found->second;
    }

    // Strip::large with mode 1 gives "arc_large_red.png".
    std::string stripFile (art::Strip strip, int mode)
    {
        return std::string ("arc_") + strips[(int) strip] + "_" + modes[mode] + ".png";
    }

    int frameSizeOf (art::Strip strip) { return art::knobSizeOf (strip).frame; }

    // Pixels of one frame with alpha above a half.
    int litArea (const Pixels& p, int frame)
    {
        int lit = 0;
        // Frames are square, so the strip's width is also the frame's height. In a 130 wide strip,
        // frame 2 covers rows 260 to 389.
        for (int y = frame * p.width; y < (frame + 1) * p.width; ++y)
            for (int x = 0; x < p.width; ++x)
                lit += p.alpha (x, y) > 0.5f;
        return lit;
    }

    // The weights add up to 1, so the result stays on the 0..255 scale of the channels. Alpha is
    // ignored; callers that need it multiply by it.
    double luminance (juce::Colour c) { return 0.2126 * c.getRed() + 0.7152 * c.getGreen() + 0.0722 * c.getBlue(); }

    // Mean straight colour of the fully opaque pixels.
    std::array<double, 3> meanOpaqueColour (const Pixels& p)
    {
        std::array<double, 3> sum {};
        int n = 0;
        // Soft edge pixels are left out because their straight colour suffers from rounding.
        for (const auto& c : p.colours)
            if (c.getAlpha() == 255)
            {
                sum[0] += c.getRed(), sum[1] += c.getGreen(), sum[2] += c.getBlue();
                ++n;
            }
        for (auto& s : sum)
            s /= std::max (1, n);
        return sum;
    }

    // Angle clockwise from 12 o'clock in degrees, -180 .. 180.
    double angleOf (double dx, double dy) { return std::atan2 (dx, -dy) * 180.0 / juce::MathConstants<double>::pi; }

    // Distance of a point from the round-capped arc centre line between two angles.
    double distanceFromArc (double dx, double dy, double radius, double from, double to)
    {
        // Inside the sweep the nearest point of the line is straight in or out from the centre, so
        // the difference in radius is the distance. Outside it, the nearer end point counts, which
        // gives the round caps. With radius 10 and ends at -135 and 135, the point (0, -12) is 2
        // away, while (0, 10) is in the gap and about 7.65 from either end.
        const auto angle = angleOf (dx, dy);
        if (angle >= std::min (from, to) && angle <= std::max (from, to))
            return std::abs (std::hypot (dx, dy) - radius);
        auto toEnd = [&] (double a)
        {
            const auto r = a * juce::MathConstants<double>::pi / 180.0;
            // The end at angle a lies at (radius * sin a, -radius * cos a), as y grows downwards;
            // subtracting that gives the plus sign.
            return std::hypot (dx - radius * std::sin (r), dy + radius * std::cos (r));
        };
        return std::min (toEnd (from), toEnd (to));
    }

    // Knob frames as the editor's controls put them (the unit's place plus the knob's place
    // inside it), independent of the layout header.
    struct KnobFrame
    {
        const char* parameterId;
        // Top left corner of the frame in background pixels.
        int x, y;
    };

    // Same order as art::knobs, which is compared by index. Each EQ gain knob shares its place
    // with the frequency knob of the same band.
    const KnobFrame knobFrames[] = {
        { "GlobalMix", 90, 160 },
        { "HalcyraImpulseDecay", 405, 157 }, { "HalcyraSize", 595, 157 }, { "HalcyraPredelay", 786, 157 },
        { "HalcyraDamping", 976, 157 },      { "HalcyraFXMode", 405, 347 }, { "HalcyraFXDepth", 595, 347 },
        { "HalcyraFXRate", 786, 347 },       { "HalcyraDistortion", 976, 347 },
        { "InputGain", 137, 616 },           { "OutputGain", 215, 616 },
        { "EQGain1", 402, 616 },             { "EQFrequency1", 402, 616 },
        { "EQGain2", 480, 616 },             { "EQFrequency2", 480, 616 },
        { "EQGain3", 558, 616 },             { "EQFrequency3", 558, 616 },
        { "HalcyraHPF", 746, 616 },          { "HalcyraLPF", 824, 616 },      { "WidthAmount", 1011, 616 },
    };

    // The toggles' 44 x 45 boxes.
    const std::pair<const char*, juce::Point<int>> toggleBoxes[] = {
        { "mix lock", { 226, 339 } }, { "FX pre", { 386, 471 } }, { "FX post", { 510, 471 } },
        { "filter pre", { 752, 679 } }, { "filter post", { 829, 679 } },
    };
}

//==============================================================================
TEST (HalcyraArtwork, HoldsExactlyTheThirtySevenFilesAtTheirSizes)
{
    // An equal count together with each listed file decoding means that no unlisted file is
    // embedded.
    ASSERT_EQ (HalcyraArtwork::namedResourceListSize, (int) std::size (files));
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.fileName);
        const auto& decoded = image (file.fileName);
        ASSERT_TRUE (decoded.isValid());
        EXPECT_EQ (decoded.getWidth(), file.width);
        EXPECT_EQ (decoded.getHeight(), file.height);
    }
}

TEST (HalcyraArtwork, EveryStripIsNinetyOneSquareFrames)
{
    for (auto strip : { art::Strip::dryWet, art::Strip::large, art::Strip::small, art::Strip::centre })
        for (int m = 0; m < 3; ++m)
        {
            const auto& decoded = image (stripFile (strip, m));
            // The other tests find a frame by multiplying its number by the strip's width, so this
            // relation must hold: 91 * 193 = 17563, 91 * 130 = 11830 and 91 * 55 = 5005.
            EXPECT_EQ (decoded.getHeight(), art::frameCount * decoded.getWidth()) << stripFile (strip, m);
            EXPECT_EQ (decoded.getWidth(), frameSizeOf (strip));
        }
}

TEST (HalcyraArtwork, BackgroundIsOpaqueAndTheUnlitGlowEmpty)
{
    for (const auto& c : pixels ("background.png").colours)
        ASSERT_EQ (c.getAlpha(), 255);
    // An entirely clear unlit picture lets the dot painted on the background show through
    // unchanged.
    for (const auto& c : pixels ("glow_off.png").colours)
        ASSERT_EQ (c.getAlpha(), 0);
}

//==============================================================================
TEST (HalcyraArtwork, StateImagesAreTheTextGreyAndLightenWhenOverAndPressed)
{
    const auto text = juce::Colour (0xFF7F8488);
    for (const auto* stem : { "logo", "menu", "disk", "arrow_up", "arrow_down" })
    {
        SCOPED_TRACE (stem);
        const std::string name (stem);
        const auto normal = meanOpaqueColour (pixels (name + "_normal.png"));
        EXPECT_NEAR (normal[0], text.getRed(), 6.0);
        EXPECT_NEAR (normal[1], text.getGreen(), 6.0);
        EXPECT_NEAR (normal[2], text.getBlue(), 6.0);

        // Same weights as luminance(), which takes a juce::Colour and so can't be used on a mean
        // held in doubles.
        auto light = [] (const std::array<double, 3>& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; };
        const auto over = meanOpaqueColour (pixels (name + "_over.png"));
        const auto pressed = meanOpaqueColour (pixels (name + "_pressed.png"));
        // The text grey has a light of about 131, so from there the over state must pass about 151
        // and the pressed state about 171. Over has to stay between the other two.
        EXPECT_GT (light (over), light (normal) + 20.0);
        EXPECT_GT (light (pressed), light (over) + 20.0);
    }
}

TEST (HalcyraArtwork, ActivePowerSymbolIsBrighterThanTheBypassedOne)
{
    // As they look on the header band: alpha-weighted light.
    auto shown = [] (const Pixels& p)
    {
        double sum = 0;
        for (const auto& c : p.colours)
            sum += luminance (c) * c.getFloatAlpha();
        return sum;
    };
    const auto active = shown (pixels ("power_active.png")), bypassed = shown (pixels ("power_bypassed.png"));
    // The same shape at 30 % alpha would give a ratio of about 3.3; 2.5 leaves room for the soft
    // edges.
    EXPECT_GT (active, 2.5 * bypassed);
    // An empty bypassed picture would pass the ratio, so it must show something.
    EXPECT_GT (bypassed, 0.0);

    // The active symbol in the text grey, the bypassed one the same grey at about 30 %.
    const auto grey = meanOpaqueColour (pixels ("power_active.png"));
    EXPECT_NEAR (grey[0], 0x7F, 6.0);
    EXPECT_NEAR (grey[1], 0x84, 6.0);
    EXPECT_NEAR (grey[2], 0x88, 6.0);
    // At about 30 % alpha there are no opaque pixels to average, so the bypassed symbol is judged
    // by its highest alpha instead of by meanOpaqueColour.
    float strongest = 0;
    for (const auto& c : pixels ("power_bypassed.png").colours)
        strongest = std::max (strongest, c.getFloatAlpha());
    EXPECT_NEAR (strongest, 0.3f, 0.05f);
}

//==============================================================================
TEST (HalcyraArtwork, ColourSetsDifferOnlyInColourAndHaveTheirHue)
{
    // The picture families that exist in all three modes. The stem is completed with the mode name
    // below.
    std::vector<std::string> stems;
    for (const auto* s : strips)
        stems.push_back (std::string ("arc_") + s);
    stems.push_back ("glow");
    stems.push_back ("divider");

    // Hue ranges in degrees (red wraps through 0).
    const std::pair<double, double> hues[] = { { 140.0, 165.0 }, { 350.0, 8.0 }, { 250.0, 275.0 } };
    for (const auto& stem : stems)
    {
        SCOPED_TRACE (stem);
        // Green is the reference; its own pass through the loop compares it with itself and checks
        // only the hue.
        const auto& green = pixels (stem + "_green.png");
        for (int m = 0; m < 3; ++m)
        {
            const auto& set = pixels (stem + "_" + modes[m] + ".png");
            ASSERT_EQ (set.colours.size(), green.colours.size());
            int saturated = 0;
            for (size_t i = 0; i < set.colours.size(); ++i)
            {
                const auto c = set.colours[i];
                // Equal alpha at each pixel means equal shapes, so the tests that measure shape
                // can use any one of the sets.
                ASSERT_EQ (c.getAlpha(), green.colours[i].getAlpha()) << modes[m] << " pixel " << i;
                // The hue of a grey or faint pixel is mostly rounding, so only nearly solid,
                // clearly coloured pixels are judged.
                if (c.getAlpha() < 250 || c.getSaturation() < 0.35f)
                    continue;
                ++saturated;
                const auto hue = c.getHue() * 360.0;
                const auto [low, high] = hues[m];
                // A range whose low end is above its high end wraps through 0, so one of the two
                // conditions is enough. For red, 355 passes the first and 4 the second, while 180
                // fails both.
                const auto inside = low < high ? (hue >= low && hue <= high) : (hue >= low || hue <= high);
                ASSERT_TRUE (inside) << modes[m] << " hue " << hue << " at pixel " << i;
            }
            // Without this, a set with no coloured pixels would pass because no hue was ever
            // tested.
            EXPECT_GT (saturated, 0) << modes[m];
        }
    }
}

//==============================================================================
TEST (HalcyraArtwork, ArcsGrowFromTheMinimumAndCentreArcsAwayFromTheMiddle)
{
    for (auto strip : { art::Strip::dryWet, art::Strip::large, art::Strip::small })
    {
        // One colour is enough here, as the sets share their alpha.
        const auto& p = pixels (stripFile (strip, 0));
        auto previous = litArea (p, 0);
        EXPECT_GT (previous, 0) << "frame 0 shows the value mark";
        for (int i = 1; i < art::frameCount; ++i)
        {
            const auto area = litArea (p, i);
            // Each frame is compared with the one before it. The 1 % of slack is for the arc's end
            // moving across the pixel grid: after 1000 lit pixels, 990 still pass.
            EXPECT_GE (area, 0.99 * previous) << stripFile (strip, 0) << " frame " << i;
            previous = area;
        }
        // Small steps within the slack could hide an arc that never grows, so the last frame must
        // also be far larger than the bare mark.
        EXPECT_GT (litArea (p, 90), 10 * litArea (p, 0));
    }

    const auto& centre = pixels (stripFile (art::Strip::centre, 0));
    // Frame 45 is the middle of 0..90, where a centre arc has no length yet.
    EXPECT_GT (litArea (centre, 45), 0) << "frame 45 shows the value mark";
    for (int step = 1; step <= 45; ++step)
    {
        // Walks outwards in both directions at once, to frame 90 on one side and to frame 0 on the
        // other, each time comparing with the neighbour nearer to the middle.
        EXPECT_GE (litArea (centre, 45 + step), 0.99 * litArea (centre, 45 + step - 1)) << step;
        EXPECT_GE (litArea (centre, 45 - step), 0.99 * litArea (centre, 45 - step + 1)) << step;
    }
    EXPECT_GT (litArea (centre, 0), 10 * litArea (centre, 45));
}

TEST (HalcyraArtwork, CentreStripFramesMirrorEachOther)
{
    const auto& p = pixels (stripFile (art::Strip::centre, 1));
    const auto n = p.width;
    // Frame k is paired with 90 - k, so going up to 45 covers all frames; frame 45 is paired with
    // itself and must be symmetrical.
    for (int k = 0; k <= 45; ++k)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                // Column x is mirrored to n - 1 - x, so in a 55 wide frame column 0 meets column
                // 54. Only alpha is compared, and a difference of one level is allowed for
                // rounding.
                const auto a = p.at (x, k * n + y).getAlpha(), b = p.at (n - 1 - x, (90 - k) * n + y).getAlpha();
                ASSERT_LE (std::abs (a - b), 1) << "frame " << k << " at " << x << ", " << y;
            }
}

TEST (HalcyraArtwork, NoArcLightsTheGapAtTheBottom)
{
    for (auto strip : { art::Strip::dryWet, art::Strip::large, art::Strip::small, art::Strip::centre })
    {
        const auto size = art::knobSizeOf (strip);
        const auto& p = pixels (stripFile (strip, 2));
        const auto n = p.width;
        const auto c = n * 0.5;
        for (int frame = 0; frame < art::frameCount; ++frame)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    if (p.alpha (x, frame * n + y) <= 0.5f)
                        continue;
                    // Measured from the pixel's centre to the frame's centre. In a 55 wide frame
                    // the centre is 27.5, so pixel 27 has an offset of 0.
                    const auto dx = x + 0.5 - c, dy = y + 0.5 - c;
                    // The sweep runs from -135 to 135 degrees, so what remains is the quarter turn
                    // at the bottom.
                    if (std::abs (angleOf (dx, dy)) <= 135.0)
                        continue;
                    // Round caps aside: only within the cap of the sweep's ends.
                    const auto fromEnds = distanceFromArc (dx, dy, size.trackRadius, -135.0, -135.0);
                    const auto fromOtherEnd = distanceFromArc (dx, dy, size.trackRadius, 135.0, 135.0);
                    // Half the track width is the cap's radius, and one pixel is added for soft
                    // edges.
                    ASSERT_LE (std::min (fromEnds, fromOtherEnd), size.trackWidth * 0.5 + 1.0)
                        << strips[(int) strip] << " frame " << frame << " at " << x << ", " << y;
                }
    }
}

//==============================================================================
TEST (HalcyraArtwork, KnobFramesOfTheEditorSitOnTheLayoutsWells)
{
    // The sizes are asserted first because both tables are read with the same index below.
    ASSERT_EQ ((int) std::size (knobFrames), art::numKnobs);
    for (int i = 0; i < art::numKnobs; ++i)
    {
        const auto& knob = art::knobs[i];
        SCOPED_TRACE (knob.parameterId);
        // Checks the order as well as the names. The text is compared, not the pointers.
        EXPECT_STREQ (knob.parameterId, knobFrames[i].parameterId);
        // The well's place from the layout must match the place where the editor puts the control,
        // or the arc would be drawn beside its ring.
        const auto box = art::frameBox (art::wells[knob.well]);
        EXPECT_EQ (box.x, knobFrames[i].x);
        EXPECT_EQ (box.y, knobFrames[i].y);
        EXPECT_EQ (box.width, frameSizeOf (knob.strip));
    }

    // The toggles are matched by position in the table alone; the names here serve only the
    // failure messages.
    ASSERT_EQ ((int) std::size (toggleBoxes), art::numDots);
    for (int i = 0; i < art::numDots; ++i)
    {
        const auto box = art::dotBox (art::dots[i]);
        EXPECT_EQ (box.x, toggleBoxes[i].second.x) << toggleBoxes[i].first;
        EXPECT_EQ (box.y, toggleBoxes[i].second.y) << toggleBoxes[i].first;
    }
}

TEST (HalcyraArtwork, FullArcsLieOnTheirWellsTrackRings)
{
    const auto& background = pixels ("background.png");
    const auto track = juce::Colour (art::colours::track);
    // Three levels of slack for each channel, so small shading differences still count as track
    // colour.
    auto isTrack = [&] (int x, int y)
    {
        const auto c = background.at (x, y);
        return std::abs (c.getRed() - track.getRed()) <= 3 && std::abs (c.getGreen() - track.getGreen()) <= 3
            && std::abs (c.getBlue() - track.getBlue()) <= 3;
    };

    for (const auto& knob : art::knobs)
    {
        const auto& well = art::wells[knob.well];
        const auto box = art::frameBox (well);
        const auto& p = pixels (stripFile (knob.strip, 0));
        const auto n = p.width;
        // The full sweep: frame 90, and for a centre strip frame 0 too (its left half).
        std::vector<int> fullFrames { 90 };
        // A centre arc covers only half the ring in any frame, so both extremes are needed to test
        // the whole of it.
        if (knob.strip == art::Strip::centre)
            fullFrames.push_back (0);
        for (int frame : fullFrames)
        {
            SCOPED_TRACE (std::string (knob.parameterId) + " frame " + std::to_string (frame));
            int lit = 0;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    if (p.alpha (x, frame * n + y) <= 0.5f)
                        continue;
                    ++lit;
                    // From a frame pixel to the background pixel under it: for the frame at (90,
                    // 160), pixel (10, 100) lands on (100, 260).
                    const auto bx = box.x + x, by = box.y + y;
                    const auto d = distanceFromArc (bx + 0.5 - well.centre.x, by + 0.5 - well.centre.y,
                                                    well.size.trackRadius, art::arcStartDegrees, art::arcEndDegrees);
                    // First check, against the layout's numbers: a lit pixel must lie within half
                    // the track width, plus a pixel, of the ring's centre line.
                    ASSERT_LE (d, well.size.trackWidth * 0.5 + 1.0) << "off the ring at " << bx << ", " << by;
                    // Second check, against the background as painted. The eight neighbours count
                    // as well, because a pixel on the ring's edge is blended with the panel and
                    // may not match the track colour itself.
                    bool onTrack = false;
                    for (int v = -1; v <= 1; ++v)
                        for (int u = -1; u <= 1; ++u)
                            onTrack = onTrack || isTrack (bx + u, by + v);
                    ASSERT_TRUE (onTrack) << "no track under " << bx << ", " << by;
                }
            // A frame with nothing lit would pass both checks above.
            EXPECT_GT (lit, 0);
        }
    }
}

TEST (HalcyraArtwork, GlowsLightTheBackgroundsDotsAndStayCompact)
{
    const auto& background = pixels ("background.png");
    // Samples the panel 12 pixels above the dot's centre, which is outside the 10 pixel circle
    // searched for the dot.
    const auto panelAround = [&] (const art::Dot& dot) { return background.at ((int) dot.centre.x, (int) dot.centre.y - 12); };
    for (int i = 0; i < art::numDots; ++i)
    {
        const auto& dot = art::dots[i];
        SCOPED_TRACE (dot.name);
        const auto bx = toggleBoxes[i].second.x, by = toggleBoxes[i].second.y;

        // The background's dot: the centre of what differs from the panel around it.
        const auto panel = panelAround (dot);
        // Sums for the mean position of the dot's pixels, taken from the painted background and
        // not from the layout, so the glow is compared with what the user sees.
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = by; y < by + art::glowHeight; ++y)
            for (int x = bx; x < bx + art::glowWidth; ++x)
            {
                // Keeps other artwork inside the toggle's box out of the mean.
                if (std::hypot (x + 0.5 - dot.centre.x, y + 0.5 - dot.centre.y) > 10.0)
                    continue;
                const auto c = background.at (x, y);
                if (std::abs (luminance (c) - luminance (panel)) > 6.0)
                    sx += x + 0.5, sy += y + 0.5, ++n;
            }
        // The dot must be plainly visible, and the division below needs a count above zero.
        ASSERT_GT (n, 40);
        const juce::Point<double> dotCentre { sx / n, sy / n };

        for (int m = 0; m < 3; ++m)
        {
            const auto& glow = pixels (std::string ("glow_") + modes[m] + ".png");
            juce::Point<double> brightest;
            // Starts below any possible value so that the first pixel is taken, even if it is
            // fully clear.
            double best = -1;
            for (int y = 0; y < glow.height; ++y)
                for (int x = 0; x < glow.width; ++x)
                {
                    const auto c = glow.at (x, y);
                    // Weighted by alpha, as a bright colour that is almost transparent adds little
                    // light on the panel.
                    const auto shown = luminance (c) * c.getFloatAlpha();
                    if (shown > best)
                        best = shown, brightest = { bx + x + 0.5, by + y + 0.5 };
                    // Both points are in background pixels, with the glow placed at the toggle's
                    // box. Beyond 13 pixels from the dot almost nothing may be left, so the glow
                    // doesn't spill over its surroundings.
                    if (std::hypot (bx + x + 0.5 - dotCentre.x, by + y + 0.5 - dotCentre.y) > 13.0)
                        ASSERT_LE (c.getFloatAlpha(), 0.1f) << modes[m] << " at " << x << ", " << y;
                }
            EXPECT_LE (brightest.getDistanceFrom (dotCentre), 1.0) << modes[m];
        }
    }
}

//==============================================================================
TEST (HalcyraArtwork, PanelIsPlainAndEvenWhereTheEditorWrites)
{
    // A rectangle of the background, in pixels, that must be free of artwork because text is drawn
    // over it.
    struct Span
    {
        const char* text;
        int x, y, width, height;
    };
    std::vector<Span> spans = {
        { "title words", 90, 31, 220, 25 },
        { "Dry/Wet", 90, 344, 193, 30 },
        { "Mode", 96, 478, 180, 30 },
        { "In value", 137, 586, 55, 30 },  { "Out value", 215, 586, 55, 30 },
        { "low EQ value", 392, 586, 75, 30 }, { "mid EQ value", 470, 586, 75, 30 }, { "high EQ value", 548, 586, 75, 30 },
        { "HP value", 736, 586, 75, 30 },  { "LP value", 814, 586, 75, 30 }, { "Width value", 1011, 586, 55, 30 },
        { "In / Out", 146, 687, 118, 30 }, { "EQ", 400, 687, 217, 30 }, { "Filter", 755, 687, 118, 30 },
        { "Width", 1009, 687, 60, 30 },
        { "tooltip line", 0, 725, 1204, 50 },
    };
    for (const auto& knob : knobFrames)
        if (std::string (knob.parameterId).rfind ("Halcyra", 0) == 0 && knob.y < 400)
            spans.push_back ({ knob.parameterId, knob.x, knob.y + 130, 130, 30 });
    // 16 fixed areas and 8 knob labels. A renamed or moved knob would otherwise drop its label
    // from the test without notice.
    ASSERT_EQ (spans.size(), 16u + 8u);

    const auto& background = pixels ("background.png");
    // Bounds for each channel on its own: red 28..38, green 29..39 and blue 30..40.
    const auto low = juce::Colour (0xFF1C1D1E), high = juce::Colour (0xFF262728);
    for (const auto& span : spans)
    {
        SCOPED_TRACE (span.text);
        // Toggle dots lie inside some of the text areas, such as the mix lock in the Dry/Wet one,
        // so they are left out with a margin of 4 pixels for their soft edges.
        auto nearDot = [] (int x, int y)
        {
            for (const auto& dot : art::dots)
                if (std::hypot (x + 0.5 - dot.centre.x, y + 0.5 - dot.centre.y) <= art::dotRadius + 4.0f)
                    return true;
            return false;
        };
        // The panel there: the span's most common colour.
        std::map<juce::uint32, int> counts;
        for (int y = span.y; y < span.y + span.height; ++y)
            for (int x = span.x; x < span.x + span.width; ++x)
                ++counts[background.at (x, y).getARGB()];
        // The most frequent colour is used because a mean would be pulled away by the dots. On a
        // tie the lowest ARGB value wins, as the map is sorted by it.
        const auto panel = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
        EXPECT_GE (panel.getRed(), low.getRed());
        EXPECT_LE (panel.getRed(), high.getRed());
        EXPECT_GE (panel.getGreen(), low.getGreen());
        EXPECT_LE (panel.getGreen(), high.getGreen());
        EXPECT_GE (panel.getBlue(), low.getBlue());
        EXPECT_LE (panel.getBlue(), high.getBlue());

        for (int y = span.y; y < span.y + span.height; ++y)
            for (int x = span.x; x < span.x + span.width; ++x)
            {
                if (nearDot (x, y))
                    continue;
                const auto c = background.at (x, y);
                // Two levels in each channel let a slight texture through but no line, letter or
                // shadow.
                ASSERT_LE (std::abs (c.getRed() - panel.getRed()), 2) << x << ", " << y;
                ASSERT_LE (std::abs (c.getGreen() - panel.getGreen()), 2) << x << ", " << y;
                ASSERT_LE (std::abs (c.getBlue() - panel.getBlue()), 2) << x << ", " << y;
            }
    }
}

//==============================================================================
TEST (HalcyraArtwork, GeneratorDrawsTheSameBytesAsTheEmbeddedFiles)
{
    const auto images = art::makeImages();
    // Must hold before the loop, which uses one index for the images, their PNG data and the
    // expected names.
    ASSERT_EQ (images.size(), std::size (files));
    const auto pngs = art::pngFiles (images);
    for (size_t i = 0; i < images.size(); ++i)
    {
        SCOPED_TRACE (files[i].fileName);
        EXPECT_EQ (images[i].fileName, files[i].fileName);
        // Compares the encoded bytes and not just the pixels, so a change in how the PNGs are
        // written fails here too, even if the pictures look the same.
        EXPECT_TRUE (pngs[i] == findResource (table, files[i].fileName));
    }
}
