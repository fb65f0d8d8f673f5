#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <string>
#include <vector>

#include <sys/types.h>
#include <time.h>

// Walks of preset folder trees, which users fill with links of their own. A link to an
// ancestor would make a walk go round until paths hit the system's length limit, and two
// folders linking to each other double the work at every level: a menu that never opens.
// A walk therefore enters each real folder (links resolved) once, at most maxDepth levels
// deep. Every walk over a preset tree asks this guard before going into a folder.
//
// Both guards refuse every folder once the walking juce::Thread is asked to exit, so a walk
// on a worker ends at its next folder when its owner goes.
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

    // What a walk saw of the folders it listed, so that a later look can tell, without
    // listing anything, whether a new walk would list something else. A folder's change
    // time moves whenever an entry is added to it, removed or renamed, and whenever its own
    // permissions change; its device and inode change when the name comes to mean another
    // folder (a link pointed elsewhere, a drive mounted over it). A walk records each folder
    // it lists (by the path it walked, links followed) just before listing it, and each
    // link that names no folder, so a look costs one stat per folder. File systems stamp
    // times with a coarse clock: a change within the same tick as the walk's listing would
    // leave the same stamp, so a folder stamped within the last few seconds also has its
    // names recorded and compared until its stamp is old enough to be trusted.
    class FolderStamps
    {
    public:
        void clear() { stamps.clear(); }
        void add (const juce::File& folder);

        // True when some recorded folder or link differs now.
        bool changed();

        size_t size() const noexcept { return stamps.size(); }

    private:
        struct Stamp
        {
            std::string path;
            bool exists = false;
            dev_t device = 0;
            ino_t inode = 0;
            timespec modified {}, statusChanged {};
            bool namesRecorded = false;
            std::vector<std::string> names;
        };

        static Stamp stampOf (const std::string& path);
        static bool sameStamp (const Stamp&, const Stamp&);

        std::vector<Stamp> stamps;
    };

    // Told of every folder a guard lets a walk into, on the walk's own thread: where tests see
    // where a walk runs and hold it. None by default.
    using FolderEntryProbe = void (*) (const juce::File& folder);
    void setFolderEntryProbe (FolderEntryProbe) noexcept;
}
