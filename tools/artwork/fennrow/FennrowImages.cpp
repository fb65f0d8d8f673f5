/*
 * Paints the raster artwork with juce::Graphics: an opaque background, two filmstrips of knob
 * frames, and the transparent pictures of mode switches and filter keys. The four make functions
 * each return a finished image and leave no state behind, so they can run in any order. What ties
 * them together is the shared constants: makeBackground sets labels and sockets by the same
 * switchNut and keyCap that makeModeSwitch and makeFilterKey draw by. Knobs take two steps:
 * knobBody paints the still parts once, then drawKnobFrame copies them and adds what moves with
 * the value. Later calls paint over earlier ones, so the order of drawing is the order of
 * stacking.
 */
#include "FennrowArtwork.h"

#include <cmath>

using namespace brivane::artwork;

namespace fennrow::artwork
{
    namespace
    {
        using juce::Colour;
        using juce::Path;
        using juce::Point;
        using juce::Rectangle;

        constexpr float pi = juce::MathConstants<float>::pi;

        // The light comes from the top left: shadows fall this way, scaled by height.
        const Point<float> shadowDirection { 0.55f, 0.85f };

        // Height is in pixels: a part 2 high throws its shadow 1.1 to the right and 1.7 down.
        Point<float> shadowOffset (float height) { return shadowDirection * height; }

        // The tone comes from palette::shadow with its alpha replaced, so a change to that colour
        // reaches the shadows and dark edges drawn through this helper.
        Colour black (float alpha) { return palette::shadow.withAlpha (alpha); }
        Colour white (float alpha) { return juce::Colours::white.withAlpha (alpha); }

        // Mode switch: nut in the middle of the rows that take only the switch's mouse.
        const Point<float> switchNut { 36.0f, 40.0f };
        // With the nut at x 36 the ball's far edge lies 24 + 5.6 = 29.6 away, at 6.4 when off and
        // 65.6 when on. A longer lever also needs room in switchWidth, and moves the printed
        // position names, which are spaced from these two values.
        constexpr float leverLength = 24.0f, leverBall = 5.6f;

        // Filter key cap, centred on the label column.
        const Rectangle<float> keyCap { 27.5f, 3.0f, 30.0f, 55.0f };
        // Its x is the middle of the cap, 27.5 + 30 / 2 = 42.5, so the two have to move together.
        const Point<float> keyLamp { 42.5f, 14.0f };

        // Sizes are in pixels of the finished picture. Most other knob dimensions are fractions of
        // radius, which lets one set of drawing code serve both sizes.
        struct KnobStyle
        {
            float radius;        // of the skirt
            // grooveRadius runs to the middle of the groove: the small one covers 41.5 to 46.5 and
            // so clears its skirt of 34 by 7.5.
            float grooveRadius, grooveWidth;
            // Count of light and dark pairs around the skirt; the larger knob needs more of them
            // to keep its knurling fine.
            int ridges;
        };

        const KnobStyle smallKnob { 34.0f, 44.0f, 5.0f, 40 };
        const KnobStyle largeKnob { 90.0f, 112.0f, 8.0f, 84 };

