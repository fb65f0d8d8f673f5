/*
 * Looks up the view's pictures in the data compiled into the program. An image name must be in
 * images::all before ".png" is added and the original file names are searched, while the power
 * icon goes to that search directly. A miss travels on as an empty EmbeddedFile, which becomes a
 * null image or an empty path.
 */
#include "RevaloArtwork.h"

#include <RevaloArtworkData.h>

namespace revalo
{
    namespace
    {
        EmbeddedFile findFile (const juce::String& fileName)
        {
            using namespace RevaloArtworkData;
            for (int i = 0; i < namedResourceListSize; ++i)
            {
                if (fileName == getNamedResourceOriginalFilename (namedResourceList[i]))
                {
                    int size = 0;
                    const auto* data = getNamedResource (namedResourceList[i], size);
                    return { data, size };
                }
            }
            return {};
        }
    }

    EmbeddedFile getArtworkFile (const juce::String& name)
    {
        // The list is checked first, so an embedded file outside it, such as the power icon,
        // cannot be fetched here.
        for (const auto* known : images::all)
            if (name == known)
                return findFile (name + ".png");
        return {};
    }

    juce::Image getArtworkImage (const juce::String& name)
    {
        const auto file = getArtworkFile (name);
        if (file.data == nullptr)
            return {};
        return juce::ImageCache::getFromMemory (file.data, file.size);
    }

    EmbeddedFile getPowerIconData()
    {
        return findFile (images::powerIconFile);
    }

    juce::Path getPowerIcon()
    {
        const auto file = getPowerIconData();
        juce::Path icon;
        if (file.data != nullptr)
            icon.loadPathFromData (file.data, (size_t) file.size);
        return icon;
    }
}
