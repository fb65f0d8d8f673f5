#pragma once

#include "FennrowArtworkGeometry.h"

#include <tools/artwork/ArtworkKit.h>

#include <InterFonts.h>

#include <utility>
#include <vector>

// The Fennrow generator's pictures: one warm vintage set of materials (cream painted
// metal, a charcoal top strip, dark bakelite knobs with cream pointers, ivory keys, amber
// lamps), lit from the top left.
namespace fennrow::artwork
{
    namespace palette
    {
        // The editor's dark text; the top strip stays darker than its menus (0xff202122 is
        // close), so the light icons and the grey preset name read on both.
        const juce::Colour text { 0xff3f3f3f };

        const juce::Colour creamLit { 0xffeee5d0 }, cream { 0xffe6dcc4 }, creamShaded { 0xffd8ccb0 };
        const juce::Colour ivory { 0xfff4eddc }, ivoryShaded { 0xffdcd1b9 };
        const juce::Colour charcoalLit { 0xff33312e }, charcoal { 0xff262422 }, charcoalShaded { 0xff1b1a19 };
        const juce::Colour displayGlass { 0xff141414 };
        const juce::Colour bakeliteLit { 0xff4a4039 }, bakelite { 0xff221d1a }, bakeliteEdge { 0xff0e0c0b };
        const juce::Colour pointerCream { 0xfff1e7cd };
        const juce::Colour amber { 0xffffb43c }, amberCore { 0xffffe2a0 }, amberGlow { 0xffff9414 };
        const juce::Colour amberDark { 0xff4a2e12 };
        const juce::Colour groove { 0xff463e36 };
        const juce::Colour nickelLit { 0xfff2f0ea }, nickel { 0xffaaa69e }, nickelShaded { 0xff5d5a55 };
        const juce::Colour shadow { 0xff000000 };
    }

    // The editor's faces, from the same font data the plug-in embeds.
    struct Fonts
    {
        juce::Font light { brivane::artwork::typefaceFromData (InterFonts::InterDisplayLight_otf,
                                                               InterFonts::InterDisplayLight_otfSize) };
        juce::Font regular { brivane::artwork::typefaceFromData (InterFonts::InterDisplayRegular_otf,
                                                                 InterFonts::InterDisplayRegular_otfSize) };
    };

    // The central illustration: its size and where the editor's viewer, which centres it,
    // puts its origin in the view.
    constexpr float illustrationWidth = 406.0f, illustrationHeight = 318.1f;
    const juce::Point<float> illustrationOrigin =
        place::illustrationViewer.toFloat().getCentre() - juce::Point<float> { 0.5f * illustrationWidth, 0.5f * illustrationHeight };

    // Lines printed on the panel: 2 pixels wide (1.5 at the Small size), rounded corners.
    constexpr float panelLineWidth = 2.0f, panelCornerRadius = 12.0f;

    // The corners of the frame around the dial, in the illustration's coordinates: the
    // illustration prints them, the background adds their light edge.
    juce::Path dialFrameCorners();

    juce::Image makeBackground (const Fonts& fonts);
    juce::Image makeKnobStrip (bool large);
    juce::Image makeModeSwitch (bool on);
    juce::Image makeFilterKey (bool on, int mouseColumns);

    std::vector<std::pair<juce::String, brivane::artwork::SvgDocument>> makeDrawings (const Fonts& fonts);
}
