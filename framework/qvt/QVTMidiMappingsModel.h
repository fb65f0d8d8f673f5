#pragma once

#include "QVTFiles.h"
#include "QVTMidiMapping.h"
#include "QVTPostedCalls.h"

#include <juce_data_structures/juce_data_structures.h>
#include <atomic>
#include <vector>

namespace juce
{
    // The list of MIDI mappings of one plug-in instance and its "qvtmidi" file.
    //
    // The list is an immutable snapshot published through an atomic pointer. The thread
    // that handles MIDI reads it inside a ReadScope, which never waits and never
    // allocates; every change (a load, a learned mapping) builds a new snapshot and
    // publishes it without a lock. Replaced snapshots are freed later, off the MIDI
    // thread, once no reader can still hold them.
    class QVTMidiMappingsModel : public qvt::ModelFile
    {
    public:
        struct Listener
        {
            virtual ~Listener() = default;
            virtual void mappingsChanged() = 0;
        };

        QVTMidiMappingsModel (const String& productName, const String& makerName);
        ~QVTMidiMappingsModel();

        QVTMidiMappingsModel (const QVTMidiMappingsModel&) = delete;
        QVTMidiMappingsModel& operator= (const QVTMidiMappingsModel&) = delete;

        // Appends a copy with lastValue -1 and notifies the listeners on the message thread.
        void addMapping (const QVTMidiMapping& mapping);
        // Posts one mappingsChanged call to the listeners; nothing without a message manager.
        void callListeners();

        // Appends the tree's mappings; the listeners hear once, when there were any.
        void readMappings (const ValueTree& tree);
        // Replaces the list with the file's mappings (the listeners hear once, when there were
        // any). A file named by host state becomes the current file but is never written back
        // to by saveCurrent.
        void loadFromFile (const File& file, bool namedByHostState = false);
        // Makes a file named by host state the current one without reading it, as while the
        // mappings are off: the state names it again when saved.
        void takeFileNamedByHostState (const File& file);
        ValueTree toValueTree() const;
        bool saveToFile (const File& file) const;
        void saveCurrent();

        File getMappingsFolder() const;
        File getDefaultFile() const;

        int getNumMappings() const;
        // A copy of the mapping at the index; an empty record when there is none.
        QVTMidiMapping getMapping (int index) const;
        std::vector<QVTMidiMapping> getMappings() const;

        void addListener (Listener* listener)    { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        // Lock-free, allocation-free read access for the thread that handles MIDI.
        // Each call to mappings() sees the latest published list; everything it returns
        // stays valid while the scope is open.
        class ReadScope
        {
        public:
            explicit ReadScope (const QVTMidiMappingsModel& model) noexcept;
            ~ReadScope();

            ReadScope (const ReadScope&) = delete;
            ReadScope& operator= (const ReadScope&) = delete;

            const std::vector<QVTMidiMapping>& mappings() const noexcept;

        private:
            const QVTMidiMappingsModel& model;
        };

        String productName;
        String makerName;

    private:
        struct Snapshot
        {
            std::vector<QVTMidiMapping> mappings;
            Snapshot* nextRetired = nullptr;
        };

        enum class Change { append, replace };
        void publish (Change change, std::vector<QVTMidiMapping> added);
        void retire (Snapshot* old) noexcept;
        void freeRetired() noexcept;
        static void deleteChain (Snapshot* first) noexcept;

        std::atomic<Snapshot*> published;
        std::atomic<Snapshot*> retired { nullptr };
        mutable std::atomic<int> activeReaders { 0 };

        ListenerList<Listener> listeners;
        qvt::PostedCalls postedCalls;
    };
}
