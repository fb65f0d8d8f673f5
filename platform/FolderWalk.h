#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <cstdint>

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

    // What a walk saw of the tree it listed, so that a later look can tell, without listing
    // anything, whether a new walk would list something else.
    //
    // A walk tells the stamps of each folder just before it lists it (by the path it walked,
    // links followed), of each link it meets and of its root. Folders are watched through
    // the kernel (inotify): an entry added, removed or renamed in a watched folder, or the
    // folder's own attributes, removal or move, queue an event, and a look only reads that
    // queue, however large the tree. A link's target may change without an event in the tree
    // (its folder replaced, a drive mounted there, a folder above it moved), so links and
    // the root are compared by a stat at each look; a link naming a file is watched on that
    // file instead (a user's linked drive may hold thousands). Files the listing reads, when
    // their contents count, are watched through their folder.
    //
    // A folder that cannot be watched (the watch budget, or a network or FUSE file system,
    // where changes made elsewhere reach no watch) is compared by a stat of its real path
    // instead, once however many paths lead to it: its change time moves whenever an entry
    // is added to it, removed or renamed, and its inode changes when it is replaced (the links
    // on the way have stamps of their own). File systems stamp times
    // with a coarse clock: a change within the same tick as the walk's listing would leave
    // the same stamp, so a folder stamped within the last few seconds also has its names
    // recorded and compared until its stamp is old enough to be trusted.
    class FolderStamps
    {
    public:
        // filesCount: whether the listing reads the files it lists (a file whose contents
        // no longer read drops out): then writes to files count as changes too.
        explicit FolderStamps (bool filesCount = false);
        ~FolderStamps();

        // Forgets every stamp and watch: a new walk starts.
        void clear();

        // A folder the walk lists, told before listing it. True when its entries are watched.
        bool add (const juce::File& folder);
        // A link met in the tree (followed or not), or the walk's root.
        void addLink (const juce::File& path);
        // A file whose contents the listing read, in a folder that add() did not watch.
        void addFile (const juce::File& file);

        // True when something the walk listed differs now; stays true until clear(). A look
        // stats at most statsPerLook of the stamped folders and links and fileStatsPerLook of
        // the stamped files, each taken in turn, so that its cost stays small however many
        // folders the budget left unwatched: a change there is seen within the looks it takes
        // to go round them (files, rewritten in place far less often than folders change,
        // more slowly).
        bool changed();

        // What the look that first saw a change saw: the path, or the folder and entry name,
        // that changed. Empty while nothing changed.
        const std::string& change() const noexcept { return seen; }

        // How the last walk's stamps are looked at: paths watched and paths a look stats.
        size_t watched() const noexcept { return watches.size(); }
        size_t statted() const noexcept { return stamps.size() + fileStamps.size(); }

        static constexpr size_t statsPerLook = 1024, fileStatsPerLook = 256;

        // The most watches all stamps of this binary in the process take, reserved one by one
        // so that walks at the same time never pass it; none set: a 64th of the user's limit
        // (fs.inotify.max_user_watches), which every program of the user shares (file
        // managers, editors, sync tools, other hosts and plug-ins). For tests.
        static void setWatchBudget (std::optional<size_t>) noexcept;

        FolderStamps (const FolderStamps&) = delete;
        FolderStamps& operator= (const FolderStamps&) = delete;

    private:
        enum class Kind { folder, link, file };

        struct Stamp
        {
            std::string path;
            Kind kind = Kind::folder;
            bool exists = false;
            dev_t device = 0;
            ino_t inode = 0;
            mode_t type = 0;
            off_t size = 0;
            timespec modified {}, statusChanged {};
            bool namesRecorded = false;
            std::vector<std::string> names;
        };

        static Stamp stampOf (const std::string& path, Kind);
        static void statInto (const char* path, Stamp&);
        static bool sameStamp (const Stamp&, const Stamp&);
        bool watch (const std::string& path, uint32_t mask, dev_t device);
        bool readQueue();
        bool lookAt (Stamp& recorded, const timespec& now);
        bool lookInTurn (std::vector<Stamp>&, size_t& next, size_t most, const timespec& now);

        const bool filesCount;
        int queue = -1;
        bool queueRefused = false;
        size_t budget = 0;
        std::unordered_map<int, std::string> watches;  // descriptor to the path watched
        std::map<dev_t, bool> watchableDevices;
        std::vector<Stamp> stamps, fileStamps;
        size_t nextStamp = 0, nextFileStamp = 0;
        std::unordered_set<std::string> stampedFolders;
        bool seenChange = false;
        std::string seen;
    };

    // Told of every folder a guard lets a walk into, on the walk's own thread: where tests see
    // where a walk runs and hold it. None by default.
    using FolderEntryProbe = void (*) (const juce::File& folder);
    void setFolderEntryProbe (FolderEntryProbe) noexcept;
}