        //==============================================================================
        // The parts of a knob that never move: shadow, knurled skirt, cap, the value groove.
        juce::Image knobBody (int size, Point<float> c, const KnobStyle& k)
        {
            // Cleared to transparent, so the panel shows between the skirt and the groove and
            // around them.
            juce::Image body (juce::Image::ARGB, size, size, true);
            juce::Graphics g (body);
            const float r = k.radius;

            // Value groove around the knob, sunk into the panel.
            const auto groove = arc (c, k.grooveRadius, rotaryStart, rotaryEnd, k.grooveWidth);
            // A light copy shifted down and right goes under the groove first; what the dark fill
            // leaves uncovered reads as the lit lower lip of a recess.
            drawShadow (g, groove, white (0.55f), 0.6f, { 0.6f, 0.9f });
            g.setColour (palette::groove);
            g.fillPath (groove);
            drawInnerShadow (g, groove, black (0.75f), 0.9f, { 0.7f, 1.1f });

            // Cast shadow, then a tight contact shadow.
            drawShadow (g, circle (c, r), black (0.42f), 0.075f * r, shadowOffset (0.085f * r));
            // The constant 0.5 keeps this shadow's edge soft on the small knob, where 0.02 * 34
            // alone would give only 0.68.
            drawShadow (g, circle (c, r), black (0.5f), 0.02f * r + 0.5f, shadowOffset (0.02f * r));

            // Skirt: turned bakelite with fine knurling.
            const auto skirt = circle (c, r);
            g.setGradientFill (domeGradient (c, r, palette::bakeliteLit, palette::bakelite, palette::bakeliteEdge));
            g.fillPath (skirt);
            {
                juce::Graphics::ScopedSaveState state (g);
                // The ridges run from 0.82 r to 1.02 r, past the rim on purpose; this clip trims
                // their ends to the skirt's curve.
                g.reduceClipRegion (annulus (c, r, 0.8f * r));
                // The small knob gets 0.032 * 34 = 1.09 and the large one 2.88; the floor of 1
                // stops the ridges of a still smaller knob from fading below a pixel.
                const float ridgeWidth = juce::jmax (1.0f, 0.032f * r);
                for (int i = 0; i < k.ridges; ++i)
                {
                    const float a = 2.0f * pi * (float) i / (float) k.ridges;
                    const float lit = facingLight (a);
                    // Squaring makes the light fall off faster away from its source: lit 1 gives
                    // an alpha of 0.15, lit 0.5 only 0.06.
                    g.setColour (white (0.03f + 0.12f * lit * lit));
                    g.fillPath (line (onCircle (c, 0.82f * r, a), onCircle (c, 1.02f * r, a), ridgeWidth, false));
                    // Half a step further on, so each dark line lies midway between two light
                    // ones: with 40 ridges they are 9 degrees apart and the dark line is 4.5
                    // degrees along.
                    const float b = a + pi / (float) k.ridges;
                    g.setColour (black (0.30f));
                    g.fillPath (line (onCircle (c, 0.82f * r, b), onCircle (c, 1.02f * r, b), ridgeWidth, false));
                }
            }
            drawBevel (g, skirt, 0.035f * r, 0.035f * r, white (0.28f), black (0.55f));

            // Raised cap: a step with its own lit rim and a soft dome.
            const float capRadius = 0.76f * r;
            // The cap ends at 0.76 r, inside the knurled band that starts at 0.8 r, which leaves a
            // narrow plain ring between them.
            const auto cap = circle (c, capRadius);
            drawShadow (g, cap, black (0.55f), 0.04f * r, shadowOffset (0.03f * r));
            g.setGradientFill (domeGradient (c, capRadius, palette::bakeliteLit.brighter (0.12f), palette::bakelite,
                                             palette::bakeliteEdge.brighter (0.4f)));
            g.fillPath (cap);
            drawBevel (g, cap, 0.03f * r, 0.03f * r, white (0.30f), black (0.45f));

            // Soft sheen towards the light.
            Path sheen;
            // The ellipse spans -0.55 r to 0.07 r across and -0.62 r to -0.26 r down from the
            // centre, which puts it in the upper left, where the light comes from.
            sheen.addEllipse (c.x - 0.55f * r, c.y - 0.62f * r, 0.62f * r, 0.36f * r);
            {
                juce::Graphics::ScopedSaveState state (g);
                // The glow spreads beyond its ellipse; without the clip it would spill over the
                // cap's edge and flatten the step.
                g.reduceClipRegion (cap);
                drawGlow (g, sheen, white (0.17f), 0.12f * r);
            }
            return body;
        }

