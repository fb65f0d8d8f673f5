/*
 * Builds the models' folder paths, checks and writes their files, and tracks which file is
 * current. ModelFile pairs that file with a write permission: takeCurrentFile sets both, and
 * fileForSaveCurrent consults them before a save.
 */
#include "QVTFiles.h"

#include <platform/PlatformFolders.h>
#include <platform/SafeXml.h>

namespace qvt
{
juce::File userSupportFolder (const juce::String& makerName, const juce::String& productName,
                              const juce::String& leaf)
{
    return brivane::platform::userConfigFolder()
        .getChildFile (makerName)
        .getChildFile (productName)
        .getChildFile (leaf);
}

juce::File fileFromStoredPath (const juce::String& path)
{
    return brivane::platform::fileFromStoredPath (path);
}

bool isLoadableFile (const juce::File& file, const juce::String& extension)
{
    return file.getFullPathName().isNotEmpty()
        && file.exists()
        && ! file.isDirectory()
        && file.hasFileExtension (extension);
}

bool writeTreeToFile (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;

    // Creates missing parent folders too. Its result can be ignored, since writeTo reports whether
    // the writing worked.
    file.create();
    return xml->writeTo (file);
}


bool ModelFile::takeCurrentFile (const juce::File& file, bool namedByHostState)
{
    if (! isLoadableFile (file, extension))
        return false;

    currentFile = file;
    currentFileWritable = ! namedByHostState;
    return true;
}

juce::File ModelFile::fileForSaveCurrent (const juce::File& defaultFile)
{
    // Reached when nothing was loaded before the first save; the default file then stays current
    // for later saves.
    if (currentFile.getFileName().isEmpty())
    {
        currentFile = defaultFile;
        currentFileWritable = true;
    }

    // The empty file tells the caller to skip the save.
    if (! currentFileWritable || ! currentFile.hasFileExtension (extension))
        return {};
    return currentFile;
}
}
