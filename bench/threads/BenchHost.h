#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// What the benchmarks that host the built binaries share.
namespace juce
{
    // JUCE's own step of its Linux message loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The test kit's: Xlib would end the process on the first failed request (Xvfb runs no
// window manager, whose atoms JUCE asks for); the pointer is parked away from the window.
namespace brivane::test::xpointer
{
    void ignoreErrors();
    void* open();
    void close (void* connection);
    void moveToFarCorner (void* connection);
}

namespace brivane::bench
{
    // Another build's binaries in place of this one's: BRIVANE_BENCH_PLUGIN_BUILD names its
    // build folder (for before-and-after figures).
    inline juce::String rebased (const char* path)
    {
        const char* otherBuild = std::getenv ("BRIVANE_BENCH_PLUGIN_BUILD");
        const juce::String p (path);
        if (otherBuild == nullptr || ! p.startsWith (BRIVANE_BENCH_BUILD_DIR))
            return p;
        return juce::String (otherBuild) + p.substring (juce::String (BRIVANE_BENCH_BUILD_DIR).length());
    }
}
