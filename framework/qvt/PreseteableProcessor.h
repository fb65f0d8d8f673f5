#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace juce
{
    // What presets are loaded into and taken out of.
    class PreseteableProcessor
    {
    public:
        virtual ~PreseteableProcessor() = default;

        // Loads the preset at the path (unless alreadyApplied says the state holds it);
        // false when it could not be read, in which case nothing changed.
        virtual bool loadPreset (const String& path, bool alreadyApplied) = 0;

        // The current state as preset content; the caller owns it.
        virtual std::unique_ptr<XmlElement> getPresetXml() = 0;

        // The root tag of this product's presets and state.
        virtual String getProductIdentifier() const = 0;
    };
}
