// The controls' pictures: knob strip, band groove and solo switch, selected tabs, logos,
// toolbar buttons and the power icon.
#include "RevaloDrawing.h"

#include <cmath>

using namespace brivane::artwork;

namespace revalo::artwork
{
    namespace
    {
        using juce::Colour;
        using juce::Path;
        using juce::Point;
        using juce::Rectangle;

        constexpr float pi = juce::MathConstants<float>::pi;

        // Turns a centre line into an outline that can be filled, which is what fillUnion needs.
        // The rounded ends reach half the width past the line: 1.0 for a width of 2.0. The 4.0
        // asks for finer curves than the default of 1.0.
        Path strokeOf (const Path& centreLine, float width)
        {
            Path outline;
            juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (outline, centreLine, {}, 4.0f);
            return outline;
        }

        //==============================================================================
        // Knob: graphite skirt, turned satin cap, dark engraved pointer, violet value arc.
        constexpr float skirtRadius = 27.0f, capRadius = 20.5f;
        // drawValueArc halves this to get the distance from the centre line at which the arc's
        // edge lies, 1.5.
        constexpr float arcWidth = 3.0f;
        // For a knob of 85 pixels this is 42.5, the middle of a pixel, so the picture is
        // symmetrical about its centre.
        const Point<float> knobCentre { 0.5f * (float) layout::knobSize, 0.5f * (float) layout::knobSize };

        // Draws the parts that look the same in all frames. makeKnobStrip calls it once and shares
        // the result; the pointer and the value arc are added by knobFrame. The layers go from
        // back to front, the cap covering the inner ends of the skirt's ridges.
        juce::Image knobBody()
        {
            const int size = layout::knobSize;
            const auto c = knobCentre;
            juce::Image body (juce::Image::ARGB, size, size, true);
            juce::Graphics g (body);

            const auto skirt = circle (c, skirtRadius);
            // Two shadows are laid over each other: a wide soft one for height and a narrow darker
            // one where the knob meets the panel.
            drawShadow (g, skirt, black (0.30f), 3.0f, { 1.6f, 2.6f });
            drawShadow (g, skirt, black (0.35f), 0.9f, { 0.4f, 0.8f });
            g.setGradientFill (domeGradient (c, skirtRadius, palette::graphiteLit, palette::graphite, palette::graphiteEdge));
            g.fillPath (skirt);
            {
                // Fine knurling, lit by where each ridge faces.
                juce::Graphics::ScopedSaveState state (g);
                // The ridges start at the cap's radius and end 1 past the skirt's, both outside
                // this ring from 21.5 to 27. The clip therefore cuts their ends along clean
                // circles.
                g.reduceClipRegion (annulus (c, skirtRadius, capRadius + 1.0f));
                constexpr int ridges = 64;
                for (int i = 0; i < ridges; ++i)
                {
                    const float a = 2.0f * pi * (float) i / (float) ridges;
                    const float lit = facingLight (a);
                    // Squaring makes the sign of lit irrelevant, so ridges on opposite sides can
                    // shine alike. The opacity is 0.03 at 0 and 0.14 at 1 or -1.
                    g.setColour (white (0.03f + 0.11f * lit * lit));
                    g.fillPath (line (onCircle (c, capRadius, a), onCircle (c, skirtRadius + 1.0f, a), 0.9f, false));
                    // Half a step further on: light lines are 5.625 degrees apart, and a dark one
                    // sits midway between each two.
                    const float b = a + pi / (float) ridges;
                    g.setColour (black (0.28f));
                    g.fillPath (line (onCircle (c, capRadius, b), onCircle (c, skirtRadius + 1.0f, b), 0.9f, false));
                }
            }
            drawBevel (g, skirt, 0.9f, 0.9f, white (0.28f), black (0.55f));

            const auto cap = circle (c, capRadius);
            drawShadow (g, cap, black (0.55f), 1.1f, { 0.5f, 0.9f });
            // Turned metal: the rings catch the light on the axis towards it and opposite.
            // (The shadow left its colour's alpha as the opacity that images are drawn with.)
            g.setOpacity (1.0f);
            fillConic (g, cap, c, [] (float a)
            {
                // Doubling the angle gives two bright directions per turn, at -pi/4 and 3 pi/4,
                // with dark ones between them. The mix towards the lit colour runs from 0.25 where
                // sheen is 0 to 0.95 where it is 1.
                const float sheen = 0.5f + 0.5f * std::cos (2.0f * (a + 0.25f * pi));
                return palette::satinShaded.interpolatedWith (palette::satinLit, 0.25f + 0.7f * sheen * sheen);
            });
            // Darkens the cap towards its rim, from nothing at the centre to a tenth black at the
            // edge.
            g.setGradientFill (juce::ColourGradient (white (0.0f), c.x, c.y, black (0.10f), c.x + capRadius, c.y, true));
            g.fillPath (cap);
            drawBevel (g, cap, 0.8f, 0.8f, white (0.75f), black (0.35f));
            return body;
        }