        // One frame: the body, the lit part of the groove up to the value and the pointer.
        void drawKnobFrame (juce::Graphics& g, const juce::Image& body, Point<float> c, const KnobStyle& k, int frame)
        {
            // The body has to come first: it brings the empty groove that the amber arc is laid
            // into and the cap that the pointer is drawn on.
            g.drawImageAt (body, 0, 0);
            const float r = k.radius;
            const float angle = pointerAngle (frame);

            // Frame 0 stands for no value, so its groove stays dark, without even the glow.
            if (frame > 0)
            {
                // Leaves a dark margin on both sides of the lit arc. The small groove gives 5 -
                // 1.4 = 3.6, a margin of 0.7 each; the large one gives 8 - 2 = 6, a margin of 1.
                const float width = k.grooveWidth - juce::jmax (1.4f, 0.25f * k.grooveWidth);
                const auto lit = arc (c, k.grooveRadius, rotaryStart, angle, width);
                drawGlow (g, lit, palette::amberGlow.withAlpha (0.55f), 0.45f * k.grooveWidth);
                g.setColour (palette::amber);
                g.fillPath (lit);
                g.setColour (palette::amberCore.withAlpha (0.8f));
                // A thinner, brighter core, moved slightly inwards from the middle of the groove;
                // it goes over the amber fill, which would hide it otherwise.
                g.fillPath (arc (c, k.grooveRadius - 0.08f * width, rotaryStart, angle, 0.35f * width));
            }

            // Cream-filled pointer line engraved in the cap.
            const float width = juce::jmax (3.0f, 0.085f * r);
            // Ends at 0.7 r to stay on the cap, whose edge is at 0.76 r. Both ends use the same
            // angle, so the line points straight out from the centre.
            const auto pointer = line (onCircle (c, 0.2f * r, angle), onCircle (c, 0.7f * r, angle), width);
            g.setColour (black (0.55f));
            g.fillPath (pointer, juce::AffineTransform::translation (shadowOffset (0.9f)));
            g.setColour (palette::pointerCream);
            g.fillPath (pointer);
            drawInnerShadow (g, pointer, black (0.35f), 0.6f, { 0.5f, 0.8f });
        }

        //==============================================================================
        // A line printed on the panel; the light one below makes it read as engraved.
        void engrave (juce::Graphics& g, const Path& line)
        {
            // The light copy, one pixel lower, is stroked first, so the text colour covers it
            // wherever the two overlap and just a thin lower edge remains.
            const juce::PathStrokeType stroke (panelLineWidth);
            g.setColour (white (0.6f));
            g.strokePath (line, stroke, juce::AffineTransform::translation (0.0f, 1.0f));
            g.setColour (palette::text);
            g.strokePath (line, stroke);
        }

        // A slotted screw head sitting in the panel.
        void drawScrew (juce::Graphics& g, Point<float> c, float radius, float slotAngle)
        {
            const auto head = circle (c, radius);
            drawShadow (g, head, black (0.35f), 0.8f, shadowOffset (1.0f));
            g.setGradientFill (domeGradient (c, radius, palette::nickelLit, palette::nickel, palette::nickelShaded));
            g.fillPath (head);
            drawBevel (g, head, 0.6f, 0.6f, white (0.5f), black (0.35f));
            // Adding pi to the angle puts the second end opposite the first, so the slot runs
            // through the centre at 0.75 of the head's radius each way.
            const auto slot = line (onCircle (c, 0.75f * radius, slotAngle), onCircle (c, 0.75f * radius, slotAngle + pi),
                                    0.26f * radius, false);
            g.setColour (black (0.65f));
            g.fillPath (slot);
            drawInnerShadow (g, slot, black (0.5f), 0.5f, { 0.4f, 0.6f });
        }

        void drawLegend (juce::Graphics& g, const juce::Font& font, const juce::String& text, Point<float> baseline,
                         juce::Justification justification)
        {
            g.setColour (palette::text);
            drawTextAt (g, font, text, baseline, justification);
        }
    }

