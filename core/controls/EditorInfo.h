#pragma once

#include <juce_events/juce_events.h>

#include <utility>
#include <vector>

namespace brivane
{
    // What a core-library editor needs to scale itself: the content's base size, the
    // interface sizes (name and scale) and the one in use. Whoever changes
    // currentIndex sends a change message; the editor window listens and rescales.
    class EditorInfo : public juce::ChangeBroadcaster
    {
    public:
        EditorInfo (float baseWidth, float baseHeight)
            : width (baseWidth), height (baseHeight), aspectRatio (baseWidth / baseHeight)
        {
        }

        ~EditorInfo() override = default;

        // The window size for the size in use: the base size times its scale, truncated.
        juce::Rectangle<int> getScaledBounds() const
        {
            const auto scale = sizes.at ((size_t) currentIndex).second;
            return { (int) (width * scale), (int) (height * scale) };
        }

        float width;
        float height;
        float aspectRatio;
        std::vector<std::pair<juce::String, float>> sizes { { "Default", 1.0f } };
        int currentIndex = 0;
    };
}
