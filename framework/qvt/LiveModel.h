#pragma once

#include "QVTFiles.h"

#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <atomic>

namespace juce
{
    // A live set: ten groups of six scenes, each naming a preset file, the selected scene,
    // a browse position that MIDI steps through, and the "qvtliveset" file.
    //
    // The selection and browse fields are atomics: the thread that handles MIDI steps the
    // browse group while the message or host thread selects scenes, and neither waits.
    class LiveModel : public qvt::ModelFile
    {
    public:
        static constexpr int numGroups = 10;
        static constexpr int numScenes = 6;

        struct Scene
        {
            File preset;
            int id = 0;
        };

        struct Group
        {
            std::array<Scene, numScenes> scenes;
            int id = 0;
            String description { "Untitled group" };
        };

        struct Listener
        {
            virtual ~Listener() = default;
            virtual void sceneSelected (int scene, int group) = 0;
            // Reserved: the model never issues it.
            virtual void liveSetChanged() = 0;
        };

        LiveModel (const String& productName, const String& makerName);

        LiveModel (const LiveModel&) = delete;
        LiveModel& operator= (const LiveModel&) = delete;

        void selectScene (int group, int scene, bool notify, bool force);

        // Fills the grid from a file. A file named by host state becomes the current file
        // but is never written back to by saveCurrent.
        void loadFromFile (const File& file, bool namedByHostState = false);
        // Makes a file named by host state the current one without reading it, as while live
        // sets are off: the state names it again when saved.
        void takeFileNamedByHostState (const File& file);
        void readGroups (const ValueTree& tree);
        void readGroup (Group& group, const ValueTree& element);
        void readScene (Scene& scene, const ValueTree& element);

        ValueTree toValueTree() const;
        ValueTree groupToValueTree (const Group& group) const;
        bool saveToFile (const File& file) const;
        void saveCurrent();

        File getLiveSetFolder() const;
        File getDefaultFile() const;

        void addListener (Listener* listener)    { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }
        bool hasListener (Listener* listener) const { return listeners.contains (listener); }

        std::atomic<int> browseGroup { 0 };
        std::atomic<int> browseScene { -1 };
        String productName;
        String makerName;
        std::atomic<int> currentGroup { 0 };
        std::atomic<int> currentScene { -1 };

    private:
        ListenerList<Listener> listeners;

    public:
        std::array<Group, numGroups> groups;
    };
}
