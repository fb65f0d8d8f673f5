/*
 * Compares images pixel by pixel, prepares an empty working folder and runs a generator into it,
 * so that the files it writes can be checked byte for byte.
 */
#include "ResourceArtwork.h"

#include <cstring>

namespace brivane::test
{
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Sizes must match first, since the loops below take their limits from `a` alone.
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    juce::File scratchFolder (const juce::String& name)
    {
        const juce::File root (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}));
        const auto folder = root.getChildFile (name);
        folder.deleteRecursively();
        folder.createDirectory();
        return folder;
    }

    bool fileHolds (const juce::File& file, const void* data, size_t size)
    {
        juce::MemoryBlock bytes;
        // The size is compared before memcmp runs, so the comparison stays within both blocks.
        return data != nullptr && file.loadFileAsData (bytes) && bytes.getSize() == size
               && std::memcmp (bytes.getData(), data, size) == 0;
    }

    bool runGenerator (const juce::String& generator, const juce::File& folder)
    {
        juce::ChildProcess process;
        // The exit code is read only if the process ended within five minutes (300000 ms).
        return process.start (juce::StringArray { generator, folder.getFullPathName() })
               && process.waitForProcessToFinish (300000) && process.getExitCode() == 0;
    }
}
