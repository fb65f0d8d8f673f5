// The panel: background and the display's standby overlay.
#include "RevaloDrawing.h"

using namespace brivane::artwork;

namespace revalo::artwork
{
    namespace
    {
        using juce::Colour;
        using juce::Path;
        using juce::Point;
        using juce::Rectangle;

        // A hairline cut into the panel: a dark row with a light one under it.
        void engraveRow (juce::Graphics& g, int y, float left, float right, float strength)
        {
            // The pair takes up rows y and y + 1, so callers pass the row of the dark half.
            g.setColour (black (0.10f * strength));
            g.fillRect (Rectangle<float> (left, (float) y, right - left, 1.0f));
            g.setColour (white (0.75f * strength));
            g.fillRect (Rectangle<float> (left, (float) y + 1.0f, right - left, 1.0f));
        }

        void engraveColumn (juce::Graphics& g, float x, float top, float bottom, float strength)
        {
            // As with the rows, the dark half is at x and the light one at x + 1, so the seam
            // between them lies at x + 1.
            g.setColour (black (0.11f * strength));
            g.fillRect (Rectangle<float> (x, top, 1.0f, bottom - top));
            g.setColour (white (0.7f * strength));
            g.fillRect (Rectangle<float> (x + 1.0f, top, 1.0f, bottom - top));
        }

        //==============================================================================
        // A shallow dish around a knob, with the groove its value arc lights.
        void drawKnobWell (juce::Graphics& g, Point<float> c)
        {
            using namespace layout;
            const auto dish = circle (c, knobWellRadius);
            // The darker colour comes first, the reverse of the plate's gradient, so the dish
            // reads as hollow and not as raised.
            g.setGradientFill (litGradient (dish.getBounds(), palette::panelShaded, palette::panel.brighter (0.02f)));
            g.fillPath (dish);
            drawInnerShadow (g, dish, black (0.20f), 2.4f, { 1.0f, 1.7f });
            drawBevel (g, dish, -0.8f, 0.7f, juce::Colours::transparentWhite, white (0.75f));

            // Painted after the dish's own shadow and bevel, which would otherwise tint the
            // groove. Radius, angles and width come from the layout, so a change there moves the
            // groove too.
            const auto groove = arc (c, knobTrackRadius, knobStartAngle, knobEndAngle, knobTrackWidth);
            g.setColour (palette::groove);
            g.fillPath (groove);
            drawInnerShadow (g, groove, black (0.42f), 0.9f, { 0.5f, 0.9f });
            drawBevel (g, groove, -0.5f, 0.4f, juce::Colours::transparentWhite, white (0.45f));

            // Dots at both ends of the sweep, just outside the dish, over the end labels.
            for (const auto angle : { knobStartAngle, knobEndAngle })
            {
                // With radius 1.5 and its centre 3.5 outside the dish, a dot covers the band from
                // 2 to 5 pixels beyond the dish's edge.
                const auto dot = circle (onCircle (c, knobWellRadius + 3.5f, angle), 1.5f);
                g.setColour (white (0.8f));
                // The light copy goes first and slightly down to the right; the dark dot then
                // hides all but a thin edge of it, which makes the dot look cut in.
                g.fillPath (dot, juce::AffineTransform::translation (0.3f, 0.6f));
                g.setColour (palette::glyph);
                g.fillPath (dot);
            }
        }

        // A recessed channel of tabs, segmented between the tab positions.
        void drawTabChannel (juce::Graphics& g, Rectangle<int> channelArea, const std::vector<float>& dividers)
        {
            const auto area = channelArea.toFloat();
            drawRecess (g, area, 9.0f, palette::channel, 0.30f, 1.8f);
            // Dividers are x positions in the whole picture, not relative to the channel. They
            // stop 12 pixels short of its top and bottom, which keeps them clear of the 9 pixel
            // corners.
            for (const auto x : dividers)
                engraveColumn (g, x, area.getY() + 12.0f, area.getBottom() - 12.0f, 1.0f);
        }

