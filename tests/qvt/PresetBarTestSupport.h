#pragma once

// Fixtures of the preset bar tests: a preset tree written below the test processor's preset
// folder, both bars built on the processor, scripted dialogs and a recording launcher in
// place of the platform's, and ways into the bars as a user reaches them.

#include "QvtTestSupport.h"

#include <framework/qvt/editor/BrivanePresetMenuComponent.h>
#include <framework/qvt/editor/PresetMenuComponent.h>
#include <support/RecordingLauncher.h>
#include <support/ScriptedDialogs.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace juce
{
    // Lists in failure messages, one item a line.
    inline void PrintTo (const StringArray& lines, std::ostream* os)
    {
        *os << "\n    " << lines.joinIntoString ("\n    ");
    }
}

namespace qvt::test
{
    using Attributes = std::vector<std::pair<juce::String, juce::String>>;

    class PresetBarFixture : public ProcessorFixture
    {
    protected:
        brivane::test::ScriptedDialogs dialogs;
        brivane::test::RecordingLauncher launcher;

        juce::PresetManagerModel& model() const { return *processor->presetModel; }

        // A valid preset of the current state at "<preset folder>/<relative>"; the root gets
        // the attributes given, in order, before its own.
        juce::File preset (const juce::String& relative, const Attributes& rootAttributes = {});
        juce::File preset (const juce::File& file, const Attributes& rootAttributes = {});

        // The framework bar as the editor base builds it; `configure` runs between
        // construction and addComponents, where owners set the flags.
        std::unique_ptr<juce::PresetMenuComponent> makeBar (const std::function<void (juce::PresetMenuComponent&)>& configure = {});
        std::unique_ptr<juce::BrivanePresetMenuComponent> makeMakerBar();

        // A press on the bar's name, as the name label hands it to the box.
        static void pressName (juce::PresetMenuComponent&, juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
        static void pressName (juce::BrivanePresetMenuComponent&);

        // Opens the framework bar's popup and returns it (the pending menu request).
        const juce::PopupMenu& openPopup (juce::PresetMenuComponent&);

        // Sets the processor's state as a host restores it, with additional_data's preset
        // path replaced.
        void restoreHostStateNaming (const juce::String& presetPath);
    };

    // Edits the label's text in its editor and ends the edit with that key.
    void editName (juce::Label&, const juce::String& text, int keyCode);

    // A menu as lines: "-" separators, "# text" headers, "text/" sub-menus followed by their
    // lines indented by two blanks, rows as "text [id]", with " *" when ticked and " (off)"
    // when disabled.
    juce::StringArray describeMenu (const juce::PopupMenu&);

    // The names of the menu's sub-menus and rows, walked in order as "Folder/Item".
    juce::StringArray menuPaths (const juce::PopupMenu&);

    // Every file and folder below a folder (links not followed) with its bytes, for
    // comparing a tree before and after. The bytes are a std::string: comparing two empty
    // MemoryBlocks hands memcmp null pointers.
    using TreeContents = std::map<juce::String, std::string>;
    TreeContents treeContents (const juce::File& folder);
}
