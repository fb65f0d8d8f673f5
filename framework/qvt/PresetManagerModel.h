#pragma once

#include "PreseteableProcessor.h"

#include <juce_events/juce_events.h>
#include <atomic>
#include <mutex>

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
            // Called after a load; getCurrentPresetPath() still gives the previous path.
            virtual void presetChanged (const String& path) = 0;
        };

        PresetManagerModel (PreseteableProcessor& processor, const String& productName,
                            const String& makerName, const String& defaultPresetName,
                            const String& extension);

        PresetManagerModel (const PresetManagerModel&) = delete;
        PresetManagerModel& operator= (const PresetManagerModel&) = delete;

        // Loads the preset unless it is invalid, or current and not forced.
        void loadPreset (const String& path, bool force);

        // Makes a preset file that now holds the current state (renamed on disk, say) the
        // current preset without reading it: the processor records the path, listeners hear
        // of it, and the changed flag stays as it was. Nothing happens unless it is valid.
        void adoptPresetFile (const String& path);

        bool isValidPresetFile (const String& path) const;
        File getPresetFolder() const;
        File getDefaultPresetFile() const;

        // The current preset's full path; empty when there is none. Host state sets it from
        // a host thread while the editor reads it on the message thread, so it is kept
        // behind a small lock and handed out as a copy. Never used on the audio thread.
        String getCurrentPresetPath() const;
        void setCurrentPresetPath (const String& path);

        PreseteableProcessor& getProcessor() const noexcept { return *processor; }

        void addListener (Listener* listener)    { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        String productName;
        String makerName;
        String defaultPresetName;
        String extension;
        // Set by parameter changes on any thread, the audio thread included.
        std::atomic<bool> changed { false };

    private:
        ListenerList<Listener> listeners;
        PreseteableProcessor* processor;
        mutable std::mutex currentPresetLock;
        String currentPresetPath;
    };
}
