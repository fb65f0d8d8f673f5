#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <optional>

namespace brivane
{
    // Decoded images by id, loaded once by an editor and shared by its controls.
    class IImageManager
    {
    public:
        virtual ~IImageManager() = default;
        virtual bool isHighResolution() = 0;
        virtual juce::Image& getImage (int id) = 0;
        virtual void setImage (int id, juce::Image image) = 0;
    };

    // Used on the message thread only, so it has no lock.
    class ImageManager : public IImageManager
    {
    public:
        // Asks the main display at the first question, on the message thread: the processor
        // that owns the store is built on the host's thread, where JUCE's desktop (which the
        // plug-in's own message thread may be creating) is not to be touched.
        ImageManager() = default;
        explicit ImageManager (bool highResolution) : highResolutionFlag (highResolution) {}

        // True exactly when the main display's scale factor is 2; false without a display.
        static bool mainDisplayIsHighResolution();

        bool isHighResolution() override
        {
            if (! highResolutionFlag.has_value())
                highResolutionFlag = mainDisplayIsHighResolution();
            return *highResolutionFlag;
        }

        // An id never stored gives an invalid (null) image.
        juce::Image& getImage (int id) override { return images[id]; }

        // Tags the image with "2xResolution" (the high-resolution flag) and stores it,
        // replacing an earlier one under the same id. An invalid image has no
        // properties and is stored untagged.
        void setImage (int id, juce::Image image) override;

    private:
        std::map<int, juce::Image> images;
        std::optional<bool> highResolutionFlag;
    };
}
