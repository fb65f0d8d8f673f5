// Draws the reverb editor's images into a folder, and beside them two previews of the whole
// face (full size and at the "Small" interface scale) that are not embedded.
#include "HalcyraDrawing.h"

#include <tools/audiogen/FileOutput.h>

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
    const auto embedded = images.size();
    images.push_back ({ "halcyra-artwork-preview.png", makePreview (images, 1.0f) });
    images.push_back ({ "halcyra-artwork-preview-small.png", makePreview (images, 0.75f) });
    jassert (embedded + 2 == images.size());

    const auto files = pngFiles (images);
    for (size_t i = 0; i < images.size(); ++i)
    {
        const auto* data = static_cast<const unsigned char*> (files[i].getData());
        if (! brivane::audiogen::writeFileIfDifferent (argv[1], images[i].fileName, { data, data + files[i].getSize() }))
            return 1;
    }
    return 0;
}
