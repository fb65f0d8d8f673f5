#include "FolderWalk.h"
#include "PlatformFolders.h"

#include <algorithm>

namespace brivane::platform
{
bool FolderWalkGuard::enter (const juce::File& folder, int depth)
{
    if (depth < 0 || depth >= maxDepth)
        return false;
    return entered.insert (canonicalFile (folder).getFullPathName()).second;
}

void FolderPathGuard::reset()
{
    path.clear();
    entered.clear();
    repeatedEntries = 0;
}

bool FolderPathGuard::enter (const juce::File& folder)
{
    if ((int) path.size() >= maxDepth)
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
    return true;
}

void FolderPathGuard::leave()
{
    if (! path.empty())
        path.pop_back();
}
}
