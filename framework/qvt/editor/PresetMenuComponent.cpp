/*
 * Drives a preset bar: a popup of preset trees, an id table that maps popup rows to files, and a
 * name box that follows the preset model. Menus come either from a worker or from a reading on the
 * calling thread, and both ways end in takePresetMenus, which swaps them in and has placeCommands
 * put the commands on top. Dialogs answer through callbacks, so overwriting and deleting remember
 * the preset they asked about and compare it again when the answer comes. Saving a new preset and
 * importing read the disk again at once. addComponents has to run before anything that touches the
 * name box or the look-and-feels.
 */
#include "PresetMenuComponent.h"

#include <platform/Launcher.h>

#include <algorithm>

namespace juce
{
namespace
{
    // The order is shared by position with the titles in wantedMenus and the tree pointers in
    // takePresetMenus, so a folder added or moved here must be added or moved there too.
    const StringArray treeFolderNames { "Factory", "QVT Collaborators", "QVT Community", "User" };

    using brivane::platform::DialogButton;
    using brivane::platform::DialogIcon;
    using brivane::platform::DialogKind;
    using brivane::platform::DialogRequest;
    using brivane::platform::dialogs;

    const String saveFailedTitle { "Save preset" };
    const String saveFailedMessage { "An error occured while saving your preset" };

