#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

// Drawing helpers of the artwork generators. Every helper takes its sizes and colours as
// arguments, so a product's look is a list of calls. Conventions:
// - light comes from the top left: shadows fall to the bottom right, bevels are lit on
//   their top-left edges;
// - angles are radians clockwise from 12 o'clock (JUCE's arc convention);
// - nothing reads the clock, the locale or an unseeded random source, so a generator
//   writes the same bytes on every run.
namespace brivane::artwork
{
    //==============================================================================
    // Output

    // The image as PNG through juce::PNGImageFormat: RGB images without alpha, ARGB with.
    juce::MemoryBlock pngBytes (const juce::Image& image);

    class SvgDocument;

    // A generator's output folder. Files whose bytes did not change are left alone, so
    // nothing downstream rebuilds; failures are reported on stderr and remembered.
    class OutputFolder
    {
    public:
        explicit OutputFolder (const juce::File& folder);

        void write (const juce::String& fileName, const juce::MemoryBlock& bytes);
        void writePng (const juce::String& fileName, const juce::Image& image);
        void writeSvg (const juce::String& fileName, const SvgDocument& document);

        bool succeeded() const noexcept { return ok; }

    private:
        juce::File folder;
        bool ok = true;
    };

    //==============================================================================
    // Geometry

    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle);

    juce::Path circle (juce::Point<float> centre, float radius);

    // A filled ring between two radii.
    juce::Path annulus (juce::Point<float> centre, float outerRadius, float innerRadius);

    // The outline of an arc stroked `thickness` wide around `radius`, round-capped or flat.
    juce::Path arc (juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                    float thickness, bool roundCaps = true);

    // A straight stroke from a to b as a filled outline, round-capped or flat.
    juce::Path line (juce::Point<float> a, juce::Point<float> b, float thickness, bool roundCaps = true);

    // The same outline traced backwards: added to a shape, it cuts a hole under non-zero
    // filling (what SVG readers assume unless told otherwise).
    juce::Path reversed (const juce::Path& shape);

    //==============================================================================
    // Light from the top left

    // Linear gradient across `area` along the light: `lit` at the top-left corner,
    // `shaded` at the bottom-right one.
    juce::ColourGradient litGradient (juce::Rectangle<float> area, juce::Colour lit, juce::Colour shaded);

    // Radial gradient for a dome or a turned surface of `radius` around `centre`: the
    // highlight sits towards the light, `edge` at the rim.
    juce::ColourGradient domeGradient (juce::Point<float> centre, float radius,
                                       juce::Colour highlight, juce::Colour body, juce::Colour edge);

    // Fills `shape` with a colour that depends on the angle about `centre` (radians clockwise
    // from 12 o'clock): turned or brushed metal, facets lit by angle. Computed per pixel, so
    // there are no seams.
    void fillConic (juce::Graphics& g, const juce::Path& shape, juce::Point<float> centre,
                    const std::function<juce::Colour (float angle)>& colourAt);

    // How much a surface facing `angle` (clockwise from 12 o'clock) faces the light: 1
    // towards the top left, 0 away from it, following the cosine.
    float facingLight (float angle);

    //==============================================================================
    // Soft edges: shadows, glows and bevels from blurred coverage masks

    // Anti-aliased coverage of `shape` over `area` (single-channel image of area's size).
    juce::Image coverageMask (const juce::Path& shape, juce::Rectangle<int> area);

    // Gaussian blur (three box passes each way) of a single-channel image; outside is empty.
    void blurMask (juce::Image& mask, float sigma);

    // Soft drop shadow of `shape`, moved by `offset` and blurred by `sigma`.
    void drawShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float sigma,
                     juce::Point<float> offset);

    // Soft light around (and over) `shape`.
    void drawGlow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float sigma);

    // Shadow that the rim of a hollow `shape` casts inside it, moved by `offset`.
    void drawInnerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float sigma,
                          juce::Point<float> offset);

    // Soft bevel inside `shape`: `highlight` along the edges facing the light and `shade`
    // along the others; a raised shape with `depth` > 0, a recessed one with `depth` < 0.
    void drawBevel (juce::Graphics& g, const juce::Path& shape, float depth, float sigma,
                    juce::Colour highlight, juce::Colour shade);

    // A rounded well sunk into the surface: filled, shaded inside from the top left by a rim
    // shadow of `shadowAlpha` and `sigma`, with a light lip along its bottom-right edge.
    void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour fill,
                     float shadowAlpha, float sigma);

    //==============================================================================
    // Texture (seeded: the same seed gives the same grain)

    // Fine monochrome grain of about `levels` 8-bit steps (standard deviation).
    void addGrain (juce::Image& image, juce::Rectangle<int> area, float levels, std::uint64_t seed);

    // Soft blotches of `cellSize` pixels, up to about `levels` steps: uneven paint or wear.
    void addMottle (juce::Image& image, juce::Rectangle<int> area, float cellSize, float levels,
                    std::uint64_t seed);

    // Horizontal streaks of about `levels` steps: brushed metal.
    void addBrushing (juce::Image& image, juce::Rectangle<int> area, float levels, std::uint64_t seed);

    //==============================================================================
    // Filmstrips

    // Frames of frameWidth x frameHeight stacked from the top (frame 0 first), each drawn
    // on its own transparent canvas by drawFrame (graphics, frameIndex).
    juce::Image filmstrip (int frames, int frameWidth, int frameHeight,
                           const std::function<void (juce::Graphics&, int)>& drawFrame);

    // Frame k of a vertical filmstrip.
    juce::Image filmstripFrame (const juce::Image& strip, int frames, int index);

    //==============================================================================
    // Text

    juce::Typeface::Ptr typefaceFromData (const void* data, int size);

    // The glyph outlines of `text` with the centre of their ink at `centre`.
    juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> centre);

    // Draws `text` with its baseline at `baseline`.y, aligned on baseline.x by `justification`
    // (left, centred or right).
    void drawTextAt (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                     juce::Point<float> baseline, juce::Justification justification);

    //==============================================================================
    // SVG

    // One-colour SVG drawing in the form JUCE 7.0.5 reads: a view box from 0, 0 with width
    // and height equal to it, the colour as the class rule `.a` in a style sheet before the
    // shapes (JUCE looks only at class selectors of a sheet met earlier and fills anything
    // else black), every shape of class "a". Numbers have at most two decimals; the text
    // is 7-bit ASCII.
    class SvgDocument
    {
    public:
        SvgDocument (float width, float height, juce::Colour fill);

        // Even-odd paths keep their rule (fill-rule="evenodd"); JUCE's default is non-zero.
        SvgDocument& path (const juce::Path& shape);
        SvgDocument& circle (juce::Point<float> centre, float radius);
        SvgDocument& rect (juce::Rectangle<float> area, float cornerRadius = 0.0f);
        SvgDocument& polygon (const std::vector<juce::Point<float>>& points);

        juce::String text() const;
        juce::MemoryBlock bytes() const;

    private:
        float width, height;
        juce::Colour fill;
        juce::StringArray shapes;
    };

    // Decimal text of v with at most `decimals` decimals and no trailing zeros, whatever
    // the locale.
    juce::String svgNumber (double v, int decimals = 2);

    // Path data with absolute commands M, L, Q, C and Z.
    juce::String svgPathData (const juce::Path& shape);

    //==============================================================================
    // Shapes measured per pixel: edges anti-aliased from exact distances, so the same shape
    // drawn in two images (an arc in a knob strip, its track in a background) agrees to the
    // pixel, and mirrored shapes come out mirrored.

    // Where a point lies against the centre line of an arc of `radius` around `centre` from
    // `fromAngle` to `toAngle` (radians clockwise from 12 o'clock, either order, within -pi..pi).
    struct ArcDistance
    {
        double fromLine = 0;   // distance from the centre line, its ends rounded
        double fromEnd = 0;    // along the arc back from the `toAngle` end (0 beyond that end)
        double angle = 0;      // of the point about the centre, -pi .. pi
    };

    ArcDistance measureArc (juce::Point<double> centre, double radius, double fromAngle, double toAngle,
                            juce::Point<double> point);

    // Coverage of a pixel whose centre lies `distance` from the centre line of a stroke
    // `halfWidth` to either side: a ramp one pixel wide across the edge.
    float strokeCoverage (double distance, double halfWidth);

    //==============================================================================
    // Previews

    // `part` of an image enlarged `zoom` times, pixel for pixel, to judge edges and small print.
    juce::Image enlarged (const juce::Image& image, juce::Rectangle<int> part, int zoom);

    //==============================================================================
    // Work

    // Runs body (0) .. body (count - 1) on a few threads and waits for them; the bodies must
    // not write to anything in common (distinct images, or distinct rows of one image through
    // an Image::BitmapData made before: making one notifies the image's listeners, unguarded).
    void forEachInParallel (int count, const std::function<void (int)>& body);
}
