#pragma once

#include "PresetMenuShared.h"
#include "PresetSelectionComponent.h"

#include <framework/qvt/QVTMidiMapping.h>
#include <framework/qvt/controls/PopupMenuLookAndFeel.h>
#include <framework/qvt/controls/QVTComponentBase.h>
#include <platform/Dialogs.h>
#include <platform/ParameterHop.h>

#include <functional>
#include <memory>

namespace juce
{
    // The framework's preset bar: the name box between previous and next arrows, a popup
    // of the preset trees with up to five commands opened by clicking the name, renaming by
    // editing the name, and a right-click "MIDI learn..." entry. It follows the processor's
    // preset model as a listener. Its dialogs and menus go through the platform's dialogs
    // service and belong to the bar: answers that come after it has gone are dropped.
    //
    // Popup ids: preset rows count from 1 in row order (the default preset first, then the
    // factory, collaborator, community and user trees, hidden ones included); the commands
    // keep their ids unless the rows reach them, when they move above the last row.
    class PresetMenuComponent : public QVTComponentBase,
                                public Button::Listener,
                                public PresetManagerModel::Listener,
                                public Timer
    {
    public:
        PresetMenuComponent (PresetManagerModel& model, PreseteableProcessor& processor);
        ~PresetMenuComponent() override;

        // Builds the look-and-feels, the name box and the menus, shows the current preset
        // and starts the 33 ms name-style timer. Once, after construction.
        void addComponents();

        void resized() override;
        // The name style; the timer rests while the style stays as it is.
        void timerCallback() override;
        void presetChanged (const String& path) override;
        void buttonClicked (Button*) override {}
        // Recolours the bar's dialogs and menus.
        virtual void setMenuColours (Colour first, Colour second);

        //==============================================================================
        // The popup, rebuilt from disk after a command that writes, and at an opening
        // unless nothing it lists changed since the worker's reading. Built, and after each
        // preset change, the bar has the worker (PresetMenuMaker) read the disk again if
        // anything changed and make the menus, which it takes when they arrive: first the
        // default and factory presets, which an opening then shows as they are, the other
        // trees once they are read.
        void rebuildPopupMenu();
        void rebuildPopupMenuOnWorker();
        // Whether a listing is being read or is on its way to the message thread.
        bool listingPending() const { return menuMaker.busy(); }
        void addPresetItem (const File& file, PopupMenu& menu);
        void addFolderToMenu (const File& folder, PopupMenu& menu);
        // Left button: the popup; right button: the "MIDI learn..." menu.
        void showPopup (const MouseEvent&);
        // Italic while a non-factory preset has unsaved changes.
        void updateNameStyle();
        // The id a command has in the popup as last built.
        int commandItemId (int commandId) const;

        // Commands of the popup.
        void overwritePreset();
        void saveAsNewPreset();
        void openPresetFolder();
        void importPresets();
        void exportPreset();

        // Actions of the editor's options menu.
        void loadPresetFromFile();
        void deleteCurrentPreset();
        void importPresetsFromFolder();

        // Asks "Overwrite existing preset?"; `onAnswer` hears true for "Yes".
        void confirmOverwriteExisting (std::function<void (bool)> onAnswer);
        // Writes a new preset file of the current state (without "type") and loads it.
        void writePresetFile (const File& file);
        // Asks for a bank and copies the files into it, then says what was copied.
        void importPresetFiles (const Array<File>& files);

        //==============================================================================
        std::function<void (const QVTMidiMapping&)> onMidiLearn;
        std::function<void (XmlElement&)> onPresetXmlCreated;
        int overwriteItemId = 1000, saveAsNewItemId = 1001, openFolderItemId = 1002, importItemId = 1003,
            exportItemId = 1004;
        bool presetLearnMenuEnabled = true;
        bool keepOwnLookAndFeel = false;
        bool sortNaturally = true;
        bool showPresetCommands = false;
        bool showFileCommands = false;
        bool showFactoryPresets = true;
        bool showCommunityPresets = true;
        bool showCollaboratorPresets = false;
        bool writePresetDirectly = false;
        Image presetIcon;
        PresetManagerModel& presetModel;
        PreseteableProcessor& presetProcessor;
        std::unique_ptr<QVT::PopupMenuLookAndFeel> menuLookAndFeel, comboLookAndFeel, alertLookAndFeel;
        std::unique_ptr<PresetSelectionComponent> selectionBox;
        std::unique_ptr<PopupMenu> mainMenu, factoryMenu, collaboratorsMenu, communityMenu, userMenu;
        PresetIdTable presetIdTable;

    private:
        void showName (const String& path);
        void rename (const String& newName);
        void stepPreset (int direction);
        LookAndFeel* dialogLook() const;
        void warn (const String& title, const String& message);
        void ask (const String& title, const String& message, brivane::platform::DialogIcon,
                  std::vector<brivane::platform::DialogButton>, std::function<void (bool yes)> onAnswer);
        // Runs the command or loads the row that a popup answer names, against the table
        // and ids as they were when it opened.
        void popupChosen (int itemId, const PresetIdTable& table, int commandOffset);
        // Writes `file` after checking the overwrite of an existing one.
        void saveNewPresetAs (const File& file);

        // What menus made now would be made for.
        PresetMenus::Made wantedMenus (const String& ticked) const;
        // Takes the menus in place, swapping the old ones out into `menus`.
        void takePresetMenus (PresetMenus& menus);
        // Makes the commands at the top of the popup anew, before the rows.
        void placeCommands();

        PresetMenus::Made shownMenus;
        int commandRows = 0;
        bool menusHoldIcons = false;
        int commandOffset = 0;

        // Whether updateNameStyle changed the name's style.
        bool restyleName();

        // It goes before the members its look reads.
        brivane::platform::TimerRest styleRest { *this, [this] { return restyleName(); } };
        // Last of all: it goes first, ending a listing before anything it uses goes.
        PresetMenuMaker menuMaker;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetMenuComponent)
    };
}
