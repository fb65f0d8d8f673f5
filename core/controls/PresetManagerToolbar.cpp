#include "PresetManagerToolbar.h"

#include <core/Colours.h>
#include <algorithm>
#include <string>
#include <vector>
#include <platform/Dialogs.h>
#include <platform/Launcher.h>
#include <platform/PlatformFolders.h>

namespace brivane
{
namespace
{
    // The first item of the whole menu, sub-menus included, that has an id.
    int firstItemId (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
            if (iterator.getItem().itemID != 0)
                return iterator.getItem().itemID;
        return 0;
    }

    juce::File fileOf (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // A file name may hold line breaks; a menu item or the box shows one line.
    juce::String oneLine (const juce::String& name)
    {
        return name.replaceCharacters ("\r\n", "  ");
    }

    bool walkShouldEnd()
    {
        return juce::Thread::currentThreadShouldExit();
    }

    std::atomic<PresetManagerToolbar::Clock> pacingClock { nullptr };

    double pacingNow()
    {
        if (auto* clock = pacingClock.load())
            return clock();
        return juce::Time::getMillisecondCounterHiRes();
    }
}

//==============================================================================
int FileMenuTree::findFiles (juce::File& folder, juce::PopupMenu& menu, int& nextId, bool skipFilesHere)
{
    walkGuard.reset();
    if (! walkGuard.enter (folder))
        return 0;
    if (stamps != nullptr)
        stamps->addLink (folder);
    const auto added = walk (folder, menu, nextId, skipFilesHere);
    walkGuard.leave();
    return added;
}

int FileMenuTree::walk (const juce::File& folder, juce::PopupMenu& menu, int& nextId, bool skipFilesHere)
{
    const auto start = nextId;

    const auto watched = stamps != nullptr && stamps->add (folder);

    // Read entry by entry: a folder may hold tens of thousands, and a walk asked to end
    // stops inside it too. Each entry's sort key is made as it is read, so that the sort
    // itself, which nothing can stop, only compares bytes: the names in upper case, as
    // compareIgnoreCase compares them (children share the folder's path), in UTF-8, whose
    // bytes sort as its characters do.
    struct Child
    {
        std::string key;
        juce::File file;
    };
    std::vector<Child> listed;
    if (walkShouldEnd())
        return 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
    {
        ++entriesRead;
        listed.push_back ({ entry.getFile().getFileName().toUpperCase().toStdString(), entry.getFile() });
        if (walkShouldEnd())
            return 0;
    }

    std::stable_sort (listed.begin(), listed.end(), [] (const Child& a, const Child& b) { return a.key < b.key; });
    juce::Array<juce::File> children;
    children.ensureStorageAllocated ((int) listed.size());
    for (auto& child : listed)
        children.add (std::move (child.file));
    listed = {};

    for (const auto& child : children)
    {
        if (walkShouldEnd())
            break;

        // A link may come to name something else without a change in this folder.
        const auto isLink = child.isSymbolicLink();
        if (stamps != nullptr && isLink)
            stamps->addLink (child);

        if (child.isDirectory())
        {
            if (walkGuard.enter (child))
            {
                juce::PopupMenu subMenu;
                const auto added = walk (child, subMenu, nextId, false);
                walkGuard.leave();
                // A walk asked to end lists nothing more: what it has goes unused, and a copy
                // of it would keep the owner waiting.
                if (walkShouldEnd())
                    break;
                if (added > 0)
                    menu.addSubMenu (child.getFileName(), std::move (subMenu), true);
            }
            if (onFirstPart != nullptr && child == firstPart)
                onFirstPart (menu);
        }
        else if (! skipFilesHere && child.hasFileExtension (product.shortCode))
        {
            // Its contents decide whether it shows: a write to it must count as a change.
            if (stamps != nullptr && ! watched && ! isLink)
                stamps->addFile (child);

            // What the preset manager would load: a pipe, a device, a dangling link or a
            // file of something else is no preset.
            ++filesRead;
            if (readPresetOfProduct (child, product) == nullptr)
                continue;

            menu.addItem (nextId, oneLine (child.getFileNameWithoutExtension()), true, false);
            presetFiles[nextId] = child.getFullPathName();
            ++nextId;
        }
    }

    return nextId - start;
}

//==============================================================================
PresetManagerToolbar::PresetManagerToolbar (IPluginCore& core)
    : fileMenu (core.getParameterTree()),
      presetMenu (core.getParameterTree()),
      productInfo (core.getProductInfo()),
      presetManager (core.getPresetManager())
{
    const auto vintage = ! isReverbRevision();

    fileMenu.setBounds (871, 26, 25, 25);
    if (vintage)
    {
        fileMenu.setText ("File", juce::dontSendNotification);
        fileMenu.setColour (juce::ComboBox::textColourId, Colours::text);
    }
    fileMenu.addListener (this);
    fileMenu.addKeyListener (&arrowKeys);
    addAndMakeVisible (fileMenu);

    presetMenu.setText ("Presets", juce::dontSendNotification);
    presetMenu.setJustificationType (juce::Justification::centredLeft);
    if (vintage)
        presetMenu.setColour (juce::ComboBox::textColourId, Colours::text);
    presetMenu.setColour (juce::ComboBox::arrowColourId, Colours::transparent);
    presetMenu.setColour (juce::ComboBox::outlineColourId, Colours::transparent);
    presetMenu.addListener (this);
    presetMenu.addKeyListener (&arrowKeys);
    addAndMakeVisible (presetMenu);

    previousButton.setBounds (1159, 29, 25, 25);
    nextButton.setBounds (1159, 49, 25, 25);
    if (vintage)
    {
        previousButton.setButtonText ("<");
        nextButton.setButtonText (">");
    }
    for (auto* button : { &previousButton, &nextButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    presetManager.addChangeListener (this);
    buildPresetMenu();
    lookForChanges (true);
    startTimer (refreshIntervalMs);
}

PresetManagerToolbar::~PresetManagerToolbar()
{
    stopTimer();
    previousButton.removeListener (this);
    nextButton.removeListener (this);
    fileMenu.removeListener (this);
    presetMenu.removeListener (this);
    fileMenu.removeKeyListener (&arrowKeys);
    presetMenu.removeKeyListener (&arrowKeys);
    presetManager.removeChangeListener (this);
}

void PresetManagerToolbar::buildPresetMenu()
{
    fileMenu.clear (juce::dontSendNotification);
    presetMenu.clear (juce::dontSendNotification);

    // One reading: a host thread may change the current preset meanwhile.
    shownPresetPath = presetManager.getPresetPath();
    const auto name = oneLine (fileOf (shownPresetPath).getFileNameWithoutExtension());

    fileMenu.addItem ("Load...", loadId);
    fileMenu.addSeparator();
    fileMenu.addItem ("Save - '" + name + "'", saveId);
    fileMenu.addItem ("Save As...", saveAsId);

    *presetMenu.getRootMenu() = listedPresets;

    presetMenu.addSeparator();
    presetMenu.addItem ("Load Default Preset", loadDefaultId);
    presetMenu.addItem ("Set Current Preset As Default", setDefaultId);
    presetMenu.addSeparator();
    presetMenu.addItem ("Load Reset Preset", loadResetId);
    presetMenu.addSeparator();
    presetMenu.addItem ("Show User Presets Folder...", showUserFolderId);

    // Ticks the first item of that name, sub-menus included, or shows the name alone.
    presetMenu.setText (name, juce::dontSendNotification);

    // Clearing emptied the File menu's text.
    if (! isReverbRevision())
        fileMenu.setText ("File", juce::dontSendNotification);
    ++record.menuBuilds;
}

void PresetManagerToolbar::paint (juce::Graphics& g)
{
    if (! isReverbRevision())
        g.fillAll (Colours::toolbar);
}

void PresetManagerToolbar::resized()
{
    if (isReverbRevision())
    {
        presetMenu.setBounds (921, 28, 235, 30);
        return;
    }

    const auto w = getWidth();
    nextButton.setBounds (w - 60, 15, 40, 24);
    previousButton.setBounds (w - 110, 15, 40, 24);
    presetMenu.setBounds (w - 320, 15, 200, 24);
    fileMenu.setBounds (w - 410, 15, 80, 24);
}

void PresetManagerToolbar::buttonClicked (juce::Button* button)
{
    if (button == &previousButton)
        presetManager.stepToNextPreset (StepDirection::previous);
    else if (button == &nextButton)
        presetManager.stepToNextPreset (StepDirection::next);
}

void PresetManagerToolbar::comboBoxChanged (juce::ComboBox* box)
{
    const auto id = box->getSelectedId();

    if (box == &fileMenu)
    {
        if (id == loadId)
            chooseFile (platform::DialogKind::openFile, "Load Preset", [this] (const juce::File& f) { presetManager.loadPreset (f); });
        else if (id == saveId)
            saveOverCurrent();
        else if (id == saveAsId)
            chooseFile (platform::DialogKind::saveFile, "Save Preset", [this] (const juce::File& f) { saveChosen (f); });

        // Leaves no item selected, so every entry acts again when chosen again.
        if (isReverbRevision())
        {
            fileMenu.setSelectedId (0, juce::dontSendNotification);
        }
        else
        {
            fileMenu.setSelectedId (firstItemId (*fileMenu.getRootMenu()), juce::dontSendNotification);
            fileMenu.setText ("File", juce::dontSendNotification);
        }
    }
    else if (box == &presetMenu)
    {
        if (id == loadDefaultId)
            presetManager.loadDefaultPreset();
        else if (id == setDefaultId)
            askToSetDefault();
        else if (id == loadResetId)
            presetManager.loadResetPreset();
        else if (id == showUserFolderId)
            showUserPresetsFolder();
        else if (id >= firstPresetId)
            if (const auto found = fileMenuTree.presetFiles.find (id); found != fileMenuTree.presetFiles.end())
                presetManager.loadPreset (fileOf (found->second));

        showCurrentPresetName();
    }
}

void PresetManagerToolbar::showCurrentPresetName()
{
    presetMenu.setSelectedId (firstItemId (*presetMenu.getRootMenu()), juce::dontSendNotification);
    presetMenu.setText (oneLine (presetManager.getPresetName()), juce::dontSendNotification);
}

bool PresetManagerToolbar::ArrowKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    const auto back = key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey;
    const auto forward = key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey;
    if (! back && ! forward)
        return false;

    if (origin == &toolbar.presetMenu)
        toolbar.stepThroughListedPresets (forward ? 1 : -1);
    return true;
}

void PresetManagerToolbar::stepThroughListedPresets (int delta)
{
    // Item ids grow in menu order. From a preset that is not listed, forward takes the first.
    const auto& listed = fileMenuTree.presetFiles;
    const auto current = presetManager.getPresetPath();
    const auto at = std::find_if (listed.begin(), listed.end(), [&current] (const auto& item) { return item.second == current; });

    auto next = listed.end();
    if (at == listed.end())
        next = delta > 0 ? listed.begin() : listed.end();
    else if (delta > 0)
        next = std::next (at);
    else if (at != listed.begin())
        next = std::prev (at);

    if (next == listed.end())
        return;

    presetManager.loadPreset (fileOf (next->second));
    showCurrentPresetName();
}

void PresetManagerToolbar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildUnlessAListIsOpen();
}

void PresetManagerToolbar::timerCallback()
{
    rebuildUnlessAListIsOpen();
}

bool PresetManagerToolbar::aListIsOpen()
{
    return fileMenu.isPopupActive() || presetMenu.isPopupActive();
}

void PresetManagerToolbar::rebuildUnlessAListIsOpen()
{
    // A rebuild renumbers the items behind an open list: the one the user then picks
    // could load another file. The next tick catches up.
    if (aListIsOpen())
        return;

    // Filling the menus of a large tree takes the message thread a while: only for a new
    // listing or another current preset.
    if (arrived.has_value())
    {
        auto listing = std::move (*arrived);
        arrived.reset();
        takeListing (std::move (listing.menu), std::move (listing.files), listing.whole);
    }
    else if (presetManager.getPresetPath() != shownPresetPath)
    {
        buildPresetMenu();
    }
    lookForChanges (false);
}

void PresetManagerToolbar::setClock (Clock clock) noexcept
{
    pacingClock.store (clock);
}

void PresetManagerToolbar::lookForChanges (bool force)
{
    if (force)
        walkWanted = true;

    walker.post ([this, root = presetManager.getRootPresetDirectory(), factory = presetManager.getFactoryPresetDirectory(),
                  product = productInfo] () -> platform::WalkWorker::Delivery
    {
        const auto now = pacingNow();
        const auto forced = walkWanted.exchange (false) || root != walkState.root;
        if (! forced)
        {
            if (! walkState.stamps.changed())
            {
                ++record.looks;
                return {};
            }
            record.setLastChange (juce::String::fromUTF8 (walkState.stamps.change().c_str()));

            // A linked tree may change all the time: after a long walk the worker rests as
            // long again. The stamps keep the change for the first look after that.
            if (walkState.lastWalkTook >= shortestPausedWalkMs && now < walkState.lastWalkEnded + walkState.lastWalkTook)
            {
                ++record.heldBack;
                ++record.looks;
                return {};
            }
        }

        if (juce::MessageManager::existsAndIsCurrentThread())
            record.walkedOnMessageThread = true;

        const auto firstListing = ! walkState.listed || root != walkState.root;
        walkState.root = root;
        walkState.listed = false;
        walkState.stamps.clear();
        FileMenuTree tree;
        tree.product = product;
        tree.stamps = &walkState.stamps;
        // The User tree may take long: the first listing shows the Factory presets meanwhile.
        // Later walks keep the whole listing they replace until they end.
        if (firstListing)
        {
            tree.firstPart = factory;
            tree.onFirstPart = [this, &tree] (const juce::PopupMenu& part)
            {
                walker.handOver ([this, menu = std::make_shared<juce::PopupMenu> (part), files = tree.presetFiles] () mutable
                {
                    deliverListing (std::move (menu), std::move (files), false);
                });
            };
        }

        auto menu = std::make_shared<juce::PopupMenu>();
        auto folder = root;
        int nextId = firstPresetId;
        const auto started = pacingNow();
        tree.findFiles (folder, *menu, nextId, true);
        walkState.lastWalkEnded = pacingNow();
        walkState.lastWalkTook = walkState.lastWalkEnded - started;
        walkState.listed = true;

        record.watched = (int) walkState.stamps.watched();
        record.statted = (int) walkState.stamps.statted();
        ++record.walks;
        ++record.looks;
        return [this, menu, files = std::move (tree.presetFiles)] () mutable
        {
            deliverListing (std::move (menu), std::move (files), true);
        };
    });
}

void PresetManagerToolbar::deliverListing (std::shared_ptr<juce::PopupMenu> menu, std::map<int, juce::String> files, bool whole)
{
    if (aListIsOpen())
        arrived = Listing { std::move (menu), std::move (files), whole };
    else
        takeListing (std::move (menu), std::move (files), whole);
}

void PresetManagerToolbar::takeListing (std::shared_ptr<juce::PopupMenu> menu, std::map<int, juce::String> files, bool whole)
{
    // The old listing goes with `menu`, freed on the worker.
    std::swap (listedPresets, *menu);
    fileMenuTree.presetFiles = std::move (files);
    buildPresetMenu();
    ++(whole ? record.handedOver : record.partsHandedOver);
}

juce::Component* PresetManagerToolbar::dialogOwner()
{
    // An editor that takes the controls into its own view leaves the toolbar itself out of
    // the window: its dialogs then belong to that view, so they open over the editor and
    // close with it.
    auto* parent = presetMenu.getParentComponent();
    return parent != nullptr && parent != this ? parent : this;
}

void PresetManagerToolbar::chooseFile (platform::DialogKind kind, const juce::String& title,
                                       std::function<void (const juce::File&)> onChosen)
{
    platform::dialogs().chooseFiles (dialogOwner(), kind, title, fileOf (presetManager.getPresetPath()),
                                     "*." + productInfo.shortCode,
                                     [onChosen = std::move (onChosen)] (const juce::Array<juce::File>& files) {
                                         if (! files.isEmpty())
                                             onChosen (files.getFirst());
                                     });
}

void PresetManagerToolbar::saveOverCurrent()
{
    // The current preset may come from a restored project: write only inside the
    // product's preset folder, or elsewhere over a preset of this product.
    const auto current = fileOf (presetManager.getPresetPath());
    const auto root = platform::canonicalFile (presetManager.getRootPresetDirectory());
    const auto folder = platform::canonicalFile (current.getParentDirectory());
    const auto insidePresetFolder = current != juce::File() && (folder == root || folder.isAChildOf (root));

    if (insidePresetFolder || readPresetOfProduct (current, productInfo) != nullptr)
        presetManager.savePreset (current);
    else
        showSaveFailure();
}

void PresetManagerToolbar::saveChosen (const juce::File& chosen)
{
    // Linux choosers do not add the extension, and a preset without it is never listed or
    // stepped to.
    if (chosen.hasFileExtension (productInfo.shortCode))
    {
        saveTo (chosen);
        return;
    }

    const auto completed = chosen.getSiblingFile (chosen.getFileName() + "." + productInfo.shortCode);
    if (! completed.exists())
    {
        saveTo (completed);
        return;
    }

    // The chooser asked about the name as typed, not about this one.
    platform::dialogs().ask (dialogOwner(), platform::DialogIcon::warning, "File already exists",
                             "There's already a file called: " + completed.getFullPathName()
                                 + "\n\nAre you sure you want to overwrite it?",
                             { { "Overwrite", false, true }, { "Cancel", true, false } },
                             [this, completed] (int button) {
                                 if (button == 0)
                                     saveTo (completed);
                             });
}

void PresetManagerToolbar::saveTo (const juce::File& file)
{
    presetManager.savePreset (file);
    buildPresetMenu();
    // The new file shows once the worker has listed it.
    if (! aListIsOpen())
        lookForChanges (true);
}

void PresetManagerToolbar::askToSetDefault()
{
    // Return, Escape and closing the box all answer "Cancel".
    platform::dialogs().ask (dialogOwner(), platform::DialogIcon::none, productInfo.qualifiedProductName(),
                             "Are you sure you want to change the default preset?",
                             { { "Cancel", true, true }, { "Change", false, false } },
                             [this] (int button) {
                                 if (button == 1)
                                     presetManager.setCurrentPresetAsDefault();
                             });
}

void PresetManagerToolbar::showUserPresetsFolder()
{
    auto folder = presetManager.getUserPresetDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();
    platform::launcher().reveal (folder);
}

void PresetManagerToolbar::showSaveFailure()
{
    platform::dialogs().showMessage (dialogOwner(), platform::DialogIcon::warning, productInfo.qualifiedProductName() + ".",
                                     kPresetSaveFailedMessage);
}
}
