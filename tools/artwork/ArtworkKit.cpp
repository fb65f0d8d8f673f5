/*
 * Draws artwork with JUCE and saves it as PNG or SVG. The path helpers return outlines that can be
 * filled on a Graphics or added to an SvgDocument. Shadows, glows, bevels and recesses all come
 * from one chain: a path becomes a coverage mask, the mask is blurred, and the result is tinted
 * with a colour. Grain, mottle and brushing instead change the pixels of a finished image, through
 * one shared per-pixel loop. Angles run clockwise from straight up, and the light comes from the
 * top left. Failures while saving are printed to stderr and kept in the folder's ok flag, so a
 * caller can go on and check once at the end.
 */
#include "ArtworkKit.h"

#include <tools/audiogen/Random.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

namespace brivane::artwork
{
    //==============================================================================
    juce::MemoryBlock pngBytes (const juce::Image& image)
    {
        // The PNG is encoded in memory so that OutputFolder::write can compare it with the file on
        // disk. A failed encoding gives an empty block, which write does not put in place of
        // existing content.
        juce::MemoryOutputStream out;
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (image, out))
            return {};
        return out.getMemoryBlock();
    }

    // An existing folder is used as it is. After a failure the object can still be used: ok turns
    // false, and the code here never sets it back to true.
    OutputFolder::OutputFolder (const juce::File& f) : folder (f)
    {
        if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        {
            std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
            ok = false;
        }
    }

    // Compares before writing, so a file whose content has not changed keeps its modification time
    // and does not set off work that depends on it.
    void OutputFolder::write (const juce::String& fileName, const juce::MemoryBlock& bytes)
    {
        const auto file = folder.getChildFile (fileName);
        juce::MemoryBlock existing;
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == bytes)
            return;

        // Empty bytes count as a failure, because they are what pngBytes returns when encoding
        // fails. The test comes before replaceWithData, so a good file is not overwritten with
        // nothing.
        if (bytes.isEmpty() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            ok = false;
        }
    }

    void OutputFolder::writePng (const juce::String& fileName, const juce::Image& image)
    {
        write (fileName, pngBytes (image));
    }

    // Checks each byte before anything is written, so a document with a character outside ASCII
    // leaves the file on disk as it was.
    void OutputFolder::writeSvg (const juce::String& fileName, const SvgDocument& document)
    {
        const auto bytes = document.bytes();
        for (size_t i = 0; i < bytes.getSize(); ++i)
        {
            // The cast matters: the block holds plain chars, which are signed on many platforms,
            // and there a byte above 127 would compare as negative and pass the test.
            if ((juce::uint8) bytes[i] > 127)
            {
                std::fprintf (stderr, "%s is not 7-bit ASCII\n", fileName.toRawUTF8());
                ok = false;
                return;
            }
        }
        write (fileName, bytes);
    }

    //==============================================================================
    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        // Angle 0 is straight above the centre and pi/2 is to its right, since y grows downwards.
        // The arcs, fillConic and measureArc use the same convention.
        return centre.getPointOnCircumference (radius, angle);
    }

    juce::Path circle (juce::Point<float> centre, float radius)
    {
        juce::Path p;
        p.addEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
        return p;
    }

    // Both ellipses run in the same direction, so non-zero winding would fill the whole disc. The
    // even-odd rule is what makes the inner one a hole, and it has to stay set if the path is
    // copied or combined.
    juce::Path annulus (juce::Point<float> centre, float outerRadius, float innerRadius)
    {
        juce::Path p;
        p.addEllipse (centre.x - outerRadius, centre.y - outerRadius, 2.0f * outerRadius, 2.0f * outerRadius);
        p.addEllipse (centre.x - innerRadius, centre.y - innerRadius, 2.0f * innerRadius, 2.0f * innerRadius);
        p.setUsingNonZeroWinding (false);
        return p;
    }

    // Strokes the centre line into a fillable outline that reaches half the thickness to each side
    // of the radius. Rounded caps also extend past both end angles by half the thickness; butt
    // caps stop exactly at them.
    juce::Path arc (juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                    float thickness, bool roundCaps)
    {
        juce::Path centreLine;
        centreLine.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        juce::Path outline;
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                              roundCaps ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt)
            .createStrokedPath (outline, centreLine);
        return outline;
    }

    juce::Path line (juce::Point<float> a, juce::Point<float> b, float thickness, bool roundCaps)
    {
        juce::Path centreLine;
        centreLine.startNewSubPath (a);
        centreLine.lineTo (b);
        juce::Path outline;
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                              roundCaps ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt)
            .createStrokedPath (outline, centreLine);
        return outline;
    }

    // Returns the same outline drawn in the opposite direction. Under non-zero winding the
    // direction decides whether an inner contour adds to the area or cuts a hole. Each sub-path is
    // first stored with explicit start points, because a path element holds only its end point,
    // and is then replayed from back to front.
    juce::Path reversed (const juce::Path& shape)
    {
        struct Segment
        {
            juce::Path::Iterator::PathElementType type;
            juce::Point<float> from, c1, c2, to;
        };
        struct SubPath
        {
            juce::Point<float> start;
            std::vector<Segment> segments;
            bool closed = false;
        };

        // Sub-paths keep their order in the result; only the segments within each one are turned
        // round. A triangle "M A, L B, L C, Z" comes out as "M C, L B, L A, Z".
        std::vector<SubPath> subPaths;
        juce::Point<float> current;
        juce::Path::Iterator it (shape);
        while (it.next())
        {
            using E = juce::Path::Iterator;
            switch (it.elementType)
            {
                case E::startNewSubPath:
                    current = { it.x1, it.y1 };
                    subPaths.push_back ({ current, {}, false });
                    break;
                case E::lineTo:
                    subPaths.back().segments.push_back ({ E::lineTo, current, {}, {}, { it.x1, it.y1 } });
                    current = { it.x1, it.y1 };
                    break;
                case E::quadraticTo:
                    subPaths.back().segments.push_back ({ E::quadraticTo, current, { it.x1, it.y1 }, {}, { it.x2, it.y2 } });
                    current = { it.x2, it.y2 };
                    break;
                case E::cubicTo:
                    subPaths.back().segments.push_back ({ E::cubicTo, current, { it.x1, it.y1 }, { it.x2, it.y2 }, { it.x3, it.y3 } });
                    current = { it.x3, it.y3 };
                    break;
                case E::closePath:
                    subPaths.back().closed = true;
                    // Closing moves the pen back to where the sub-path began. No segment is stored
                    // for the closing edge, because closeSubPath draws it again in the result.
                    current = subPaths.back().start;
                    break;
                default:
                    break;
            }
        }

        juce::Path result;
        for (const auto& sub : subPaths)
        {
            // The last end point becomes the new start. A sub-path that has no segments keeps its
            // own start point.
            result.startNewSubPath (sub.segments.empty() ? sub.start : sub.segments.back().to);
            for (auto s = sub.segments.rbegin(); s != sub.segments.rend(); ++s)
            {
                if (s->type == juce::Path::Iterator::quadraticTo)
                    result.quadraticTo (s->c1, s->from);
                else if (s->type == juce::Path::Iterator::cubicTo)
                    result.cubicTo (s->c2, s->c1, s->from);
                else
                    result.lineTo (s->from);
            }
            if (sub.closed)
                result.closeSubPath();
        }
        // The fill rule is not part of the elements copied above, so it is carried over
        // separately.
        result.setUsingNonZeroWinding (shape.isUsingNonZeroWinding());
        return result;
    }

    //==============================================================================
    juce::ColourGradient litGradient (juce::Rectangle<float> area, juce::Colour lit, juce::Colour shaded)
    {
        // Along the diagonal of a square around the area, so the light keeps its 45 degrees
        // on wide and tall shapes alike.
        const auto centre = area.getCentre();
        // The longer side sets the square. For a 100 by 20 area half is 50, so the gradient runs
        // from 50 left and 50 above the centre to 50 right and 50 below it.
        const auto half = 0.5f * std::max (area.getWidth(), area.getHeight());
        return juce::ColourGradient (lit, centre.x - half, centre.y - half, shaded, centre.x + half, centre.y + half, false);
    }

    juce::ColourGradient domeGradient (juce::Point<float> centre, float radius,
                                       juce::Colour highlight, juce::Colour body, juce::Colour edge)
    {
        // The highlight sits up and to the left of the centre. With radius 100 it lies at (-42,
        // -48), about 64 from the centre, so the far rim is about 164 away from it. The edge
        // colour is reached at 155, just inside that rim, and the body colour at 0.45 * 155, about
        // 70, just past the centre.
        const auto hot = centre.translated (-0.42f * radius, -0.48f * radius);
        juce::ColourGradient gradient (highlight, hot.x, hot.y, edge, hot.x + 1.55f * radius, hot.y, true);
        gradient.addColour (0.45, body);
        return gradient;
    }

    // Paints a colour that depends only on the direction from the centre. It is rendered into an
    // image of one pixel per unit over the shape's bounds and then drawn clipped to the shape.
    // colourAt is called for the pixels of the whole bounding box, also those outside the shape.
    void fillConic (juce::Graphics& g, const juce::Path& shape, juce::Point<float> centre,
                    const std::function<juce::Colour (float angle)>& colourAt)
    {
        const auto area = shape.getBounds().getSmallestIntegerContainer();
        if (area.isEmpty())
            return;
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Adding 0.5 samples the middle of the pixel, which keeps the pattern symmetrical
                // about the centre.
                const float dx = (float) (area.getX() + x) + 0.5f - centre.x;
                const float dy = (float) (area.getY() + y) + 0.5f - centre.y;
                // Swapping the arguments and negating dy turns atan2 into a clockwise angle from
                // the top: 0 above, pi/2 to the right, -pi/2 to the left. The jump from pi to -pi
                // lies straight below the centre, so colourAt should give matching colours at both
                // ends if no seam is wanted.
                image.setPixelAt (x, y, colourAt (std::atan2 (dx, -dy)));
            }
        }
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.drawImageAt (image, area.getX(), area.getY());
    }

    float facingLight (float angle)
    {
        // A quarter of pi anticlockwise from the top is the top left. The result is 1 there, 0 at
        // the bottom right, and about 0.85 straight up.
        constexpr float towardsLight = -0.25f * juce::MathConstants<float>::pi;
        return 0.5f + 0.5f * std::cos (angle - towardsLight);
    }

    //==============================================================================
    juce::Image coverageMask (const juce::Path& shape, juce::Rectangle<int> area)
    {
        // The image starts cleared and is at least 1 by 1, so an empty area still gives a valid
        // mask. Pixel (0, 0) stands for the area's top-left corner, which is why the callers draw
        // the mask back at area.getX(), area.getY().
        juce::Image mask (juce::Image::SingleChannel, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true);
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (shape, juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
        return mask;
    }

    namespace
    {
        // Widths of three box filters whose succession approximates a Gaussian of sigma.
        std::array<int, 3> boxWidths (float sigma)
        {
            const double s = sigma;
            const double ideal = std::sqrt (12.0 * s * s / 3.0 + 1.0);
            // Widths must be odd so that each filter is centred on its pixel and the blur does not
            // shift the mask. An even value drops to the odd number below it, and the next odd
            // number is the other candidate.
            int lower = (int) std::floor (ideal);
            if (lower % 2 == 0)
                --lower;
            lower = std::max (1, lower);
            const int upper = lower + 2;
            // Picks how many of the three passes use the smaller width so that their variances add
            // up close to sigma squared. For sigma 2, ideal is 4.12, lower 3 and upper 5; m is
            // 1.5, so lowerCount is 2 and the widths are 3, 3, 5. For sigma 0.5 all three are 1,
            // which leaves the mask unchanged.
            const double m = (12.0 * s * s - 3.0 * lower * lower - 12.0 * lower - 9.0) / (-4.0 * lower - 4.0);
            const int lowerCount = (int) std::floor (m + 0.5);
            std::array<int, 3> widths {};
            for (int i = 0; i < 3; ++i)
                widths[(size_t) i] = i < lowerCount ? lower : upper;
            return widths;
        }

        // One running-mean pass of odd width over `count` values spaced `stride` apart.
        void boxPass (float* data, int count, int stride, int width, std::vector<float>& scratch)
        {
            // Values beyond either end count as zero, because the sum is always divided by the
            // full width. Coverage therefore fades near the mask's border, so callers leave a
            // margin around the shape.
            const int r = width / 2;
            // The results go to scratch first, because the running sum still has to subtract
            // original values that lie behind the current position.
            scratch.assign ((size_t) count, 0.0f);
            double sum = 0.0;
            for (int i = 0; i <= std::min (r, count - 1); ++i)
                sum += data[i * stride];
            const double scale = 1.0 / width;
            for (int i = 0; i < count; ++i)
            {
                scratch[(size_t) i] = (float) (sum * scale);
                // Slides the window by one: the value entering on the right is added and the one
                // leaving on the left is removed, so the cost does not grow with the width. With
                // width 3 the values 0, 0, 255, 0, 0 become 0, 85, 85, 85, 0.
                const int add = i + r + 1, remove = i - r;
                if (add < count)
                    sum += data[add * stride];
                if (remove >= 0)
                    sum -= data[remove * stride];
            }
            for (int i = 0; i < count; ++i)
                data[i * stride] = scratch[(size_t) i];
        }
    }

    // Blurs in place and needs a single-channel mask. A sigma of zero or less leaves the mask
    // untouched, which gives hard-edged shadows.
    void blurMask (juce::Image& mask, float sigma)
    {
        jassert (mask.getFormat() == juce::Image::SingleChannel);
        if (sigma <= 0.0f)
            return;

        const int w = mask.getWidth(), h = mask.getHeight();
        // The passes work on floats, so the result is rounded to 8 bits once at the end and not
        // after each of the six passes per pixel.
        std::vector<float> values ((size_t) (w * h));
        {
            const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    values[(size_t) (y * w + x)] = *pixels.getPixelPointer (x, y);
        }

        std::vector<float> scratch;
        for (const auto width : boxWidths (sigma))
        {
            // Rows are contiguous, so the stride is 1; columns step by the width w. Blurring each
            // direction in turn gives the same result as a square box, at far less cost.
            for (int y = 0; y < h; ++y)
                boxPass (values.data() + y * w, w, 1, width, scratch);
            for (int x = 0; x < w; ++x)
                boxPass (values.data() + x, h, w, width, scratch);
        }

        const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *pixels.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, (int) (values[(size_t) (y * w + x)] + 0.5f));
    }

    namespace
    {
        juce::Rectangle<int> softArea (const juce::Path& shape, float sigma, juce::Point<float> offset)
        {
            // The margin leaves room for the blur to fade out. With sigma 2 the widths 3, 3, 5
            // reach 1 + 1 + 2 = 4 pixels, well within the margin of 8. A smaller margin would cut
            // the shadow off in a straight line.
            return shape.getBounds().translated (offset.x, offset.y).expanded (3.0f * sigma + 2.0f)
                       .getSmallestIntegerContainer();
        }
    }

    // Draws only the shadow, under the whole moved shape. Call it before filling the shape itself,
    // or the shadow will cover it.
    void drawShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float sigma,
                     juce::Point<float> offset)
    {
        const auto area = softArea (shape, sigma, offset);
        auto moved = shape;
        moved.applyTransform (juce::AffineTransform::translation (offset));
        auto mask = coverageMask (moved, area);
        blurMask (mask, sigma);
        g.setColour (colour);
        // The last argument makes JUCE use the mask's values as alpha for the current colour, so
        // the colour's own alpha sets the shadow's strength.
        g.drawImageAt (mask, area.getX(), area.getY(), true);
    }

    void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float sigma)
    {
        drawShadow (g, shape, colour, sigma, {});
    }

    void drawInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float sigma,
                          juce::Point<float> offset)
    {
        // The offset is added to the margin because the hole moves while the clip shape stays. The
        // falling-off of the blur at the mask's border then stays outside the shape.
        const auto area = softArea (shape, sigma, {}).expanded (juce::roundToInt (std::abs (offset.x) + std::abs (offset.y)));
        juce::Path outside;
        // The rectangle is larger than the mask, so its own edge never appears in it. With the
        // even-odd rule the moved shape becomes a hole in it, and what blurs inwards over the
        // shape's rim is the shadow.
        outside.addRectangle (area.expanded (juce::roundToInt (3.0f * sigma) + 4).toFloat());
        outside.addPath (shape, juce::AffineTransform::translation (offset));
        outside.setUsingNonZeroWinding (false);

        auto mask = coverageMask (outside, area);
        blurMask (mask, sigma);

        juce::Graphics::ScopedSaveState state (g);
        // The mask also covers the surroundings of the shape; without this clip the shadow would
        // be painted there too.
        g.reduceClipRegion (shape);
        g.setColour (colour);
        g.drawImageAt (mask, area.getX(), area.getY(), true);
    }

    void drawBevel (juce::Graphics& g, const juce::Path& shape, float depth, float sigma,
                    juce::Colour highlight, juce::Colour shade)
    {
        // A raised shape's top-left rim catches the light: the light "shadow" falls inwards
        // from the top left, the dark one from the bottom right; recessed is the reverse.
        const juce::Point<float> towardsShade { depth, depth };
        // Moving the hole down and to the right uncovers the top-left rim, so the highlight lands
        // there. A negative depth swaps the two sides.
        drawInnerShadow (g, shape, highlight, sigma, towardsShade);
        drawInnerShadow (g, shape, shade, sigma, -towardsShade);
    }

    void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour fill,
                     float shadowAlpha, float sigma)
    {
        juce::Path well;
        well.addRoundedRectangle (area, cornerRadius);
        g.setColour (fill);
        g.fillPath (well);
        // The hole moves down and slightly to the right, so the shadow is deepest along the top
        // edge and weaker along the left one.
        drawInnerShadow (g, well, juce::Colours::black.withAlpha (shadowAlpha), sigma, { 0.6f * sigma, sigma });
        drawBevel (g, well, -0.7f, 0.5f, juce::Colours::transparentWhite, juce::Colours::white.withAlpha (0.55f));
    }

    //==============================================================================
    namespace
    {
        // Adds delta(x, y) (8-bit steps, scaled by the pixel's own alpha) to r, g and b.
        template <typename Delta>
        void shade (juce::Image& image, juce::Rectangle<int> area, Delta delta)
        {
            // The area is cut to the image, so callers may pass one that reaches past its edges.
            // Pixels are visited row by row, an order that the random deltas depend on.
            area = area.getIntersection (image.getBounds());
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
            for (int y = area.getY(); y < area.getBottom(); ++y)
            {
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    // delta is called before the alpha test, so a transparent pixel uses up its
                    // random number too, and the noise on the other pixels does not depend on
                    // which ones are transparent.
                    const float d = delta (x, y);
                    auto* p = pixels.getPixelPointer (x, y);
                    if (image.getFormat() == juce::Image::RGB)
                    {
                        auto& px = *reinterpret_cast<juce::PixelRGB*> (p);
                        const int step = juce::roundToInt (d);
                        px.setARGB (255, (juce::uint8) juce::jlimit (0, 255, px.getRed() + step),
                                    (juce::uint8) juce::jlimit (0, 255, px.getGreen() + step),
                                    (juce::uint8) juce::jlimit (0, 255, px.getBlue() + step));
                    }
                    else if (image.getFormat() == juce::Image::ARGB)
                    {
                        // Premultiplied: the step shrinks with the alpha and never passes it.
                        auto& px = *reinterpret_cast<juce::PixelARGB*> (p);
                        const int a = px.getAlpha();
                        if (a == 0)
                            continue;
                        // With alpha 128 a delta of 10 becomes a step of 5. Clamping to the alpha
                        // and not to 255 keeps the premultiplied pixel valid.
                        const int step = juce::roundToInt (d * (float) a / 255.0f);
                        px.setARGB ((juce::uint8) a, (juce::uint8) juce::jlimit (0, a, px.getRed() + step),
                                    (juce::uint8) juce::jlimit (0, a, px.getGreen() + step),
                                    (juce::uint8) juce::jlimit (0, a, px.getBlue() + step));
                    }
                }
            }
        }

        // Smooth random field: values on a grid of `cell` pixels, blended with smoothstep.
        class ValueNoise
        {
        public:
            // Two extra grid lines leave a neighbour to the right and below for each position
            // inside the field. A width of 100 with cells of 30 gives 6 columns, and x = 99 lies
            // between columns 3 and 4.
            ValueNoise (int width, int height, float cellSize, std::uint64_t seed)
                : cell (std::max (1.0f, cellSize)),
                  columns ((int) std::ceil ((float) width / cell) + 2),
                  rows ((int) std::ceil ((float) height / cell) + 2)
            {
                audiogen::Random random (seed);
                values.resize ((size_t) (columns * rows));
                for (auto& v : values)
                    v = (float) random.uniform (-1.0, 1.0);
            }

            // Blends the four surrounding grid values, so the result stays within their range.
            // Coordinates must not be negative: the cast truncates towards zero, and value()
            // limits only the upper end.
            float at (float x, float y) const
            {
                const float gx = x / cell, gy = y / cell;
                const int ix = (int) gx, iy = (int) gy;
                const float fx = smooth (gx - (float) ix), fy = smooth (gy - (float) iy);
                const float top = value (ix, iy) + (value (ix + 1, iy) - value (ix, iy)) * fx;
                const float bottom = value (ix, iy + 1) + (value (ix + 1, iy + 1) - value (ix, iy + 1)) * fx;
                return top + (bottom - top) * fy;
            }

        private:
            static float smooth (float t) { return t * t * (3.0f - 2.0f * t); }
            float value (int x, int y) const { return values[(size_t) (std::min (y, rows - 1) * columns + std::min (x, columns - 1))]; }

            // cell has to be declared before columns and rows, because members are initialised in
            // this order and both counts are worked out from it.
            float cell;
            int columns, rows;
            std::vector<float> values;
        };
    }

    void addGrain (juce::Image& image, juce::Rectangle<int> area, float levels, std::uint64_t seed)
    {
        audiogen::Random random (seed);
        // One random number per pixel moves red, green and blue alike, so the grain changes the
        // brightness and adds no coloured specks.
        shade (image, area, [&] (int, int) { return (float) random.gaussian() * levels; });
    }

    void addMottle (juce::Image& image, juce::Rectangle<int> area, float cellSize, float levels, std::uint64_t seed)
    {
        // Both fields span the whole image, not just the area, because shade passes image
        // coordinates. The pattern at a pixel is therefore the same whichever area is chosen.
        const ValueNoise coarse (image.getWidth(), image.getHeight(), cellSize, seed);
        const ValueNoise fine (image.getWidth(), image.getHeight(), cellSize * 0.37f, seed + 1);
        shade (image, area, [&] (int x, int y)
        {
            // The weights add up to 1, so the change stays within levels as long as the grid
            // values lie between -1 and 1.
            return levels * (0.7f * coarse.at ((float) x, (float) y) + 0.3f * fine.at ((float) x, (float) y));
        });
    }

    void addBrushing (juce::Image& image, juce::Rectangle<int> area, float levels, std::uint64_t seed)
    {
        // Each row gets its own slowly varying streak profile: noise stretched along x.
        const ValueNoise streaks (image.getWidth() / 40 + 2, image.getHeight() * 4, 1.0f, seed);
        audiogen::Random random (seed + 7);
        shade (image, area, [&] (int x, int y)
        {
            // Along x the noise takes 40 pixels to cross one cell, while each row moves on by 1.7
            // cells: rows 0, 1 and 2 read at 0, 1.7 and 3.4. Neighbouring rows thus differ
            // sharply, and the streaks run horizontally. The grid's height of four cells per row
            // leaves ample room for the factor 1.7.
            const float s = streaks.at ((float) x / 40.0f, (float) y * 1.7f);
            return levels * (0.8f * s + 0.35f * (float) random.gaussian());
        });
    }

    //==============================================================================
    juce::Image filmstrip (int frames, int frameWidth, int frameHeight,
                           const std::function<void (juce::Graphics&, int)>& drawFrame)
    {
        // Frames are stacked downwards, frame k starting at y = k * frameHeight. Each is drawn in
        // an image of its own, so drawing that passes its edge cannot spill into the next frame.
        juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * frames, true);
        for (int k = 0; k < frames; ++k)
        {
            juce::Image frame (juce::Image::ARGB, frameWidth, frameHeight, true);
            {
                // The inner block ends the Graphics before the pixels are read, so that all
                // drawing has reached the frame.
                juce::Graphics g (frame);
                drawFrame (g, k);
            }
            const juce::Image::BitmapData from (frame, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData to (strip, 0, k * frameHeight, frameWidth, frameHeight,
                                              juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < frameHeight; ++y)
                std::copy (from.getLinePointer (y), from.getLinePointer (y) + frameWidth * from.pixelStride,
                           to.getLinePointer (y));
        }
        return strip;
    }

    juce::Image filmstripFrame (const juce::Image& strip, int frames, int index)
    {
        const int h = strip.getHeight() / frames;
        // The clipped image refers to the strip's own pixels, so drawing into it would change the
        // strip. frames must not be zero.
        return strip.getClippedImage ({ 0, index * h, strip.getWidth(), h });
    }

    //==============================================================================
    juce::Typeface::Ptr typefaceFromData (const void* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    // Centres the visible ink, not the line box. A text with a descender therefore sits higher on
    // its baseline than one without, so use drawTextAt where several texts must share a baseline.
    juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> centre)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        const auto ink = outline.getBounds();
        outline.applyTransform (juce::AffineTransform::translation (centre - ink.getCentre()));
        return outline;
    }

    void drawTextAt (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                     juce::Point<float> baseline, juce::Justification justification)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        // The line is laid out at the origin first, because its width is needed before its start
        // is known. A count of -1 means all glyphs, and white space at the ends is left out of the
        // width.
        const float width = glyphs.getBoundingBox (0, -1, false).getWidth();
        float x = baseline.x;
        if (justification.testFlags (juce::Justification::horizontallyCentred))
            x -= 0.5f * width;
        else if (justification.testFlags (juce::Justification::right))
            x -= width;
        glyphs.moveRangeOfGlyphs (0, -1, x, baseline.y);
        glyphs.draw (g);
    }

    //==============================================================================
    juce::String svgNumber (double v, int decimals)
    {
        // Works in whole numbers, so the output has no exponent, no locale-dependent separator and
        // no trailing zeros. With three decimals, -0.05 becomes n = -50: the sign is set aside,
        // the whole part is 0, and the fraction 50 shortens to 5 with two digits, giving "-0.05".
        long long scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        long long n = std::llround (v * (double) scale);
        juce::String sign;
        if (n < 0)
        {
            sign = "-";
            n = -n;
        }
        auto text = sign + juce::String (n / scale);
        long long fraction = n % scale;
        if (fraction != 0)
        {
            int digits = decimals;
            while (fraction % 10 == 0)
            {
                fraction /= 10;
                --digits;
            }
            // Padding restores the zeros lost in the integer: without it 0.05 would be written as
            // 0.5.
            text << "." << juce::String (fraction).paddedLeft ('0', digits);
        }
        return text == "-0" ? juce::String ("0") : text;
    }

    juce::String svgPathData (const juce::Path& shape)
    {
        // Coordinates are absolute, hence the capital letters. A corner path reads "M0 0 L10 0 L10
        // 10 Z".
        juce::String d;
        auto point = [] (float x, float y) { return svgNumber (x) + " " + svgNumber (y); };
        juce::Path::Iterator it (shape);
        while (it.next())
        {
            if (d.isNotEmpty())
                d << " ";
            switch (it.elementType)
            {
                case juce::Path::Iterator::startNewSubPath: d << "M" << point (it.x1, it.y1); break;
                case juce::Path::Iterator::lineTo:          d << "L" << point (it.x1, it.y1); break;
                case juce::Path::Iterator::quadraticTo:     d << "Q" << point (it.x1, it.y1) << " " << point (it.x2, it.y2); break;
                case juce::Path::Iterator::cubicTo:
                    d << "C" << point (it.x1, it.y1) << " " << point (it.x2, it.y2) << " " << point (it.x3, it.y3);
                    break;
                case juce::Path::Iterator::closePath:       d << "Z"; break;
                default: break;
            }
        }
        return d;
    }

    SvgDocument::SvgDocument (float w, float h, juce::Colour colour) : width (w), height (h), fill (colour) {}

    // The shape is turned into text at once, so later changes to the path have no effect. SVG
    // fills by the non-zero rule unless told otherwise, so the attribute is needed only for
    // even-odd paths such as annulus.
    SvgDocument& SvgDocument::path (const juce::Path& shape)
    {
        shapes.add ("<path class=\"a\"" + juce::String (shape.isUsingNonZeroWinding() ? "" : " fill-rule=\"evenodd\"")
                    + " d=\"" + svgPathData (shape) + "\"/>");
        return *this;
    }

    SvgDocument& SvgDocument::circle (juce::Point<float> centre, float radius)
    {
        shapes.add ("<circle class=\"a\" cx=\"" + svgNumber (centre.x) + "\" cy=\"" + svgNumber (centre.y)
                    + "\" r=\"" + svgNumber (radius) + "\"/>");
        return *this;
    }

    SvgDocument& SvgDocument::rect (juce::Rectangle<float> area, float cornerRadius)
    {
        auto element = "<rect class=\"a\" x=\"" + svgNumber (area.getX()) + "\" y=\"" + svgNumber (area.getY())
                       + "\" width=\"" + svgNumber (area.getWidth()) + "\" height=\"" + svgNumber (area.getHeight()) + "\"";
        if (cornerRadius > 0.0f)
            element << " rx=\"" << svgNumber (cornerRadius) << "\"";
        shapes.add (element + "/>");
        return *this;
    }

    SvgDocument& SvgDocument::polygon (const std::vector<juce::Point<float>>& points)
    {
        juce::StringArray coordinates;
        for (const auto& p : points)
            coordinates.add (svgNumber (p.x) + "," + svgNumber (p.y));
        shapes.add ("<polygon class=\"a\" points=\"" + coordinates.joinIntoString (" ") + "\"/>");
        return *this;
    }

    // Shapes appear in the order they were added, later ones on top. They all take the one fill
    // through class "a", and the colour is written as six hex digits, so its alpha is dropped.
    juce::String SvgDocument::text() const
    {
        const auto w = svgNumber (width), h = svgNumber (height);
        juce::String svg;
        svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << w << "\" height=\"" << h
            << "\" viewBox=\"0 0 " << w << " " << h << "\">\n"
            << "<style>.a{fill:#" << fill.toDisplayString (false).toUpperCase() << "}</style>\n";
        for (const auto& shape : shapes)
            svg << shape << "\n";
        svg << "</svg>\n";
        return svg;
    }

    juce::MemoryBlock SvgDocument::bytes() const
    {
        // The named string keeps the UTF-8 buffer alive while the block copies it. The byte count
        // leaves out the terminating zero.
        const auto svg = text();
        return { svg.toRawUTF8(), svg.getNumBytesAsUTF8() };
    }

    //==============================================================================
    ArcDistance measureArc (juce::Point<double> centre, double radius, double fromAngle, double toAngle,
                            juce::Point<double> point)
    {
        // Returns the distance to the arc's centre line, the length along the arc from the nearest
        // point to the end at toAngle, and the point's angle. Both arc angles must lie within -pi
        // to pi, the range of atan2. For radius 10 from -pi/2 to pi/2, the point (0, -12) relative
        // to the centre gives 2, about 15.7 and 0.
        const auto d = point - centre;
        const auto angle = std::atan2 (d.x, -d.y);
        if (angle >= std::min (fromAngle, toAngle) && angle <= std::max (fromAngle, toAngle))
            return { std::abs (std::hypot (d.x, d.y) - radius), std::abs (toAngle - angle) * radius, angle };

        // Beyond the arc the nearest point of it is one of its ends.
        auto toEndAt = [&] (double a) { return std::hypot (d.x - radius * std::sin (a), d.y + radius * std::cos (a)); };
        const auto toEnd = toEndAt (toAngle), toStart = toEndAt (fromAngle);
        // At the end the length still to go is zero; at the start it is the whole arc. When both
        // ends are equally near, the end wins.
        if (toEnd <= toStart)
            return { toEnd, 0.0, angle };
        return { toStart, std::abs (toAngle - fromAngle) * radius, angle };
    }

    float strokeCoverage (double distance, double halfWidth)
    {
        // Turns a distance into an anti-aliased edge one pixel wide, centred on the stroke's
        // border. With a half-width of 2, distance 1.5 gives full coverage, 2 gives 0.5 and 2.5
        // gives none.
        return (float) std::clamp (halfWidth - distance + 0.5, 0.0, 1.0);
    }

    //==============================================================================
    juce::Image enlarged (const juce::Image& image, juce::Rectangle<int> part, int zoom)
    {
        // The result has no alpha and starts black, so transparent parts of the source show as
        // black.
        juce::Image result (juce::Image::RGB, zoom * part.getWidth(), zoom * part.getHeight(), true);
        juce::Graphics g (result);
        // Low quality picks the nearest source pixel, so each one becomes a plain square of zoom
        // by zoom pixels and is not smoothed into its neighbours.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (image, 0, 0, result.getWidth(), result.getHeight(),
                     part.getX(), part.getY(), part.getWidth(), part.getHeight());
        return result;
    }

    //==============================================================================
    void forEachInParallel (int count, const std::function<void (int)>& body)
    {
        // hardware_concurrency may return 0 when the number is unknown; the clamp then still
        // leaves one thread. A count of zero starts none, and the function returns at once.
        const auto threads = (int) std::clamp (std::thread::hardware_concurrency(), 1u, 8u);
        std::atomic<int> next { 0 };
        std::vector<std::thread> pool;
        // body runs on several threads at once and in no fixed order, so its calls must not change
        // shared data without a lock. An exception that leaves body ends the process.
        for (int t = 0; t < std::min (threads, count); ++t)
            pool.emplace_back ([&]
            {
                // The atomic counter gives out each index once, and a thread takes the next as
                // soon as it is free, so slow items do not hold up the rest.
                for (int i = next++; i < count; i = next++)
                    body (i);
            });
        // The threads use next, count and body by reference, so they must all have finished before
        // this function returns.
        for (auto& thread : pool)
            thread.join();
    }
}
