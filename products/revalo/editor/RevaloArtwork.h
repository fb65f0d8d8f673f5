#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The main view's built-in pictures, drawn at build time by tools/artwork/revalo: 22 PNG
// images looked up by name, and the power icon as JUCE path data. Where each one goes is in
// RevaloLayout.h.
namespace revalo
{
    namespace images
    {
        // Image names (the embedded file of each is <name>.png).
        inline constexpr const char* background = "background";               // 870 x 615, opaque RGB
        inline constexpr const char* displayOverlay = "display-overlay";      // 452 x 172, the display's standby face
        inline constexpr const char* knobStrip = "knob-strip";                // 85 x 8585: 101 frames, frame 0 = minimum
        inline constexpr const char* bandSlider = "band-slider";              // 304 x 9, kept by the band slider's look
        inline constexpr const char* intervalSelected = "interval-selected";  // 202 x 179
        inline constexpr const char* modeSelected = "mode-selected";          // 192 x 187
        inline constexpr const char* productLogo = "product-logo";            // 143 x 25

        // 13 x 11 each, in the order the band-solo button takes them.
        inline constexpr std::array<const char*, 6> bandSolo {
            "band-solo-on-normal", "band-solo-on-over", "band-solo-on-down",
            "band-solo-off-normal", "band-solo-off-over", "band-solo-off-down",
        };
        // Normal, over and down: 72 x 11 each, then 20 x 20 each.
        inline constexpr std::array<const char*, 3> makerLogo { "maker-logo-normal", "maker-logo-over", "maker-logo-down" };
        inline constexpr std::array<const char*, 3> sizeButton { "size-normal", "size-over", "size-down" };
        inline constexpr std::array<const char*, 3> manualButton { "manual-normal", "manual-over", "manual-down" };

        constexpr int numImages = 22;
        inline constexpr std::array<const char*, numImages> all {
            background, displayOverlay, knobStrip, bandSlider,
            bandSolo[0], bandSolo[1], bandSolo[2], bandSolo[3], bandSolo[4], bandSolo[5],
            intervalSelected, modeSelected,
            makerLogo[0], makerLogo[1], makerLogo[2], productLogo,
            sizeButton[0], sizeButton[1], sizeButton[2],
            manualButton[0], manualButton[1], manualButton[2],
        };

        // The power icon's embedded file: juce::Path::writePathToStream data of one closed,
        // filled outline with square bounds.
        inline constexpr const char* powerIconFile = "power-icon.path";
    }

    struct EmbeddedFile
    {
        const void* data = nullptr;
        int size = 0;
    };

    // The PNG bytes of the image `name` (one of images::all), or an empty file for
    // any other name. The bytes live as long as the program's code (e.g. for the image
    // loader's registration of the knob strip).
    EmbeddedFile getArtworkFile (const juce::String& name);

    // The image `name` decoded (shared through JUCE's image cache), or a null image for an
    // unknown name.
    juce::Image getArtworkImage (const juce::String& name);

    // The power icon's path data, and the icon loaded from it (for GlowButton::shape).
    EmbeddedFile getPowerIconData();
    juce::Path getPowerIcon();
}