        void drawDisplay (juce::Graphics& g)
        {
            using namespace layout;
            const auto glass = displayWindow.toFloat();
            const auto glassShape = roundedRect (glass, displayCornerRadius);

            // Bezel: a recess 4 pixels wider than the glass (the fade-in knob's "16 BARS" ends just before it).
            drawRecess (g, glass.expanded (4.0f), displayCornerRadius + 4.0f, palette::bezel, 0.28f, 1.6f);

            // A white shadow drawn before the glass: the glass covers its middle, and only a light
            // lip along the lower right edge is left.
            drawShadow (g, glassShape, white (0.6f), 0.8f, { 0.6f, 1.0f });
            g.setGradientFill (juce::ColourGradient::vertical (palette::glassTop, glass.getY(), palette::glassBottom, glass.getBottom()));
            g.fillPath (glassShape);

            {
                // A quiet scale: the zero line, the half levels and columns 45 pixels apart,
                // symmetric about the middle and clear of the power socket.
                juce::Graphics::ScopedSaveState state (g);
                // Keeps the scale and the bloom inside the rounded corners. The saved state lifts
                // the clip at the end of this block, so the shadow and socket below are drawn
                // without it.
                g.reduceClipRegion (glassShape);
                const float middle = glass.getCentreY();
                for (int x = (int) glass.getX() + 22; x < (int) glass.getRight(); x += 45)
                {
                    g.setColour (white (0.035f));
                    g.fillRect (Rectangle<float> ((float) x, glass.getY(), 1.0f, glass.getHeight()));
                }
                // A quarter of the height above and below the middle, which is half way from the
                // zero line to either edge: for a glass from 0 to 160, rows 40 and 120. Rounding
                // down keeps each line on one whole pixel row.
                for (const float y : { middle - 0.5f * glass.getHeight() * 0.5f, middle + 0.5f * glass.getHeight() * 0.5f })
                {
                    g.setColour (white (0.035f));
                    g.fillRect (Rectangle<float> (glass.getX(), std::floor (y), glass.getWidth(), 1.0f));
                }
                // Twice as strong as the other lines, and drawn over the columns, so the zero line
                // stands out.
                g.setColour (white (0.07f));
                g.fillRect (Rectangle<float> (glass.getX(), std::floor (middle), glass.getWidth(), 1.0f));

                // Glass depth: a soft cool bloom from the top.
                g.setGradientFill (juce::ColourGradient (Colour (0xff8c95b8).withAlpha (0.08f), glass.getCentreX(), glass.getY() - 30.0f,
                                                         Colour (0xff8c95b8).withAlpha (0.0f), glass.getCentreX(), glass.getY() + 110.0f, true));
                g.fillPath (glassShape);
            }
            // Comes after the scale and the bloom so that they darken towards the edge together
            // with the glass.
            drawInnerShadow (g, glassShape, black (0.9f), 3.0f, { 1.4f, 2.4f });

            // The socket under the power button's icon: a darker well with a fine lit rim.
            const auto socket = circle (powerSocketCentre, powerSocketRadius);
            // The rim is a ring 1.6 wide outside the socket's radius, so the well painted next
            // does not cover it.
            g.setColour (white (0.06f));
            g.fillPath (annulus (powerSocketCentre, powerSocketRadius + 1.6f, powerSocketRadius));
            g.setColour (palette::socket);
            g.fillPath (socket);
            drawInnerShadow (g, socket, black (0.95f), 1.8f, { 0.8f, 1.4f });
            drawBevel (g, socket, -0.6f, 0.5f, juce::Colours::transparentWhite, white (0.16f));
        }
    }

    //==============================================================================
    juce::Image makeBackground()
    {
        using namespace layout;
        juce::Image image (juce::Image::RGB, viewWidth, viewHeight, true);
        const auto view = image.getBounds();
        {
            // The inner scope ends this Graphics before the texture is added, so all drawing into
            // the image is finished by then. Within it the order is back to front: panel, top
            // strip, plate, then what is sunk into the plate.
            juce::Graphics g (image);
            g.setGradientFill (litGradient (view.toFloat(), palette::panelLit, palette::panelShaded));
            g.fillAll();

            // The top strip: a touch lighter, cut off by a hairline.
            g.setGradientFill (juce::ColourGradient::vertical (white (0.45f), 0.0f, white (0.12f), (float) header.getBottom()));
            g.fillRect (header);
            // The dark row is the last one of the header and the light row the first one below it.
            engraveRow (g, header.getBottom() - 1, 0.0f, (float) viewWidth, 1.0f);

            // The controls sit on a raised plate between the top strip and the footer.
            const auto plate = roundedRect (faceplate, 16.0f);
            // The shadow has to come before the fill, which covers the part of it under the plate.
            drawShadow (g, plate, black (0.16f), 4.0f, { 1.0f, 2.5f });
            g.setGradientFill (litGradient (faceplate, palette::panelLit.brighter (0.02f), palette::panel));
            g.fillPath (plate);
            drawBevel (g, plate, 1.0f, 1.2f, white (0.9f), black (0.10f));

            for (const auto& knob : knobs)
                drawKnobWell (g, knob.toFloat().getCentre());

            std::vector<float> loopDividers, modeDividers;
            // Each divider belongs to the gap between tab i - 1 and tab i, so n tabs give n - 1
            // dividers. The midpoint is rounded to a whole pixel, then moved back by 1 so that the
            // dark and light columns lie on either side of it: tab centres 100 and 161 give 130.5,
            // rounded to 131, and a divider at 130.
            for (int i = 1; i < numLoopButtons; ++i)
                loopDividers.push_back (std::round (0.5f * (loopTab (i - 1).toFloat().getCentreX() + loopTab (i).toFloat().getCentreX())) - 1.0f);
            for (int i = 1; i < numModeButtons; ++i)
                modeDividers.push_back (std::round (0.5f * (modeTab (i - 1).toFloat().getCentreX() + modeTab (i).toFloat().getCentreX())) - 1.0f);
            drawTabChannel (g, loopChannel, loopDividers);
            drawTabChannel (g, modeChannel, modeDividers);

            drawDisplay (g);

            // A corner radius of half the height makes both ends of the groove full half circles.
            drawRecess (g, bandGroove, 0.5f * bandGroove.getHeight(), palette::grooveDark, 0.9f, 1.2f);

            // The help line's footer: a long shallow recess with the text's row in its middle.
            const auto strip = footer.toFloat().reduced (16.0f, 0.0f).withTrimmedTop (13.0f).withTrimmedBottom (14.0f);
            drawRecess (g, strip, 10.0f, palette::footer, 0.20f, 2.0f);
        }
        // Mottle and grain go on last and over the whole view, so knob wells, channels and display
        // share one surface texture with the panel.
        addMottle (image, view, 150.0f, 1.2f, 0x7e7a1001);
        addGrain (image, view, 0.9f, 0x7e7a1002);
        return image;
    }

