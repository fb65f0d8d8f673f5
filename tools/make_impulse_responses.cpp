// Writes the three impulse responses of the reverb plug-in into a folder.
#include <tools/audiogen/FileOutput.h>
#include <tools/audiogen/ImpulseResponses.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    using namespace brivane::audiogen;
    for (int i = 0; i < numImpulseResponses; ++i)
        if (! writeFileIfDifferent (argv[1], impulseResponses()[(std::size_t) i].fileName, makeImpulseResponse (i)))
            return 1;
    return 0;
}
