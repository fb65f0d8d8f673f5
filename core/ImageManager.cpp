#include "ImageManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
bool ImageManager::mainDisplayIsHighResolution()
{
    // A headless host (or a scan without a display) reports no main display.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale == 2.0;
    return false;
}

void ImageManager::setImage (int id, juce::Image image)
{
    if (auto* properties = image.getProperties())
        properties->set ("2xResolution", isHighResolution());
    images[id] = std::move (image);
}
}
