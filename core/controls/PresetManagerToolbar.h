#pragma once

#include "Brivane_ComboBox.h"
#include "Brivane_TextButton.h"

#include <core/IPluginCore.h>
#include <platform/Dialogs.h>
#include <platform/FolderWalk.h>

#include <map>

namespace brivane
{
    // Turns the preset folder tree into nested popup menus and remembers which file each
    // item stands for.
    class FileMenuTree
    {
    public:
        // Adds the preset files below `folder` to `menu`, numbered from nextId (which it
        // advances), one sub-menu per folder that holds presets somewhere below it (named
        // with the folder's full name). Children are sorted by path without regard to case,
        // folders and files interleaved. Returns how many preset items it added. With
        // skipFilesHere the presets lying directly in `folder` are left out.
        //
        // A folder link is listed like a folder, so it never hides the folder it names; a
        // link back into a folder on the walk's own path ends the walk there, at most
        // FolderPathGuard::maxDepth levels deep (see FolderWalk.h).
        int findFiles (juce::File& folder, juce::PopupMenu& menu, int& nextId, bool skipFilesHere);

        juce::String extension;                   // without the dot
        std::map<int, juce::String> presetFiles;  // item id to full path

    private:
        int walk (const juce::File& folder, juce::PopupMenu& menu, int& nextId, bool skipFilesHere);

        platform::FolderPathGuard walkGuard;
    };

    // The core library's preset bar: a File menu (load, save, save as), a preset menu with
    // the preset folder tree and four preset commands, and previous and next buttons. It
    // drives the core's preset manager and rebuilds its menus every 5 seconds and after
    // every preset change, except while one of its menus is open.
    //
    // An editor may show it as a strip, or take the four controls into its own layout and
    // style (bounds, look-and-feel, colours); the toolbar keeps handling their events. The
    // reverb revision (read from ProductInfo) paints no strip, places only the preset menu,
    // sets no texts on the File menu and the buttons and leaves the menus' text colour to
    // its owner.
    class PresetManagerToolbar : public juce::Component,
                                 public juce::Button::Listener,
                                 public juce::ComboBox::Listener,
                                 public juce::ChangeListener,
                                 public juce::Timer
    {
    public:
        explicit PresetManagerToolbar (IPluginCore& core);
        ~PresetManagerToolbar() override;

        // Refills both menus from the preset manager and the folder tree and shows the
        // current preset's name.
        void buildPresetMenu();

        void paint (juce::Graphics& g) override;
        void resized() override;
        void buttonClicked (juce::Button* button) override;
        void comboBoxChanged (juce::ComboBox* box) override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void timerCallback() override;

        // File menu ids.
        enum FileMenuIds { loadId = 1, saveId = 2, saveAsId = 3 };
        // Preset menu command ids; preset items are numbered from firstPresetId.
        enum PresetMenuIds { loadDefaultId = 1, setDefaultId = 2, loadResetId = 3, showUserFolderId = 4,
                             firstPresetId = 10000 };

        static constexpr int refreshIntervalMs = 5000;

        Brivane_ComboBox fileMenu;
        Brivane_ComboBox presetMenu;
        Brivane_TextButton previousButton;
        Brivane_TextButton nextButton;
        ProductInfo& productInfo;
        IPresetManager& presetManager;
        FileMenuTree fileMenuTree;

    private:
        // A menu keeps the keyboard focus after a click, and a combo box steps its selection
        // through every item on the arrow keys, commands included (and a selection made
        // while an earlier one waits to be delivered steps on from there). On the preset
        // menu the arrows step through the listed presets instead, from the current one and
        // stopping at either end; on the File menu, whose items are all commands, they do
        // nothing.
        struct ArrowKeys : juce::KeyListener
        {
            explicit ArrowKeys (PresetManagerToolbar& t) : toolbar (t) {}
            bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
            PresetManagerToolbar& toolbar;
        };

        bool isReverbRevision() const noexcept { return productInfo.revision == CoreRevision::reverb; }
        void stepThroughListedPresets (int delta);
        void showCurrentPresetName();
        void rebuildUnlessAListIsOpen();
        juce::Component* dialogOwner();

        // A file chooser at the current preset for preset files; onChosen hears of a
        // confirmed choice only.
        void chooseFile (platform::DialogKind kind, const juce::String& title,
                         std::function<void (const juce::File&)> onChosen);
        void saveOverCurrent();
        void saveChosen (const juce::File& chosen);
        void saveTo (const juce::File& file);
        void askToSetDefault();
        void showUserPresetsFolder();
        void showSaveFailure();

        ArrowKeys arrowKeys { *this };
    };
}
