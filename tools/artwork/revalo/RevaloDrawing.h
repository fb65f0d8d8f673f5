#pragma once

#include <products/revalo/editor/RevaloArtwork.h>
#include <products/revalo/editor/RevaloLayout.h>
#include <tools/artwork/ArtworkKit.h>

#include <vector>

// The Revalo generator's pictures: a light cool-grey panel lit from the top left, graphite
// knobs with satin caps and a violet value arc, a dark display window, segmented channels
// for the interval and mode tabs, and lettering drawn as our own monoline shapes (no font).
namespace revalo::artwork
{
    namespace palette
    {
        // The captions and help line (drawn by the editor's labels) and the tab captions.
        const juce::Colour ink { 0xff2b2d34 }, tabInkOff { 0xff6e7385 }, tabInkOn { 0xff24252b };

        const juce::Colour panelLit { 0xffeceef2 }, panel { 0xffe2e5ea }, panelShaded { 0xffd3d7de };
        const juce::Colour channel { 0xffd5d9e0 }, footer { 0xffd9dde3 };
        const juce::Colour keyLit { 0xfffcfcfd }, keyShaded { 0xffeceef2 };
        const juce::Colour glyph { 0xff5a5f6c };
        const juce::Colour groove { 0xffa9afba }, grooveDark { 0xff23252c };

        const juce::Colour glassTop { 0xff1d2028 }, glassBottom { 0xff121419 }, socket { 0xff0b0c10 };
        const juce::Colour bezel { 0xffc9cdd5 };

        const juce::Colour graphiteLit { 0xff4f535d }, graphite { 0xff2d3038 }, graphiteEdge { 0xff15171b };
        const juce::Colour satinLit { 0xfff7f8fa }, satin { 0xffd5d9df }, satinShaded { 0xffa3a9b3 };
        const juce::Colour pointer { 0xff24252b };

        // The waveform's violet (0xff9a22b5) leads the accents.
        const juce::Colour violet { 0xff9a22b5 }, violetLit { 0xffc877e3 }, violetDeep { 0xff6a1783 };
        const juce::Colour teal { 0xff9ecbc7 }, tealCore { 0xffe4f6f4 };
    }

    enum class ButtonState { normal, over, down };

    //==============================================================================
    // Lettering: monoline capitals with round ends, drawn from their centre lines.
    struct Lettering
    {
        float capHeight;   // outer height of a capital, pixels
        float stroke;      // line width, pixels
        float tracking;    // space between two letters' ink, pixels
    };

    // Stroke outlines of `text` (capitals B, E, I, L, N, O, R, V, A and spaces) with the top
    // left of the first capital's ink at `topLeft`; one outline per stroke, so fill them
    // through a coverage mask (they overlap).
    std::vector<juce::Path> lettering (const juce::String& text, juce::Point<float> topLeft, const Lettering& style);

    // Width of the ink of `text`.
    float letteringWidth (const juce::String& text, const Lettering& style);

    //==============================================================================
    juce::Image makeBackground();
    juce::Image makeDisplayOverlay();
    juce::Image makeKnobStrip();
    juce::Image makeBandSlider();
    juce::Image makeBandSolo (bool on, ButtonState state);
    juce::Image makeSelectedTab (bool mode);
    juce::Image makeMakerLogo (ButtonState state);
    juce::Image makeProductLogo();
    juce::Image makeSizeButton (ButtonState state);
    juce::Image makeManualButton (ButtonState state);

    // The power icon: one closed, filled outline with square bounds (0, 0, 24, 24).
    juce::Path makePowerIcon();

    // Every image by name, in the order of images::all.
    struct NamedImage
    {
        const char* name;
        juce::Image image;
    };
    std::vector<NamedImage> makeImages();

    //==============================================================================
    // Shared by the pictures.
    inline juce::Colour black (float alpha) { return juce::Colours::black.withAlpha (alpha); }
    inline juce::Colour white (float alpha) { return juce::Colours::white.withAlpha (alpha); }

    inline juce::Path roundedRect (juce::Rectangle<float> area, float radius)
    {
        juce::Path p;
        p.addRoundedRectangle (area, radius);
        return p;
    }

    // Many outlines filled as one shape (a coverage mask, so overlaps do not cancel).
    juce::Image unionMask (const std::vector<juce::Path>& shapes, juce::Rectangle<int> area);
    void fillUnion (juce::Graphics& g, const std::vector<juce::Path>& shapes, juce::Colour colour);
}