        // The lit part of the groove, measured per pixel about the knob's centre.
        void drawValueArc (juce::Graphics& g, int frame)
        {
            // The first frame gets neither arc nor glow, so its groove stays empty.
            if (frame == 0)
                return;
            const int size = layout::knobSize;
            // The same full turn is taken off both ends, which leaves the arc's place and length
            // as they were.
            const double from = layout::knobStartAngle - 2.0 * juce::MathConstants<double>::pi;
            const double to = layout::knobAngle (frame) - 2.0 * juce::MathConstants<double>::pi;
            const Point<double> c { knobCentre.x, knobCentre.y };

            // Both images start out cleared, so the pixels skipped in the loop stay transparent.
            // The glow needs coverage only and has a single channel.
            juce::Image arcImage (juce::Image::ARGB, size, size, true);
            juce::Image glow (juce::Image::SingleChannel, size, size, true);
            {
                // The pixel access is limited to this block, so it has ended before the images are
                // blurred and drawn.
                const juce::Image::BitmapData pixels (arcImage, juce::Image::BitmapData::writeOnly);
                const juce::Image::BitmapData glowPixels (glow, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < size; ++y)
                {
                    for (int x = 0; x < size; ++x)
                    {
                        // Measures from the middle of the pixel, hence the 0.5; measuring from its
                        // corner would shift the arc by half a pixel.
                        const auto d = measureArc (c, layout::knobTrackRadius, from, to, { x + 0.5, y + 0.5 });
                        const float cover = strokeCoverage (d.fromLine, 0.5 * arcWidth);
                        if (cover <= 0.0f)
                            continue;
                        // Brighter along the middle of the line and towards the value end.
                        const float core = 1.0f - (float) std::min (1.0, d.fromLine / (0.5 * arcWidth));
                        // Is 1 at the value end and falls to 0 at a distance of 18 pixels.
                        const float head = 1.0f - (float) std::min (1.0, d.fromEnd / 18.0);
                        // On the middle of the line and 9 pixels from the end, the mix is 0.45 +
                        // 0.35 * 0.5 = 0.625. It can't exceed 0.8, so some violet always remains.
                        const auto colour = palette::violet.interpolatedWith (palette::violetLit, 0.45f * core + 0.35f * head);
                        pixels.setPixelColour (x, y, colour.withMultipliedAlpha (cover));
                        *glowPixels.getPixelPointer (x, y) = (juce::uint8) juce::roundToInt (255.0f * cover);
                    }
                }
            }
            blurMask (glow, 1.6f);
            g.setColour (palette::violet.withAlpha (0.45f));
            // The final true uses the image as a mask for the current colour, so the blurred
            // coverage is painted in violet.
            g.drawImageAt (glow, 0, 0, true);
            // The glow's colour left an opacity of 0.45, which would make the arc itself faint.
            g.setOpacity (1.0f);
            g.drawImageAt (arcImage, 0, 0);
        }

