#pragma once

#include <framework/qvt/PresetManagerModel.h>
#include <platform/Dialogs.h>
#include <platform/FolderWalk.h>
#include <platform/WalkWorker.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <regex>
#include <vector>

// What the framework preset bar and the maker preset bar share: the preset tree in menus,
// the factory test, the user banks, the checks that keep typed names inside the preset
// folders, and the operations on the current preset file.
namespace qvt
{
    // "_(\d\d) (.*)": searched in folder names (not anchored); the digits order a folder in
    // the framework order, the rest is the name shown. Built once, by the editor base's unit.
    const std::regex& presetFolderPattern();
}

namespace juce
{
    // A preset row of a popup: its item id and the file it stands for. Ids count 1, 2, 3 ...
    // in the order rows are added, which is also the order previous and next step in.
    struct PresetMenuEntry
    {
        int id = 0;
        String path;
    };

    using PresetIdTable = Array<PresetMenuEntry>;

    // The name shown for a preset folder: what follows "_NN " where the pattern matches,
    // else the name itself.
    String getPresetFolderDisplayName (const String& folderName);
    // The number NN of "_NN " in a folder's name; 999 without one.
    int getPresetFolderOrderNumber (const String& folderName);

    // The framework order: folders first; a folder's key is its order number, a
    // ".qvtpreset" file's its root's "order" attribute, any other file's 0; smaller keys
    // first, equal keys by natural comparison of the full paths.
    struct PresetFileComparator
    {
        static int compareElements (const File& a, const File& b);
    };

    // True for a preset file of the model's extension whose root's first attribute has the
    // value "factory" (whatever its name and whatever folder the file lies in).
    bool isFactoryPreset (const PresetManagerModel&, const String& path);

    // The banks: the folders directly inside "<preset folder>/User", in natural order.
    StringArray getUserBankNames (const PresetManagerModel&);
    // "<preset folder>/User/<bank>", created when missing; an empty name gives "User"
    // itself. The name must have passed presetNameProblem.
    File getUserBankFolder (const PresetManagerModel&, const String& bankName);

    // The bank field of the save-as-new and import forms: a combo box of the banks, under
    // the name "bank_name", showing the first bank ("Bank 1" when there is none).
    brivane::platform::FormField userBankField (const PresetManagerModel&, const String& label);

    // The file a save-as-new answer names: "<preset folder>/User/<bank>/<preset>.<extension>",
    // the bank made when missing. A null file when nothing is to be saved: an empty preset
    // name (`problem` stays empty), or a name that cannot be used (`problem` says why; both
    // names are checked before any folder is made).
    File newPresetFile (const PresetManagerModel&, const String& bankName, const String& presetName, String& problem);

    // Why a typed name cannot name a file or folder of its own beside others: "." or "..",
    // a leading "~", a "/", NUL or another control character. Empty when it can.
    String presetNameProblem (const String& name);
    // folder / name, when that is a direct child of the folder; a null file otherwise.
    File directChild (const File& folder, const String& name);

    // The current preset file when the model accepts it as a preset (extension, root tag);
    // a null file otherwise. Only such a file is ever overwritten or renamed: host state
    // may name any file.
    File currentPresetFileToChange (const PresetManagerModel&);

    // Writes preset XML as every preset file is written: standard header, lines wrapped at
    // 60 columns, CR LF line ends. True when written.
    bool writePresetXml (const XmlElement&, const File&);

    // Writes the processor's preset XML over the current preset file and clears the changed
    // flag; true when written. Nothing is written unless the current file is a preset.
    bool overwriteCurrentPreset (PresetManagerModel&);

    // Renames the current preset file to newName plus the model's extension, in its own
    // folder, and makes it current without reading it back (unsaved changes stay). Empty
    // when renamed; otherwise why not, for the user. An existing file is never replaced.
    String renamePreset (PresetManagerModel&, const String& newName);

    // Loads the entry before (-1) or after (+1) the current preset's last row in the table,
    // clamped to the table's ends and not forced; nothing when the current preset has no row.
    void stepThroughPresets (PresetManagerModel&, const PresetIdTable&, int direction);

    // Adds an enabled sub-menu, empty or not (JUCE would grey out an empty one).
    void addPresetSubMenu (PopupMenu& menu, const String& title, PopupMenu subMenu, bool ticked = false);

    // Fills `menu` with the folder's presets as the preset popups list them: folders
    // (through the walk guard; empty ones too) as sub-menus named by their display names and
    // ticked when they hold the current preset, files the model accepts as rows made by
    // `addPresetItem`. Natural order (folders first) or the framework order.
    void addPresetFolderToMenu (PresetManagerModel&, const File& folder, PopupMenu& menu, bool naturalOrder,
                                brivane::platform::FolderWalkGuard&, int depth,
                                const std::function<void (const File&, PopupMenu&)>& addPresetItem);

    // The same in two steps, so that a worker can read the disk and make the menus: what a
    // folder lists, read without touching a component (entries in menu order: folders with
    // what they list, then the files the model accepts), and the menu made of it, ticking
    // the folders that hold `current`. Stamps, when given, are told of what the reading saw.
    //
    // On a worker whose thread is asked to exit (its owner going), the reading ends at the
    // next entry, file or folder it would read, wherever it is: listing or sorting a folder
    // of thousands of entries, while the framework order reads files for their keys, or among
    // folders the guard already let it into. What it then returns is cut short, for nobody to
    // deliver.
    struct PresetListing
    {
        File file;
        bool isFolder = false;
        std::vector<PresetListing> children;
    };

