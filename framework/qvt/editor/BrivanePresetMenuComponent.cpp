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

    enum SaveMenuIds { overwriteId = 1, saveAsNewId = 2 };

    String nameOf (const String& path)
    {
        return File::isAbsolutePath (path) ? File (path).getFileNameWithoutExtension() : String();
    }
}

BrivanePresetMenuComponent::BrivanePresetMenuComponent (PresetManagerModel& model)
    : presetModel (model)
{
    presetModel.addListener (this);

    for (auto* button : { &loadButton, &saveButton, &previousButton, &nextButton })
    {
        *button = std::make_unique<QVTImageButton>();
        (*button)->addListener (this);
        (*button)->setEnabled (true);
    }

    nameLabel.setText ("Default", dontSendNotification);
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
    buildPresetMenus ({});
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
BrivanePresetMenuComponent::PresetTrees BrivanePresetMenuComponent::listPresetTrees (const PresetManagerModel& model)
{
    PresetTrees trees;
    trees.defaultFile = model.getDefaultPresetFile();
    trees.hasDefault = trees.defaultFile.existsAsFile();

    const auto folder = model.getPresetFolder();
    // Links back to the preset folder itself list nothing twice either.
    brivane::platform::FolderWalkGuard guard;
    guard.enter (folder, 0);
    for (auto [listing, name] : { std::pair<std::vector<PresetListing>*, const char*> { &trees.factory, "Factory" },
                                  std::pair<std::vector<PresetListing>*, const char*> { &trees.user, "User" } })
    {
        const auto tree = folder.getChildFile (name);
        if (guard.enter (tree, 0))
            *listing = listPresetFolder (model, tree, true, guard, 0);
    }
    return trees;
}

void BrivanePresetMenuComponent::refreshPresetMenus()
{
    buildPresetMenus (listPresetTrees (presetModel));
}

void BrivanePresetMenuComponent::refreshPresetMenusOnWorker()
{
    walker.post ([this]() -> brivane::platform::WalkWorker::Delivery
    {
        auto trees = std::make_shared<PresetTrees> (listPresetTrees (presetModel));
        return [this, trees] { buildPresetMenus (*trees); };
    });
}

void BrivanePresetMenuComponent::buildPresetMenus (const PresetTrees& trees)
{
    presetIdTable.clearQuick();
    for (auto* menu : { mainMenu.get(), factoryMenu.get(), userMenu.get() })
        menu->clear();

    if (trees.hasDefault)
        addPresetItem (trees.defaultFile, *mainMenu);

    const auto currentPath = presetModel.getCurrentPresetPath();
    const auto current = File::isAbsolutePath (currentPath) ? File (currentPath) : File();
    const auto addItem = [this] (const File& file, PopupMenu& m) { addPresetItem (file, m); };
    addPresetListingToMenu (trees.factory, *factoryMenu, current, addItem);
    addPresetListingToMenu (trees.user, *userMenu, current, addItem);

    addPresetSubMenu (*mainMenu, "Factory Presets", *factoryMenu);
    addPresetSubMenu (*mainMenu, "User Presets", *userMenu);
}

void BrivanePresetMenuComponent::addPresetItem (const File& file, PopupMenu& menu)
{
    const auto id = presetIdTable.size() + 1;
    presetIdTable.add ({ id, file.getFullPathName() });
    menu.addItem (id, file.getFileNameWithoutExtension(), true, file.getFullPathName() == presetModel.getCurrentPresetPath());
}

//==============================================================================
void BrivanePresetMenuComponent::mouseDown (const MouseEvent& e)
{
    if (e.originalComponent != &nameLabel)
        return;

    refreshPresetMenus();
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
    dialogs().ask (this, DialogIcon::none, title, message, { { "NO", true, false }, { "YES", false, false } },
                   [onYes = std::move (onYes)] (int button)
    {
        if (button == 1)
            onYes();
    });
}

void BrivanePresetMenuComponent::overwritePreset()
{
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

    if (xml == nullptr || ! writePresetXml (*xml, file))
    {
        warn ("Save preset", "An error occured while saving your preset");
        return;
    }

    // Forced: saved over the current preset, the file now matches the state, and an
    // unforced load of the current path would leave it marked as changed.
    presetModel.loadPreset (file.getFullPathName(), true);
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
        showCurrentName();
        warn ("RENAME PRESET", problem);
    }
}

void BrivanePresetMenuComponent::presetChanged (const String& path)
{
    nameLabel.setText (nameOf (path), dontSendNotification);
    nameLabel.setFont (nameLabel.getFont().withStyle (Font::plain));
    styleRest.wake();
}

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
    const bool italic = presetModel.changed.load() && ! isFactoryPreset (presetModel, presetModel.getCurrentPresetPath());
    if (nameLabel.getFont().isItalic() != italic)
        nameLabel.setFont (nameLabel.getFont().withStyle (italic ? Font::italic : Font::plain));
}
}
