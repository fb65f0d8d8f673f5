#include "FolderWalk.h"
#include "PlatformFolders.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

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
namespace
{
    // -1: none set.
    std::atomic<long long> watchBudgetSet { -1 };
    // Watches held by every set of stamps of this binary in the process.
    std::atomic<size_t> watchesHeld { 0 };

    // One watch of the budget, or false when it is spent: checked and taken in one step.
    bool reserveWatch (size_t budget)
    {
        auto held = watchesHeld.load();
        do
        {
            if (held >= budget)
                return false;
        } while (! watchesHeld.compare_exchange_weak (held, held + 1));
        return true;
    }

    size_t defaultWatchBudget()
    {
        static const size_t budget = []
        {
            long long limit = 8192;
            if (auto* file = std::fopen ("/proc/sys/fs/inotify/max_user_watches", "r"))
            {
                if (std::fscanf (file, "%lld", &limit) != 1)
                    limit = 8192;
                std::fclose (file);
            }
            return (size_t) std::max (0LL, limit / 64);
        }();
        return budget;
    }

    // Changes made by another machine, or behind a FUSE driver, reach no watch.
    bool watchable (dev_t, const std::string& path)
    {
        struct statfs info {};
        if (::statfs (path.c_str(), &info) != 0)
            return false;
        switch ((unsigned long) info.f_type)
        {
            case 0x6969UL:      // NFS
            case 0x517bUL:      // SMB
            case 0xff534d42UL:  // CIFS
            case 0xfe534d42UL:  // SMB2
            case 0x65735546UL:  // FUSE
            case 0x01021997UL:  // 9P
            case 0x00c36400UL:  // Ceph
            case 0x5346414fUL:  // AFS
            case 0x6b414653UL:  // kAFS
                return false;
            default:
                return true;
        }
    }

    constexpr uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                      | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    constexpr uint32_t fileEvents = IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    constexpr uint32_t contentEvents = IN_MODIFY | IN_CLOSE_WRITE;
}

void FolderStamps::setWatchBudget (std::optional<size_t> budget) noexcept
{
    watchBudgetSet.store (budget.has_value() ? (long long) *budget : -1LL);
}

FolderStamps::FolderStamps (bool filesCountToo)
    : filesCount (filesCountToo)
{
}

FolderStamps::~FolderStamps()
{
    clear();
}

void FolderStamps::clear()
{
    // Closing the queue removes every watch.
    if (queue >= 0)
        ::close (queue);
    queue = -1;
    watchesHeld -= watches.size();
    queueRefused = false;
    const auto set = watchBudgetSet.load();
    budget = set >= 0 ? (size_t) set : defaultWatchBudget();
    watches.clear();
    watchableDevices.clear();
    stamps.clear();
    fileStamps.clear();
    nextStamp = nextFileStamp = 0;
    stampedFolders.clear();
    seenChange = false;
    seen.clear();
}

FolderStamps::Stamp FolderStamps::stampOf (const std::string& path, Kind kind)
{
    Stamp stamp;
    stamp.path = path;
    stamp.kind = kind;
    statInto (path.c_str(), stamp);
    return stamp;
}

void FolderStamps::statInto (const char* path, Stamp& stamp)
{
    struct stat info {};
    stamp.exists = ::stat (path, &info) == 0;
    if (stamp.exists)
    {
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.type = info.st_mode & S_IFMT;
        stamp.size = info.st_size;
        stamp.modified = info.st_mtim;
        stamp.statusChanged = info.st_ctim;
    }
}

bool FolderStamps::sameStamp (const Stamp& a, const Stamp& b)
{
    if (a.exists != b.exists)
        return false;
    if (! a.exists)
        return true;
    if (a.device != b.device || a.inode != b.inode || a.type != b.type)
        return false;
    // A link or root is the same while it names the same thing; what that holds has its own
    // watch or stamp.
    if (a.kind == Kind::link)
        return true;
    return sameTime (a.modified, b.modified) && sameTime (a.statusChanged, b.statusChanged)
           && (a.kind != Kind::file || a.size == b.size);
}