    std::vector<PresetListing> listPresetFolder (const PresetManagerModel&, const File& folder, bool naturalOrder,
                                                 brivane::platform::FolderWalkGuard&, int depth,
                                                 brivane::platform::FolderStamps* stamps = nullptr);
    void addPresetListingToMenu (const std::vector<PresetListing>&, PopupMenu& menu, const File& current,
                                 const std::function<void (const File&, PopupMenu&)>& addPresetItem);

    // A bar's popup as read from disk: the default preset and the trees named (in order)
    // below the model's preset folder.
    struct PresetTrees
    {
        File defaultFile;
        bool hasDefault = false;
        std::vector<std::vector<PresetListing>> trees;
        // How many trees, the last ones, are not read yet: a first part of a reading.
        size_t unread = 0;
    };

    // `firstPart`, when given, is called once the default preset and the first tree (the
    // factory presets, shipped and small) are read, before the others, which a user's links
    // can make take seconds.
    PresetTrees listPresetTrees (const PresetManagerModel&, const StringArray& treeNames, bool naturalOrder,
                                 brivane::platform::FolderStamps* stamps = nullptr,
                                 const std::function<void (const PresetTrees&)>& firstPart = {});

    // The menus of a popup, made without touching a component, so that a worker may make
    // them and the message thread take them with a move. Rows are numbered 1, 2, 3 ... (the
    // default preset, then the trees in order) and tick the preset `made.ticked` names. Of a
    // first part, the trees not read yet are left out of `rows` (an empty sub-menu would say
    // that they hold nothing); the rows it has keep the ids the whole gives them.
    struct PresetMenus
    {
        // What the menus were made for.
        struct Made
        {
            String ticked;
            bool naturalOrder = true;
            StringArray titles;   // the sub-menus' titles in `rows`, one per tree; empty: not shown
            bool part = false;    // made of a first part of a reading (set by makePresetMenus)

            bool operator== (const Made& other) const
            {
                return ticked == other.ticked && naturalOrder == other.naturalOrder && titles == other.titles
                       && part == other.part;
            }
        };

        Made made;
        PresetIdTable table;
        std::vector<PopupMenu> trees;  // each tree's menu, shown or not
        PopupMenu rows;                // the default preset's row, then the trees shown, as sub-menus
    };

    PresetMenus makePresetMenus (const PresetTrees&, const PresetMenus::Made&);

    // Reads a bar's preset trees and makes its menus on a worker thread (a user's link to a
    // large folder can make a reading take seconds), handing the menus to `take` on the
    // message thread. The first reading hands over a first part as soon as the default and
    // factory presets are read, so that they can be chosen and stepped through at once, and
    // the whole when the other trees are read. The worker keeps its last listing and what
    // tells whether the disk still holds it (FolderStamps, files' contents included: a file
    // that no longer reads drops out): a refresh lists again only when something changed,
    // and otherwise only makes the menus anew (a preset change moves the ticks).
    //
    // Going, it ends a reading wherever it is (see listPresetFolder) and delivers nothing.
    class PresetMenuMaker
    {
    public:
        using Take = std::function<void (PresetMenus&)>;

        PresetMenuMaker (const PresetManagerModel&, StringArray treeNames, Take take);

        // Message thread. Only the latest refresh waiting counts; forced, it lists again.
        void refresh (const PresetMenus::Made& wanted, bool force = false);

        // Message thread: whether menus made as `wanted` now are the ones `shown`: the worker
        // idles, nothing it listed changed since, and `shown` was made for the same.
        bool fresh (const PresetMenus::Made& wanted, const PresetMenus::Made& shown);

        // Message thread: whether `shown` is a first part whose reading goes on, which a bar
        // shows as it is: the whole comes when the reading ends, and reading it on the spot
        // would hold the message thread as long.
        bool reading (const PresetMenus::Made& shown) const { return shown.part && walker.busy(); }

        // Whether a refresh waits or runs, or menus are on their way to the message thread.
        bool busy() const { return walker.busy(); }

    private:
        const PresetManagerModel& model;
        const StringArray treeNames;
        const Take take;

        // The worker's; the message thread reads them only while the worker idles.
        struct Listing
        {
            PresetTrees trees;
            brivane::platform::FolderStamps stamps { true };
            bool listed = false;
            bool naturalOrder = true;
        };
        Listing listing;

        // Last: it goes first, ending a reading before anything it uses goes.
        brivane::platform::WalkWorker walker { "Preset walk" };

        JUCE_DECLARE_NON_COPYABLE (PresetMenuMaker)
    };

    // Copies preset files into a bank folder. Only files the model accepts are copied,
    // never over a file of the same name, and only under names that stay inside the bank.
    struct PresetImportReport
    {
        int copied = 0;
        int notPresets = 0;     // missing, or not a preset of this product
        int alreadyThere = 0;   // the bank holds a file of that name (or it is that file)
        int unusableNames = 0;  // the name would leave the bank folder
        int failed = 0;         // the copy failed

        int leftOut() const { return notPresets + alreadyThere + unusableNames + failed; }
        // "N preset/s imported" and, when some were left out, how many and why.
        String message() const;
    };

    PresetImportReport copyPresetFilesIntoBank (const PresetManagerModel&, const Array<File>& files, const File& bankFolder);

    // Every file of the model's extension in the folder and its sub-folders, each real
    // folder walked once.
    Array<File> findPresetFilesBelow (const PresetManagerModel&, const File& folder);
}
