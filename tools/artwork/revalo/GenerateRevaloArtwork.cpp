// Writes the Revalo main view's 22 PNG images and its power icon's path data into a folder.
#include "RevaloDrawing.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    using namespace revalo::artwork;
    brivane::artwork::OutputFolder out (juce::File (juce::String::fromUTF8 (argv[1])));
    for (const auto& [name, image] : makeImages())
        out.writePng (juce::String (name) + ".png", image);

    juce::MemoryOutputStream path;
    makePowerIcon().writePathToStream (path);
    out.write (revalo::images::powerIconFile, path.getMemoryBlock());
    return out.succeeded() ? 0 : 1;
}
