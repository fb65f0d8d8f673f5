#pragma once

#include "PresetMenuShared.h"

#include <framework/qvt/controls/QVTComponentBase.h>
#include <framework/qvt/controls/QVTImageButton.h>
#include <platform/ParameterHop.h>

#include <memory>

namespace juce
{
    // The maker's preset bar: a name label that opens the "Factory Presets" and "User
    // Presets" menu (double click renames), a load button, a save button with its small
    // menu (overwrite, save as new) and previous and next buttons. It follows the preset
    // model like the framework bar and shares its functions, with dialogs and texts of its
    // own. It neither places its children nor gives its buttons images: a product subclass
    // adds and lays them out.
    class BrivanePresetMenuComponent : public QVTComponentBase,
                                       public Button::Listener,
                                       public PresetManagerModel::Listener,
                                       public Label::Listener,
                                       public Timer
    {
    public:
        explicit BrivanePresetMenuComponent (PresetManagerModel& model);
        ~BrivanePresetMenuComponent() override;

        // A press that started on the name label opens the preset menu.
        void mouseDown (const MouseEvent&) override;
        void resized() override {}
        // The label style; the timer rests while the style stays as it is.
        void timerCallback() override;
        void labelTextChanged (Label*) override {}
        // A committed edit that changes the name renames the current preset.
        virtual void editorHidden (Label*, TextEditor&) override;
        virtual void buttonClicked (Button*) override;
        virtual void presetChanged (const String& path) override;

        // Rebuilds the id table and the menus from disk (after a save, and at an opening of
        // the menu unless nothing it lists changed since the worker's reading). Built, and
        // after each preset change, the bar has the worker (PresetMenuMaker) read the disk
        // again if anything changed and make the menus, which it takes when they arrive:
        // first the default and factory presets, which an opening then shows as they are,
        // the user tree once it is read.
        void refreshPresetMenus();
        void refreshPresetMenusOnWorker();
        // Whether a listing is being read or is on its way to the message thread.
        bool listingPending() const { return menuMaker.busy(); }
        void updatePresetLabelStyle();
        void overwritePreset();
        void saveAsNewPreset();

        Label nameLabel;
        std::unique_ptr<QVTImageButton> loadButton, saveButton, previousButton, nextButton;
        PresetManagerModel& presetModel;
        PresetIdTable presetIdTable;
        std::unique_ptr<PopupMenu> mainMenu, saveMenu, factoryMenu, userMenu;

    private:
        void showCurrentName();
        void warn (const String& title, const String& message);
        void ask (const String& title, const String& message, std::function<void()> onYes);
        void writeNewPreset (const File& file);

        PresetMenus::Made wantedMenus (const String& ticked) const;
        // Takes the menus in place, swapping the old ones out into `menus`.
        void takePresetMenus (PresetMenus& menus);
        PresetMenus::Made shownMenus;

        // Whether updatePresetLabelStyle changed the label's style.
        bool restyleLabel();

        // It goes before the members its look reads.
        brivane::platform::TimerRest styleRest { *this, [this] { return restyleLabel(); } };
        // Last of all: it goes first, ending a listing before anything it uses goes.
        PresetMenuMaker menuMaker;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrivanePresetMenuComponent)
    };
}
