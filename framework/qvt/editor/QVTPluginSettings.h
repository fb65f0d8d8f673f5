#pragma once

#include <juce_data_structures/juce_data_structures.h>

// One GUI size a product offers: the combo-box item id, its name and its scale.
struct QVTGuiSize
{
    int id = -1;
    juce::String name;
    float scale = 1.0f;
};

// The editor's GUI settings: a small tree kept in "plugin.settings" in the per-user
// settings folder, read when an editor opens and written when the product editor closes.
// The file is outside input: a missing, unreadable or malformed one gives an empty tree,
// and whatever else a readable one holds (another root tag, other elements and attributes)
// is kept and written back. A file that stands there but cannot be read (damaged, cut
// short, refused) is never written over: what the editor knows of it is not all it held.
class QVTPluginSettings
{
public:
    // Reads the file when it exists.
    QVTPluginSettings();

    // Records the GUI size id in the tree's "gui" child (appended when missing).
    void setGuiSize (int id);

    // The stored GUI size id, or fallback when none is stored; creates the "gui" child
    // when missing.
    int getGuiSize (int fallback);

    // Writes the tree to the file, creating it and its folders; failures are silent.
    // Nothing is written over a file that could not be read.
    void writeToFile() const;

    // "<per-user settings>/Brivane/Brivane Revalo/plugin.settings".
    static juce::File defaultFile();

    juce::ValueTree settings { "settings" };
    juce::File file;
    juce::Identifier guiId { "gui" };
    juce::Identifier sizeId { "size" };

private:
    void readFromFile();

    bool unreadableFileThere = false;
};
