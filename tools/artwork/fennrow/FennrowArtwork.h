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
        // Fixed by the editor's texts and icons.
        const juce::Colour text { 0xff3f3f3f };
        const juce::Colour menuBackground { 0xff202122 };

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

    // The central illustration: its size and where the editor's viewer puts its origin
    // (centred in 284, 142, 408 x 319).
    constexpr float illustrationWidth = 406.0f, illustrationHeight = 318.1f;
    const juce::Point<float> illustrationOrigin { 284.0f + 0.5f * (408.0f - illustrationWidth),
                                                  142.0f + 0.5f * (319.0f - illustrationHeight) };

    // Printed lines of the panel, as wide as the side sections' engraving: the corners of
    // the dial's frame in the illustration's coordinates, and a section outline.
    constexpr float panelLineWidth = 2.0f, panelCornerRadius = 12.0f;
    juce::Path dialFrameCorners();

    juce::Image makeBackground (const Fonts& fonts);
    juce::Image makeKnobStrip (bool large);
    juce::Image makeModeSwitch (bool on);
    juce::Image makeFilterKey (bool on, int mouseColumns);

    std::vector<std::pair<juce::String, brivane::artwork::SvgDocument>> makeDrawings (const Fonts& fonts);
}
