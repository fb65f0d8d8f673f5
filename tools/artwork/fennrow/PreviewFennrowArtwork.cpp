// Composes the Fennrow view from the generated files as the editor places them (background,
// pictures at their final bounds, drawings, captions in their fonts and colours, frame 30
// of each knob), at 978 x 615 and at 0.75, and a sheet of knob frames, so the artwork can
// be judged before the editor exists.
#include "FennrowArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <map>

using namespace fennrow::artwork;

namespace
{
    const juce::Colour tooltipColour { 0xff595858 }, menuText { 0xff7f8488 };

    // Holds the generated files of one folder. The constructor reports no failure: a file that
    // can't be read leaves an invalid image, a missing map entry or a null drawing, and complete()
    // looks for these. The draw methods use drawings.at (name) unchecked, so call them only after
    // complete() has returned true, as main does.
    struct Artwork
    {
        explicit Artwork (const juce::File& folder)
        {
            // An image's id is its place in imageFileNames, the same index that the generator
            // wrote it under.
            for (int id = 0; id < numImages; ++id)
                images[id] = juce::ImageFileFormat::loadFrom (folder.getChildFile (imageFileNames[id]));
            for (const auto* name : drawingNames)
                if (auto xml = juce::XmlDocument::parse (folder.getChildFile (juce::String (name) + ".svg")))
                    drawings[name] = juce::Drawable::createFromSVG (*xml);
        }

        bool complete() const
        {
            for (const auto& image : images)
                if (! image.isValid())
                    return false;
            for (const auto* name : drawingNames)
                if (drawings.count (name) == 0 || drawings.at (name) == nullptr)
                    return false;
            return true;
        }

        // A toggle or combo draws its picture unscaled from its top-left corner.
        void drawAt (juce::Graphics& g, const char* name, juce::Point<int> topLeft) const
        {
            drawings.at (name)->draw (g, 1.0f, juce::AffineTransform::translation (topLeft.toFloat()));
        }

        // Buttons and the viewer centre theirs by its extent.
        void drawCentred (juce::Graphics& g, const char* name, juce::Rectangle<int> bounds) const
        {
            const auto& d = *drawings.at (name);
            const auto extent = d.getDrawableBounds();
            // Moves the middle of the drawing's own extent onto the middle of bounds, without
            // scaling. For bounds { 914, 8, 12, 7 } the target is (920, 11.5), so an extent
            // centred on (6, 3.5) is shifted by (914, 8).
            d.draw (g, 1.0f, juce::AffineTransform::translation (bounds.toFloat().getCentre() - extent.getCentre()));
        }

        // Indexed as in the generator. From 3 up, odd numbers are the off pictures and even ones
        // the on pictures.
        juce::Image images[numImages];
        std::map<juce::String, std::unique_ptr<juce::Drawable>> drawings;
    };

    void text (juce::Graphics& g, const juce::Font& font, juce::Colour colour, const juce::String& s,
               juce::Rectangle<int> area, juce::Justification justification)
    {
        g.setFont (font);
        g.setColour (colour);
        // Allows two lines, so a text too wide for its area is wrapped before it is squeezed.
        g.drawFittedText (s, area, justification, 2);
    }

