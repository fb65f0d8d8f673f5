// Writes the thirteen noise recordings of the vintage-character plug-in into a folder.
#include <tools/audiogen/FileOutput.h>
#include <tools/audiogen/NoiseRecordings.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    using namespace brivane::audiogen;
    for (int i = 0; i < numNoiseRecordings; ++i)
        if (! writeFileIfDifferent (argv[1], noiseRecordingFileName (i), makeNoiseRecording (i)))
            return 1;
    return 0;
}
