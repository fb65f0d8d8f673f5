// Our own capitals for the logos: centre lines in a box one unit high (y down), stroked
// with round ends and joints.
#include "RevaloDrawing.h"

namespace revalo::artwork
{
    namespace
    {
        constexpr float pi = juce::MathConstants<float>::pi;

        struct Letter
        {
            // Zero for I, whose ink is as wide as the stroke alone.
            float width = 0.0f;               // of the centre lines, in units of their height
            std::vector<juce::Path> strokes;  // open centre lines
        };

        juce::Path polyline (std::initializer_list<juce::Point<float>> points)
        {
            juce::Path p;
            bool first = true;
            for (const auto& point : points)
            {
                if (first)
                    p.startNewSubPath (point);
                else
                    p.lineTo (point);
                first = false;
            }
            return p;
        }

        // From (0, top) right to the bowl, round it, and back left to (0, bottom).
        juce::Path bowl (float top, float bottom, float right)
        {
            // Half the bowl's height, so the arc meets both horizontal lines and its far side just
            // touches `right`. The lower bowl of B, from 0.47 to 1.0 with `right` at 0.60, gets r
            // = 0.265 and its centre at (0.335, 0.735).
            const float r = 0.5f * (bottom - top);
            juce::Path p;
            p.startNewSubPath (0.0f, top);
            p.lineTo (right - r, top);
            // Angles run clockwise from twelve o'clock, so 0 to pi passes down the right side. The
            // arc continues the current line, which keeps the bowl a single stroke.
            p.addCentredArc (right - r, top + r, r, r, 0.0f, 0.0f, pi);
            p.lineTo (0.0f, bottom);
            return p;
        }

        Letter letter (juce::juce_wchar c)
        {
            switch (c)
            {
                case 'A': return { 0.70f, { polyline ({ { 0.0f, 1.0f }, { 0.35f, 0.0f }, { 0.70f, 1.0f } }) } };
                case 'V': return { 0.70f, { polyline ({ { 0.0f, 0.0f }, { 0.35f, 1.0f }, { 0.70f, 0.0f } }) } };
                case 'B': return { 0.60f, { polyline ({ { 0.0f, 0.0f }, { 0.0f, 1.0f } }), bowl (0.0f, 0.47f, 0.55f), bowl (0.47f, 1.0f, 0.60f) } };
                case 'R': return { 0.60f, { polyline ({ { 0.0f, 0.0f }, { 0.0f, 1.0f } }), bowl (0.0f, 0.53f, 0.58f),
                                            polyline ({ { 0.30f, 0.53f }, { 0.60f, 1.0f } }) } };
                case 'E': return { 0.52f, { polyline ({ { 0.52f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 0.52f, 1.0f } }),
                                            polyline ({ { 0.0f, 0.5f }, { 0.44f, 0.5f } }) } };
                case 'I': return { 0.0f, { polyline ({ { 0.0f, 0.0f }, { 0.0f, 1.0f } }) } };
                case 'L': return { 0.50f, { polyline ({ { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 0.50f, 1.0f } }) } };
                case 'N': return { 0.66f, { polyline ({ { 0.0f, 1.0f }, { 0.0f, 0.0f }, { 0.66f, 1.0f }, { 0.66f, 0.0f } }) } };
                case 'O':
                {
                    juce::Path o;
                    o.addEllipse (0.0f, 0.0f, 0.94f, 1.0f);
                    return { 0.94f, { o } };
                }
                // Nothing to stroke, but the advance in lettering() still counts it like a letter
                // 0.3 wide.
                case ' ': return { 0.3f, {} };
                default: jassertfalse; return {};
            }
        }
    }

    std::vector<juce::Path> lettering (const juce::String& text, juce::Point<float> topLeft, const Lettering& style)
    {
        // A stroke reaches half its width beyond its centre line, so the letter box is one stroke
        // lower than the capital. With capHeight 20 and stroke 2, h is 18: the centre lines run
        // from y = 1 to 19 and the ink from 0 to 20.
        const float h = style.capHeight - style.stroke;
        const float half = 0.5f * style.stroke;
        std::vector<juce::Path> outlines;
        float x = topLeft.x + half;
        for (const auto c : text)
        {
            const auto l = letter (c);
            const auto place = juce::AffineTransform::scale (h).translated (x, topLeft.y + half);
            for (const auto& centreLine : l.strokes)
            {
                juce::Path outline;
                // The transform is applied to the centre line's points before they are stroked, so
                // the line width stays in pixels and is not scaled by h.
                juce::PathStrokeType (style.stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                    .createStrokedPath (outline, centreLine, place, 4.0f);
                outlines.push_back (outline);
            }
            x += l.width * h + style.stroke + style.tracking;
        }
        return outlines;
    }

    float letteringWidth (const juce::String& text, const Lettering& style)
    {
        const float h = style.capHeight - style.stroke;
        float width = 0.0f;
        // The same advance as in lettering(); the two must change together or the measured width
        // no longer fits the drawn ink.
        for (const auto c : text)
            width += letter (c).width * h + style.stroke + style.tracking;
        // No tracking follows the last letter. Empty text is handled apart, as the subtraction
        // would make its width negative.
        return text.isEmpty() ? 0.0f : width - style.tracking;
    }
}
