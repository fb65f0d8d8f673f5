#include "FolderWalk.h"
#include "PlatformFolders.h"

namespace brivane::platform
{
bool FolderWalkGuard::enter (const juce::File& folder, int depth)
{
    if (depth < 0 || depth >= maxDepth)
        return false;
    return entered.insert (canonicalFile (folder).getFullPathName()).second;
}
}