    void drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, juce::Point<int> topLeft)
    {
        // The strip has to be split by the same knobFrames it was made with, or the cut would fall
        // between frames.
        g.drawImageAt (brivane::artwork::filmstripFrame (strip, knobFrames, frame), topLeft.x, topLeft.y);
    }

    // The view in the editor's stacking order, with some switches and keys on.
    void drawView (juce::Graphics& g, const Artwork& art, const Fonts& fonts)
    {
        // withPointHeight returns a new font, so neither the sizes asked for here nor the kerning
        // set on the title below alters the shared one.
        const auto regular = [&] (float points) { return fonts.regular.withPointHeight (points); };
        const auto& images = art.images;
        const int frame = 30;

        // The background goes first because it is opaque and would cover whatever was drawn before
        // it.
        g.drawImage (images[0], { 0.0f, 0.0f, (float) viewWidth, (float) viewHeight }, juce::RectanglePlacement::stretchToFit);

        // Top strip: settings, file menu, preset name and arrows, bypass and logo.
        art.drawAt (g, "bars-normal", { 725, 9 });
        text (g, regular (14.0f), menuText, "Default", { 790, 5, 135, 30 }, juce::Justification::centredLeft);
        art.drawAt (g, "file-normal", { 755, 9 });
        art.drawCentred (g, "chevron-up-normal", { 914, 8, 12, 7 });
        art.drawCentred (g, "chevron-down-normal", { 914, 23, 12, 7 });
        art.drawAt (g, "power-off", { 50, 8 });
        art.drawCentred (g, "logo-normal", { 78, 9, 41, 22 });

        auto title = regular (30.0f);
        title.setExtraKerningFactor (0.05f);
        // The area is centred on x 389 + 200 / 2 = 489, the middle of the 978 pixel view.
        text (g, title, palette::text, "FENNROW", { 389, 65, 200, 30 }, juce::Justification::centred);
        text (g, regular (13.0f), palette::text, "VINTAGE PLUGIN", { 389, 90, 200, 30 }, juce::Justification::centred);

        text (g, regular (14.0f), palette::text, "Saturation", { 132, 132, 120, 18 }, juce::Justification::centred);
        drawFrame (g, images[1], frame, place::saturationKnob);
        // Image 4 is the on state and image 3 the off state, so this view has saturation and
        // chorus on, movement and noise off.
        g.drawImageAt (images[4], place::saturationSwitch.x, place::saturationSwitch.y);
        text (g, regular (14.0f), palette::text, "Movement", { 132, 328, 120, 18 }, juce::Justification::centred);
        drawFrame (g, images[1], frame, place::movementKnob);
        g.drawImageAt (images[3], place::movementSwitch.x, place::movementSwitch.y);

        art.drawCentred (g, "illustration", place::illustrationViewer);
        // Has to follow the illustration, so that the knob lies on top of the dial.
        drawFrame (g, images[2], frame, place::largeKnob);
        text (g, regular (14.0f), palette::text, "Resample Freq", { 339, 457, 300, 52 }, juce::Justification::centred);

        g.drawImageAt (images[6], place::preKey.x, place::preKey.y);
        // The label's middle, 387 + 85 / 2 = 429.5, should agree with the middle of the key cap,
        // which is 42.5 from the left of the key's picture.
        text (g, regular (10.0f), palette::text, "PRE", { 387, 522, 85, 25 }, juce::Justification::centred);
        g.drawImageAt (images[7], place::postKey.x, place::postKey.y);
        text (g, regular (10.0f), palette::text, "POST", { 447, 522, 85, 25 }, juce::Justification::centred);
        // This key has no picture of its own and borrows the pre key's off state, so the columns
        // cut for that one must suit this place too.
        g.drawImageAt (images[5], place::highPassKey.x, place::highPassKey.y);
        art.drawAt (g, "high-pass", place::highPassMark);

        drawFrame (g, images[1], frame, place::noiseKnob);
        text (g, regular (14.0f), palette::text, "Cassette 1", place::noiseSourceBox, juce::Justification::centred);
        art.drawCentred (g, "arrow-left-normal", { 722, 136, 6, 11 });
        art.drawCentred (g, "arrow-right-normal", { 843, 136, 6, 11 });
        g.drawImageAt (images[3], place::noiseSwitch.x, place::noiseSwitch.y);
        text (g, regular (14.0f), palette::text, "Chorus", { 726, 328, 120, 18 }, juce::Justification::centred);
        drawFrame (g, images[1], frame, place::chorusKnob);
        g.drawImageAt (images[4], place::chorusSwitch.x, place::chorusSwitch.y);

        text (g, regular (14.0f), tooltipColour, "Sets the amount of the saturation effect", { 0, 560, 978, 50 },
              juce::Justification::centred);
    }

    juce::Image view (const Artwork& art, const Fonts& fonts, float scale)
    {
        // The casts round down: at 0.75 a view of 978 x 615 gives 733 x 461.
        juce::Image image (juce::Image::RGB, (int) ((float) viewWidth * scale), (int) ((float) viewHeight * scale), true);
        juce::Graphics g (image);
        // Set before drawing, so drawView can keep to full-size coordinates at either scale, and
        // drawings and text are rendered at the target size instead of being shrunk as pixels.
        g.addTransform (juce::AffineTransform::scale (scale));
        drawView (g, art, fonts);
        return image;
    }

    // Frames 0, 25, 50, 75 and 100 of both knobs on the panel colour.
    juce::Image frameSheet (const Artwork& art)
    {
        const int gap = 20, columns = 5;
        // One gap before the first column and one after each, so both sides have the same margin;
        // the height is built the same way for the two rows.
        const int width = gap + columns * (largeKnobSize + gap);
        const int height = gap + knobSize + gap + largeKnobSize + gap;
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (palette::cream);
        g.fillAll();
        for (int i = 0; i < columns; ++i)
        {
            const int x = gap + i * (largeKnobSize + gap);
            // The small knob is centred over the large one in its column. The frame number is 25 *
            // i, so the last column asks for frame 100 and the strips must hold at least 101
            // frames.
            drawFrame (g, art.images[1], 25 * i, { x + (largeKnobSize - knobSize) / 2, gap });
            drawFrame (g, art.images[2], 25 * i, { x, 2 * gap + knobSize });
        }
        return image;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <artwork folder> <preview folder>\n", argv[0]);
        return 2;
    }
    // Declared first so that it outlives the images, drawables and fonts below, which rely on JUCE
    // being initialised.
    juce::ScopedJuceInitialiser_GUI juce;
    const Artwork art (juce::File (juce::String::fromUTF8 (argv[1])));
    // Stops before anything is drawn, since the draw methods count on each drawing being present.
    if (! art.complete())
    {
        std::fprintf (stderr, "the artwork in %s is incomplete\n", argv[1]);
        return 1;
    }
    const Fonts fonts;
    brivane::artwork::OutputFolder out (juce::File (juce::String::fromUTF8 (argv[2])));
    // At scale 1 one view unit is one pixel, so the details below can be cut from this image in
    // view coordinates; the rectangles have to stay within the view. The preset bar's, for
    // example, ends at 700 + 278 = 978, right at the edge.
    const auto full = view (art, fonts, 1.0f);
    out.writePng ("view.png", full);
    out.writePng ("detail-top-strip.png", brivane::artwork::enlarged (full, { 0, 0, 250, 45 }, 3));
    out.writePng ("detail-preset-bar.png", brivane::artwork::enlarged (full, { 700, 0, 278, 45 }, 3));
    out.writePng ("detail-left-column.png", brivane::artwork::enlarged (full, { 100, 110, 185, 420 }, 2));
    out.writePng ("detail-right-column.png", brivane::artwork::enlarged (full, { 695, 95, 185, 435 }, 2));
    out.writePng ("detail-dial.png", brivane::artwork::enlarged (full, { 324, 140, 330, 330 }, 2));
    out.writePng ("detail-keys.png", brivane::artwork::enlarged (full, { 380, 470, 200, 90 }, 3));
    // Drawn anew at the smaller scale, not reduced from full, to show how thin lines and small
    // text come out there.
    out.writePng ("view-small.png", view (art, fonts, 0.75f));
    out.writePng ("knob-frames.png", frameSheet (art));
    // Gives 1 if writing failed, the same code as for incomplete artwork; only the latter also
    // prints a message here.
    return out.succeeded() ? 0 : 1;
}
