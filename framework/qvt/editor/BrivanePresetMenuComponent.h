#pragma once

#include "PresetMenuShared.h"

#include <framework/qvt/controls/QVTComponentBase.h>
#include <framework/qvt/controls/QVTImageButton.h>
#include <platform/ParameterHop.h>
#include <platform/WalkWorker.h>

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

        // Rebuilds the id table and the menus from disk (at each opening of the menu and
        // after a save). Built, the bar reads the disk on a worker (a tree with a user's
        // link to a large folder takes seconds) and builds them when the listing arrives.
        void refreshPresetMenus();
        void refreshPresetMenusOnWorker();
        // Whether a listing is being read or is on its way to the message thread.
        bool listingPending() const { return walker.busy(); }
        void updatePresetLabelStyle();
        void overwritePreset();
        void saveAsNewPreset();

        Label nameLabel;
        std::unique_ptr<QVTImageButton> loadButton, saveButton, previousButton, nextButton;
        PresetManagerModel& presetModel;
        PresetIdTable presetIdTable;
        std::unique_ptr<PopupMenu> mainMenu, saveMenu, factoryMenu, userMenu;

    private:
        void addPresetItem (const File& file, PopupMenu& menu);
        void showCurrentName();
        void warn (const String& title, const String& message);
        void ask (const String& title, const String& message, std::function<void()> onYes);
        void writeNewPreset (const File& file);

        struct PresetTrees
        {
            File defaultFile;
            bool hasDefault = false;
            std::vector<PresetListing> factory, user;
        };
        static PresetTrees listPresetTrees (const PresetManagerModel&);
        void buildPresetMenus (const PresetTrees&);

        // Whether updatePresetLabelStyle changed the label's style.
        bool restyleLabel();

        // It goes before the members its look reads.
        brivane::platform::TimerRest styleRest { *this, [this] { return restyleLabel(); } };
        // Last of all: it goes first, ending a listing before anything it uses goes.
        brivane::platform::WalkWorker walker { "Preset walk" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrivanePresetMenuComponent)
    };
}
