#pragma once

#include <controls/ControlsTestSupport.h>
#include <products/fennrow/BrivaneFennrowAudioProcessor.h>
#include <products/fennrow/editor/PluginEditor.h>
#include <support/RecordingLauncher.h>
#include <support/ScriptedDialogs.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

// The real processor in a temporary folder tree, its editor opened as a host opens it,
// a recording launcher, and (unless a test wants the real windows) scripted dialogs.
namespace fennrow::test
{
    using namespace brivane::test;

    class EditorRig
    {
    public:
        enum class Dialogs { scripted, real };

        explicit EditorRig (Dialogs kind = Dialogs::scripted)
        {
            if (kind == Dialogs::scripted)
                dialogs = std::make_unique<ScriptedDialogs>();
        }

        ~EditorRig()
        {
            close();
            dispatchPendingMessages();
        }

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            return *processor.getPluginCore().getParameterTree().getParameter (id);
        }

        // As the host's automation does.
        void hostSets (const juce::String& id, float normalisedValue) { parameter (id).setValueNotifyingHost (normalisedValue); }

        void setSizeIndex (int index) { hostSets ("GlobalUISize", (float) index / 2.0f); }

        // Opens the editor as a host does; `settle` also runs what it posts meanwhile (the
        // first settings pass).
        BrivaneFennrowAudioProcessorEditor& open (bool settle = true)
        {
            close();
            editor.reset (dynamic_cast<BrivaneFennrowAudioProcessorEditor*> (processor.createEditorIfNeeded()));
            EXPECT_NE (editor, nullptr);
            if (settle)
                settleMessages();
            return *editor;
        }

        void close()
        {
            window.reset();
            editor.reset();
        }

        // The editor in a native window of its own (needs a display).
        void showInWindow() { window = std::make_unique<TestWindow> (*editor); }

        FennrowEditor& view() { return editor->content; }

        juce::String preference (const juce::String& key)
        {
            return processor.getPluginCore().getPreferenceManager().getPreference (key, "none");
        }

        // Runs messages until none is waiting.
        static void settleMessages()
        {
            for (int round = 0; round < 100 && dispatchPendingMessages() > 0; ++round)
            {
            }
        }

        // Opens the list of a combo box (as Return or a click on it does) through the scripted
        // dialogs and returns the request.
        const brivane::platform::DialogRequest& openList (juce::ComboBox& box)
        {
            const auto before = dialogs->count();
            box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            EXPECT_TRUE (dispatchUntil ([this, before] { return dialogs->count() > before; }));
            return dialogs->pending();
        }

        void chooseFromList (juce::ComboBox& box, int itemId)
        {
            openList (box);
            dialogs->chooseMenuItem (itemId);
        }

        ScopedXdgFolders folders;
        std::unique_ptr<ScriptedDialogs> dialogs;
        RecordingLauncher launcher;
        BrivaneFennrowAudioProcessor processor;
        std::unique_ptr<BrivaneFennrowAudioProcessorEditor> editor;
        std::unique_ptr<TestWindow> window;
    };

    // Counts the change messages a broadcaster delivers.
    struct ChangeCounter : juce::ChangeListener
    {
        explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
        ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };

    // The items of a menu with an id, in order, as "id text" and a tick mark.
    inline juce::StringArray menuItems (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSectionHeader)
                items.add ("[" + item.text + "]");
            else if (item.isSeparator)
                items.add ("-");
            else
                items.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
        }
        return items;
    }
}