    //==============================================================================
    juce::Image makeBackground (const Fonts& fonts)
    {
        const Rectangle<int> view { 0, 0, viewWidth, viewHeight };
        const int stripBottom = 40;
        // RGB without alpha, since the panel and strip fills cover the whole view between them;
        // the other pictures are ARGB to lie on top of it.
        juce::Image image (juce::Image::RGB, viewWidth, viewHeight, true);
        juce::Graphics g (image);

        // Cream painted panel, lightly mottled and grained.
        const auto panel = view.withTop (stripBottom);
        g.setGradientFill (litGradient (panel.toFloat(), palette::creamLit, palette::creamShaded));
        g.fillRect (panel);
        // The texture is worked into the image after the gradient, because the fill would wipe it
        // out, and before the fittings, which should not be mottled.
        addMottle (image, panel, 110.0f, 2.2f, 0x5eed0001);

        // Charcoal top strip, brushed, with the preset display let into it.
        const auto strip = view.withBottom (stripBottom);
        g.setGradientFill (juce::ColourGradient::vertical (palette::charcoalLit, 0.0f, palette::charcoalShaded, (float) stripBottom));
        g.fillRect (strip);
        addBrushing (image, strip, 2.0f, 0x5eed0002);
        g.setColour (white (0.07f));
        g.fillRect (0, 0, viewWidth, 1);
        g.setColour (black (0.55f));
        g.fillRect (0, stripBottom - 1, viewWidth, 1);

        drawRecess (g, { 781.0f, 6.0f, 153.0f, 28.0f }, 4.0f, palette::displayGlass, 0.9f, 1.5f);

        // The strip casts a short shadow onto the panel.
        {
            juce::Graphics::ScopedSaveState state (g);
            // Keeps the shadow below the strip's edge, so that it doesn't darken the strip that
            // casts it.
            g.reduceClipRegion (panel);
            Path stripShape;
            // Reaches 20 pixels past the view on both sides, so the blur's fading ends fall
            // outside and the shadow is even from edge to edge.
            stripShape.addRectangle (strip.toFloat().withX (-20.0f).withWidth ((float) viewWidth + 40.0f));
            drawShadow (g, stripShape, black (0.35f), 2.2f, { 0.0f, 1.5f });
        }

        // Corner screws of the panel.
        drawScrew (g, { 18.0f, 58.0f }, 6.0f, 0.35f);
        drawScrew (g, { 960.0f, 58.0f }, 6.0f, 1.1f);
        drawScrew (g, { 18.0f, 542.0f }, 6.0f, 2.2f);
        drawScrew (g, { 960.0f, 542.0f }, 6.0f, 0.8f);

        // The dial's frame: the illustration prints its corners, the panel their light edge.
        g.setColour (white (0.6f));
        g.fillPath (dialFrameCorners(), juce::AffineTransform::translation (illustrationOrigin.translated (0.0f, 1.0f)));

        // The two side sections; the right one is headed by the noise column's name.
        const auto caption = fonts.regular.withPointHeight (14.0f);
        const Point<float> legendAt { 786.0f, 106.0f };
        // The outline is made before the borders are drawn, because its bounds decide where the
        // border is interrupted; it is filled only after them.
        auto legend = textOutline (caption, "Noise", legendAt);
        // The sections mirror each other in the 978 pixel view: 978 - 106 - 172 = 700. The right
        // one's middle, 700 + 172 / 2 = 786, is where the legend stands.
        for (const auto x : { 106.0f, 700.0f })
        {
            Path section;
            section.addRoundedRectangle (Rectangle<float> (x, 106.0f, 172.0f, 420.0f), panelCornerRadius);
            juce::Graphics::ScopedSaveState state (g);
            // Leaves a gap in the border around the word, rounded outwards to whole pixels. The
            // clip lasts for one pass of the loop, otherwise it would also suppress the legend
            // filled afterwards.
            g.excludeClipRegion (legend.getBounds().expanded (7.0f, 4.0f).getSmallestIntegerContainer());
            engrave (g, section);
        }
        g.setColour (palette::text);
        g.fillPath (legend);

        // The recessed plate behind the noise source's name.
        drawRecess (g, { 722.0f, 129.0f, 127.0f, 25.0f }, 4.0f, palette::ivory, 0.3f, 1.2f);

        // Positions of the mode switches, off on the left.
        const auto positions = fonts.regular.withPointHeight (11.0f);
        struct Names { Point<int> place; const char* off; const char* on; };
        // These names are part of the background, so they stay put while the switch pictures over
        // them change.
        for (const auto& s : { Names { place::saturationSwitch, "Tube", "Drive" },
                               Names { place::movementSwitch, "Random", "Fixed" },
                               Names { place::noiseSwitch, "Pre", "Post" },
                               Names { place::chorusSwitch, "Slow", "Fast" } })
        {
            const auto nut = s.place.toFloat() + switchNut;
            const float baseline = nut.y + 4.0f;
            // Measured from the nut to 6 pixels beyond the ball, 35.6 in total. The off name ends
            // there and the on name begins there, so the lever clears both whatever the length of
            // the words.
            const float reach = leverLength + leverBall + 6.0f;
            drawLegend (g, positions, s.off, { nut.x - reach, baseline }, juce::Justification::right);
            drawLegend (g, positions, s.on, { nut.x + reach, baseline }, juce::Justification::left);
        }

        // Sockets of the three filter keys.
        for (const auto key : { place::preKey, place::postKey, place::highPassKey })
            drawRecess (g, keyCap.translated ((float) key.x, (float) key.y).expanded (2.5f, 2.0f), 4.5f,
                        palette::charcoal, 0.8f, 1.2f);

        // Comes last so that the panel, strip, print and recesses share one grain; something drawn
        // after it would look pasted on.
        addGrain (image, view, 1.4f, 0x5eed0003);
        return image;
    }