        // Puts one frame together: the arc goes below the body, so the knob's shadow falls on it,
        // and the pointer goes on top. It only reads the shared body and draws into an image of
        // its own, which lets makeKnobStrip run it in parallel.
        juce::Image knobFrame (const juce::Image& body, int frame)
        {
            const int size = layout::knobSize;
            juce::Image image (juce::Image::ARGB, size, size, true);
            juce::Graphics g (image);
            drawValueArc (g, frame);
            g.drawImageAt (body, 0, 0);

            const float a = layout::knobAngle (frame);
            const auto pointer = line (onCircle (knobCentre, 6.0f, a), onCircle (knobCentre, 17.0f, a), 2.6f);
            g.setColour (white (0.6f));
            // A pale copy, shifted right and down, leaves a thin light edge beside the dark
            // pointer drawn over it, so the pointer looks cut into the cap.
            g.fillPath (pointer, juce::AffineTransform::translation (0.45f, 0.75f));
            g.setColour (palette::pointer);
            g.fillPath (pointer);
            return image;
        }

        //==============================================================================
        // Small keys: a raised plate, lighter under the pointer, pressed in when down.
        void drawKeyPlate (juce::Graphics& g, Rectangle<float> area, float radius, ButtonState state)
        {
            const auto plate = roundedRect (area, radius);
            // A pressed key is a hollow and not a raised plate, so it returns before the shadow
            // and the bevel are drawn.
            if (state == ButtonState::down)
            {
                drawRecess (g, area, radius, palette::channel, 0.32f, 1.0f);
                return;
            }
            drawShadow (g, plate, black (0.20f), 0.9f, { 0.3f, 0.8f });
            // The resting plate is slightly darker at both ends of its gradient, so that hovering
            // is visible as a change.
            const auto lit = state == ButtonState::over ? palette::keyLit : palette::keyLit.darker (0.01f);
            const auto shaded = state == ButtonState::over ? palette::keyShaded.brighter (0.03f) : palette::keyShaded.darker (0.02f);
            g.setGradientFill (juce::ColourGradient::vertical (lit, area.getY(), shaded, area.getBottom()));
            g.fillPath (plate);
            drawBevel (g, plate, 0.6f, 0.5f, white (0.9f), black (0.12f));
        }

        Colour glyphColour (ButtonState state)
        {
            switch (state)
            {
                case ButtonState::over: return palette::ink;
                case ButtonState::down: return palette::violet;
                // Leaves the switch for the return below, which also covers a value outside the
                // listed states.
                case ButtonState::normal: break;
            }
            return palette::glyph;
        }

        // Both toolbar buttons use the size of sizeButton, so the two must stay equally large in
        // the layout. The glyph is given as centre lines in this image's pixels.
        juce::Image toolbarButton (ButtonState state, const std::vector<Path>& glyphLines)
        {
            juce::Image image (juce::Image::ARGB, layout::sizeButton.getWidth(), layout::sizeButton.getHeight(), true);
            juce::Graphics g (image);
            drawKeyPlate (g, { 1.0f, 0.5f, 18.0f, 18.0f }, 5.0f, state);
            std::vector<Path> outlines;
            for (const auto& centreLine : glyphLines)
                outlines.push_back (strokeOf (centreLine, 1.6f));
            // Pressed in: the glyph sinks with the plate.
            const auto shift = state == ButtonState::down ? juce::AffineTransform::translation (0.25f, 0.4f) : juce::AffineTransform();
            for (auto& outline : outlines)
                outline.applyTransform (shift);
            // The strokes are filled as one shape, so their crossings look no heavier than the
            // rest.
            fillUnion (g, outlines, glyphColour (state));
            return image;
        }
    }