    String fileNameOf (const String& path, bool withExtension)
    {
        // The model's path may be empty, and a juce File must be built from an absolute path, so
        // any other text gives an empty name.
        if (! File::isAbsolutePath (path))
            return {};
        const File file (path);
        return withExtension ? file.getFileName() : file.getFileNameWithoutExtension();
    }
}

// Only stores references and sets up the worker's callback. That callback dereferences the menus,
// so no refresh may start before addComponents has made them.
PresetMenuComponent::PresetMenuComponent (PresetManagerModel& model, PreseteableProcessor& processor)
    : presetModel (model), presetProcessor (processor),
      menuMaker (model, treeFolderNames, [this] (PresetMenus& menus) { takePresetMenus (menus); })
{
}

PresetMenuComponent::~PresetMenuComponent()
{
    // Listener and timer are cut off in the body, while the members their callbacks use still
    // exist.
    presetModel.removeListener (this);
    stopTimer();
}

void PresetMenuComponent::addComponents()
{
    presetModel.addListener (this);

    menuLookAndFeel = std::make_unique<QVT::PopupMenuLookAndFeel>();
    comboLookAndFeel = std::make_unique<QVT::PopupMenuLookAndFeel>();
    alertLookAndFeel = std::make_unique<QVT::PopupMenuLookAndFeel>();
    // A starting height for all three; resized later replaces it for the popup's look alone, so
    // the bank list and the dialogs stay at 32.
    for (auto* look : { menuLookAndFeel.get(), comboLookAndFeel.get(), alertLookAndFeel.get() })
        look->fontHeight = 32.0f;

    selectionBox = std::make_unique<PresetSelectionComponent>();
    selectionBox->onPrevious = [this] { stepPreset (-1); };
    selectionBox->onNext = [this] { stepPreset (1); };
    selectionBox->onNameClicked = [this] (const MouseEvent& e) { showPopup (e); };
    selectionBox->onNameEdited = [this] (const String& text) { rename (text); };
    addAndMakeVisible (*selectionBox);

    mainMenu = std::make_unique<PopupMenu>();
    factoryMenu = std::make_unique<PopupMenu>();
    collaboratorsMenu = std::make_unique<PopupMenu>();
    communityMenu = std::make_unique<PopupMenu>();
    userMenu = std::make_unique<PopupMenu>();

    // Built empty at once; the trees follow from the worker.
    PresetTrees empty;
    // One empty tree per folder name, so the first menus have the same shape as those made from a
    // real listing.
    empty.trees.resize ((size_t) treeFolderNames.size());
    auto menus = makePresetMenus (empty, wantedMenus (presetModel.getCurrentPresetPath()));
    takePresetMenus (menus);
    rebuildPopupMenuOnWorker();
    showName (presetModel.getCurrentPresetPath());
    updateNameStyle();
    startTimer (33);
}

void PresetMenuComponent::showName (const String& path)
{
    const auto name = fileNameOf (path, false);
    // The label and currentName are set together, so the name box can tell an edit from the name
    // it was given.
    selectionBox->nameLabel.setText (name, sendNotification);
    selectionBox->currentName = name;
}

//==============================================================================
void PresetMenuComponent::resized()
{
    // Sizes follow the width alone: at 400 pixels the popup font is 20 high and the border 2.8,
    // cut to 2. Needs the look-and-feel and name box made by addComponents.
    const auto width = getWidth();
    menuLookAndFeel->fontHeight = 0.05f * (float) width;
    selectionBox->setBounds (getLocalBounds().reduced ((int) (0.007 * width)));
}

void PresetMenuComponent::presetChanged (const String& path)
{
    showName (path);
    // No edit on a single click, which opens the popup; a double click edits, and losing the focus
    // discards the edit.
    selectionBox->nameLabel.setEditable (false, true, true);
    // The model takes the new path after telling its listeners.
    menuMaker.refresh (wantedMenus (path));
    // The style is not set here, because updateNameStyle reads the path from the model, which
    // still holds the old one. The woken timer sets it on a later tick.
    styleRest.wake();
}

void PresetMenuComponent::updateNameStyle()
{
    // The flag is atomic and is polled by the timer, so a change of it needs no notification to
    // reach the label.
    const bool italic = presetModel.changed.load() && ! isFactoryPreset (presetModel, presetModel.getCurrentPresetPath());
    auto& label = selectionBox->nameLabel;
    if (label.getFont().isItalic() != italic)
        label.setFont (label.getFont().withStyle (italic ? Font::italic : Font::plain));
}

// Finds out whether the style changed by comparing the italic flag before and after the update.
// styleRest uses the answer to decide whether the timer may rest.
bool PresetMenuComponent::restyleName()
{
    // There is no name box until addComponents has run.
    if (selectionBox == nullptr)
        return false;
    const bool italic = selectionBox->nameLabel.getFont().isItalic();
    updateNameStyle();
    return selectionBox->nameLabel.getFont().isItalic() != italic;
}

void PresetMenuComponent::timerCallback()
{
    styleRest.tick();
}

void PresetMenuComponent::setMenuColours (Colour first, Colour second)
{
    selectionBox->lookAndFeel.setColour (TextButton::buttonColourId, second);
    selectionBox->nameLabel.setColour (Label::backgroundColourId, second);
    // Label overrides colourChanged as protected, so the call goes through Component, where it is
    // public. setColour by itself calls it only when the label's own colour value changes.
    static_cast<Component&> (selectionBox->nameLabel).colourChanged();

    // Alpha 0xdc is 220 of 255, about 86 percent, so the popup lets a little of the editor
    // through.
    menuLookAndFeel->setColour (PopupMenu::backgroundColourId, second.withAlpha ((uint8) 0xdc));
    menuLookAndFeel->setColour (PopupMenu::highlightedBackgroundColourId, first);

    // This look dresses the list of the bank field in the save and import forms; the one below
    // dresses the dialogs themselves.
    comboLookAndFeel->setColour (ComboBox::backgroundColourId, first);
    comboLookAndFeel->setColour (ComboBox::buttonColourId, first);
    comboLookAndFeel->setColour (PopupMenu::backgroundColourId, second);
    comboLookAndFeel->setColour (PopupMenu::highlightedBackgroundColourId, first);

    alertLookAndFeel->setColour (AlertWindow::backgroundColourId, second);
    alertLookAndFeel->setColour (AlertWindow::outlineColourId, Colour (0xffffffff));
    alertLookAndFeel->setColour (AlertWindow::textColourId, Colour (0xffffffff));
    alertLookAndFeel->setColour (TextEditor::backgroundColourId, first);
    alertLookAndFeel->setColour (TextEditor::outlineColourId, Colour (0xff969696));
    alertLookAndFeel->setColour (TextButton::buttonColourId, second);
}

//==============================================================================
PresetMenus::Made PresetMenuComponent::wantedMenus (const String& ticked) const
{
    // These values describe a set of menus completely enough to compare: showPopup holds them
    // against shownMenus to decide whether the popup must be read again.
    PresetMenus::Made made;
    made.ticked = ticked;
    made.naturalOrder = sortNaturally;
    // The titles go by position with treeFolderNames. A tree that is switched off still takes its
    // place, so the later titles stay with their trees.
    made.titles = { showFactoryPresets ? "Factory Presets" : "", showCollaboratorPresets ? "QVT Collaborators" : "",
                    showCommunityPresets ? "QVT Community Presets" : "", "User Presets" };
    return made;
}

void PresetMenuComponent::rebuildPopupMenu()
{
    // Lists, makes and takes the menus in one go on the calling thread, so the id table is up to
    // date on return, at the price of waiting for the disk.
    const auto wanted = wantedMenus (presetModel.getCurrentPresetPath());
    auto menus = makePresetMenus (listPresetTrees (presetModel, treeFolderNames, wanted.naturalOrder), wanted);
    takePresetMenus (menus);
}

void PresetMenuComponent::rebuildPopupMenuOnWorker()
{
    menuMaker.refresh (wantedMenus (presetModel.getCurrentPresetPath()));
}

void PresetMenuComponent::takePresetMenus (PresetMenus& menus)
{
    // What is swapped out goes with `menus`; from a worker, it is freed there.
    presetIdTable.swapWith (menus.table);
    PopupMenu* trees[] { factoryMenu.get(), collaboratorsMenu.get(), communityMenu.get(), userMenu.get() };
    // The contents are swapped, not the pointers, so the PopupMenu objects made in addComponents
    // stay where they are for code that holds on to them.
    for (size_t i = 0; i < std::size (trees) && i < menus.trees.size(); ++i)
        std::swap (*trees[i], menus.trees[i]);
    std::swap (*mainMenu, menus.rows);
    // The new rows carry no commands yet. With the old count left in place, placeCommands would
    // drop that many preset rows from the top.
    commandRows = 0;
    shownMenus = menus.made;

    // Rows with an icon hold components, which live on the message thread only.
    const bool hadIcons = std::exchange (menusHoldIcons, presetIcon.isValid());
    if (presetIcon.isValid())
    {
        const auto decorate = [this] (PopupMenu& menu)
        {
            // The second argument makes the iterator go down into submenus, where most preset rows
            // can lie.
            for (PopupMenu::MenuItemIterator it (menu, true); it.next();)
            {
                auto& item = it.getItem();
                // Only rows that stand for a preset get the icon: separators and headers have id
                // 0, and folders have a submenu.
                if (item.subMenu == nullptr && item.itemID > 0 && item.itemID <= presetIdTable.size())
                {
                    // A component for each row; the item holds it by reference count and frees it
                    // with the last copy of the item.
                    item.customComponent = new CustomComponent();
                    item.image = std::make_unique<DrawableImage> (presetIcon);
                }
            }
        };
        decorate (*mainMenu);
        for (auto* tree : trees)
            decorate (*tree);
    }
    // hadIcons speaks of the outgoing menus and menusHoldIcons of the new ones, so the right set
    // is cleared even if presetIcon changed in between. Emptied here, the old rows leave no
    // components for the worker to free.
    if (hadIcons)
    {
        menus.rows = PopupMenu();
        for (auto& tree : menus.trees)
            tree = PopupMenu();
    }

    // Comes last, since the command ids depend on the size of the new table and the commands go on
    // top of the new rows.
    placeCommands();
}

// Builds the commands in a new menu, moves the preset rows behind them and swaps the result in. It
// can run again and again on the same rows, as commandRows tells how many items at the top are old
// commands to leave out.
void PresetMenuComponent::placeCommands()
{
    const auto firstCommandId = std::min ({ overwriteItemId, saveAsNewItemId, openFolderItemId, importItemId, exportItemId });
    // Keeps command ids clear of row ids. With the lowest command at 1000, 999 rows give an offset
    // of 0; 1200 rows give 1201 - 1000 = 201, so overwriting becomes 1201, just above the last
    // row.
    commandOffset = jmax (0, presetIdTable.size() + 1 - firstCommandId);

    PopupMenu menu;
    if (showFileCommands)
    {
        menu.addItem (commandItemId (importItemId), "Import presets...");
        menu.addItem (commandItemId (exportItemId), "Export current preset...");
        menu.addItem (commandItemId (openFolderItemId), "Open preset folder");
        menu.addSeparator();
    }

    if (showPresetCommands)
    {
        const auto current = presetModel.getCurrentPresetPath();
        // Depends on the unsaved-changes flag, which can flip without any file changing, so the
        // commands are made anew even when the rows are kept.
        const bool canOverwrite = presetModel.changed.load() && ! isFactoryPreset (presetModel, current)
                                  && presetModel.isValidPresetFile (current);
        menu.addItem (commandItemId (overwriteItemId), "Overwrite current preset", canOverwrite);
        menu.addItem (commandItemId (saveAsNewItemId), "Save as new preset...");
        menu.addSeparator();
    }

    // Separators count as well. With both groups shown this gives 7: three file commands, two
    // preset commands and a separator after each group.
    int commands = 0;
    for (PopupMenu::MenuItemIterator it (menu); it.next();)
        ++commands;

    // The rows follow, moved: only the top level is touched.
    int index = 0;
    for (PopupMenu::MenuItemIterator it (*mainMenu); it.next(); ++index)
        if (index >= commandRows)
            menu.addItem (std::move (it.getItem()));

    commandRows = commands;
    // The old menu, holding moved-out rows and old commands, goes at the end of this scope.
    std::swap (*mainMenu, menu);
}

int PresetMenuComponent::commandItemId (int commandId) const
{
    return commandId + commandOffset;
}

void PresetMenuComponent::addPresetItem (const File& file, PopupMenu& menu)
{
    PresetMenuEntry entry;
    // Taken before the entry is added, so that id - 1 is its index: with 3 entries in the table
    // the new row gets id 4 and lands at index 3, where popupChosen looks it up.
    entry.id = presetIdTable.size() + 1;
    entry.path = file.getFullPathName();
    presetIdTable.add (entry);

    PopupMenu::Item item (file.getFileNameWithoutExtension());
    item.itemID = entry.id;
    item.isTicked = entry.path == presetModel.getCurrentPresetPath();
    if (presetIcon.isValid())
    {
        item.customComponent = new CustomComponent();
        item.image = std::make_unique<DrawableImage> (presetIcon);
    }
    menu.addItem (std::move (item));
}

void PresetMenuComponent::addFolderToMenu (const File& folder, PopupMenu& menu)
{
    // Rows found by the walk go through addPresetItem, so they extend presetIdTable and get ids
    // after those already in it. The guard lives for this one walk.
    brivane::platform::FolderWalkGuard guard;
    addPresetFolderToMenu (presetModel, folder, menu, sortNaturally, guard, 0,
                           [this] (const File& file, PopupMenu& m) { addPresetItem (file, m); });
}

//==============================================================================
void PresetMenuComponent::stepPreset (int direction)
{
    // Follows the id table as last taken, so the step order is the row order of the popup.
    stepThroughPresets (presetModel, presetIdTable, direction);
}

void PresetMenuComponent::showPopup (const MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
    {
        // Read from disk at each opening, unless the worker's listing is known to be what
        // a reading would give, or the first part of its first reading is shown while the
        // rest is read: then only the commands are made anew.
        const auto wanted = wantedMenus (presetModel.getCurrentPresetPath());
        if (menuMaker.fresh (wanted, shownMenus) || menuMaker.reading (shownMenus))
        {
            // Enough here, since the rows stand for the current preset and settings already.
            placeCommands();
        }
        else
        {
            rebuildPopupMenu();
            // The popup needed its rows now, so they were read above; the worker's reading is
            // there to spare the next opening the same wait.
            menuMaker.refresh (wanted);
        }

        DialogRequest request;
        request.kind = DialogKind::menu;
        request.owner = this;
        request.lookAndFeel = keepOwnLookAndFeel ? nullptr : menuLookAndFeel.get();
        // A copy, so menus arriving from the worker while the popup is open change mainMenu and
        // not what the user sees.
        request.menu = *mainMenu;
        request.menuOptions = PopupMenu::Options().withTargetComponent (this).withMinimumWidth (195);
        // The table and offset are copied along with the menu. If the worker swaps in a longer
        // listing meanwhile, id 12 still means the twelfth row as it was shown.
        dialogs().show (std::move (request), [this, table = presetIdTable, offset = commandOffset] (const auto& answer)
        {
            popupChosen (answer.menuItem, table, offset);
        });
    }
    else if (e.mods.isRightButtonDown() && presetLearnMenuEnabled)
    {
        // Kept from the opening, so the mapping is made for the preset named in the header even if
        // another one is loaded before the answer.
        const auto path = presetModel.getCurrentPresetPath();

        DialogRequest request;
        request.kind = DialogKind::menu;
        request.owner = this;
        request.lookAndFeel = keepOwnLookAndFeel ? nullptr : menuLookAndFeel.get();
        request.menu.addSectionHeader ("Preset: " + fileNameOf (path, true));
        request.menu.addSeparator();
        request.menu.addItem (1, "MIDI learn...");
        request.menuOptions = PopupMenu::Options().withTargetComponent (this);
        dialogs().show (std::move (request), [this, path] (const auto& answer)
        {
            // The ids of this small menu are its own and have nothing to do with the preset table.
            // The callback is checked at the answer, as it may be unset.
            if (answer.menuItem != 1 || ! onMidiLearn)
                return;
            QVTMidiMapping mapping;
            mapping.type = QVTMidiMapping::loadPreset;
            mapping.signal = 0;
            mapping.data1 = path;
            onMidiLearn (mapping);
        });
    }
}

// The commands are compared with the offset they were shown with, and the rest is looked up as a
// row. With 1200 rows and an offset of 201, id 1202 saves as new, while id 1200 loads the entry at
// index 1199.
void PresetMenuComponent::popupChosen (int itemId, const PresetIdTable& table, int offset)
{
    // Zero is what a popup gives when it is closed without a choice.
    if (itemId == 0)
        return;

    if (itemId == overwriteItemId + offset)
        overwritePreset();
    else if (itemId == saveAsNewItemId + offset)
        saveAsNewPreset();
    else if (itemId == openFolderItemId + offset)
        openPresetFolder();
    else if (itemId == importItemId + offset)
        importPresets();
    else if (itemId == exportItemId + offset)
        exportPreset();
    else if (itemId > 0 && itemId <= table.size())
        presetModel.loadPreset (table.getReference (itemId - 1).path, true);
}

//==============================================================================
LookAndFeel* PresetMenuComponent::dialogLook() const
{
    return keepOwnLookAndFeel ? nullptr : alertLookAndFeel.get();
}

void PresetMenuComponent::warn (const String& title, const String& message)
{
    DialogRequest request;
    request.kind = DialogKind::message;
    request.owner = this;
    request.lookAndFeel = dialogLook();
    request.icon = DialogIcon::warning;
    request.title = title;
    request.message = message;
    request.buttons = { { "OK", false, true } };
    dialogs().show (std::move (request), {});
}

void PresetMenuComponent::ask (const String& title, const String& message, DialogIcon icon,
                               std::vector<DialogButton> buttons, std::function<void (bool)> onAnswer)
{
    DialogRequest request;
    request.kind = DialogKind::question;
    request.owner = this;
    request.lookAndFeel = dialogLook();
    request.icon = icon;
    request.title = title;
    request.message = message;
    request.buttons = std::move (buttons);
    dialogs().show (std::move (request), [onAnswer = std::move (onAnswer)] (const auto& answer)
    {
        // Only the second button counts as yes, so callers must list the refusing button first.
        // onAnswer is called without a check and must not be empty.
        onAnswer (answer.button == 1);
    });
}

void PresetMenuComponent::confirmOverwriteExisting (std::function<void (bool)> onAnswer)
{
    ask ("New preset", "Overwrite existing preset?", DialogIcon::question, { { "No", true, false }, { "Yes", false, false } },
         std::move (onAnswer));
}

void PresetMenuComponent::overwritePreset()
{
    // The answer comes later, and another preset may be loaded by then, so the path is kept for
    // comparison.
    const auto asked = presetModel.getCurrentPresetPath();
    ask ("Overwrite Preset", "Are you sure you want to overwrite current preset?", DialogIcon::none,
         { { "No", true, false }, { "Yes", false, true } }, [this, asked] (bool yes)
    {
        // Only the preset the question was about, and only while it is a preset file.
        if (! yes || presetModel.getCurrentPresetPath() != asked)
            return;

        bool written = false;
        if (writePresetDirectly)
        {
            const auto file = currentPresetFileToChange (presetModel);
            // The state is asked for only if there is a file to write to. No file and no state
            // both leave written false and end in the warning.
            if (auto xml = file != File() ? presetProcessor.getPresetXml() : nullptr)
            {
                // Only the direct way passes the state through this hook before writing; unlike
                // writePresetFile, it leaves the "type" attribute in place.
                if (onPresetXmlCreated)
                    onPresetXmlCreated (*xml);
                written = writePresetXml (*xml, file);
                // The flag is cleared only after a successful write, so a failed one leaves the
                // preset marked as changed.
                if (written)
                    presetModel.changed = false;
            }
        }
        else
        {
            written = overwriteCurrentPreset (presetModel);
        }

        if (! written)
            warn (saveFailedTitle, saveFailedMessage);
    });
}

void PresetMenuComponent::saveAsNewPreset()
{
    DialogRequest request;
    request.kind = DialogKind::form;
    request.owner = this;
    request.lookAndFeel = dialogLook();
    request.title = "New preset";
    auto bank = userBankField (presetModel, "Bank");
    bank.lookAndFeel = keepOwnLookAndFeel ? nullptr : comboLookAndFeel.get();
    brivane::platform::FormField name;
    name.name = "preset_name";
    name.label = "Preset";
    name.text = "New Preset";
    request.fields = { bank, name };
    request.buttons = { { "Cancel", true, false }, { "Save", false, true } };

    dialogs().show (std::move (request), [this] (const auto& answer)
    {
        if (answer.button != 1)
            return;

        String problem;
        // The texts are looked up by field name, so these keys must match the names of the fields
        // in the form. An empty file without a problem text ends the command silently.
        const auto file = newPresetFile (presetModel, answer.texts.at ("bank_name"), answer.texts.at ("preset_name"), problem);
        if (problem.isNotEmpty())
            warn ("New preset", problem);
        else if (file != File())
            saveNewPresetAs (file);
    });
}

// The common end of saving as new and exporting, so an exported file is also loaded and becomes
// the current preset.
void PresetMenuComponent::saveNewPresetAs (const File& file)
{
    if (! file.existsAsFile())
    {
        writePresetFile (file);
        return;
    }

    confirmOverwriteExisting ([this, file] (bool yes)
    {
        if (yes)
            writePresetFile (file);
    });
}

void PresetMenuComponent::writePresetFile (const File& file)
{
    // The state is taken at the time of writing, after any overwrite question, so changes made
    // while the question was open are saved too.
    auto xml = presetProcessor.getPresetXml();
    if (xml != nullptr)
    {
        // Removed before the hook runs, so the hook has the last word on what is written.
        xml->removeAttribute ("type");
        if (onPresetXmlCreated)
            onPresetXmlCreated (*xml);
    }

    // On failure neither the popup nor the current preset is touched.
    if (xml == nullptr || ! writePresetXml (*xml, file))
    {
        warn (saveFailedTitle, saveFailedMessage);
        return;
    }

    // The rebuild goes before the load, so the table already lists the new file, if it lies in one
    // of the trees, when the load reports the change. The tick follows through presetChanged.
    rebuildPopupMenu();
    // Forced: saved over the current preset, the file now matches the state, and an
    // unforced load of the current path would leave it marked as changed.
    presetModel.loadPreset (file.getFullPathName(), true);
}

void PresetMenuComponent::openPresetFolder()
{
    brivane::platform::launcher().reveal (presetModel.getPresetFolder());
}

void PresetMenuComponent::importPresets()
{
    dialogs().chooseFiles (this, DialogKind::openFile, "Import presets", presetModel.getPresetFolder(),
                           "*." + presetModel.extension, [this] (const Array<File>& files)
    {
        if (! files.isEmpty())
            importPresetFiles (files);
    }, true);
}

void PresetMenuComponent::exportPreset()
{
    dialogs().chooseFiles (this, DialogKind::saveFile, "Export current preset", presetModel.getPresetFolder(),
                           "*." + presetModel.extension, [this] (const Array<File>& files)
    {
        if (files.isEmpty())
            return;

        auto file = files.getFirst();
        // The extension is appended rather than replaced, so "Lead 1.5" keeps its "5". The result
        // may name another file than the one picked, which is why saveNewPresetAs looks for an
        // existing one.
        if (! file.hasFileExtension (presetModel.extension))
            file = file.getSiblingFile (file.getFileName() + "." + presetModel.extension);
        if (file.getFileNameWithoutExtension().isEmpty())
            return;

        saveNewPresetAs (file);
    });
}

void PresetMenuComponent::importPresetFiles (const Array<File>& files)
{
    DialogRequest request;
    request.kind = DialogKind::form;
    request.owner = this;
    request.lookAndFeel = dialogLook();
    request.title = "Import presets";
    auto bank = userBankField (presetModel, "Bank");
    bank.lookAndFeel = keepOwnLookAndFeel ? nullptr : comboLookAndFeel.get();
    request.fields = { bank };
    request.buttons = { { "Cancel", true, false }, { "Import", false, false } };

    // The file list is copied into the callback, as the form is answered after this method has
    // returned.
    dialogs().show (std::move (request), [this, files] (const auto& answer)
    {
        if (answer.button != 1)
            return;

        const auto bankName = answer.texts.at ("bank_name");
        // The bank name becomes part of a folder path, so it is checked before any path is made
        // from it.
        if (auto problem = presetNameProblem (bankName); problem.isNotEmpty())
        {
            warn ("Import presets", problem);
            return;
        }

        const auto report = copyPresetFilesIntoBank (presetModel, files, getUserBankFolder (presetModel, bankName));
        // Done whatever the report says, since some files may have been copied even if others were
        // not. The current preset stays loaded.
        rebuildPopupMenu();
        dialogs().showMessage (this, DialogIcon::information, "Import presets", report.message());
    });
}

void PresetMenuComponent::loadPresetFromFile()
{
    dialogs().chooseFiles (this, DialogKind::openFile, "Load preset", presetModel.getPresetFolder(),
                           "*." + presetModel.extension, [this] (const Array<File>& files)
    {
        // A cancelled choice is passed on as an empty path, so loadPreset has to accept one.
        presetModel.loadPreset (files.isEmpty() ? String() : files.getFirst().getFullPathName(), false);
    });
}

void PresetMenuComponent::deleteCurrentPreset()
{
    const auto asked = presetModel.getCurrentPresetPath();
    // Answered at once for a factory preset, without asking a question that could only be refused.
    if (isFactoryPreset (presetModel, asked))
    {
        dialogs().showMessage (this, DialogIcon::information, "Delete preset", "You can't delete factory presets");
        return;
    }

    ask ("Delete preset", "Delete current preset?", DialogIcon::question, { { "No", true, false }, { "Yes", false, false } },
         [this, asked] (bool yes)
    {
        // All conditions are tested again, because the preset or its file may have changed while
        // the question was open.
        if (! yes || presetModel.getCurrentPresetPath() != asked || isFactoryPreset (presetModel, asked)
            || ! presetModel.isValidPresetFile (asked))
            return;

        if (! File (asked).deleteFile())
        {
            warn ("Delete preset", "The preset could not be deleted. This may be a permissions problem.");
            return;
        }
        // Moves the model off the path just deleted. The popup is not rebuilt here: presetChanged
        // has the worker read the disk again.
        presetModel.loadPreset (presetModel.getDefaultPresetFile().getFullPathName(), false);
    });
}

void PresetMenuComponent::importPresetsFromFolder()
{
    dialogs().chooseFiles (this, DialogKind::chooseFolder, "Import presets", presetModel.getPresetFolder(), {},
                           [this] (const Array<File>& chosen)
    {
        if (chosen.isEmpty() || ! chosen.getFirst().isDirectory())
            return;
        const auto files = findPresetFilesBelow (presetModel, chosen.getFirst());
        // Without any preset file below the folder nothing is shown; otherwise the same bank form
        // as for picked files follows.
        if (! files.isEmpty())
            importPresetFiles (files);
    });
}

void PresetMenuComponent::rename (const String& newName)
{
    // An empty text means success. On a problem the label still shows the rejected edit, so the
    // current name is put back before the warning appears.
    if (auto problem = renamePreset (presetModel, newName); problem.isNotEmpty())
    {
        showName (presetModel.getCurrentPresetPath());
        warn ("Rename preset", problem);
    }
}
}