    //==============================================================================
    juce::Image makeKnobStrip (bool large)
    {
        // Size, centre and style belong to one knob and have to be picked together, or the drawing
        // would sit off its centre or run out of the frame.
        const int size = large ? largeKnobSize : knobSize;
        const Point<float> c = large ? Point<float> { largeKnobCentreX, largeKnobCentreY }
                                     : Point<float> { knobCentreX, knobCentreY };
        const auto& style = large ? largeKnob : smallKnob;
        // Painted once and reused for each frame, which saves repeating the blurs and keeps the
        // still parts identical throughout the strip.
        const auto body = knobBody (size, c, style);
        return filmstrip (knobFrames, size, size, [&] (juce::Graphics& g, int frame)
        {
            drawKnobFrame (g, body, c, style, frame);
        });
    }

    //==============================================================================
    juce::Image makeModeSwitch (bool on)
    {
        juce::Image image (juce::Image::ARGB, switchWidth, switchHeight, true);
        juce::Graphics g (image);
        const auto c = switchNut;

        // Bakelite escutcheon under the nut, its turned face catching the light by angle.
        const auto washer = circle (c, 13.0f);
        drawShadow (g, washer, black (0.45f), 1.3f, shadowOffset (1.5f));
        fillConic (g, washer, c, [] (float a)
        {
            const float lit = facingLight (a);
            // The cube narrows the highlight to the directions nearest the light: lit 0.5 gives a
            // mix of just 0.125.
            return palette::bakelite.interpolatedWith (palette::bakeliteLit.brighter (0.3f), lit * lit * lit);
        });
        drawBevel (g, washer, 0.8f, 0.7f, white (0.35f), black (0.5f));

        // Hexagonal nut: six flat facets around a flat top, each as bright as it faces the light.
        const float outer = 9.0f, top = 6.2f;
        Path nut;
        nut.addPolygon (c, 6, outer, 0.0f);
        drawShadow (g, nut, black (0.5f), 0.9f, shadowOffset (1.3f));
        for (int i = 0; i < 6; ++i)
        {
            const float a0 = pi / 3.0f * (float) i, a1 = a0 + pi / 3.0f;
            Path facet;
            // The outer corners have to meet those of the polygon in nut, so onCircle and
            // addPolygon must count angles from the same direction; otherwise facets and outline
            // would be turned against each other.
            facet.addQuadrilateral (onCircle (c, outer, a0).x, onCircle (c, outer, a0).y,
                                    onCircle (c, outer, a1).x, onCircle (c, outer, a1).y,
                                    onCircle (c, top, a1).x, onCircle (c, top, a1).y,
                                    onCircle (c, top, a0).x, onCircle (c, top, a0).y);
            // Taken at the middle of the facet, 30 degrees past its first corner, so the whole
            // flat face gets one brightness.
            const float lit = facingLight (a0 + pi / 6.0f);
            g.setColour (palette::nickelShaded.darker (0.3f).interpolatedWith (palette::nickelLit, lit * lit));
            g.fillPath (facet);
        }
        Path nutTop;
        nutTop.addPolygon (c, 6, top, 0.0f);
        g.setGradientFill (litGradient (nutTop.getBounds(), palette::nickelLit, palette::nickel));
        g.fillPath (nutTop);
        g.setColour (black (0.5f));
        g.strokePath (nut, juce::PathStrokeType (0.7f));

        // Bat lever towards the chosen side: a tapering chrome rod ending in a ball.
        const float side = on ? 1.0f : -1.0f;
        const Point<float> tip { c.x + side * leverLength, c.y };
        Path rod;
        // The rod is 6.4 high at the nut and 8.4 at the tip, so it widens towards the ball.
        rod.startNewSubPath (c.x, c.y - 3.2f);
        rod.lineTo (tip.x, tip.y - 4.2f);
        rod.lineTo (tip.x, tip.y + 4.2f);
        rod.lineTo (c.x, c.y + 3.2f);
        rod.closeSubPath();
        const auto ball = circle (tip, leverBall);
        const auto hub = circle (c, 4.0f);
        Path lever (rod);
        lever.addPath (ball);
        lever.addPath (hub);

        // It stands off the panel: a longer, softer shadow than the nut's.
        drawShadow (g, lever, black (0.5f), 1.7f, shadowOffset (3.6f));
        // Runs from top to bottom over the rod's greatest height, y 35.8 to 44.2. The bright band
        // near the top and the dark one at 0.7 give the look of polished metal.
        juce::ColourGradient chrome (palette::nickel, 0.0f, c.y - 4.2f, palette::nickel.darker (0.6f), 0.0f, c.y + 4.2f, false);
        chrome.addColour (0.18, juce::Colours::white);
        chrome.addColour (0.42, palette::nickelLit.darker (0.1f));
        chrome.addColour (0.7, palette::nickelShaded.darker (0.4f));
        chrome.addColour (0.88, palette::nickel.darker (0.2f));
        g.setGradientFill (chrome);
        g.fillPath (rod);
        // Filled with the same gradient, which is fixed to the picture and not to the shape, so
        // the bands run on from rod to hub without a seam.
        g.fillPath (hub);
        g.setGradientFill (domeGradient (tip, leverBall, juce::Colours::white, palette::nickel, palette::nickelShaded.darker (0.5f)));
        g.fillPath (ball);
        g.setColour (black (0.45f));
        g.strokePath (lever, juce::PathStrokeType (0.6f));
        // The small highlight sits up and to the left of the ball's middle, in line with the
        // light, and goes on after the outline so that nothing dulls it.
        drawGlow (g, circle (tip.translated (-1.7f, -1.9f), 1.2f), white (0.95f), 0.7f);
        return image;
    }

