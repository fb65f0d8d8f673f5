#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

// File helpers shared by the processor base and the preset, MIDI-mapping and live-set models.
namespace qvt
{
    // "<per-user settings>/<maker>/<product>/<leaf>", the folder of a model's own files.
    juce::File userSupportFolder (const juce::String& makerName, const juce::String& productName,
                                  const juce::String& leaf);

    // The file a stored text names (platform::fileFromStoredPath): stored paths come from
    // files and host state, so a relative or overlong text names none.
    juce::File fileFromStoredPath (const juce::String& path);

    // A file a model may load: named, present, not a folder, with the extension
    // (letter case ignored, dot optional).
    bool isLoadableFile (const juce::File& file, const juce::String& extension);

    // Writes the tree as an XML document in the default text form, creating missing
    // parent folders; true when the XML was written.
    bool writeTreeToFile (const juce::ValueTree& tree, const juce::File& file);

    // The file of a model that keeps its data in one file at a time: the file last
    // loaded, or the one a save of the current file chose. A file that host state named
    // is read but never written back to.
    class ModelFile
    {
    public:
        explicit ModelFile (juce::String extensionWithoutDot) : extension (std::move (extensionWithoutDot)) {}

        juce::String extension;
        juce::File currentFile;

    protected:
        // Makes the file current when a model may load it; false (and nothing changes) otherwise.
        bool takeCurrentFile (const juce::File& file, bool namedByHostState);

        // The file that saving the current file writes, choosing the default file when there
        // is none; an empty file when nothing may be written.
        juce::File fileForSaveCurrent (const juce::File& defaultFile);

    private:
        bool currentFileWritable = true;
    };
}
