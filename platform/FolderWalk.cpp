#include "FolderWalk.h"
#include "PlatformFolders.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace brivane::platform
{
namespace
{
    std::atomic<FolderEntryProbe> folderEntryProbe { nullptr };

    void tellProbe (const juce::File& folder)
    {
        if (auto* probe = folderEntryProbe.load())
            probe (folder);
    }

    // How long after a change a folder's stamp is not trusted alone: a coarse file-system
    // clock (2 s on some) may give a later change the same stamp.
    constexpr time_t untrustedSeconds = 3;

    std::vector<std::string> namesIn (const std::string& path)
    {
        std::vector<std::string> names;
        if (auto* dir = ::opendir (path.c_str()))
        {
            while (auto* entry = ::readdir (dir))
                if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                    names.emplace_back (entry->d_name);
            ::closedir (dir);
        }
        std::sort (names.begin(), names.end());
        return names;
    }

    bool sameTime (const timespec& a, const timespec& b)
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }

    bool recent (const timespec& t, const timespec& now)
    {
        return t.tv_sec + untrustedSeconds >= now.tv_sec;
    }
}

void setFolderEntryProbe (FolderEntryProbe probe) noexcept
{
    folderEntryProbe.store (probe);
}

bool FolderWalkGuard::enter (const juce::File& folder, int depth)
{
    if (depth < 0 || depth >= maxDepth || juce::Thread::currentThreadShouldExit())
        return false;
    if (! entered.insert (canonicalFile (folder).getFullPathName()).second)
        return false;
    tellProbe (folder);
    return true;
}

void FolderPathGuard::reset()
{
    path.clear();
    entered.clear();
    repeatedEntries = 0;
}

bool FolderPathGuard::enter (const juce::File& folder)
{
    if ((int) path.size() >= maxDepth || juce::Thread::currentThreadShouldExit())
        return false;

    auto real = canonicalFile (folder).getFullPathName();
    if (std::find (path.begin(), path.end(), real) != path.end())
        return false;

    if (! entered.insert (real).second)
    {
        if (repeatedEntries >= maxRepeatedEntries)
            return false;
        ++repeatedEntries;
    }

    path.push_back (std::move (real));
    tellProbe (folder);
    return true;
}

void FolderPathGuard::leave()
{
    if (! path.empty())
        path.pop_back();
}

//==============================================================================
FolderStamps::Stamp FolderStamps::stampOf (const std::string& path)
{
    Stamp stamp;
    stamp.path = path;
    struct stat info {};
    if (::stat (path.c_str(), &info) == 0)
    {
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.modified = info.st_mtim;
        stamp.statusChanged = info.st_ctim;
    }
    return stamp;
}

bool FolderStamps::sameStamp (const Stamp& a, const Stamp& b)
{
    if (a.exists != b.exists)
        return false;
    return ! a.exists
           || (a.device == b.device && a.inode == b.inode && sameTime (a.modified, b.modified)
               && sameTime (a.statusChanged, b.statusChanged));
}

void FolderStamps::add (const juce::File& folder)
{
    auto stamp = stampOf (folder.getFullPathName().toStdString());

    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    if (stamp.exists && (recent (stamp.modified, now) || recent (stamp.statusChanged, now)))
    {
        // Read after the stamp: a change in between shows as other names at the next look.
        stamp.namesRecorded = true;
        stamp.names = namesIn (stamp.path);
    }
    stamps.push_back (std::move (stamp));
}

bool FolderStamps::changed()
{
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);

    for (auto& recorded : stamps)
    {
        const auto current = stampOf (recorded.path);
        if (! sameStamp (recorded, current))
            return true;
        if (! recorded.namesRecorded)
            continue;
        if (namesIn (recorded.path) != recorded.names)
            return true;
        // The names read now are those of this stamp, and any later change gives a stamp
        // at least a tick past it: from here the stamp alone tells.
        if (! recent (current.modified, now) && ! recent (current.statusChanged, now))
        {
            recorded.namesRecorded = false;
            recorded.names = {};
        }
    }
    return false;
}
}
