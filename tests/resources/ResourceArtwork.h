#pragma once

#include <juce_graphics/juce_graphics.h>

// Checks shared by the tests of the generated artwork.
namespace brivane::test
{
    bool samePixels (const juce::Image& a, const juce::Image& b);

    // An empty folder of that name inside this run's own temporary tree (the test main
    // points XDG_DATA_HOME there).
    juce::File scratchFolder (const juce::String& name);

    // Whether the file holds exactly these bytes.
    bool fileHolds (const juce::File& file, const void* data, size_t size);

    // Runs an artwork generator into `folder`; true when it finished with exit code 0.
    bool runGenerator (const juce::String& generator, const juce::File& folder);
}
