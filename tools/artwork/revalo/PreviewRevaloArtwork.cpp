// Composes the Revalo main view from the generated files as the editor will place them:
// background, overlay, knob frames, selected tabs, band bar, waveform, power button, band
// solo, captions in the mono face (placeholders: the editor's labels draw them), the help
// line and the toolbar, at the three interface scales and with the power on and off; a sheet
// of the 22 images and the power icon's four states; enlarged details.
#include "RevaloDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <map>

using namespace revalo;
using namespace revalo::artwork;
namespace images = revalo::images;

namespace
{
    // Holds the generated files in memory, keyed by image name. The constructor reports no failure
    // itself, so call complete() before anything is drawn from it.
    struct Artwork
    {
        explicit Artwork (const juce::File& folder)
        {
            // A missing or unreadable file still gets an entry, holding an invalid image.
            // complete() finds the failure there, and the map's size alone would not show it.
            for (const auto* name : images::all)
                images[name] = juce::ImageFileFormat::loadFrom (folder.getChildFile (juce::String (name) + ".png"));
            juce::MemoryBlock data;
            // When the file can't be read the path stays empty, which complete() treats as
            // missing.
            if (folder.getChildFile (images::powerIconFile).loadFileAsData (data))
                powerIcon.loadPathFromData (data.getData(), data.getSize());
        }

        // The size comparison also catches a name listed twice in images::all: both would share
        // one map entry, leaving the map smaller than the list.
        bool complete() const
        {
            for (const auto& [name, image] : images)
                if (! image.isValid())
                    return false;
            return images.size() == images::all.size() && ! powerIcon.isEmpty();
        }

        // Uses at() because the map is const here. A name outside images::all therefore throws
        // std::out_of_range instead of giving an empty picture.
        const juce::Image& operator[] (const char* name) const { return images.at (name); }

        // The key is a juce::String, so a lookup compares the text of a name and not the address
        // of its characters.
        std::map<juce::String, juce::Image> images;
        juce::Path powerIcon;
    };

    // Gives the preview's text face at the wanted height. The font file's path is fixed when the
    // tool is built.
    juce::Font mono (float height)
    {
        // The static is filled on the first call, so the font file is read once however many
        // captions are drawn.
        static const auto typeface = [] {
            juce::MemoryBlock data;
            juce::File (BRIVANE_REVALO_PREVIEW_FONT).loadFileAsData (data);
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        }();
        return juce::Font (typeface).withHeight (height);
    }

