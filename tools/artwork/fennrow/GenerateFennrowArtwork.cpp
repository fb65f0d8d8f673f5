// Writes the Fennrow editor's nine PNG images and twenty-five SVG drawings into a folder.
#include "FennrowArtwork.h"

#include <cstdio>

// The index ties each picture to the slot that the preview reads: 1 and 2 are the knob strips, 3
// and 4 the switch off and on, 5 to 8 the keys. Reordering them here needs the same change there.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    using namespace fennrow::artwork;
    brivane::artwork::OutputFolder out (juce::File (juce::String::fromUTF8 (argv[1])));
    const Fonts fonts;

    out.writePng (imageFileNames[0], makeBackground (fonts));
    out.writePng (imageFileNames[1], makeKnobStrip (false));
    out.writePng (imageFileNames[2], makeKnobStrip (true));
    out.writePng (imageFileNames[3], makeModeSwitch (false));
    out.writePng (imageFileNames[4], makeModeSwitch (true));
    out.writePng (imageFileNames[5], makeFilterKey (false, preKeyColumns));
    out.writePng (imageFileNames[6], makeFilterKey (true, preKeyColumns));
    out.writePng (imageFileNames[7], makeFilterKey (false, postKeyColumns));
    out.writePng (imageFileNames[8], makeFilterKey (true, postKeyColumns));

    for (const auto& [name, drawing] : makeDrawings (fonts))
        out.writeSvg (name + ".svg", drawing);

    // The single writes aren't checked; failure shows up here as 1, while 2 means a wrong argument
    // count.
    return out.succeeded() ? 0 : 1;
}
