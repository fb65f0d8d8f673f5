#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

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

    // For walks that must list every folder where it lies, so that a link never hides the
    // folder it names (a link that sorts first would take the folder's place under the
    // guard above): a cycle ends where the walk would enter a folder on its own path (links
    // resolved), at most maxDepth levels deep. Links may list a folder more than once, so
    // that a tree of links cannot multiply the walk without end, entering a folder again
    // counts against a budget per walk.
    class FolderPathGuard
    {
    public:
        static constexpr int maxDepth = FolderWalkGuard::maxDepth;
        static constexpr int maxRepeatedEntries = 4096;

        // Forgets the path and the folders entered so far: a new walk starts.
        void reset();

        // True when the walk may go into the folder, one level below the folder entered last
        // (the walk's root when nothing is entered): the new depth is below maxDepth, its
        // real folder is not on the path, and either it was not entered before in this walk
        // or the budget allows it. The walk then calls leave() once it is done there.
        bool enter (const juce::File& folder);
        void leave();

    private:
        std::vector<juce::String> path;
        std::set<juce::String> entered;
        int repeatedEntries = 0;
    };
}