    // A label as JUCE draws it: text fitted into the bounds less a (1, 5, 1, 5) border,
    // never squeezed, clipped to the label.
    void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> bounds, float height,
                juce::Colour colour = palette::ink)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (bounds);
        const auto font = mono (height);
        // The border comes off before the text is fitted: a label 60 by 20 leaves 50 by 18 for its
        // text.
        const auto area = bounds.withTrimmedLeft (5).withTrimmedRight (5).reduced (0, 1);
        g.setFont (font);
        g.setColour (colour);
        // Allows as many lines as fit whole, and at least one so that a low label still shows its
        // text. An area 40 high with an 18 high font gives 40 / 18 = 2 lines. The last argument is
        // the smallest horizontal scale, and 1.0 rules out narrowing.
        g.drawFittedText (text, area, juce::Justification::centred,
                          juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())), 1.0f);
    }

    // The power switch as the glow button paints it: the icon fitted into the middle half,
    // flat when idle, glowing when hovered or pressed.
    juce::Image paintPowerButton (const juce::Path& icon, juce::Rectangle<int> bounds, bool on, bool over, bool down)
    {
        // Whole-number halving places the icon. A button 40 wide gives w2 = 20 and a left edge of
        // 20 - 10 = 10, so the icon spans 10 to 30. The final true keeps its proportions if the
        // button is not square.
        const int w = bounds.getWidth(), h = bounds.getHeight();
        const int w2 = w / 2, h2 = h / 2;
        auto shape = icon;
        shape.scaleToFit ((float) (w2 - w2 / 2), (float) (h2 - h2 / 2), (float) w2, (float) h2, true);

        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        // Pressed wins over hovered, and in both cases the icon is white whether the power is on
        // or off. The on flag matters for the idle icon alone.
        if (down || over)
        {
            // The glow effect works from an image, so the icon is first drawn white on a
            // transparent one. The inner block ends that drawing before the effect reads the
            // result.
            juce::Image mask (juce::Image::ARGB, w, h, true);
            {
                juce::Graphics m (mask);
                m.setColour (juce::Colours::white);
                m.fillPath (shape);
            }
            juce::GlowEffect glow;
            glow.setGlowProperties (down ? 4.0f : 3.0f, juce::Colour (down ? 0xffffffffu : 0x80ffffffu));
            glow.applyEffect (mask, g, 8.0f, 0.5f);
            // The effect draws at half strength and leaves its own colour settings behind. Setting
            // white again lets the fill below put a fully opaque icon on top.
            g.setColour (juce::Colours::white);
        }
        else
        {
            g.setColour (on ? juce::Colours::white : juce::Colour (0xff9ca2b3));
        }
        g.fillPath (shape);
        return image;
    }

    // A ring of 512 (minimum, maximum) levels of a made-up signal: beats over a low tone.
    std::vector<juce::Range<float>> levels()
    {
        // A beat starts every 64 entries, so the ring holds eight. At entry 0 the beat is 1, the
        // body 0.18 and the peak 0.18 + 0.62 * 0.8 = 0.676; the minimum is 0.95 times that,
        // negated, about -0.642.
        std::vector<juce::Range<float>> ring (512);
        for (size_t i = 0; i < ring.size(); ++i)
        {
            const float t = (float) i;
            const float beat = std::exp (-std::fmod (t, 64.0f) / 14.0f);
            const float body = 0.18f + 0.12f * std::sin (t * 0.07f);
            // With these constants the sum stays between 0.06 and 0.92, so the limits take effect
            // only if the constants change.
            const float peak = juce::jlimit (0.02f, 0.95f, body + 0.62f * beat * (0.8f + 0.2f * std::sin (t * 0.9f)));
            ring[i] = { -peak * (0.85f + 0.1f * std::cos (t * 0.31f)), peak };
        }
        return ring;
    }

    // Builds one closed outline in units of ring entries and levels, along the maxima from left to
    // right and back along the minima, then maps it onto the area.
    void waveform (juce::Graphics& g, juce::Rectangle<int> area)
    {
        const auto ring = levels();
        // Drawing starts at entry w and wraps round the ring: i = 211 reads entry 511 and i = 212
        // reads entry 0.
        const int n = (int) ring.size(), w = 300;
        juce::Path p;
        for (int i = 0; i < n; ++i)
        {
            const float e = ring[(size_t) ((w + i) % n)].getEnd();
            // The level is negated because y grows downwards. A level of exactly zero is moved out
            // by 0.01 here and on the way back, so silence shows as a thin line; an outline
            // without height would fill nothing.
            const float y = e == 0.0f ? -0.01f : -e;
            if (i == 0)
                p.startNewSubPath (0.0f, y);
            else
                p.lineTo ((float) i, y);
        }
        for (int i = n - 1; i >= 0; --i)
        {
            const float s = ring[(size_t) ((w + i) % n)].getStart();
            p.lineTo ((float) i, s == 0.0f ? 0.01f : -s);
        }
        p.closeSubPath();
        const auto r = area.toFloat();
        // Three point pairs fix the mapping: level 1 lands on the top edge, level -1 on the bottom
        // edge, and x from 0 to n spans the width. The last point, at n - 1, ends one step short
        // of the right edge.
        p.applyTransform (juce::AffineTransform::fromTargetPoints (0.0f, -1.0f, r.getX(), r.getY(),
                                                                   0.0f, 1.0f, r.getX(), r.getBottom(),
                                                                   (float) n, -1.0f, r.getRight(), r.getY()));
        // The gradient runs over the height the wave really takes, not over the whole area, so a
        // quiet signal shows the full range of colours too. The bounds must be taken after the
        // transform.
        const auto b = p.getBounds();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9a22b5), 0.0f, b.getY(), juce::Colour (0x649e1b1b), 0.0f, b.getBottom(), false));
        g.fillPath (p);
    }

    void drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, juce::Rectangle<int> bounds)
    {
        g.drawImage (brivane::artwork::filmstripFrame (strip, layout::knobFrames, frame), bounds.toFloat());
    }

    // drawView indexes these by button number, so they need at least numLoopButtons and
    // numModeButtons entries, in the buttons' order.
    const char* const loopCaptions[] { "1/16", "1/8T", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "8 Bars" };
    const char* const modeCaptions[] { "1.5X", "2X", "4X" };

    // The settings in which one preview differs from another. The defaults describe the view with
    // its power on.
    struct ViewState
    {
        bool powerOn = true;
        int loop = 5, mode = 1;
        // One strip frame for each entry of layout::knobs, in the same order. drawView loops over
        // knobs, so the two arrays must match in size.
        std::array<int, 4> knobFrames { 0, 100, 35, 70 };
        bool bandSolo = false;
        juce::String help = "Sets the length of the pitch-shifted intervals produced by the plugin.";
    };

    // The view in its drawing order, in design coordinates.
    void drawView (juce::Graphics& g, const Artwork& art, const ViewState& state)
    {
        using namespace layout;
        g.drawImageAt (art[images::background], 0, 0);
        {
            juce::Graphics::ScopedSaveState s (g);
            // The overlay is invisible while the power is on and fully drawn when it is off. The
            // saved state is restored at the end of the block, so pictures drawn later keep their
            // normal opacity.
            g.setOpacity (state.powerOn ? 0.0f : 1.0f);
            g.drawImageAt (art[images::displayOverlay], overlay.getX(), overlay.getY());
        }
        for (size_t i = 0; i < knobs.size(); ++i)
            drawFrame (g, art[images::knobStrip], state.knobFrames[i], knobs[i]);

        // Band slider: only the range bar, as its look draws it.
        {
            // The ends of the range are made up. On a slider 100 wide they fall at 28 and 74, and
            // the bar, 3 wider on both sides, runs from 25 to 77.
            const float low = 0.28f * (float) bandSlider.getWidth(), high = 0.74f * (float) bandSlider.getWidth();
            const float h = (float) bandSlider.getHeight();
            juce::Graphics::ScopedSaveState s (g);
            // The clip has to come before setOrigin: bandSlider is in view coordinates, and after
            // the move it would be shifted twice.
            g.reduceClipRegion (bandSlider);
            g.setOrigin (bandSlider.getPosition());
            g.setGradientFill (juce::ColourGradient (juce::Colours::white, 0.0f, 0.0f, juce::Colour (0xff9ecbc7), 0.0f, h, false));
            g.fillRoundedRectangle (low - 3.0f, 3.0f, high - low + 6.0f, h - 6.0f, 2.0f);
        }

        if (state.powerOn)
            waveform (g, visualiser);

        g.drawImageAt (paintPowerButton (art.powerIcon, layout::powerButton, state.powerOn, false, false), layout::powerButton.getX(), layout::powerButton.getY());
        // The first three pictures are the lit switch and the last three the unlit one, so 0 and 3
        // are the two normal states.
        g.drawImageAt (art[images::bandSolo[state.bandSolo ? 0 : 3]], bandSoloButton.getX(), bandSoloButton.getY());

        label (g, "FADE IN", fadeInCaption, 18.0f);
        label (g, "INST", fadeInMinLabel, 13.0f);
        label (g, "16 BARS", fadeInMaxLabel, 13.0f);
        label (g, "FADE OUT", fadeOutCaption, 18.0f);
        label (g, "INST", fadeOutMinLabel, 13.0f);
        label (g, "16 BARS", fadeOutMaxLabel, 13.0f);
        label (g, "LOOP", loopCaption, 18.0f);
        label (g, "MODE", modeCaption, 18.0f);
        label (g, "BAND", bandCaption, 18.0f);
        label (g, "LOW CUT", lowCutLabel, 13.0f);
        label (g, "HIGH CUT", highCutLabel, 13.0f);
        label (g, "SMOOTH", smoothCaption, 18.0f);
        label (g, "MIX", mixCaption, 18.0f);

        // Interval and mode buttons: the selected one shows its tab; captions centred on the
        // button moved by the caption offset.
        auto button = [&] (juce::Rectangle<int> bounds, const juce::Image& tab, juce::Point<int> offset, const char* caption, bool on)
        {
            // The tab picture has the size of the whole button and is placed at its corner. The
            // offset moves the caption alone, because makeSelectedTab has already allowed for it
            // in the picture.
            if (on)
                g.drawImageAt (tab, bounds.getX(), bounds.getY());
            g.setFont (mono (12.5f));
            g.setColour (on ? palette::tabInkOn : palette::tabInkOff);
            g.drawText (caption, bounds + offset, juce::Justification::centred, true);
        };
        // The button whose index equals the state's is the selected one; an index outside the
        // range would select none.
        for (int i = 0; i < numLoopButtons; ++i)
            button (loopButton (i), art[images::intervalSelected], loopCaptionOffset, loopCaptions[i], i == state.loop);
        for (int i = 0; i < numModeButtons; ++i)
            button (modeButton (i), art[images::modeSelected], modeCaptionOffset, modeCaptions[i], i == state.mode);

        g.setFont (mono (16.0f));
        g.setColour (palette::ink);
        g.drawText (state.help, hintLabel, juce::Justification::centred, true);

        g.drawImageAt (art[images::makerLogo[0]], layout::makerLogo.getX(), layout::makerLogo.getY());
        g.drawImageAt (art[images::productLogo], layout::productLogo.getX(), layout::productLogo.getY());
        g.drawImageAt (art[images::sizeButton[0]], layout::sizeButton.getX(), layout::sizeButton.getY());
        g.drawImageAt (art[images::manualButton[0]], layout::manualButton.getX(), layout::manualButton.getY());
    }

    // Draws the view at one interface scale. The size is cut to whole pixels: a height of 615 at
    // 0.9 gives 553.
    juce::Image view (const Artwork& art, const ViewState& state, float scale)
    {
        juce::Image image (juce::Image::RGB, (int) ((float) layout::viewWidth * scale), (int) ((float) layout::viewHeight * scale), true);
        juce::Graphics g (image);
        // Scaling the drawing, and not a finished picture, lets text and paths be rendered sharply
        // at the target size, while the images are resampled.
        g.addTransform (juce::AffineTransform::scale (scale));
        drawView (g, art, state);
        return image;
    }

    // The order must match the indices in powerStates, because sheet labels the pictures by the
    // same number.
    const char* const powerStateNames[] { "off", "on", "hovered", "glowing" };

    // The power button in its four states over the display's socket, at design size.
    std::array<juce::Image, 4> powerStates (const Artwork& art)
    {
        std::array<juce::Image, 4> states;
        const auto b = layout::powerButton;
        for (int i = 0; i < 4; ++i)
        {
            states[(size_t) i] = juce::Image (juce::Image::RGB, b.getWidth(), b.getHeight(), true);
            juce::Graphics c (states[(size_t) i]);
            // The negative offset brings the part of the background under the button to the corner
            // of this small image; the rest falls outside it.
            c.drawImageAt (art[images::background], -b.getX(), -b.getY());
            // State 0 is the only one with the power off; 2 adds hovering and 3 pressing.
            c.drawImageAt (paintPowerButton (art.powerIcon, b, i != 0, i == 2, i == 3), 0, 0);
        }
        return states;
    }

    juce::Image powerDetail (const Artwork& art)
    {
        // The strip holds four squares with three gaps of 10, hence the 30. A button 40 wide gives
        // squares of 320 and a total width of 1310. The height is taken from the width, so the
        // button is assumed square.
        const int zoom = 8, size = layout::powerButton.getWidth() * zoom;
        juce::Image image (juce::Image::RGB, 4 * size + 30, size, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        // Low quality repeats the nearest pixel, so enlarged pixels stay hard squares that can be
        // judged one by one.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        const auto states = powerStates (art);
        for (int i = 0; i < 4; ++i)
            g.drawImage (states[(size_t) i], juce::Rectangle<int> (i * (size + 10), 0, size, size).toFloat());
        return image;
    }

    // Every image on a light checkerboard (transparency shows), small ones enlarged, with its
    // name; then the power button's four states over the display socket, enlarged three times.
    juce::Image sheet (const Artwork& art)
    {
        const int width = 1400, height = 850;
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xfff4f5f7));

        auto checker = [&] (juce::Rectangle<int> area)
        {
            for (int y = area.getY(); y < area.getBottom(); y += 8)
                for (int x = area.getX(); x < area.getRight(); x += 8)
                {
                    // Squares are counted from the area's own corner, so the pattern starts with
                    // the darker colour wherever the cell lies.
                    g.setColour (((x - area.getX()) / 8 + (y - area.getY()) / 8) % 2 == 0 ? juce::Colour (0xffd0d3d8) : juce::Colour (0xffe6e8eb));
                    // The intersection trims the last squares: in an area 20 wide the third is 4
                    // wide.
                    g.fillRect (juce::Rectangle<int> (x, y, 8, 8).getIntersection (area));
                }
        };
        auto cell = [&] (const char* name, juce::Point<int> at, int zoom, juce::Rectangle<int> source = {})
        {
            const auto& img = art[name];
            // An empty source, which is the default, stands for the whole image.
            const auto src = source.isEmpty() ? img.getBounds() : source;
            const juce::Rectangle<int> area (at.x, at.y, src.getWidth() * zoom, src.getHeight() * zoom);
            checker (area);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImage (img, area.getX(), area.getY(), area.getWidth(), area.getHeight(), src.getX(), src.getY(), src.getWidth(), src.getHeight());
            g.setColour (palette::ink);
            g.setFont (mono (11.0f));
            g.drawText (name, area.getX(), area.getBottom() + 2, 200, 13, juce::Justification::left);
            g.drawText (juce::String (img.getWidth()) + "x" + juce::String (img.getHeight())
                            + (zoom > 1 ? " (x" + juce::String (zoom) + ")" : ""),
                        area.getX(), area.getBottom() + 15, 200, 13, juce::Justification::left);
        };

        // Halving needs smoothing, since the low quality used for the enlarged cells would drop
        // pixels. The cells set their own quality, so this holds for the background alone. Its
        // height of 307.5 is rounded up to 308.
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (art[images::background], 10, 10, 435, 308, 0, 0, 870, 615);
        g.setColour (palette::ink);
        g.setFont (mono (12.0f));
        g.drawText ("background 870x615 (x0.5)", 10, 320, 300, 14, juce::Justification::left);
        cell (images::displayOverlay, { 460, 10 }, 1);
        cell (images::bandSlider, { 460, 225 }, 2);
        cell (images::intervalSelected, { 930, 10 }, 1);
        cell (images::modeSelected, { 1150, 10 }, 1);
        cell (images::productLogo, { 460, 285 }, 2);
        for (int i = 0; i < 3; ++i)
        {
            cell (images::makerLogo[(size_t) i], { 780, 285 + 62 * i }, 3);
            cell (images::sizeButton[(size_t) i], { 1040 + 110 * i, 285 }, 3);
            cell (images::manualButton[(size_t) i], { 1040 + 110 * i, 380 }, 3);
        }
        for (int i = 0; i < 6; ++i)
            cell (images::bandSolo[(size_t) i], { 10 + 115 * i, 390 }, 5);

        // Knob frames 0, 10, 25, 50, 75, 90, 100 at full size, over the panel.
        const auto& strip = art[images::knobStrip];
        const int frames[] { 0, 10, 25, 50, 75, 90, 100 };
        for (int i = 0; i < 7; ++i)
        {
            const juce::Rectangle<int> area (10 + 100 * i, 500, 85, 85);
            // The frames are transparent around the knob, so a patch of panel goes underneath
            // first. The same patch, from the fade-in knob, serves for all seven.
            g.drawImage (art[images::background], area.getX(), area.getY(), 85, 85, layout::fadeInKnob.getX(), layout::fadeInKnob.getY(), 85, 85);
            drawFrame (g, strip, frames[i], area);
            g.setColour (palette::ink);
            // No font is set from here on: the text keeps the height of 11 that the last cell left
            // behind.
            g.drawText ("frame " + juce::String (frames[i]), area.getX(), area.getBottom() + 2, 90, 14, juce::Justification::left);
        }
        g.drawText ("knob-strip 85x8585, 101 frames", 10, 602, 300, 14, juce::Justification::left);
        // One knob enlarged four times.
        {
            const juce::Rectangle<int> area (1040, 480, 340, 340);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImage (art[images::background], area.getX(), area.getY(), 340, 340, layout::fadeInKnob.getX(), layout::fadeInKnob.getY(), 85, 85);
            g.drawImage (brivane::artwork::filmstripFrame (strip, layout::knobFrames, 62), area.toFloat());
            g.drawText ("frame 62 (x4)", area.getX(), area.getBottom() + 2, 200, 14, juce::Justification::left);
        }

        // Power button: off, on, hovered, pressed (glowing), over the display's socket.
        for (int i = 0; i < 4; ++i)
        {
            const juce::Rectangle<int> area (10 + 140 * i, 650, 120, 120);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            // powerStates draws all four pictures again on each turn. The temporary array lives
            // until this call ends, so using one of its images directly is fine.
            g.drawImage (powerStates (art)[(size_t) i], area.toFloat());
            g.setColour (palette::ink);
            g.drawText (juce::String ("power ") + powerStateNames[i] + " (x3)", area.getX(), area.getBottom() + 2, 140, 14, juce::Justification::left);
        }
        // The icon itself, large, with its bounds.
        {
            const juce::Rectangle<float> area (600.0f, 650.0f, 120.0f, 120.0f);
            auto icon = art.powerIcon;
            const auto bounds = icon.getBounds();
            g.setColour (juce::Colour (0xffd0d3d8));
            g.drawRect (area, 1.0f);
            g.setColour (palette::ink);
            // The fit keeps the icon's proportions, so a shape that is not square leaves part of
            // the frame empty. The printed size is that of the unscaled outline, 24.00x24.00 for
            // the one from makePowerIcon.
            g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
            g.drawText ("power icon " + juce::String (bounds.getWidth(), 2) + "x" + juce::String (bounds.getHeight(), 2),
                        600, 772, 200, 14, juce::Justification::left);
        }
        return image;
    }
}

