#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Every file read from outside (presets, settings and preference files, MIDI mappings,
// live sets, images from a folder) is read through here. A name can stand for a named
// pipe, which blocks whoever opens or reads it until some other program writes, or for a
// device such as /dev/zero, which never ends, and a file can be far larger than any of its
// kind: only a regular file (links followed) within the size limit of its kind is read,
// and the limit is checked before reading. The file is opened without blocking.
namespace brivane::platform
{
    enum class OutsideFile
    {
        preset,
        settings,     // preference files and plugin.settings
        midiMappings,
        liveSet,
        image
    };

    // The largest file of that kind that is read, in bytes: far above any real one.
    juce::int64 sizeLimit (OutsideFile kind);

    // The file's bytes; nothing when it is missing, not a regular file, larger than the
    // limit of its kind (also when it grows past it while being read) or unreadable.
    std::optional<juce::MemoryBlock> readOutsideFile (const juce::File& file, OutsideFile kind);

    // The file a path read from outside names (a preference, a host state, a live set): none
    // for a relative one, which would be taken against the host's working folder, nor for one
    // longer than the system opens (PATH_MAX bytes), whose text JUCE's path handling would
    // walk in time growing with the square of its length.
    juce::File fileFromStoredPath (const juce::String& path);
}
