#pragma once

#include "Brivane_ComboBox.h"
#include "Brivane_TextButton.h"

#include <core/IPluginCore.h>
#include <platform/Dialogs.h>
#include <platform/FolderWalk.h>
#include <platform/WalkWorker.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace brivane
{
    // Turns the preset folder tree into nested popup menus and remembers which file each
    // item stands for.
    class FileMenuTree
    {
    public:
        // Adds the presets below `folder` to `menu`, numbered from nextId (which it advances),
        // one sub-menu per folder that holds presets somewhere below it (named with the
        // folder's full name). Children are sorted by path without regard to case, folders
        // and files interleaved. Returns how many preset items it added. With skipFilesHere
        // the presets lying directly in `folder` are left out.
        //
        // A preset is a file with the product's extension that the preset manager could load
        // (readPresetOfProduct): a named pipe, a device, a dangling link or a file that does
        // not read as this product's preset is left out. Its item shows the name on one line.
        //
        // A folder link is listed like a folder, so it never hides the folder it names; a
        // link back into a folder on the walk's own path ends the walk there, at most
        // FolderPathGuard::maxDepth levels deep (see FolderWalk.h). A walk on a thread asked
        // to exit ends at its next folder entry or file, also inside a folder of many
        // thousand entries.
        int findFiles (juce::File& folder, juce::PopupMenu& menu, int& nextId, bool skipFilesHere);

        ProductInfo product;                      // whose presets are listed
        std::map<int, juce::String> presetFiles;  // item id to full path
        // When set, told of every folder the walk lists, every link it meets, its root, and
        // the presets it read in folders that are not watched.
        platform::FolderStamps* stamps = nullptr;
        // When set, called on the walk's thread once the folder `firstPart` (a child of the
        // root) is listed, with the root's menu so far; presetFiles then holds its items.
        juce::File firstPart;
        std::function<void (const juce::PopupMenu&)> onFirstPart;

        // What the walk went through: folder entries read, and files read to see whether
        // they are presets.
        std::atomic<int> entriesRead { 0 }, filesRead { 0 };

    private:
        int walk (const juce::File& folder, juce::PopupMenu& menu, int& nextId, bool skipFilesHere);

        platform::FolderPathGuard walkGuard;
    };

    // The core library's preset bar: a File menu (load, save, save as), a preset menu with
    // the preset folder tree and four preset commands, and previous and next buttons. It
    // drives the core's preset manager and refills its menus when a listing of the tree
    // arrives or the current preset changes, never while one of its menus is open (the
    // 5-second look catches up then), and at no other time: a menu of a hundred thousand
    // presets takes the message thread a tenth of a second to fill.
    //
    // A user may link a whole drive into the preset folders, which takes seconds to walk:
    // the tree is walked on a worker, and each new listing is handed to the message thread,
    // which shows the last one it has meanwhile. The first walk of the tree hands the
    // Factory presets (shipped, few) over as soon as it has listed them, then the whole tree.
    // The 5-second look asks the worker whether anything the last walk listed changed
    // (FolderStamps: mostly a read of the kernel's queue of changes to the folders and the
    // presets it read) and walks again only then, and records what changed. A linked tree
    // may keep changing by itself (caches, upgrades): after a walk that took a second or
    // more, a change waits until as long again has passed since that walk ended, so such
    // walks take at most half the worker's time. A walk after a save never waits.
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

        // Refills both menus from the preset manager and the last listing of the folder tree
        // handed over, and shows the current preset's name.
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
        // A walk that took less is never followed by a pause.
        static constexpr double shortestPausedWalkMs = 1000.0;

        // The clock that paces the walks, in milliseconds; none set: juce::Time's
        // high-resolution counter. For tests.
        using Clock = double (*)();
        static void setClock (Clock) noexcept;

        Brivane_ComboBox fileMenu;
        Brivane_ComboBox presetMenu;
        Brivane_TextButton previousButton;
        Brivane_TextButton nextButton;
        ProductInfo& productInfo;
        IPresetManager& presetManager;
        FileMenuTree fileMenuTree;

        // What the walks did so far, as the worker records it, and how often the menus were
        // filled.
        struct WalkRecord
        {
            std::atomic<int> looks { 0 };          // looks finished, walk or not
            std::atomic<int> walks { 0 };          // whole walks finished
            std::atomic<int> heldBack { 0 };       // looks that saw a change and left it for after the pause
            std::atomic<int> handedOver { 0 };     // whole listings the menus took
            std::atomic<int> partsHandedOver { 0 }; // first parts (the Factory presets) the menus took
            std::atomic<int> menuBuilds { 0 };     // times the menus were filled
            // How the last walk's stamps are looked at (FolderStamps): paths watched, and
            // paths each look stats.
            std::atomic<int> watched { 0 }, statted { 0 };
            std::atomic<bool> walkedOnMessageThread { false };

            // What the last look that saw a change saw (FolderStamps::change()): the path, or
            // the folder and entry, that changed. Empty until a look sees one.
            juce::String lastChange() const
            {
                const juce::ScopedLock sl (changeLock);
                return change;
            }
            void setLastChange (const juce::String& seen)
            {
                const juce::ScopedLock sl (changeLock);
                change = seen;
            }

        private:
            juce::CriticalSection changeLock;
            juce::String change;
        };
        const WalkRecord& walkRecord() const noexcept { return record; }
        // Whether a look waits, runs, or has a listing on its way to the message thread.
        bool walkPending() const { return walker.busy(); }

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
        bool aListIsOpen();
        // Asks the worker to walk the tree again when it changed (always, when forced).
        void lookForChanges (bool force);
        // Shows a listing (whole, or the first part of one) now, or once no list is open.
        void deliverListing (std::shared_ptr<juce::PopupMenu> menu, std::map<int, juce::String> files, bool whole);
        void takeListing (std::shared_ptr<juce::PopupMenu> menu, std::map<int, juce::String> files, bool whole);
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

        // The listing the menus show, and one that arrived while a list was open.
        juce::PopupMenu listedPresets;
        struct Listing
        {
            std::shared_ptr<juce::PopupMenu> menu;
            std::map<int, juce::String> files;
            bool whole = true;
        };
        std::optional<Listing> arrived;
        // The current preset the menus were filled for.
        juce::String shownPresetPath;

        // The worker's own: touched only by its jobs.
        struct WalkState
        {
            juce::File root;
            bool listed = false;  // a walk of root ended
            // The presets' contents count: a file that no longer reads drops out.
            platform::FolderStamps stamps { true };
            double lastWalkEnded = 0, lastWalkTook = 0;  // ms, by the pacing clock
        };
        WalkState walkState;
        std::atomic<bool> walkWanted { true };
        WalkRecord record;

        // Last: it goes first, ending a walk before anything the walk uses goes.
        platform::WalkWorker walker { "Preset walk" };
    };
}
