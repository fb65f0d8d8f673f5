#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace juce
{
    // The process's registry of built-in images by name, through which framework looks
    // find their pictures: a product registers its encoded image data under a name, a look
    // asks for the name. The decoded images live in JUCE's image cache, keyed by the data's
    // address, so every look asking for a name shares one decoded image. As a fall-back an
    // image file of that name can be read from a folder the caller names.
    //
    // getInstance is safe on any thread; addImage and getImage are for the message thread.
    class QVTImageLoader : public DeletedAtShutdown
    {
    public:
        struct Entry
        {
            String name;
            const void* data = nullptr; // not owned: built into the plug-in
            int size = 0;
        };

        // Made on the first call; null only when called from inside its own making.
        static QVTImageLoader* getInstance();

        // Appends an entry; a name registered before keeps winning.
        void addImage (const String& name, const void* data, int size);

        // The first entry of that name decoded; else, with a folder, the file of that name
        // in it; else (and for anything that does not decode) a null image. An empty
        // folder path never touches the file system.
        Image getImage (const String& name, const String& folderPath);

        ~QVTImageLoader() override;

        OwnedArray<Entry> entries;

    private:
        QVTImageLoader() = default;

        JUCE_DECLARE_NON_COPYABLE (QVTImageLoader)
    };
}