// Returns 2 for wrong arguments, 1 for incomplete artwork or failed output, and 0 when the
// previews are written.
int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <artwork folder> <preview folder>\n", argv[0]);
        return 2;
    }
    // Declared before the artwork and the output folder, so JUCE is set up before they use it and
    // shut down after they are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    const Artwork art (juce::File (juce::String::fromUTF8 (argv[1])));
    // Stopping here keeps the drawing code from meeting invalid images, and comes before the
    // output folder is opened.
    if (! art.complete())
    {
        std::fprintf (stderr, "the artwork in %s is incomplete\n", argv[1]);
        return 1;
    }
    brivane::artwork::OutputFolder out (juce::File (juce::String::fromUTF8 (argv[2])));

    ViewState on, off;
    off.powerOn = false;
    off.loop = 2;
    off.mode = 0;
    off.knobFrames = { 20, 55, 100, 0 };
    off.bandSolo = true;
    off.help = "Engages and disengages the pitch shifting effect.";

    // Kept in a variable because most of the details below are cut from it. Their rectangles are
    // in pixels of this full-size view and must follow when the layout moves.
    const auto full = view (art, on, 1.0f);
    out.writePng ("view.png", full);
    out.writePng ("view-off.png", view (art, off, 1.0f));
    out.writePng ("view-medium.png", view (art, on, 0.9f));
    out.writePng ("view-small.png", view (art, on, 0.8f));
    out.writePng ("view-small-off.png", view (art, off, 0.8f));
    out.writePng ("sheet.png", sheet (art));
    out.writePng ("detail-header.png", brivane::artwork::enlarged (full, { 0, 0, 300, 62 }, 3));
    out.writePng ("detail-toolbar.png", brivane::artwork::enlarged (full, { 780, 5, 85, 45 }, 4));
    out.writePng ("detail-fade-in.png", brivane::artwork::enlarged (full, { 50, 225, 175, 130 }, 3));
    out.writePng ("detail-tabs.png", brivane::artwork::enlarged (full, { 80, 110, 300, 80 }, 3));
    out.writePng ("detail-display.png", brivane::artwork::enlarged (full, { 200, 200, 470, 185 }, 2));
    out.writePng ("detail-band.png", brivane::artwork::enlarged (full, { 270, 395, 330, 135 }, 3));
    out.writePng ("detail-band-off.png", brivane::artwork::enlarged (view (art, off, 1.0f), { 270, 395, 330, 135 }, 3));
    out.writePng ("detail-power.png", powerDetail (art));
    out.writePng ("detail-footer.png", brivane::artwork::enlarged (full, { 0, 530, 870, 85 }, 2));
    // The single writes are not checked above; a failure shows up here, after the remaining
    // pictures have been tried.
    return out.succeeded() ? 0 : 1;
}