    juce::Image makeDisplayOverlay()
    {
        using namespace layout;
        // Starts out fully transparent; what is not painted lets the background show through.
        juce::Image image (juce::Image::ARGB, overlay.getWidth(), overlay.getHeight(), true);
        juce::Graphics g (image);
        // Moves the window from view to overlay coordinates. With the overlay at (10, 20), a
        // window at (30, 50) has its glass at (20, 30).
        const auto glass = (displayWindow - overlay.getPosition()).toFloat();
        const auto glassShape = roundedRect (glass, displayCornerRadius);
        // Holds for everything below, so neither the glow nor the reflection spills over the
        // rounded corners.
        g.reduceClipRegion (glassShape);

        // Standby: the glass dimmed, a resting trace on the zero line and a faint reflection.
        g.setColour (black (0.45f));
        g.fillPath (glassShape);

        // The middle of the pixel row on which drawDisplay() puts the zero line. A trace 1.6 wide
        // then covers that row fully and 0.3 of the rows above and below.
        const float y = std::floor (glass.getCentreY()) + 0.5f;
        const auto trace = line ({ glass.getX() + 18.0f, y }, { glass.getRight() - 18.0f, y }, 1.6f);
        juce::ColourGradient fade (palette::violet.withAlpha (0.0f), glass.getX() + 18.0f, y,
                                   palette::violet.withAlpha (0.0f), glass.getRight() - 18.0f, y, false);
        // Opacity rises over the first fifth of the trace, holds, and falls over the last fifth,
        // so the ends dissolve before the glass edge.
        fade.addColour (0.2, palette::violet.withAlpha (1.0f));
        fade.addColour (0.8, palette::violet.withAlpha (1.0f));
        drawGlow (g, trace, palette::violet.withAlpha (0.5f), 3.5f);
        g.setGradientFill (fade);
        g.fillPath (trace);
        // The bright core reuses the stops of the fade: each keeps its position and takes 0.8 of
        // its old opacity in the lighter violet, so core and trace fade out together.
        auto core = fade;
        for (int i = 0; i < core.getNumColours(); ++i)
            core.setColour (i, palette::violetLit.withAlpha (core.getColour (i).getFloatAlpha() * 0.8f));
        g.setGradientFill (core);
        g.fillPath (line ({ glass.getX() + 18.0f, y }, { glass.getRight() - 18.0f, y }, 0.7f));

        Path sheen;
        // A slanted pane, 230 wide at the top and 120 at the bottom, laid over the trace like a
        // reflection on the glass. At its top right corner the gradient has run 0.93 of its way,
        // so the slanted edge hardly shows there.
        sheen.startNewSubPath (glass.getX(), glass.getY());
        sheen.lineTo (glass.getX() + 230.0f, glass.getY());
        sheen.lineTo (glass.getX() + 120.0f, glass.getBottom());
        sheen.lineTo (glass.getX(), glass.getBottom());
        sheen.closeSubPath();
        g.setGradientFill (juce::ColourGradient (white (0.06f), glass.getX(), glass.getY(),
                                                 white (0.0f), glass.getX() + 150.0f, glass.getY() + 120.0f, false));
        g.fillPath (sheen);
        return image;
    }
}
