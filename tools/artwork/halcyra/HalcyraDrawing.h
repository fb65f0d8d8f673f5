#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

// The reverb editor's images: a dark face with green, red and purple colour sets, drawn from
// the layout in HalcyraArtworkLayout.h.
namespace halcyra::artwork
{
    struct NamedImage
    {
        std::string fileName;
        juce::Image image;
    };

    // The 37 images the editor embeds, in the order of their keys.
    std::vector<NamedImage> makeImages();

    // The PNG files of the images, in their order (encoded in parallel).
    std::vector<juce::MemoryBlock> pngFiles (const std::vector<NamedImage>& images);

    // The whole face once per mode, stacked, as the editor shows it (without its words):
    // frame 60 of every strip on its well (70 of the centre strips), one lit dot of each pair,
    // the icons at their places; drawn at the given interface scale.
    juce::Image makePreview (const std::vector<NamedImage>& images, float scale);
}
