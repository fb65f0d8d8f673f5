/*
 * Draws the artwork of a reverb editor's face in code and returns it as named images, PNG data or
 * a composed preview. Arc strips, glows, dividers and knob tracks are computed pixel by pixel,
 * from a distance turned into coverage and then tinted, while plates, wells, slots and icons go
 * through juce::Graphics. makeImages builds the set in a fixed order, pngFiles encodes a list in
 * that same order, and makePreview looks images up by file name, so it needs the set makeImages
 * returns. Wells, dots and icon boxes come from the shared layout, which is why the moving arcs
 * land on the tracks painted into the background.
 */
#include "HalcyraDrawing.h"

#include <tools/artwork/ArtworkKit.h>
#include <tools/artwork/HalcyraArtworkLayout.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace halcyra::artwork
{
    namespace
    {
        using juce::Colour;
        using juce::Graphics;
        using juce::Image;

        constexpr double pi = 3.14159265358979323846;

        // A straight colour in floats, so that several mixes can be chained and rounded to bytes
        // just once, when the pixel is written.
        struct Rgba { float r = 0, g = 0, b = 0, a = 0; };

        // Drops the colour's own alpha and returns 1; callers that need coverage set a afterwards.
        Rgba rgbOf (Colour c) { return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), 1.0f }; }
        // Linear between x at t = 0 and y at t = 1, alpha included. t is not clamped, so values
        // outside 0..1 extrapolate and rely on toByte to bring the result back into range.
        Rgba mix (Rgba x, Rgba y, float t)
        {
            return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t };
        }
        // Changes brightness only; alpha is passed through so coverage is unaffected.
        Rgba scaled (Rgba x, float k) { return { x.r * k, x.g * k, x.b * k, x.a }; }
        const Rgba white { 1.0f, 1.0f, 1.0f, 1.0f };

        float clamp01 (float x) { return std::min (1.0f, std::max (0.0f, x)); }
        // Eases from 0 to 1 with a flat slope at both ends, so a blend driven by it shows no
        // visible edge: 0.25 gives about 0.16, 0.5 gives 0.5.
        float smooth (float x) { x = clamp01 (x); return x * x * (3.0f - 2.0f * x); }
        // Clamping first keeps the cast in range for extrapolated colours; rounding to nearest
        // sends 0.5 to 128.
        juce::uint8 toByte (float x) { return (juce::uint8) std::lround (clamp01 (x) * 255.0f); }

        // Stores a straight (unpremultiplied) colour; JUCE keeps ARGB images premultiplied.
        void setPixel (const Image::BitmapData& data, int x, int y, Rgba c)
        {
            data.setPixelColour (x, y, Colour (toByte (c.r), toByte (c.g), toByte (c.b), toByte (c.a)));
        }

        // Composites a straight colour over the pixel.
        void blendPixel (const Image::BitmapData& data, int x, int y, Rgba c)
        {
            // Most pixels of a track's box lie off the arc and have zero coverage; leaving early
            // keeps them exactly as they were.
            if (c.a <= 0.0f)
                return;
            const auto under = data.getPixelColour (x, y);
            const Rgba u = rgbOf (under);
            const auto a = clamp01 (c.a);
            // The pixel keeps its own alpha, so this suits an opaque base such as the RGB
            // background; over a transparent pixel the new colour would stay invisible. The data
            // must be open for reading as well as writing.
            data.setPixelColour (x, y, Colour (toByte (u.r + (c.r - u.r) * a), toByte (u.g + (c.g - u.g) * a),
                                               toByte (u.b + (c.b - u.b) * a), under.getAlpha()));
        }

        using brivane::artwork::circle;
        using brivane::artwork::forEachInParallel;
        using brivane::artwork::strokeCoverage;

        double radians (double degrees) { return degrees * pi / 180.0; }

        // An arc of a knob: round-capped, measured per pixel (angles in degrees as in the layout).
        struct Arc
        {
            double cx, cy, radius;
            double from, to;     // `to` is the value end

            // Works in the image's pixel coordinates. The layout's degrees become radians here,
            // and the angle in the result is in radians too, which arcLookAt turns back into
            // degrees.
            brivane::artwork::ArcDistance measure (double x, double y) const
            {
                return brivane::artwork::measureArc ({ cx, cy }, radius, radians (from), radians (to), { x, y });
            }
        };

        //==============================================================================
        // The knob arc strips. Alpha depends on geometry only; the colour set only tints it.
        struct ArcLook
        {
            float stroke = 0;    // coverage of the stroke
            float halo = 0;      // alpha of the halo under it
            float tip = 0;       // 1 at the value end's mark
            float shade = 1;     // brightness along the sweep
        };

        // Lays the stroke over the halo and returns one straight colour. The combined alpha is
        // that of the usual "over" rule: stroke 0.5 on halo 0.2 gives 0.5 + 0.5 * 0.2 = 0.6.
        Rgba arcColour (const ArcLook& look, Rgba mode)
        {
            const auto alpha = look.stroke + (1.0f - look.stroke) * look.halo;
            // Also guards the division by alpha below.
            if (alpha <= 0.0f)
                return {};
            const auto tipColour = mix (mode, white, 0.62f);
            // The sweep's shade dims only the plain stroke; towards the value end it gives way to
            // the pale tip colour, which is never shaded.
            const auto stroke = mix (scaled (mode, look.shade), tipColour, look.tip);
            const auto halo = mix (mode, tipColour, 0.35f * look.tip);
            // The stroke's share of the visible colour: 0.5 / 0.6, about 0.83, in the example
            // above. Mixing by this share rather than by the raw coverage keeps the edge pixels
            // from being tinted twice by alpha.
            const auto w = look.stroke / alpha;
            auto c = mix (halo, stroke, w);
            c.a = alpha;
            return c;
        }

        // Turns one pixel's distances to the arc into coverage, halo, tip and shade. No colour
        // enters here, so the result can be reused for each colour set.
        ArcLook arcLookAt (const Arc& arc, const KnobSize& size, double x, double y, bool fromCentre)
        {
            const auto half = size.trackWidth * 0.5;
            const auto d = arc.measure (x, y);
            ArcLook look;
            look.stroke = strokeCoverage (d.fromLine, half);

            const auto tipLength = size.trackWidth * 0.9;
            // The tip is full up to 0.9 track widths from the value end, half at 1.5 and gone at
            // 2.1, eased by smooth so the mark has no hard border.
            look.tip = 1.0f - smooth ((float) ((d.fromEnd - tipLength) / (size.trackWidth * 1.2)));

            // Distance beyond the stroke's edge, in halo widths. Inside the stroke it is 0, so the
            // halo has full strength there and fills in under the antialiased edge without a dark
            // seam.
            const auto outside = (float) std::max (0.0, d.fromLine - half) / size.haloWidth;
            const auto strength = 0.30f + 0.14f * look.tip;
            // Falls off with the square, reaching zero with zero slope at the halo's rim: halfway
            // out, a quarter of the strength is left. The strength itself runs from 0.30 to 0.44
            // at the tip.
            look.halo = outside < 1.0f ? strength * (1.0f - outside) * (1.0f - outside) : 0.0f;

            const auto degrees = d.angle * 180.0 / pi;
            // Strips that start at the centre brighten equally to both sides, the others from -135
            // to 135 degrees. At 0 degrees the first kind is at its darkest, 0.74, and the second
            // halfway, 0.87.
            const auto sweep = fromCentre ? std::abs (degrees) / 135.0 : (degrees + 135.0) / 270.0;
            look.shade = 0.74f + 0.26f * clamp01 ((float) sweep);
            return look;
        }

        // The three colour sets of one strip. Each pixel's geometry is measured once and tinted
        // three times, frames in parallel (each writes only its own rows).
        std::array<Image, 3> drawArcStrips (Strip strip)
        {
            // Frames are square and stacked downwards, so frame i occupies rows i * frame to (i +
            // 1) * frame - 1.
            const auto size = knobSizeOf (strip);
            const auto frame = size.frame;
            const auto fromCentre = strip == Strip::centre;
            const double c = frame * 0.5;
            // Only the ring around the track can be touched.
            const auto reach = size.trackWidth * 0.5 + size.haloWidth + 1.0;

            std::array<Image, 3> images;
            std::array<Rgba, 3> modes;
            for (int m = 0; m < 3; ++m)
            {
                // Created cleared, because the loop below skips every pixel that stays
                // transparent.
                images[(size_t) m] = Image (Image::ARGB, frame, frame * frameCount, true);
                modes[(size_t) m] = rgbOf (Colour (colours::modes[m]));
            }
            {
                // Made here, not in the threads: making one notifies the image's listeners,
                // which JUCE does not guard.
                const Image::BitmapData green (images[0], Image::BitmapData::writeOnly),
                                        red (images[1], Image::BitmapData::writeOnly),
                                        purple (images[2], Image::BitmapData::writeOnly);
                // The order has to match modes: both are indexed by the same m.
                const Image::BitmapData* data[] = { &green, &red, &purple };

                // The lambda holds references to locals of this function, so the call has to have
                // finished all frames before the bitmap data goes out of scope.
                forEachInParallel (frameCount, [&] (int i)
                {
                    // Centre strips grow from 0 degrees, the others from the start of the track;
                    // the frame number only moves the value end.
                    const Arc arc { c, c, size.trackRadius, fromCentre ? 0.0 : (double) arcStartDegrees, (double) frameAngle (i) };
                    for (int y = 0; y < frame; ++y)
                        for (int x = 0; x < frame; ++x)
                        {
                            // Sampled at the pixel's centre, which keeps the drawing symmetric
                            // about c.
                            const auto px = x + 0.5, py = y + 0.5;
                            // A cheap test before the costlier arc measurement. The arc lies on
                            // this circle, so a pixel further than reach from the circle is at
                            // least as far from the arc. The extra pixel in reach leaves room for
                            // the antialiased edge.
                            if (std::abs (std::hypot (px - c, py - c) - size.trackRadius) > reach)
                                continue;
                            const auto look = arcLookAt (arc, size, px, py, fromCentre);
                            for (int m = 0; m < 3; ++m)
                            {
                                const auto colour = arcColour (look, modes[(size_t) m]);
                                if (colour.a > 0.0f)
                                    setPixel (*data[m], x, i * frame + y, colour);
                            }
                        }
                });
            }
            return images;
        }

        //==============================================================================
        // Glows, dividers.
        Image drawGlow (Colour modeColour)
        {
            // A lit dot with its halo, laid out around glowCentre; the same stroke-over-halo
            // arithmetic as arcColour, with the dot as a filled disc.
            const auto mode = rgbOf (modeColour);
            Image image (Image::ARGB, glowWidth, glowHeight, true);
            const Image::BitmapData data (image, Image::BitmapData::writeOnly);
            for (int y = 0; y < glowHeight; ++y)
                for (int x = 0; x < glowWidth; ++x)
                {
                    const auto r = std::hypot (x + 0.5 - glowCentre.x, y + 0.5 - glowCentre.y);
                    const auto dot = strokeCoverage (r, dotRadius);
                    // The halo ends half a pixel inside glowReach, so it has faded out before that
                    // limit.
                    const auto outside = (float) std::max (0.0, r - dotRadius) / (glowReach - 0.5f - dotRadius);
                    // The test also keeps pow from getting a negative base, which with the
                    // exponent 2.2 would give NaN. Halfway out the halo's alpha is about 0.12.
                    const auto halo = outside < 1.0f ? 0.55f * std::pow (1.0f - outside, 2.2f) : 0.0f;
                    const auto alpha = dot + (1.0f - dot) * halo;
                    if (alpha <= 0.0f)
                        continue;
                    // The dot is 60 % white at its centre and pure mode colour at its edge,
                    // falling with the square of the radius. Further out the factor turns
                    // negative, but dot / alpha below weighs this colour and is 0 once the dot's
                    // coverage ends.
                    const auto core = mix (mode, white, 0.6f * (1.0f - (float) (r / dotRadius) * (float) (r / dotRadius)));
                    auto colour = mix (mode, core, dot / alpha);
                    colour.a = alpha;
                    setPixel (data, x, y, colour);
                }
            return image;
        }

        // A vertical bar with round ends, as wide as its box, a little paler in the middle of its
        // height than at the ends.
        Image drawDivider (Colour modeColour)
        {
            const auto mode = rgbOf (modeColour);
            const auto box = dividerBox;
            Image image (Image::ARGB, box.width, box.height, true);
            const Image::BitmapData data (image, Image::BitmapData::writeOnly);
            const auto half = box.width * 0.5;
            for (int y = 0; y < box.height; ++y)
                for (int x = 0; x < box.width; ++x)
                {
                    const auto px = x + 0.5, py = y + 0.5;
                    // The nearest point on the bar's centre line, which stops half a width short
                    // of each end; the distance to it gives straight sides and round caps in one
                    // formula. The box must be at least as high as it is wide, or the clamp's
                    // limits would cross.
                    const auto cy = std::clamp (py, half, box.height - half);
                    const auto d = std::hypot (px - half, py - cy);
                    const auto alpha = strokeCoverage (d, half);
                    if (alpha <= 0.0f)
                        continue;
                    // 1 at half height, falling linearly to 0 at the top and bottom edges.
                    const auto middle = 1.0f - (float) std::abs (py - box.height * 0.5) / (float) (box.height * 0.5);
                    auto colour = mix (mode, white, 0.18f * middle);
                    colour.a = alpha;
                    setPixel (data, x, y, colour);
                }
            return image;
        }

        //==============================================================================
        // Grey icons: flat colour, strokes at least 2 px so they survive the 0.75 scale.
        using Shape = std::function<void (Graphics&, Colour)>;

        // Gives the shape a cleared image and a graphics context in that image's own pixels, so
        // the coordinates in the draw functions below are tied to the box sizes in the layout.
        Image drawIcon (int width, int height, Colour colour, const Shape& shape)
        {
            Image image (Image::ARGB, width, height, true);
            Graphics g (image);
            shape (g, colour);
            return image;
        }

        juce::PathStrokeType roundStroke (float width)
        {
            return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
        }

        // Bar heights shrink by a constant factor of about 0.72: 24, 17.3, 12.4 and so on down to
        // 3.3 for the seventh. That last one is still higher than the 3 px width, so its rounded
        // ends keep their form; a steeper decay or an eighth bar would break this.
        void drawLogo (Graphics& g, Colour colour)
        {
            // Our mark: an impulse and the tail it leaves, bars dying away from left to right.
            g.setColour (colour);
            const auto width = 3.0f, pitch = 6.0f, middle = 13.0f;
            for (int i = 0; i < 7; ++i)
            {
                const auto height = 24.0f * std::exp (-0.33f * (float) i);
                g.fillRoundedRectangle (6.0f + pitch * (float) i, middle - height * 0.5f, width, height, width * 0.5f);
            }
        }

        void drawPower (Graphics& g, Colour colour)
        {
            g.setColour (colour);
            const juce::Point<float> c { 16.0f, 17.0f };
            juce::Path ring;
            // JUCE measures arc angles clockwise from the top, so leaving out this angle on both
            // sides opens the ring by about 83 degrees around 12 o'clock, where the bar stands.
            const auto gap = juce::MathConstants<float>::pi * 0.23f;
            ring.addCentredArc (c.x, c.y, 9.0f, 9.0f, 0.0f, gap, juce::MathConstants<float>::twoPi - gap, true);
            g.strokePath (ring, roundStroke (2.4f));
            juce::Path bar;
            bar.startNewSubPath (c.x, c.y - 11.0f);
            bar.lineTo (c.x, c.y - 2.5f);
            // Ring and bar are stroked separately but do not touch, so the translucent colour of
            // the bypassed state shows no darker overlap.
            g.strokePath (bar, roundStroke (2.4f));
        }

        void drawMenu (Graphics& g, Colour colour)
        {
            g.setColour (colour);
            juce::Path bars;
            for (auto y : { 9.5f, 15.0f, 20.5f })
            {
                bars.startNewSubPath (7.0f, y);
                bars.lineTo (23.0f, y);
            }
            // The three lines are separate sub-paths of one path, stroked in a single pass.
            g.strokePath (bars, roundStroke (2.4f));
        }

        void drawDisk (Graphics& g, Colour colour)
        {
            g.setColour (colour);
            // A disk: body with a clipped corner, the shutter at the top, the label at the bottom.
            const float l = 7.5f, t = 7.5f, r = 26.5f, b = 26.5f, cut = 4.5f;
            juce::Path body;
            body.startNewSubPath (l + 2.0f, t);
            body.lineTo (r - cut, t);
            body.lineTo (r, t + cut);
            body.lineTo (r, b - 2.0f);
            body.quadraticTo (r, b, r - 2.0f, b);
            body.lineTo (l + 2.0f, b);
            body.quadraticTo (l, b, l, b - 2.0f);
            body.lineTo (l, t + 2.0f);
            body.quadraticTo (l, t, l + 2.0f, t);
            body.closeSubPath();
            g.strokePath (body, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            // The shutter starts on the outline's top line at 7.5 and the label ends on its bottom
            // line at 26.5. Both overlap the stroke, which would show with a translucent colour.
            g.fillRoundedRectangle (12.0f, 7.5f, 9.0f, 6.0f, 1.0f);
            g.fillRoundedRectangle (11.5f, 18.0f, 11.0f, 8.5f, 1.2f);
        }

        void drawArrow (Graphics& g, Colour colour, bool up)
        {
            g.setColour (colour);
            juce::Path chevron;
            const float top = 2.5f, bottom = 6.5f;
            // y grows downwards, so an arrow pointing up has its middle point at top, the smaller
            // value.
            chevron.startNewSubPath (3.0f, up ? bottom : top);
            chevron.lineTo (7.5f, up ? top : bottom);
            chevron.lineTo (12.0f, up ? bottom : top);
            g.strokePath (chevron, roundStroke (2.2f));
        }

        //==============================================================================
        // The background.
        Colour argb (juce::uint32 c) { return Colour (c); }

        // Between y0 and y1 the colour is blended; above and below, JUCE holds the end colours.
        // The callers use this to confine light or shade to one edge of a larger shape. x plays no
        // part as both points share it.
        juce::ColourGradient vertical (Colour top, Colour bottom, float y0, float y1)
        {
            return juce::ColourGradient (top, 0.0f, y0, bottom, 0.0f, y1, false);
        }

        void drawPlate (Graphics& g, juce::Rectangle<float> area)
        {
            const auto corner = 12.0f;
            juce::Path shape;
            shape.addRoundedRectangle (area, corner);
            // Has to come before the fill: the shadow also darkens the area under the plate, which
            // the fill then covers.
            juce::DropShadow (Colour (0x66000000), 6, { 0, 2 }).drawForPath (g, shape);
            g.setColour (argb (colours::panel));
            g.fillPath (shape);
            // Light from the top: a bright upper edge fading down the sides, a dark lower edge.
            g.setGradientFill (vertical (Colour (0x30ffffff), Colour (0x00ffffff), area.getY(), area.getY() + 40.0f));
            g.strokePath (shape, juce::PathStrokeType (1.0f), {});
            juce::Path inner;
            // Half a pixel in, with the corner reduced to match, so this dark line lies wholly
            // inside the plate instead of straddling its edge.
            inner.addRoundedRectangle (area.reduced (0.5f), corner - 0.5f);
            g.setGradientFill (vertical (Colour (0x00000000), Colour (0x50000000), area.getBottom() - 30.0f, area.getBottom()));
            g.strokePath (inner, juce::PathStrokeType (1.0f));
        }

        void drawSlot (Graphics& g, Box box, Colour fill)
        {
            const auto area = juce::Rectangle<int> (box.x, box.y, box.width, box.height).toFloat();
            const auto corner = 7.0f;
            g.setColour (fill);
            g.fillRoundedRectangle (area, corner);
            // Sunk into the panel: shade under the upper edge, light along the lower one.
            g.setGradientFill (vertical (Colour (0x70000000), Colour (0x00000000), area.getY(), area.getY() + 5.0f));
            g.fillRoundedRectangle (area, corner);
            g.setGradientFill (vertical (Colour (0x00ffffff), Colour (0x1cffffff), area.getCentreY(), area.getBottom()));
            // Inset by half the line's width so the 1 px line covers whole pixels along the slot's
            // edge.
            g.drawRoundedRectangle (area.reduced (0.5f), corner - 0.5f, 1.0f);
        }

        // Paints the empty groove over the arc's full range straight into the image's pixels, with
        // the same radius, width and coverage function as the strips. It uses the frame box where
        // makePreview also places a strip's frame, so a lit arc covers the groove exactly.
        void drawTrack (const Image& image, const Well& well)
        {
            const auto& size = well.size;
            const Arc arc { well.centre.x, well.centre.y, size.trackRadius, arcStartDegrees, arcEndDegrees };
            // Must be readWrite, as blendPixel reads the pixel below. The box has to lie within
            // the image, since nothing here clips it.
            const Image::BitmapData data (image, Image::BitmapData::readWrite);
            const auto track = rgbOf (argb (colours::track));
            const auto box = frameBox (well);
            for (int y = box.y; y < box.y + box.height; ++y)
                for (int x = box.x; x < box.x + box.width; ++x)
                {
                    auto c = track;
                    c.a = strokeCoverage (arc.measure (x + 0.5, y + 0.5).fromLine, size.trackWidth * 0.5);
                    blendPixel (data, x, y, c);
                }
        }

        // Works from the floor up: recess, track, then the cap's shadow and the cap. g must be
        // drawing on the same image, because the track goes into the pixels directly between two
        // steps drawn through g.
        void drawWell (Graphics& g, const Image& image, const Well& well)
        {
            const auto& size = well.size;
            const juce::Point<float> c { well.centre.x, well.centre.y };
            const auto R = size.wellRadius;
            const auto top = c.y - R, bottom = c.y + R;

            // The recess: its rim dark where the light cannot reach, lit along the bottom.
            g.setGradientFill (vertical (Colour (0xff0b0c0d), Colour (0xff303235), top, bottom));
            g.fillPath (circle (c, R));
            g.setGradientFill (vertical (Colour (0xff0f1011), Colour (0xff17181a), top, bottom));
            // Leaves 1.25 px of the fill before it visible as the rim.
            g.fillPath (circle (c, R - 1.25f));
            g.setGradientFill (vertical (Colour (0x60000000), Colour (0x00000000), top, top + R * 0.45f));
            g.fillPath (circle (c, R - 1.25f));

            // After the recess, which would paint over it, and before the cap, so the cap's shadow
            // falls on the track.
            drawTrack (image, well);

            // The cap, raised off the floor.
            const auto rc = size.capRadius;
            // Shadow offset and blur grow with the cap but keep a minimum for small knobs: a
            // radius of 50 gives an offset of 4 and a blur of 10.
            const auto lift = juce::jmax (2, juce::roundToInt (rc * 0.08f));
            juce::DropShadow (Colour (0xb0000000), juce::roundToInt (rc * 0.16f) + 2, { 0, lift }).drawForPath (g, circle (c, rc));
            g.setGradientFill (vertical (Colour (0xff4b4e52), Colour (0xff1f2023), c.y - rc, c.y + rc));
            g.fillPath (circle (c, rc));
            // The bevel left around the face is 9 % of the radius, but at least 2 px, which
            // applies below a radius of about 22. The face's gradient runs opposite to the cap's,
            // dark at the top, so the face looks slightly hollow.
            const auto face = rc - juce::jmax (2.0f, rc * 0.09f);
            g.setGradientFill (vertical (Colour (0xff2a2c2f), Colour (0xff37393d), c.y - face, c.y + face));
            g.fillPath (circle (c, face));
            // A soft sheen on the face's upper half.
            g.setGradientFill (juce::ColourGradient (Colour (0x12ffffff), c.x, c.y - face,
                                                     Colour (0x00ffffff), c.x, c.y + face * 0.2f, false));
            g.fillPath (circle (c, face));
            g.setGradientFill (vertical (Colour (0x40ffffff), Colour (0x00ffffff), c.y - rc, c.y));
            g.strokePath (circle (c, rc - 0.5f), juce::PathStrokeType (1.0f));
        }

        // The unlit dot, part of the background; the glow images use the same dotRadius and go on
        // top to light it.
        void drawDot (Graphics& g, const Dot& dot)
        {
            const juce::Point<float> c { dot.centre.x, dot.centre.y };
            const auto bezel = dotRadius + 2.0f;
            g.setGradientFill (vertical (Colour (0xff0c0d0e), Colour (0xff35373a), c.y - bezel, c.y + bezel));
            g.fillPath (circle (c, bezel));
            g.setGradientFill (vertical (Colour (0xff2b2d30), Colour (0xff45484c), c.y - dotRadius, c.y + dotRadius));
            g.fillPath (circle (c, dotRadius));
            g.setGradientFill (vertical (Colour (0x30ffffff), Colour (0x00ffffff), c.y - dotRadius, c.y));
            g.fillPath (circle (c, dotRadius - 1.0f));
        }

        void drawChevron (Graphics& g, float centreX, float centreY)
        {
            juce::Path chevron;
            chevron.startNewSubPath (centreX - 5.0f, centreY - 2.5f);
            chevron.lineTo (centreX, centreY + 2.5f);
            chevron.lineTo (centreX + 5.0f, centreY - 2.5f);
            g.setColour (argb (colours::normal));
            g.strokePath (chevron, roundStroke (2.0f));
        }

        Image drawBackground()
        {
            // RGB, so the background has no transparency and the tracks can be blended onto it by
            // blendPixel.
            Image image (Image::RGB, designWidth, designHeight, true);
            Graphics g (image);
            g.fillAll (argb (colours::panelBase));

            // Header band and its lower edge.
            const auto band = juce::Rectangle<int> (headerBand.x, headerBand.y, headerBand.width, headerBand.height);
            g.setColour (argb (colours::header));
            g.fillRect (band);
            g.setColour (Colour (0xff151617));
            // A dark line in the band's last row and a lighter one in the row just below it, so
            // the band reads as a raised step.
            g.fillRect (band.withTop (band.getBottom() - 1));
            g.setColour (Colour (0xff2a2b2c));
            g.fillRect (band.getX(), band.getBottom(), band.getWidth(), 1);

            // Three plates: the mix column, the reverb and effect knobs, the row of small knobs.
            drawPlate (g, { 70.0f, 126.0f, 237.0f, 404.0f });
            drawPlate (g, { 380.0f, 126.0f, 754.0f, 404.0f });
            drawPlate (g, { 70.0f, 562.0f, 1064.0f, 157.0f });
            // Grooves between the small knobs' groups: In / Out, EQ, Filter, Width.
            for (auto x : { 331, 680, 950 })
            {
                // A dark column with a light one to its right looks like a cut. Both start almost
                // invisible at the upper end, 584, and reach full strength at 640.
                g.setGradientFill (vertical (Colour (0x00000000), Colour (0x60000000), 580.0f, 640.0f));
                g.fillRect (x - 1, 584, 1, 112);
                g.setGradientFill (vertical (Colour (0x00ffffff), Colour (0x14ffffff), 580.0f, 640.0f));
                g.fillRect (x, 584, 1, 112);
            }

            // After the plates, whose fills would otherwise cover the wells.
            for (const auto& well : wells)
                drawWell (g, image, well);
            for (const auto& dot : dots)
                drawDot (g, dot);

            drawSlot (g, modeSelectorFrame, Colour (0xff1b1c1d));
            drawChevron (g, 262.5f, modeSelectorFrame.y + modeSelectorFrame.height * 0.5f);
            drawSlot (g, presetListFrame, Colour (0xff151617));
            return image;
        }

        Colour modeColour (int m) { return argb (colours::modes[m]); }
        std::string modeName (int m) { return colours::modeNames[m]; }

        std::string stripFile (Strip strip, int mode)
        {
            // Indexed by the enumerator's value, so the order here must follow the declaration of
            // Strip. makeImages and makePreview both build strip names through this function,
            // which keeps them in step.
            const char* names[] = { "drywet", "large", "small", "centre" };
            return std::string ("arc_") + names[(int) strip] + "_" + modeName (mode) + ".png";
        }
    }

    // The order of the calls is the order of the result and matches the editor's keys: 18 images
    // for the background and icons, 12 strips, 4 glows and 3 dividers make the 37. Inserting,
    // removing or moving one shifts all that follow.
    std::vector<NamedImage> makeImages()
    {
        std::vector<NamedImage> images;
        auto add = [&] (std::string name, Image image) { images.push_back ({ std::move (name), std::move (image) }); };

        const std::pair<const char*, Colour> states[] = { { "normal", argb (colours::normal) },
                                                          { "pressed", argb (colours::pressed) },
                                                          { "over", argb (colours::over) } };
        auto addStates = [&] (const std::string& stem, int w, int h, const Shape& shape)
        {
            for (const auto& [state, colour] : states)
                add (stem + "_" + state + ".png", drawIcon (w, h, colour, shape));
        };

        add ("background.png", drawBackground());
        addStates ("logo", logoBox.width, logoBox.height, drawLogo);
        // The bypassed symbol is the normal colour at 30 % opacity, so it takes on the shade of
        // whatever lies behind it.
        add ("power_bypassed.png", drawIcon (bypassBox.width, bypassBox.height, argb (colours::normal).withAlpha (0.3f), drawPower));
        add ("power_active.png", drawIcon (bypassBox.width, bypassBox.height, argb (colours::normal), drawPower));
        addStates ("menu", menuBox.width, menuBox.height, drawMenu);
        addStates ("disk", diskBox.width, diskBox.height, drawDisk);
        addStates ("arrow_up", arrowUpBox.width, arrowUpBox.height, [] (Graphics& g, Colour c) { drawArrow (g, c, true); });
        addStates ("arrow_down", arrowDownBox.width, arrowDownBox.height, [] (Graphics& g, Colour c) { drawArrow (g, c, false); });

        for (auto strip : { Strip::dryWet, Strip::large, Strip::small, Strip::centre })
        {
            auto sets = drawArcStrips (strip);
            // Copying a juce::Image shares its pixels, so the tall strips are not duplicated here.
            for (int m = 0; m < 3; ++m)
                add (stripFile (strip, m), sets[(size_t) m]);
        }

        for (int m = 0; m < 3; ++m)
            add ("glow_" + modeName (m) + ".png", drawGlow (modeColour (m)));
        // A fully transparent image of the same size as the lit ones, so the off state can be
        // swapped in without special handling.
        add ("glow_off.png", Image (Image::ARGB, glowWidth, glowHeight, true));
        for (int m = 0; m < 3; ++m)
            add ("divider_" + modeName (m) + ".png", drawDivider (modeColour (m)));
        return images;
    }

    std::vector<juce::MemoryBlock> pngFiles (const std::vector<NamedImage>& images)
    {
        // Sized before the parallel loop, so each task fills its own element and none of them
        // makes the vector grow. The result keeps the order of images whichever task finishes
        // first.
        std::vector<juce::MemoryBlock> files (images.size());
        forEachInParallel ((int) images.size(), [&] (int i)
        {
            files[(size_t) i] = brivane::artwork::pngBytes (images[(size_t) i].image);
        });
        return files;
    }

    juce::Image makePreview (const std::vector<NamedImage>& images, float scale)
    {
        // A linear search by exact file name. An unknown name stops a debug build and otherwise
        // yields an empty image; that one is static because a reference to it is returned.
        auto find = [&] (const std::string& name) -> const Image&
        {
            for (const auto& i : images)
                if (i.fileName == name)
                    return i.image;
            jassertfalse;
            static const Image none;
            return none;
        };
        // The cast cuts off fractions, so a scale that does not divide evenly loses part of a
        // pixel at the right and bottom.
        const auto width = (int) (designWidth * scale), height = (int) (3 * designHeight * scale);
        Image preview (Image::RGB, width, height, true);
        Graphics g (preview);
        for (int m = 0; m < 3; ++m)
        {
            // addTransform adds to the current transform; restoring the state after each mode
            // keeps the offsets and scales from piling up.
            juce::Graphics::ScopedSaveState state (g);
            // Moves first, in design units, then scales: at scale 0.75 the second face starts at
            // 0.75 * designHeight. All positions below can therefore stay in layout coordinates.
            g.addTransform (juce::AffineTransform::translation (0.0f, (float) (m * designHeight)).scaled (scale));
            auto place = [&] (const Image& image, int x, int y) { g.drawImageAt (image, x, y); };
            place (find ("background.png"), 0, 0);

            std::vector<bool> shown (numWells, false);
            for (const auto& knob : knobs)
            {
                // Where several knobs share a well, the first in the layout's table is the one
                // drawn, so the order of that table decides what the preview shows.
                if (shown[(size_t) knob.well])
                    continue;    // an equaliser well shows its gain knob
                shown[(size_t) knob.well] = true;
                const auto& strip = find (stripFile (knob.strip, m));
                const auto box = frameBox (wells[knob.well]);
                // Only one frame is taken from the strip and set on the box whose track drawTrack
                // painted.
                place (brivane::artwork::filmstripFrame (strip, frameCount, knob.strip == Strip::centre ? 70 : 60), box.x, box.y);
            }

            // One lit dot of each pair, the post toggle of the filter pair for variety.
            for (int d : { 0, 1, 4 })
            {
                const auto box = dotBox (dots[d]);
                place (find ("glow_" + modeName (m) + ".png"), box.x, box.y);
            }

            place (find ("logo_normal.png"), logoBox.x, logoBox.y);
            place (find ("power_active.png"), bypassBox.x, bypassBox.y);
            place (find ("menu_normal.png"), menuBox.x, menuBox.y);
            place (find ("disk_normal.png"), diskBox.x, diskBox.y);
            place (find ("arrow_up_normal.png"), arrowUpBox.x, arrowUpBox.y);
            place (find ("arrow_down_normal.png"), arrowDownBox.x, arrowDownBox.y);
            place (find ("divider_" + modeName (m) + ".png"), dividerBox.x, dividerBox.y);
        }
        return preview;
    }
}