    //==============================================================================
    juce::Image unionMask (const std::vector<Path>& shapes, Rectangle<int> area)
    {
        // An empty area still gives a valid image of one pixel.
        juce::Image mask (juce::Image::SingleChannel, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true);
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        // The shapes are moved so that the area's corner becomes the image's origin. Coverage
        // stops at full white, so overlaps of solid parts do not add up to more.
        for (const auto& shape : shapes)
            g.fillPath (shape, juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
        return mask;
    }

    // Gathers the coverage of all the shapes before any colour is applied. Drawn one after
    // another, two shapes at opacity 0.5 would reach 0.75 where they cross. Without shapes the
    // mask is blank and nothing shows.
    void fillUnion (juce::Graphics& g, const std::vector<Path>& shapes, Colour colour)
    {
        Rectangle<float> bounds;
        // The first shape replaces the empty starting rectangle; a union with that one could
        // stretch the area to the origin.
        for (const auto& shape : shapes)
            bounds = bounds.isEmpty() ? shape.getBounds() : bounds.getUnion (shape.getBounds());
        // The extra pixel on each side leaves room for softened edges.
        const auto area = bounds.getSmallestIntegerContainer().expanded (1);
        g.setColour (colour);
        g.drawImageAt (unionMask (shapes, area), area.getX(), area.getY(), true);
    }

    //==============================================================================
    juce::Image makeKnobStrip()
    {
        const int size = layout::knobSize, frames = layout::knobFrames;
        const auto body = knobBody();
        // The vector has its full size before the work starts and each task writes only its own
        // element, so no lock is needed.
        std::vector<juce::Image> images ((size_t) frames);
        forEachInParallel (frames, [&] (int k) { images[(size_t) k] = knobFrame (body, k); });

        juce::Image strip (juce::Image::ARGB, size, size * frames, true);
        juce::Graphics g (strip);
        // Frame k starts at k * size, so the frames stand below one another in value order. With
        // 101 frames of 85 pixels the strip is 8585 high.
        for (int k = 0; k < frames; ++k)
            g.drawImageAt (images[(size_t) k], 0, k * size);
        return strip;
    }

    juce::Image makeBandSlider()
    {
        // The groove the background draws under the slider, as the slider's own picture.
        const auto groove = layout::bandGroove;
        juce::Image image (juce::Image::ARGB, (int) groove.getWidth(), 9, true);
        juce::Graphics g (image);
        // The groove is moved to the image's left edge, half a pixel down. A corner radius of half
        // its height makes the ends fully round.
        drawRecess (g, groove.withPosition (0.0f, 0.5f), 0.5f * groove.getHeight(), palette::grooveDark, 0.9f, 1.2f);
        return image;
    }

    juce::Image makeBandSolo (bool on, ButtonState state)
    {
        const auto bounds = layout::bandSoloButton;
        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Graphics g (image);
        const Rectangle<float> body { 0.5f, 0.5f, 12.0f, 10.0f };
        const auto shape = roundedRect (body, 3.0f);
        drawRecess (g, body, 3.0f, state == ButtonState::down ? palette::grooveDark.darker (0.3f) : palette::grooveDark, 0.9f, 0.8f);

        const auto centre = body.getCentre();
        if (on)
        {
            // A lit lamp: teal light filling the window, a pale core.
            const float level = state == ButtonState::over ? 1.0f : state == ButtonState::down ? 0.7f : 0.88f;
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (shape);
            // The light fades from the middle of the window to a quarter at 6.5 pixels, just past
            // the side edges, which are 6 away. In the normal state it goes from 0.88 to 0.22.
            g.setGradientFill (juce::ColourGradient (palette::teal.withAlpha (level), centre.x, centre.y,
                                                     palette::teal.withAlpha (0.25f * level), centre.x + 6.5f, centre.y, true));
            g.fillPath (shape);
            g.setColour (palette::tealCore.withAlpha (level));
            g.fillPath (circle (centre, 2.2f));
            // Drawn after the light, so the rim shades the lamp and it seems to lie inside the
            // window.
            drawInnerShadow (g, shape, black (0.5f), 0.8f, { 0.4f, 0.7f });
        }
        else
        {
            const auto dot = state == ButtonState::over ? Colour (0xff8c92a1) : state == ButtonState::down ? Colour (0xff4a4e59) : Colour (0xff646978);
            g.setColour (dot);
            g.fillPath (circle (centre, 2.0f));
        }
        return image;
    }

    juce::Image makeSelectedTab (bool mode)
    {
        using namespace layout;
        const int width = mode ? modeButtonWidth : loopButtonWidth, height = mode ? modeButtonHeight : loopButtonHeight;
        const auto tab = mode ? modeTabPixels : loopTabPixels;
        const auto offset = mode ? modeCaptionOffset : loopCaptionOffset;
        // The same offset that the view adds to the caption, so key, mark and text share one
        // centre line.
        const float captionX = 0.5f * (float) width + (float) offset.x;
        const float keyWidth = mode ? 90.0f : 70.0f;

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // Keeps the shadows and the glow within the tab's own pixels; the rest of the button-sized
        // image stays transparent.
        g.reduceClipRegion (tab);

        // The key starts 1.5 below the top of the tab and is 6 shorter than it, which leaves 4.5
        // underneath for the shadow.
        const Rectangle<float> key { captionX - 0.5f * keyWidth, (float) tab.getY() + 1.5f, keyWidth, (float) tab.getHeight() - 6.0f };
        const auto keyShape = roundedRect (key, 6.5f);
        drawShadow (g, keyShape, black (0.20f), 1.7f, { 0.5f, 1.3f });
        drawShadow (g, keyShape, black (0.16f), 0.5f, { 0.0f, 0.5f });
        g.setGradientFill (juce::ColourGradient::vertical (palette::keyLit, key.getY(), palette::keyShaded, key.getBottom()));
        g.fillPath (keyShape);
        drawBevel (g, keyShape, 0.8f, 0.7f, white (0.95f), black (0.10f));

        // The selection mark under the caption.
        const auto mark = roundedRect ({ captionX - 9.0f, key.getBottom() - 7.5f, 18.0f, 2.5f }, 1.25f);
        drawGlow (g, mark, palette::violet.withAlpha (0.35f), 1.5f);
        g.setColour (palette::violet);
        g.fillPath (mark);
        return image;
    }

    juce::Image makeMakerLogo (ButtonState state)
    {
        const auto bounds = layout::makerLogo;
        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Graphics g (image);
        Lettering style { 10.0f, 1.5f, 0.0f };
        // Spreads the letters over the width of the logo: what is left after the letters and a
        // margin of half a pixel on each side goes into the six gaps between seven letters. With a
        // width of 60 and letters taking 50, each gap gets 1.5. The divisor must follow the text.
        style.tracking = ((float) bounds.getWidth() - 1.0f - letteringWidth ("BRIVANE", style)) / 6.0f;
        fillUnion (g, lettering ("BRIVANE", { 0.5f, 0.5f }, style), glyphColour (state));
        return image;
    }

    juce::Image makeProductLogo()
    {
        const auto bounds = layout::productLogo;
        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        juce::Graphics g (image);

        // The mark: a violet badge with a loop that closes on an arrow.
        const Point<float> c { 12.0f, 12.0f };
        const float r = 11.0f;
        const auto badge = circle (c, r);
        drawShadow (g, badge, black (0.30f), 0.8f, { 0.35f, 0.7f });
        g.setGradientFill (litGradient (badge.getBounds(), palette::violetLit, palette::violetDeep));
        g.fillPath (badge);
        drawBevel (g, badge, 0.6f, 0.6f, white (0.45f), black (0.30f));

        // The arc runs clockwise from about 76 degrees to just short of the top, so the opening is
        // at the upper right, in front of the arrow.
        const float loopRadius = 5.6f, start = 0.42f * pi, end = 2.0f * pi - 0.02f;
        Path loop;
        loop.addCentredArc (c.x, c.y, loopRadius, loopRadius, 0.0f, start, end, true);
        const auto tip = onCircle (c, loopRadius, end);
        Path head;
        // At the top a clockwise arc is heading right, so both arms of the arrow lie 2.6 to the
        // left of its tip.
        head.startNewSubPath (tip.translated (-2.6f, -2.4f));
        head.lineTo (tip);
        head.lineTo (tip.translated (-2.6f, 2.4f));
        fillUnion (g, { strokeOf (loop, 2.0f), strokeOf (head, 2.0f) }, white (0.96f));

        Lettering style { 17.0f, 2.4f, 0.0f };
        const float left = 32.0f, right = (float) bounds.getWidth() - 1.0f;
        // Here six letters have five gaps. In a logo 110 wide, 109 - 32 = 77 is available; letters
        // taking 62 leave 3 for each gap.
        style.tracking = (right - left - letteringWidth ("REVALO", style)) / 5.0f;
        fillUnion (g, lettering ("REVALO", { left, 4.0f }, style), palette::ink);
        return image;
    }

    juce::Image makeSizeButton (ButtonState state)
    {
        // Two arrows pointing out of opposite corners.
        Path arrow, headUp, headDown;
        // The three lines are symmetrical about the diagonal: swapping x and y turns one head into
        // the other and the shaft into itself. The heads' corners lie just beyond the shaft's
        // ends, close enough for the strokes to join.
        arrow.startNewSubPath (6.5f, 12.5f);
        arrow.lineTo (12.5f, 6.5f);
        headUp.startNewSubPath (9.2f, 5.8f);
        headUp.lineTo (13.2f, 5.8f);
        headUp.lineTo (13.2f, 9.8f);
        headDown.startNewSubPath (5.8f, 9.2f);
        headDown.lineTo (5.8f, 13.2f);
        headDown.lineTo (9.8f, 13.2f);
        return toolbarButton (state, { arrow, headUp, headDown });
    }

    juce::Image makeManualButton (ButtonState state)
    {
        // A question mark: a hook and a dot.
        Path hook;
        // The arc covers half a turn and ends near (12.3, 8.4). The next line carries on from
        // there to the stem's foot, as part of the same stroke.
        hook.addCentredArc (9.5f, 7.3f, 3.0f, 3.0f, 0.0f, -0.38f * pi, 0.62f * pi, true);
        hook.lineTo (9.5f, 11.2f);
        Path dot;
        // The dot is stroked by toolbarButton like the hook, so it grows by 0.8 all round, from
        // 1.8 to 3.4 across.
        dot.addEllipse (8.6f, 13.3f, 1.8f, 1.8f);
        return toolbarButton (state, { hook, dot });
    }

    juce::Path makePowerIcon()
    {
        // A ring open at the top and a bar through the opening; the bar's rounded top meets
        // the ring's outer circle, so the outline's bounds are square. Arcs as cubic curves:
        // few numbers, smooth at any size.
        constexpr float size = 24.0f, half = 0.5f * size;
        constexpr float outer = half, thickness = 3.0f, inner = outer - thickness;
        // The numbers come to an outer radius of 12, an inner one of 9, a middle line at 10.5 and
        // end caps of radius 1.5.
        constexpr float mid = outer - 0.5f * thickness, capR = 0.5f * thickness;
        constexpr float gap = 0.23f * pi;   // half the opening, about the top
        const Point<float> c { half, half };

        // Continues the path along the circle around `centre` from angle `from` to `to`, in
        // pieces that end on every quarter turn: their control points then stay inside the
        // circle's square, so JUCE's bounds of the path (which count control points) are exact.
        auto arcTo = [] (Path& p, Point<float> centre, float radius, float from, float to)
        {
            const float quarter = 0.5f * pi, direction = to > from ? 1.0f : -1.0f;
            float a0 = from;
            // The small tolerance stops the loop when rounding leaves a0 a hair short of the end,
            // which would otherwise add a tiny extra piece.
            while (direction * (to - a0) > 1.0e-5f)
            {
                // Finds the next quarter turn in the direction of travel. The 1.0e-4 makes an
                // angle that rounding put just before a quarter count as being on it, so the step
                // goes to the following one. From 0.23 pi the ends are 0.5 pi, pi, 1.5 pi and, cut
                // short by the next line, 1.77 pi.
                const float next = direction > 0.0f ? (std::floor (a0 / quarter + 1.0e-4f) + 1.0f) * quarter
                                                    : (std::ceil (a0 / quarter - 1.0e-4f) - 1.0f) * quarter;
                const float a1 = direction * (next - to) < 0.0f ? next : to;
                // The usual handle length for a cubic curve that follows an arc, about 0.552 of
                // the radius for a quarter turn. It is negative when going backwards, which turns
                // both handles round.
                const float k = 4.0f / 3.0f * std::tan (0.25f * (a1 - a0)) * radius;
                const auto p0 = onCircle (centre, radius, a0), p3 = onCircle (centre, radius, a1);
                p.cubicTo (p0 + Point<float> (std::cos (a0), std::sin (a0)) * k,
                           p3 - Point<float> (std::cos (a1), std::sin (a1)) * k, p3);
                a0 = a1;
            }
        };

        Path icon;
        // The outline starts at the right side of the opening and is one loop: clockwise along the
        // outside, round the left end, back along the inside, and round the right end to the
        // start. Each arc begins where the previous one stopped, so their angles and radii must be
        // changed together.
        icon.startNewSubPath (onCircle (c, outer, gap));
        arcTo (icon, c, outer, gap, 2.0f * pi - gap);
        // Half a turn about a point on the middle line leads from the outer radius, 10.5 + 1.5 =
        // 12, to the inner one, 10.5 - 1.5 = 9.
        arcTo (icon, onCircle (c, mid, 2.0f * pi - gap), capR, 2.0f * pi - gap, 3.0f * pi - gap);
        arcTo (icon, c, inner, 2.0f * pi - gap, gap);
        arcTo (icon, onCircle (c, mid, gap), capR, gap + pi, gap + 2.0f * pi);
        icon.closeSubPath();

        // The bar is a separate closed shape from y = 0 to 13, ending 1 below the centre. It
        // supplies the top edge of the bounds, since the ring is open there.
        icon.addRoundedRectangle (c.x - capR, 0.0f, thickness, half + 1.0f, capR);
        return icon;
    }

    // Draws the images in turn and pairs them with their file names. Where a name has several
    // states the order is normal, hovered, pressed, and for the solo switch the lit three precede
    // the unlit three; the preview relies on those positions.
    std::vector<NamedImage> makeImages()
    {
        using S = ButtonState;
        using namespace images;
        return {
            { background, makeBackground() },
            { displayOverlay, makeDisplayOverlay() },
            { knobStrip, makeKnobStrip() },
            { bandSlider, makeBandSlider() },
            { bandSolo[0], makeBandSolo (true, S::normal) },
            { bandSolo[1], makeBandSolo (true, S::over) },
            { bandSolo[2], makeBandSolo (true, S::down) },
            { bandSolo[3], makeBandSolo (false, S::normal) },
            { bandSolo[4], makeBandSolo (false, S::over) },
            { bandSolo[5], makeBandSolo (false, S::down) },
            { intervalSelected, makeSelectedTab (false) },
            { modeSelected, makeSelectedTab (true) },
            { makerLogo[0], makeMakerLogo (S::normal) },
            { makerLogo[1], makeMakerLogo (S::over) },
            { makerLogo[2], makeMakerLogo (S::down) },
            { productLogo, makeProductLogo() },
            { sizeButton[0], makeSizeButton (S::normal) },
            { sizeButton[1], makeSizeButton (S::over) },
            { sizeButton[2], makeSizeButton (S::down) },
            { manualButton[0], makeManualButton (S::normal) },
            { manualButton[1], makeManualButton (S::over) },
            { manualButton[2], makeManualButton (S::down) },
        };
    }
}
