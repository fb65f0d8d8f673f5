/*
 * Shows the current preset's name and lets the user choose, step through, load, save and rename
 * presets. Menus come from a worker's listing or, when a click finds that listing out of date,
 * from a reading made on the spot; both end in takePresetMenus. Menu item ids index the table
 * swapped in there, and the previous and next buttons step through the same table. Menus,
 * questions and forms answer through callbacks, so what they depend on is copied or checked again.
 * presetChanged updates the name, while a timer drives the check for unsaved changes.
 */
#include "BrivanePresetMenuComponent.h"

#include <platform/Dialogs.h>

namespace juce
{
namespace
{
    using brivane::platform::DialogIcon;
    using brivane::platform::DialogKind;
    using brivane::platform::DialogRequest;
    using brivane::platform::dialogs;

    // Ids start at 1, because 0 is JUCE's result for a menu closed without a choice.
    enum SaveMenuIds { overwriteId = 1, saveAsNewId = 2 };

    // The order matters: takePresetMenus takes tree 0 as the factory menu and tree 1 as the user
    // menu, and the titles in wantedMenus follow the same order.
    const StringArray treeFolderNames { "Factory", "User" };

    String nameOf (const String& path)
    {
        // A path that is not absolute, such as an empty one, gives an empty name, as File expects
        // absolute paths. A file "Bass" with any extension gives "Bass".
        return File::isAbsolutePath (path) ? File (path).getFileNameWithoutExtension() : String();
    }
}

BrivanePresetMenuComponent::BrivanePresetMenuComponent (PresetManagerModel& model)
    : presetModel (model),
      menuMaker (model, treeFolderNames, [this] (PresetMenus& menus) { takePresetMenus (menus); })
{
    presetModel.addListener (this);

    for (auto* button : { &loadButton, &saveButton, &previousButton, &nextButton })
    {
        *button = std::make_unique<QVTImageButton>();
        (*button)->addListener (this);
        (*button)->setEnabled (true);
    }

    nameLabel.setText ("Default", dontSendNotification);
    // A single click is left free for the menu, a double-click edits the name, and losing the
    // focus discards the edit.
    nameLabel.setEditable (false, true, true);
    nameLabel.addListener (this);
    nameLabel.addMouseListener (this, true);
    nameLabel.setJustificationType (Justification::centredLeft);
    nameLabel.setColour (Label::backgroundColourId, Colour (0x00000000));
    nameLabel.setColour (Label::outlineColourId, Colour (0x00000000));
    addAndMakeVisible (nameLabel);

    mainMenu = std::make_unique<PopupMenu>();
    saveMenu = std::make_unique<PopupMenu>();
    factoryMenu = std::make_unique<PopupMenu>();
    userMenu = std::make_unique<PopupMenu>();

    // Built empty at once; the trees follow from the worker.
    PresetTrees empty;
    // One entry for each folder name, even before anything is listed, since takePresetMenus reads
    // two trees by index.
    empty.trees.resize ((size_t) treeFolderNames.size());
    auto menus = makePresetMenus (empty, wantedMenus (presetModel.getCurrentPresetPath()));
    takePresetMenus (menus);
    refreshPresetMenusOnWorker();
    showCurrentName();
    updatePresetLabelStyle();
    startTimer (33);
}

BrivanePresetMenuComponent::~BrivanePresetMenuComponent()
{
    presetModel.removeListener (this);
    stopTimer();
    nameLabel.removeMouseListener (this);
}

void BrivanePresetMenuComponent::showCurrentName()
{
    nameLabel.setText (nameOf (presetModel.getCurrentPresetPath()), dontSendNotification);
}

//==============================================================================
PresetMenus::Made BrivanePresetMenuComponent::wantedMenus (const String& ticked) const
{
    PresetMenus::Made made;
    made.ticked = ticked;
    made.titles = { "Factory Presets", "User Presets" };
    return made;
}

// Lists the folders on the calling thread, so the menus and the id table are up to date on return,
// at the price of waiting for the disk. refreshPresetMenusOnWorker hands the same request to the
// worker instead.
void BrivanePresetMenuComponent::refreshPresetMenus()
{
    const auto wanted = wantedMenus (presetModel.getCurrentPresetPath());
    auto menus = makePresetMenus (listPresetTrees (presetModel, treeFolderNames, wanted.naturalOrder), wanted);
    takePresetMenus (menus);
}

void BrivanePresetMenuComponent::refreshPresetMenusOnWorker()
{
    menuMaker.refresh (wantedMenus (presetModel.getCurrentPresetPath()));
}

// The menus, the id table and the description of what is shown are exchanged together: an item id
// means a row of the table made with that menu, so one without the other would load the wrong
// preset. The PopupMenu objects stay in place and only their contents move.
void BrivanePresetMenuComponent::takePresetMenus (PresetMenus& menus)
{
    // What is swapped out goes with `menus`; from a worker, it is freed there.
    presetIdTable.swapWith (menus.table);
    std::swap (*factoryMenu, menus.trees[0]);
    std::swap (*userMenu, menus.trees[1]);
    std::swap (*mainMenu, menus.rows);
    shownMenus = menus.made;
}

//==============================================================================
void BrivanePresetMenuComponent::mouseDown (const MouseEvent& e)
{
    // The label's children are listened to as well, so a click in the open name editor ends here
    // instead of opening the menu.
    if (e.originalComponent != &nameLabel)
        return;

    // Read from disk at each opening, unless the worker's listing is known to be what a
    // reading would give, or the first part of its first reading is shown while the rest is
    // read.
    const auto wanted = wantedMenus (presetModel.getCurrentPresetPath());
    if (! menuMaker.fresh (wanted, shownMenus) && ! menuMaker.reading (shownMenus))
    {
        refreshPresetMenus();
        menuMaker.refresh (wanted);
    }
    // The callback keeps its own copy of the table, because a listing from the worker may replace
    // presetIdTable while the menu is open. Ids count from 1: item 5 is row 4, and 0 loads
    // nothing.
    dialogs().showMenu (this, *mainMenu, [this, table = presetIdTable] (int itemId)
    {
        if (itemId > 0 && itemId <= table.size())
            presetModel.loadPreset (table.getReference (itemId - 1).path, true);
    }, PopupMenu::Options().withTargetComponent (&nameLabel).withMinimumWidth (175));
}

void BrivanePresetMenuComponent::buttonClicked (Button* button)
{
    if (button == saveButton.get())
    {
        // Rebuilt at each click, since the overwrite item depends on which preset is current.
        saveMenu->clear();
        const auto current = presetModel.getCurrentPresetPath();
        // Only a preset file is ever overwritten: host state may name any file.
        if (! isFactoryPreset (presetModel, current) && presetModel.isValidPresetFile (current))
            saveMenu->addItem (overwriteId, "Overwrite current preset");
        saveMenu->addItem (saveAsNewId, "Save as new preset...");

        dialogs().showMenu (this, *saveMenu, [this] (int itemId)
        {
            if (itemId == overwriteId)
                overwritePreset();
            else if (itemId == saveAsNewId)
                saveAsNewPreset();
        }, PopupMenu::Options().withTargetComponent (saveButton.get()).withMinimumWidth (195));
    }
    else if (button == loadButton.get())
    {
        dialogs().chooseFiles (this, DialogKind::openFile, "Load preset", presetModel.getPresetFolder(),
                               "*." + presetModel.extension, [this] (const Array<File>& files)
        {
            // With no file chosen, loadPreset is still called, with an empty path.
            presetModel.loadPreset (files.isEmpty() ? String() : files.getFirst().getFullPathName(), false);
        });
    }
    else if (button == previousButton.get() || button == nextButton.get())
    {
        stepThroughPresets (presetModel, presetIdTable, button == nextButton.get() ? 1 : -1);
    }
}

//==============================================================================
void BrivanePresetMenuComponent::warn (const String& title, const String& message)
{
    dialogs().showMessage (this, DialogIcon::warning, title, message);
}

void BrivanePresetMenuComponent::ask (const String& title, const String& message, std::function<void()> onYes)
{
    // The answer is the button's place in this list: 0 is NO and 1 is YES. Any other result counts
    // as a refusal, so changing the order means changing the test below.
    dialogs().ask (this, DialogIcon::none, title, message, { { "NO", true, false }, { "YES", false, false } },
                   [onYes = std::move (onYes)] (int button)
    {
        if (button == 1)
            onYes();
    });
}

void BrivanePresetMenuComponent::overwritePreset()
{
    // Copied now, because another preset may have become current by the time the question is
    // answered.
    const auto asked = presetModel.getCurrentPresetPath();
    ask ("OVERWRITE PRESET", "Are you sure you want to overwrite current preset?", [this, asked]
    {
        // Only the preset the question was about.
        if (presetModel.getCurrentPresetPath() != asked)
            return;

        if (overwriteCurrentPreset (presetModel))
            nameLabel.setFont (nameLabel.getFont().withStyle (Font::plain));
        else
            warn ("Save preset", "An error occured while saving your preset");
    });
}

void BrivanePresetMenuComponent::saveAsNewPreset()
{
    DialogRequest request;
    request.kind = DialogKind::form;
    request.owner = this;
    request.title = "NEW PRESET";
    brivane::platform::FormField name;
    name.name = "preset_name";
    name.label = "preset";
    name.text = "New Preset";
    request.fields = { userBankField (presetModel, "bank"), name };
    request.buttons = { { "CANCEL", true, false }, { "SAVE", false, false } };

    dialogs().show (std::move (request), [this] (const auto& answer)
    {
        if (answer.button != 1)
            return;

        String problem;
        const auto file = newPresetFile (presetModel, answer.texts.at ("bank_name"), answer.texts.at ("preset_name"), problem);
        // A problem text means that the names were refused. An existing file is replaced only
        // after a second question, and an empty file without a problem ends the matter silently.
        if (problem.isNotEmpty())
            warn ("NEW PRESET", problem);
        else if (file.existsAsFile())
            ask ("NEW PRESET", "Overwrite existing preset?", [this, file] { writeNewPreset (file); });
        else if (file != File())
            writeNewPreset (file);
    });
}

void BrivanePresetMenuComponent::writeNewPreset (const File& file)
{
    auto xml = presetModel.getProcessor().getPresetXml();
    if (xml != nullptr)
        xml->removeAttribute ("type");

    // The load comes only after a successful write, so a failure leaves the current preset as it
    // was.
    if (xml == nullptr || ! writePresetXml (*xml, file))
    {
        warn ("Save preset", "An error occured while saving your preset");
        return;
    }

    // Forced: saved over the current preset, the file now matches the state, and an
    // unforced load of the current path would leave it marked as changed.
    presetModel.loadPreset (file.getFullPathName(), true);
    // Follows the load, because the ticked path is read from the model. It is read here rather
    // than on the worker so that the menu and the previous and next buttons have the new file at
    // once.
    refreshPresetMenus();
}

//==============================================================================
void BrivanePresetMenuComponent::editorHidden (Label* label, TextEditor& editor)
{
    // A committed edit has already become the label's text; one given up was set back.
    const auto text = editor.getText();
    if (label != &nameLabel || text != nameLabel.getText() || text == nameOf (presetModel.getCurrentPresetPath()))
        return;

    if (auto problem = renamePreset (presetModel, text); problem.isNotEmpty())
    {
        // The label already shows the refused text, so the name of the current preset is put back.
        showCurrentName();
        warn ("RENAME PRESET", problem);
    }
}

void BrivanePresetMenuComponent::presetChanged (const String& path)
{
    nameLabel.setText (nameOf (path), dontSendNotification);
    nameLabel.setFont (nameLabel.getFont().withStyle (Font::plain));
    // The ticks move; the model takes the new path after telling its listeners.
    menuMaker.refresh (wantedMenus (path));
    styleRest.wake();
}

// True when this call changed the label between plain and italic, found by comparing the font
// before and after.
bool BrivanePresetMenuComponent::restyleLabel()
{
    const bool italic = nameLabel.getFont().isItalic();
    updatePresetLabelStyle();
    return nameLabel.getFont().isItalic() != italic;
}

void BrivanePresetMenuComponent::timerCallback()
{
    styleRest.tick();
}

void BrivanePresetMenuComponent::updatePresetLabelStyle()
{
    // Italic marks unsaved changes; a factory preset stays plain even when changed. The font is
    // set only when the style differs, which spares the label a repaint at each check.
    const bool italic = presetModel.changed.load() && ! isFactoryPreset (presetModel, presetModel.getCurrentPresetPath());
    if (nameLabel.getFont().isItalic() != italic)
        nameLabel.setFont (nameLabel.getFont().withStyle (italic ? Font::italic : Font::plain));
}
}
