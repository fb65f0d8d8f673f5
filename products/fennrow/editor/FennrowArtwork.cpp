/*
 * Finds the editor's embedded pictures by original file name: images through a table indexed by
 * id, drawings by adding ".svg" to a known name. The bytes belong to the binary, so callers free
 * nothing.
 */
#include "FennrowArtwork.h"

#include <FennrowArtworkData.h>
#include <tools/artwork/fennrow/FennrowArtworkGeometry.h>

namespace fennrow
{
    namespace
    {
        // The embedded file whose original name is `fileName`.
        EmbeddedFile find (const juce::String& fileName)
        {
            using namespace FennrowArtworkData;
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

    EmbeddedFile getArtworkImage (int id)
    {
        // The id indexes the table of file names, so its range is checked first.
        if (id < 0 || id >= artwork::numImages)
            return {};
        return find (artwork::imageFileNames[id]);
    }

    const char* getArtworkDrawing (const juce::String& name)
    {
        // Only listed names are searched: "logo-normal" becomes "logo-normal.svg", while a name
        // outside the list gives nullptr without a search.
        for (const auto* known : artwork::drawingNames)
            if (name == known)
                return static_cast<const char*> (find (name + ".svg").data);
        return nullptr;
    }

    juce::StringArray getArtworkDrawingNames()
    {
        return juce::StringArray (artwork::drawingNames, artwork::numDrawings);
    }
}
