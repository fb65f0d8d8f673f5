#pragma once

#include <juce_core/juce_core.h>

#include <set>

// Walks of preset folder trees, which users fill with links of their own. A link to an
// ancestor would make a walk go round until paths hit the system's length limit, and two
// folders linking to each other double the work at every level: a menu that never opens.
// A walk therefore enters each real folder (links resolved) once, at most maxDepth levels
// deep. Every walk over a preset tree asks this guard before going into a folder.
namespace brivane::platform
{
    class FolderWalkGuard
    {
    public:
        static constexpr int maxDepth = 16;

        // Forgets the folders entered so far: a new walk starts.
        void reset() { entered.clear(); }

        // True when the walk may go into the folder at that depth (the walk's root is at
        // depth 0): the depth is below maxDepth and its real folder was not entered before.
        // The folder then counts as entered.
        bool enter (const juce::File& folder, int depth);

    private:
        std::set<juce::String> entered;
    };
}
