// brivane_make_halcyra_artwork <folder>: draws the reverb editor's images into the folder, and
// beside them two previews of the whole face (full size and at the "Small" interface scale)
// that are not embedded.
#include "HalcyraDrawing.h"

#include <tools/artwork/ArtworkKit.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    using namespace halcyra::artwork;
    auto images = makeImages();
    auto preview = makePreview (images, 1.0f);
    auto small = makePreview (images, 0.75f);
    images.push_back ({ "halcyra-artwork-preview.png", preview });
    images.push_back ({ "halcyra-artwork-preview-small.png", small });

    brivane::artwork::OutputFolder folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto files = pngFiles (images);
    for (size_t i = 0; i < images.size(); ++i)
        folder.write (images[i].fileName, files[i]);
    return folder.succeeded() ? 0 : 1;
}