    //==============================================================================
    juce::Image makeFilterKey (bool on, int mouseColumns)
    {
        // Keeps the full key width for both column counts; the columns beyond mouseColumns simply
        // stay transparent.
        juce::Image image (juce::Image::ARGB, keyWidth, keyHeight, true);
        juce::Graphics g (image);
        // Nothing of the key may reach the columns that the next key takes.
        g.reduceClipRegion (0, 0, mouseColumns, keyHeight);

        // Pressed in: lower, a shorter shadow and a little less light.
        const auto cap = on ? keyCap.translated (0.0f, 1.0f).withTrimmedBottom (1.0f) : keyCap;
        Path shape;
        shape.addRoundedRectangle (cap, 3.5f);
        drawShadow (g, shape, black (on ? 0.5f : 0.45f), on ? 0.9f : 1.5f, shadowOffset (on ? 0.8f : 2.0f));
        g.setGradientFill (litGradient (cap, on ? palette::ivory.darker (0.03f) : palette::ivory, palette::ivoryShaded));
        g.fillPath (shape);
        drawBevel (g, shape, on ? 0.6f : 1.0f, 0.9f, white (0.9f), black (on ? 0.28f : 0.22f));

        // Lamp window near the top of the cap.
        const auto lamp = keyLamp.translated (0.0f, on ? 1.0f : 0.0f);
        const auto window = circle (lamp, 4.2f);
        if (on)
        {
            juce::Graphics::ScopedSaveState state (g);
            // Confines the glow to the cap, so that it doesn't light the socket or the panel,
            // which are in another picture.
            g.reduceClipRegion (shape);
            drawGlow (g, window, palette::amberGlow.withAlpha (0.8f), 3.5f);
        }
        g.setColour (on ? palette::amber : palette::amberDark);
        g.fillPath (window);
        // The hot centre goes over the amber window, while the wider halo above was drawn under
        // it.
        if (on)
            drawGlow (g, circle (lamp, 2.0f), palette::amberCore, 1.1f);
        drawInnerShadow (g, window, black (on ? 0.35f : 0.6f), 0.7f, { 0.5f, 0.8f });
        // The dark side has an alpha of 0, so only the light edge shows around the window.
        drawBevel (g, window, -0.6f, 0.4f, black (0.0f), white (0.7f));
        return image;
    }
}
