#include "SafeFile.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivane::platform
{
namespace
{
    bool isRegularWithin (const struct stat& info, juce::int64 limit)
    {
        return S_ISREG (info.st_mode) && (juce::int64) info.st_size <= limit;
    }
}

juce::int64 sizeLimit (OutsideFile kind)
{
    constexpr juce::int64 mebibyte = 1024 * 1024;
    switch (kind)
    {
        case OutsideFile::preset:       return mebibyte;      // a few kilobytes each
        case OutsideFile::settings:     return mebibyte;      // a few values
        case OutsideFile::midiMappings: return 8 * mebibyte;  // a line per mapping
        case OutsideFile::liveSet:      return 8 * mebibyte;
        case OutsideFile::image:        return 64 * mebibyte;
    }
    return 0;
}

std::optional<juce::MemoryBlock> readOutsideFile (const juce::File& file, OutsideFile kind)
{
    const auto limit = sizeLimit (kind);
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return {};

    // Looked at before it is opened: opening some devices does something by itself.
    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0 || ! isRegularWithin (info, limit))
        return {};

    // The name may stand for something else by now: what was opened is checked again.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const juce::ScopeGuard closeFile { [fd] { ::close (fd); } };
    if (::fstat (fd, &info) != 0 || ! isRegularWithin (info, limit))
        return {};

    // Room for one byte more than the file holds, so that the end is seen in one pass; a
    // file that grows meanwhile is read on until one byte past the limit, then refused.
    juce::MemoryBlock bytes ((size_t) info.st_size + 1);
    size_t filled = 0;
    for (;;)
    {
        if (filled == bytes.getSize())
        {
            if ((juce::int64) filled > limit)
                return {};
            bytes.setSize ((size_t) juce::jmin ((juce::int64) filled * 2, limit + 1));
        }

        const auto n = ::read (fd, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        filled += (size_t) n;
    }

    if ((juce::int64) filled > limit)
        return {};
    bytes.setSize (filled);
    return bytes;
}

juce::File fileFromStoredPath (const juce::String& path)
{
    if (path.isEmpty() || path.getNumBytesAsUTF8() >= PATH_MAX || ! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path);
}
}