bool FolderStamps::watch (const std::string& path, uint32_t mask, dev_t device)
{
    if (queueRefused || watchesHeld.load() >= budget)
        return false;

    auto known = watchableDevices.find (device);
    if (known == watchableDevices.end())
        known = watchableDevices.emplace (device, watchable (device, path)).first;
    if (! known->second)
        return false;

    if (queue < 0)
    {
        queue = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        if (queue < 0)
        {
            // The user's limit of queues: stamps alone.
            queueRefused = true;
            return false;
        }
    }

    if (! reserveWatch (budget))
        return false;

    const auto descriptor = ::inotify_add_watch (queue, path.c_str(), mask | (filesCount ? contentEvents : 0));
    if (descriptor < 0)
    {
        --watchesHeld;
        // The user's limit of watches: the rest is stamped.
        if (errno == ENOSPC)
            queueRefused = true;
        return false;
    }
    // The same folder reached again gives the same watch.
    if (! watches.emplace (descriptor, path).second)
        --watchesHeld;
    return true;
}

bool FolderStamps::add (const juce::File& folder)
{
    const auto path = folder.getFullPathName().toStdString();
    struct stat info {};
    // Watched, then listed: a change after the watch queues an event; one before it shows
    // in the listing.
    if (::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode) && watch (path, folderEvents, info.st_dev))
        return true;

    // Stamped once by its real path, which is shorter to stat: the links on the way have
    // stamps of their own.
    std::string real = path;
    if (auto* resolved = ::realpath (path.c_str(), nullptr))
    {
        real = resolved;
        std::free (resolved);
    }
    if (! stampedFolders.insert (real).second)
        return false;

    auto stamp = stampOf (real, Kind::folder);
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    if (stamp.exists && (recent (stamp.modified, now) || recent (stamp.statusChanged, now)))
    {
        // Read after the stamp: a change in between shows as other names at the next look.
        stamp.namesRecorded = true;
        stamp.names = namesIn (stamp.path);
    }
    stamps.push_back (std::move (stamp));
    return false;
}

void FolderStamps::addLink (const juce::File& path)
{
    auto stamp = stampOf (path.getFullPathName().toStdString(), Kind::link);
    if (stamp.exists && stamp.type == S_IFREG && watch (stamp.path, fileEvents, stamp.device))
        return;
    // A link to a file that cannot be watched: what a look can still see of it.
    if (stamp.exists && stamp.type != S_IFDIR)
        stamp.kind = Kind::file;
    stamps.push_back (std::move (stamp));
}

void FolderStamps::addFile (const juce::File& file)
{
    fileStamps.push_back (stampOf (file.getFullPathName().toStdString(), Kind::file));
}

bool FolderStamps::readQueue()
{
    if (queue < 0)
        return false;

    alignas (inotify_event) char buffer[16384];
    for (;;)
    {
        const auto length = ::read (queue, buffer, sizeof (buffer));
        if (length <= 0)
            return false;

        for (ssize_t at = 0; at < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
            at += (ssize_t) (sizeof (inotify_event) + event->len);
            // An entry's own attributes change nothing listed, unless the listing reads it.
            if ((event->mask & IN_ATTRIB) != 0 && event->len > 0 && ! filesCount)
                continue;

            if ((event->mask & IN_Q_OVERFLOW) != 0)
            {
                seen = "(the queue of changes overflowed)";
            }
            else
            {
                const auto found = watches.find (event->wd);
                seen = found != watches.end() ? found->second : std::string ("(a watch)");
                if (event->len > 0)
                    seen += "/" + std::string (event->name);
            }
            return true;
        }
    }
}

bool FolderStamps::lookAt (Stamp& recorded, const timespec& now)
{
    // Stats in place: a look makes no copy of the path.
    Stamp current;
    current.kind = recorded.kind;
    statInto (recorded.path.c_str(), current);
    if (! sameStamp (recorded, current))
        return true;
    if (! recorded.namesRecorded)
        return false;
    if (namesIn (recorded.path) != recorded.names)
        return true;
    // The names read now are those of this stamp, and any later change gives a stamp
    // at least a tick past it: from here the stamp alone tells.
    if (! recent (current.modified, now) && ! recent (current.statusChanged, now))
    {
        recorded.namesRecorded = false;
        recorded.names = {};
    }
    return false;
}

bool FolderStamps::lookInTurn (std::vector<Stamp>& list, size_t& next, size_t most, const timespec& now)
{
    for (size_t looked = 0; looked < std::min (list.size(), most); ++looked)
    {
        auto& recorded = list[next];
        next = (next + 1) % list.size();
        if (lookAt (recorded, now))
        {
            seen = recorded.path;
            return true;
        }
    }
    return false;
}

bool FolderStamps::changed()
{
    if (seenChange || readQueue())
        return seenChange = true;

    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    return seenChange = lookInTurn (stamps, nextStamp, statsPerLook, now)
                        || lookInTurn (fileStamps, nextFileStamp, fileStatsPerLook, now);
}
}
