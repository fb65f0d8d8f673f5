#pragma once

#include "PreseteableProcessor.h"

#include <juce_events/juce_events.h>
#include <atomic>

namespace juce
{
    // The preset folder, the default preset, the file extension, the current preset and
    // whether the parameters changed since it was loaded. Every preset load goes through
    // loadPreset here.
    class PresetManagerModel
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;
            // Called after a load; currentPresetPath still holds the previous path.
            virtual void presetChanged (const String& path) = 0;
        };

        PresetManagerModel (PreseteableProcessor& processor, const String& productName,
                            const String& makerName, const String& defaultPresetName,
                            const String& extension);

        PresetManagerModel (const PresetManagerModel&) = delete;
        PresetManagerModel& operator= (const PresetManagerModel&) = delete;

        // Loads the preset unless it is invalid, or current and not forced.
        void loadPreset (const String& path, bool force);
        bool isValidPresetFile (const String& path) const;
        File getPresetFolder() const;
        File getDefaultPresetFile() const;

        void addListener (Listener* listener)    { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        String productName;
        String makerName;
        String defaultPresetName;
        String extension;
        String currentPresetPath;
        // Set by parameter changes on any thread, the audio thread included.
        std::atomic<bool> changed { false };

    private:
        ListenerList<Listener> listeners;
        PreseteableProcessor* processor;
    };
}
