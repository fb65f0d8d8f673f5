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

        // State colours.
        const Colour lightNormal { 0xffa5a4a4 }, lightPressed { 0xffffffff }, lightOver { 0xffcccccc };
        const Colour darkNormal { 0xff3f3f3f }, darkPressed { 0xff8c8c8c }, darkOver { 0xff666666 };

        // Moves a shape so that its extent is centred in a w x h box: JUCE centres a drawing
        // by its shapes, not by its view box.
        Path centredIn (Path shape, float w, float h)
        {
            const auto b = shape.getBounds();
            shape.applyTransform (juce::AffineTransform::translation (0.5f * w - b.getCentreX(), 0.5f * h - b.getCentreY()));
            return shape;
        }

        // A polyline stroked into a filled outline with round ends and joins.
        Path stroked (std::initializer_list<Point<float>> points, float thickness)
        {
            Path centreLine;
            bool first = true;
            for (const auto& p : points)
            {
                if (first)
                    centreLine.startNewSubPath (p);
                else
                    centreLine.lineTo (p);
                first = false;
            }
            Path outline;
            juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (outline, centreLine);
            return outline;
        }

        using Drawings = std::vector<std::pair<juce::String, SvgDocument>>;

        void addStates (Drawings& out, const juce::String& name, float w, float h, const Path& shape,
                        std::initializer_list<std::pair<const char*, Colour>> states)
        {
            for (const auto& [state, colour] : states)
                out.push_back ({ name + "-" + state, SvgDocument (w, h, colour).path (shape) });
        }

        //==============================================================================
        // Our mark for Brivane: a geometric B drawn with one pen, its lower bowl running out
        // into a dying wave.
        Path logoMark()
        {
            const float pen = 2.9f, h = 20.8f, half = 0.5f * pen;
            const float top = half, bottom = h - half, middle = 9.6f;
            const float upperRadius = 0.5f * (middle - top), lowerRadius = 0.5f * (bottom - middle);
            Path b;
            b.startNewSubPath (half, middle);
            b.lineTo (half, top);
            b.lineTo (6.2f, top);
            b.addCentredArc (6.2f, top + upperRadius, upperRadius, upperRadius, 0.0f, 0.0f, pi);
            b.lineTo (half, middle);
            b.lineTo (7.4f, middle);
            b.addCentredArc (7.4f, middle + lowerRadius, lowerRadius, lowerRadius, 0.0f, 0.0f, pi);
            b.lineTo (half, bottom);
            b.closeSubPath();
            Path mark;
            juce::PathStrokeType (pen, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (mark, b);

            // The wave leaves the lower bowl at its widest and fades towards the right edge.
            Path wave;
            const float x0 = 7.4f + lowerRadius, x1 = 39.8f - 1.2f, midY = middle + lowerRadius;
            wave.startNewSubPath (x0, midY);
            const int steps = 64;
            for (int i = 1; i <= steps; ++i)
            {
                const float t = (float) i / (float) steps;
                const float amplitude = 4.8f * (1.0f - 0.55f * t);
                wave.lineTo (x0 + (x1 - x0) * t, midY - amplitude * std::sin (3.0f * pi * t));
            }
            Path waveOutline;
            juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath (waveOutline, wave);
            mark.addPath (waveOutline);
            return mark;
        }

        Path powerSymbol()
        {
            const Point<float> c { 10.15f, 12.05f };
            Path symbol = arc (c, 8.05f, 0.23f * pi, 1.77f * pi, 2.2f);
            symbol.addPath (line ({ c.x, 1.1f }, { c.x, 11.0f }, 2.2f));
            return symbol;
        }

        Path fileSymbol()
        {
            // A folder: its body as an outline and its tab.
            Path body;
            body.addRoundedRectangle (Rectangle<float> (1.0f, 5.2f, 17.5f, 12.6f), 1.6f);
            Path inside;
            inside.addRoundedRectangle (Rectangle<float> (3.0f, 7.2f, 13.5f, 8.6f), 0.6f);
            body.addPath (reversed (inside));

            Path tab;
            tab.startNewSubPath (1.0f, 5.4f);
            tab.lineTo (1.0f, 3.0f);
            tab.quadraticTo (1.0f, 2.0f, 2.0f, 2.0f);
            tab.lineTo (7.0f, 2.0f);
            tab.lineTo (9.0f, 4.2f);
            tab.lineTo (9.0f, 5.4f);
            tab.closeSubPath();
            body.addPath (tab);
            return body;
        }

        //==============================================================================
        // The dial of the large knob: scale, numbers in kHz, and the corners of its plate.
        SvgDocument illustration (const Fonts& fonts)
        {
            // The large knob's centre in the drawing's coordinates.
            const auto c = place::largeKnob.toFloat() + Point<float> { largeKnobCentreX, largeKnobCentreY } - illustrationOrigin;
            SvgDocument svg (illustrationWidth, illustrationHeight, palette::text);

            const float scaleRadius = 121.0f;
            svg.path (arc (c, scaleRadius, rotaryStart, rotaryEnd, 2.0f, false));

            // Ticks at every tenth of the travel, long ones at the fifths that carry numbers.
            for (int i = 0; i <= 25; ++i)
            {
                const float angle = rotaryStart + (float) i / 25.0f * (rotaryEnd - rotaryStart);
                const bool major = i % 5 == 0;
                const float outer = major ? 133.0f : 127.5f;
                svg.path (line (onCircle (c, scaleRadius, angle), onCircle (c, outer, angle), major ? 2.8f : 2.0f, false));
            }

            // The resampler's rate at each fifth of the travel, in kHz (its curve joins these
            // points: 44 Hz, 2.75, 5.5, 11, 22 and 44.1 kHz).
            const auto numeralFont = fonts.regular.withPointHeight (11.0f);
            const char* const numerals[] { "0.04", "2.75", "5.5", "11", "22", "44.1" };
            for (int i = 0; i <= 5; ++i)
            {
                const float angle = rotaryStart + (float) i / 5.0f * (rotaryEnd - rotaryStart);
                auto glyphs = textOutline (numeralFont, numerals[i], {});
                const auto ink = glyphs.getBounds();
                const float clearance = 0.5f * (std::abs (std::sin (angle)) * ink.getWidth()
                                                + std::abs (std::cos (angle)) * ink.getHeight());
                glyphs.applyTransform (juce::AffineTransform::translation (onCircle (c, 139.0f + clearance, angle)));
                svg.path (glyphs);
            }
            svg.path (textOutline (fonts.regular.withPointHeight (10.0f), "kHz", onCircle (c, 143.0f, 0.0f)));

            // The corners of the dial's frame; they also make the drawing's extent its view box.
            svg.path (dialFrameCorners());
            return svg;
        }
    }

    //==============================================================================
    juce::Path dialFrameCorners()
    {
        // Rounded corners of a frame whose outer edge is the view box, arms running along the
        // edges; flat ends, so nothing pokes out of the box.
        const float inset = 0.5f * panelLineWidth, arm = 14.0f, r = panelCornerRadius;
        const float w = illustrationWidth - 2.0f * inset, h = illustrationHeight - 2.0f * inset;
        Path corners;
        for (int i = 0; i < 4; ++i)
        {
            const bool right = i % 2 == 1, bottom = i >= 2;
            // A corner drawn at the top left, then mirrored into place.
            Path corner;
            corner.startNewSubPath (0.0f, r + arm);
            corner.lineTo (0.0f, r);
            corner.quadraticTo (0.0f, 0.0f, r, 0.0f);
            corner.lineTo (r + arm, 0.0f);
            auto place = juce::AffineTransform::scale (right ? -1.0f : 1.0f, bottom ? -1.0f : 1.0f)
                             .translated (inset + (right ? w : 0.0f), inset + (bottom ? h : 0.0f));
            corner.applyTransform (place);
            Path outline;
            juce::PathStrokeType (panelLineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
                .createStrokedPath (outline, corner);
            corners.addPath (outline);
        }
        return corners;
    }

    std::vector<std::pair<juce::String, SvgDocument>> makeDrawings (const Fonts& fonts)
    {
        Drawings out;
        out.push_back ({ "illustration", illustration (fonts) });

        const std::initializer_list<std::pair<const char*, Colour>> light { { "normal", lightNormal },
                                                                            { "pressed", lightPressed },
                                                                            { "over", lightOver } };
        const std::initializer_list<std::pair<const char*, Colour>> dark { { "normal", darkNormal },
                                                                           { "pressed", darkPressed },
                                                                           { "over", darkOver } };

        addStates (out, "logo", 39.8f, 20.8f, centredIn (logoMark(), 39.8f, 20.8f), light);
        addStates (out, "power", 20.3f, 22.2f, powerSymbol(), { { "off", lightPressed }, { "on", lightNormal } });

        for (const auto& [state, colour] : light)
        {
            SvgDocument bars (19.5f, 19.8f, colour);
            for (const auto y : { 3.0f, 9.2f, 15.4f })
                bars.rect ({ 0.0f, y, 19.5f, 1.4f }, 0.7f);
            out.push_back ({ juce::String ("bars-") + state, bars });
        }

        addStates (out, "file", 19.5f, 19.8f, fileSymbol(), light);

        const auto chevronUp = centredIn (stroked ({ { 1.0f, 5.3f }, { 5.3f, 1.0f }, { 9.6f, 5.3f } }, 2.0f), 10.6f, 6.3f);
        const auto chevronDown = centredIn (stroked ({ { 1.0f, 1.0f }, { 5.3f, 5.3f }, { 9.6f, 1.0f } }, 2.0f), 10.6f, 6.3f);
        addStates (out, "chevron-up", 10.6f, 6.3f, chevronUp, light);
        addStates (out, "chevron-down", 10.6f, 6.3f, chevronDown, light);

        for (const auto& [state, colour] : dark)
        {
            out.push_back ({ juce::String ("arrow-left-") + state,
                             SvgDocument (4.9f, 8.7f, colour).polygon ({ { 4.9f, 0.0f }, { 0.0f, 4.35f }, { 4.9f, 8.7f } }) });
            out.push_back ({ juce::String ("arrow-right-") + state,
                             SvgDocument (4.9f, 8.7f, colour).polygon ({ { 0.0f, 0.0f }, { 4.9f, 4.35f }, { 0.0f, 8.7f } }) });
        }

        // High-pass: flat at the top right, falling away towards the low end.
        Path slope;
        slope.startNewSubPath (1.0f, 6.4f);
        slope.quadraticTo (4.2f, 1.0f, 8.0f, 1.0f);
        slope.lineTo (14.9f, 1.0f);
        Path mark;
        juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (mark, slope);
        out.push_back ({ "high-pass", SvgDocument (15.9f, 7.4f, darkNormal).path (mark) });
        return out;
    }
}
