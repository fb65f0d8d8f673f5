#include "QVTFiles.h"

#include <platform/PlatformFolders.h>
#include <platform/SafeXml.h>

namespace qvt
{
namespace
{
    // Every lead byte is followed by as many continuation bytes as it announces, inside the text.
    bool isWholeUtf8 (const juce::uint8* bytes, size_t size)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i];
            const size_t following = lead < 0x80 ? 0
                                   : (lead & 0xe0) == 0xc0 ? 1
                                   : (lead & 0xf0) == 0xe0 ? 2
                                   : (lead & 0xf8) == 0xf0 ? 3
                                   : size; // a stray continuation byte or an invalid lead

            if (following >= size - i)
                return false;

            for (size_t k = 1; k <= following; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += 1 + following;
        }
        return true;
    }
}

std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto size = data.getSize();

    // UTF-16 text (with its byte-order mark) is converted into well-formed UTF-8 by JUCE.
    const bool utf16 = size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    if (! utf16 && ! isWholeUtf8 (bytes, size))
        return {};

    return brivane::xml::parse (juce::String::createStringFromData (bytes, (int) size));
}

std::unique_ptr<juce::XmlElement> parseStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    // Only the text that the binary form will read is checked; the form itself is left to the guard.
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto declared = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared > 0 && ! isWholeUtf8 (bytes + 8, (size_t) juce::jmin (declared, (juce::int64) sizeInBytes - 8)))
        return {};

    return brivane::xml::parseBinary (data, sizeInBytes);
}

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
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path);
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
    if (currentFile.getFileName().isEmpty())
    {
        currentFile = defaultFile;
        currentFileWritable = true;
    }

    if (! currentFileWritable || ! currentFile.hasFileExtension (extension))
        return {};
    return currentFile;
}
}
