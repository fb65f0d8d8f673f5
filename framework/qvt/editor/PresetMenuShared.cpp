/*
 * Reads preset folders from disk into nested listings, turns those into popup menus with numbered
 * rows, and saves, renames and imports preset files. sortedChildren orders a single folder,
 * listPresetFolder recurses through it with a walk guard and optional stamps, and
 * addPresetListingToMenu builds menus from the result. PresetMenuMaker runs this chain on its
 * worker, keeps the last listing and hands finished menus to its owner. Typed names pass
 * presetNameProblem and directChild before they become paths, and changes to the current preset
 * start from currentPresetFileToChange. A null File is the common answer for "no usable file", so
 * callers compare with File().
 */
#include "PresetMenuShared.h"

#include <platform/PlatformFolders.h>
#include <platform/SafeXml.h>

#include <algorithm>

namespace juce
{
namespace
{
    const String userFolderName { "User" };

    // The match holds iterators into the searched string, not copies. The caller therefore owns
    // `text` and must keep it alive and unchanged for as long as it reads `match`; a local string
    // here would leave the match dangling.
    bool searchFolderPattern (const String& folderName, std::smatch& match, std::string& text)
    {
        text = folderName.toStdString();
        return std::regex_search (text, match, qvt::presetFolderPattern());
    }

    // Compares runs of digits as numbers and ignores case, so "Bank 2" comes before "Bank 10". The
    // result can be of any size; compareElements clamps it.
    int naturalCompare (const File& a, const File& b)
    {
        return a.getFullPathName().compareNatural (b.getFullPathName(), false);
    }

    // A child's framework-order key, read once per listing.
    int frameworkOrderKey (const File& file)
    {
        // Folders are tested first, so a folder whose name happens to end in ".qvtpreset" still
        // gets its key from its name and is never parsed.
        if (file.isDirectory())
            return getPresetFolderOrderNumber (file.getFileName());
        if (! file.hasFileExtension ("qvtpreset"))
            return 0;
        const auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::preset);
        // A file that cannot be parsed and one without an "order" attribute both get 0, so they
        // sort ahead of files with a positive order.
        return xml != nullptr ? xml->getIntAttribute ("order", 0) : 0;
    }

    // The owner going asks a walk on a worker to exit: the walk then ends at the next entry,
    // file or folder it would read, wherever it is (one folder may hold thousands).
    bool walkCut()
    {
        // JUCE answers false on a thread that is not one of its own Threads, so the same listing
        // code runs to its end when called on the message thread.
        return Thread::currentThreadShouldExit();
    }

    // One entry of a folder with all that the sort needs already read. The comparisons then work
    // in memory and never go back to the disk.
    struct Child
    {
        File file;
        bool isFolder = false;
        int key = 0;
        // "/" and the name: siblings compare as their full paths do, in a fraction of the time.
        String sortName;
    };

    // Sorts in runs, then merges them, so that a cut waits for one run or one merge, not for
    // the sort of thousands of siblings. False when the walk is cut.
    template <typename Less>
    bool sortUnlessCut (std::vector<Child>& children, Less less)
    {
        constexpr size_t run = 256;
        // Clamps positions to the end, so the last run or merge may be short. With 600 children
        // the third run is 512 to 600, not 512 to 768.
        const auto at = [&children] (size_t i) { return children.begin() + (std::ptrdiff_t) std::min (i, children.size()); };
        for (size_t i = 0; i < children.size(); i += run)
        {
            if (walkCut())
                return false;
            std::sort (at (i), at (i + run), less);
        }
        // Each round doubles the sorted width. With 600 children, width 256 merges 0-256 with
        // 256-512 and leaves 512-600 alone, as it has no right neighbour; width 512 then merges
        // 0-512 with 512-600, and the next width, 1024, ends the loop.
        for (size_t width = run; width < children.size(); width *= 2)
        {
            for (size_t i = 0; i + width < children.size(); i += 2 * width)
            {
                if (walkCut())
                    return false;
                std::inplace_merge (at (i), at (i + width), at (i + 2 * width), less);
            }
        }
        return true;
    }

    // Empty when the walk is cut.
    std::vector<Child> sortedChildren (const File& folder, bool naturalOrder)
    {
        std::vector<Child> listed;
        for (const auto& entry : RangedDirectoryIterator (folder, false, "*", File::findFilesAndDirectories))
        {
            // A cut returns the same empty vector as an empty folder does. Callers that must tell
            // the two apart ask walkCut again.
            if (walkCut())
                return {};
            listed.push_back ({ entry.getFile(), entry.isDirectory(), 0, "/" + entry.getFile().getFileName() });
        }

        // Reads each preset file of the framework's own extension.
        if (! naturalOrder)
        {
            for (auto& child : listed)
            {
                if (walkCut())
                    return {};
                child.key = frameworkOrderKey (child.file);
            }
        }

        // Folders come first, then smaller keys, then names in natural order. In natural order the
        // keys were left at 0, so the key test ties and the names decide.
        const auto sorted = sortUnlessCut (listed, [] (const Child& a, const Child& b)
        {
            if (a.isFolder != b.isFolder)
                return a.isFolder;
            if (a.key != b.key)
                return a.key < b.key;
            return a.sortName.compareNatural (b.sortName, false) < 0;
        });
        if (! sorted)
            return {};
        return listed;
    }

    // Goes depth first: as folders sort ahead of files, what lies in sub-folders is added before
    // the folder's own files. The extension alone decides here; the contents are not read.
    void collectPresetFiles (const PresetManagerModel& model, const File& folder, Array<File>& found,
                             brivane::platform::FolderWalkGuard& guard, int depth)
    {
        for (const auto& child : sortedChildren (folder, true))
        {
            if (child.isFolder)
            {
                if (guard.enter (child.file, depth + 1))
                    collectPresetFiles (model, child.file, found, guard, depth + 1);
            }
            else if (child.file.hasFileExtension (model.extension))
            {
                found.add (child.file);
            }
        }
    }
}

//==============================================================================
String getPresetFolderDisplayName (const String& folderName)
{
    std::smatch match;
    std::string text;
    // The pattern is searched, not anchored, so "_03 Leads" and "Old _03 Leads" both give "Leads".
    // toStdString produced UTF-8, hence the conversion back from UTF-8.
    if (searchFolderPattern (folderName, match, text))
        return String::fromUTF8 (match.str (2).c_str());
    return folderName;
}

int getPresetFolderOrderNumber (const String& folderName)
{
    std::smatch match;
    std::string text;
    // "_07 Pads" gives 7. Two digits reach 99 at most, so the 999 of a folder without a number
    // puts it after every numbered one.
    if (searchFolderPattern (folderName, match, text))
        return String (match.str (1)).getIntValue();
    return 999;
}

int PresetFileComparator::compareElements (const File& a, const File& b)
{
    const bool aFolder = a.isDirectory(), bFolder = b.isDirectory();
    if (aFolder != bFolder)
        return aFolder ? -1 : 1;

    // Reads the keys afresh for each comparison, which can parse two files every time.
    // sortedChildren avoids that cost by storing the keys; the two must keep the same order of
    // tests.
    const auto keyA = frameworkOrderKey (a), keyB = frameworkOrderKey (b);
    if (keyA != keyB)
        return keyA < keyB ? -1 : 1;
    return jlimit (-1, 1, naturalCompare (a, b));
}

bool isFactoryPreset (const PresetManagerModel& model, const String& path)
{
    // A JUCE File is meant to be built from an absolute path, so anything else is turned away
    // before the constructor sees it.
    if (path.isEmpty() || ! File::isAbsolutePath (path))
        return false;

    const File file (path);
    if (! file.existsAsFile() || ! file.hasFileExtension (model.extension))
        return false;

    const auto xml = brivane::xml::parse (file, brivane::platform::OutsideFile::preset);
    // The position of the attribute counts, not its name: "factory" as the value of a second
    // attribute does not match. The count is tested before index 0 is read.
    return xml != nullptr && xml->getNumAttributes() > 0 && xml->getAttributeValue (0) == "factory";
}

//==============================================================================
StringArray getUserBankNames (const PresetManagerModel& model)
{
    StringArray names;
    // Folder names are returned as they are on disk, not as display names, so that a chosen name
    // can go straight back into getUserBankFolder.
    for (const auto& child : sortedChildren (model.getPresetFolder().getChildFile (userFolderName), true))
        if (child.isFolder)
            names.add (child.file.getFileName());
    return names;
}

File getUserBankFolder (const PresetManagerModel& model, const String& bankName)
{
    const auto user = model.getPresetFolder().getChildFile (userFolderName);
    // An unusable bank name makes directChild return a null file. The test below keeps
    // createDirectory away from it, and the null file is passed on to the caller.
    const auto folder = bankName.isEmpty() ? user : directChild (user, bankName);
    if (folder != File() && ! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

brivane::platform::FormField userBankField (const PresetManagerModel& model, const String& label)
{
    brivane::platform::FormField bank;
    bank.name = "bank_name";
    bank.label = label;
    bank.comboBox = true;
    bank.items = getUserBankNames (model);
    // With no banks yet, "Bank 1" is only a suggestion: the folder comes into being when
    // newPresetFile asks getUserBankFolder for it.
    bank.text = bank.items.isEmpty() ? String ("Bank 1") : bank.items[0];
    return bank;
}

File newPresetFile (const PresetManagerModel& model, const String& bankName, const String& presetName, String& problem)
{
    // Cleared first, so that a message from an earlier call cannot be taken for the result of this
    // one.
    problem = {};
    if (presetName.isEmpty())
        return {};

    // Both names are checked before getUserBankFolder runs, because that call creates the folder.
    // An empty bank name passes the check and means the "User" folder itself.
    for (const auto& typed : { bankName, presetName })
        if (problem = presetNameProblem (typed); problem.isNotEmpty())
            return {};

    const auto file = directChild (getUserBankFolder (model, bankName), presetName + "." + model.extension);
    if (file == File())
        problem = "An error occured while saving your preset";
    return file;
}

String presetNameProblem (const String& name)
{
    // Builds the message only when a test fails. An empty name passes all the tests below, so
    // callers that need a name must test for emptiness themselves.
    const auto explain = [&name]
    {
        return "\"" + name + "\" cannot be used: a name may not be \".\" or \"..\", "
               "begin with \"~\", or contain \"/\" or control characters.";
    };

    // JUCE takes a path starting with "~" as absolute on some platforms, which would lead
    // getChildFile out of the folder. A "~" further in, as in "a~b", is allowed.
    if (name == "." || name == ".." || name.startsWithChar ('~'))
        return explain();

    // Walks whole characters rather than bytes, so accented and other non-ASCII letters pass. A
    // space (0x20) is the first character above the refused control range.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '/' || c < 0x20 || c == 0x7f)
            return explain();
    }
    return {};
}

File directChild (const File& folder, const String& name)
{
    if (name.isEmpty() || presetNameProblem (name).isNotEmpty())
        return {};
    const auto child = folder.getChildFile (name);
    // Checks the resulting path as well as the name: whatever getChildFile made of the name, its
    // parent must be exactly this folder.
    return child.getParentDirectory() == folder ? child : File();
}

File currentPresetFileToChange (const PresetManagerModel& model)
{
    const auto path = model.getCurrentPresetPath();
    // The model judges the path before a File is built from it, so an empty or foreign path ends
    // as a null file.
    return model.isValidPresetFile (path) ? File (path) : File();
}

bool writePresetXml (const XmlElement& xml, const File& file)
{
    // JUCE writes to a temporary file and then puts it in the target's place, so a write that
    // fails midway does not leave half a preset there.
    return xml.writeTo (file);
}

bool overwriteCurrentPreset (PresetManagerModel& model)
{
    const auto file = currentPresetFileToChange (model);
    if (file == File())
        return false;

    const auto xml = model.getProcessor().getPresetXml();
    if (xml == nullptr || ! writePresetXml (*xml, file))
        return false;

    // Reached only after a successful write. On any failure above, the flag keeps its value and
    // the user's edits still count as unsaved.
    model.changed = false;
    return true;
}

String renamePreset (PresetManagerModel& model, const String& newName)
{
    if (newName.isEmpty())
        return "A preset needs a name.";

    const auto current = currentPresetFileToChange (model);
    if (current == File())
        return "Only a preset file of this product can be renamed; the current preset is not one.";

    if (auto problem = presetNameProblem (newName); problem.isNotEmpty())
        return problem;

    // The new name is joined to the current file's parent, so a rename never moves a preset to
    // another bank.
    const auto target = directChild (current.getParentDirectory(), newName + "." + model.extension);
    if (target == File())
        return presetNameProblem (newName + "." + model.extension);

    // This test must come before the move, because JUCE's moveFileTo deletes an existing target
    // first. Entering the preset's present name also ends here.
    if (target.exists())
        return "There is already a preset named \"" + newName + "\" in this folder.";

    if (! current.moveFileTo (target))
        return "The preset could not be renamed. This may be a permissions problem.";

    // Done only once the move has succeeded, so a failed rename leaves the model on the old path,
    // where the file still is.
    model.adoptPresetFile (target.getFullPathName());
    return {};
}

void stepThroughPresets (PresetManagerModel& model, const PresetIdTable& table, int direction)
{
    const auto current = model.getCurrentPresetPath();

    int id = -1;
    // Does not stop at the first match: when a path has several rows, the last one's id is kept.
    for (const auto& entry : table)
        if (entry.path == current)
            id = entry.id;

    if (id == -1 || table.isEmpty())
        return;

    // Ids are positions + 1: the next row sits at index id, the previous one at id - 2.
    const auto index = jlimit (0, table.size() - 1, direction > 0 ? id : id - 2);
    // With five rows and id 3, next takes index 3 (id 4) and previous index 1 (id 2). At id 5,
    // next gives index 5, which is clamped to 4, so the last preset is loaded again.
    model.loadPreset (table.getReference (index).path, false);
}

void addPresetSubMenu (PopupMenu& menu, const String& title, PopupMenu subMenu, bool ticked)
{
    PopupMenu::Item item (title);
    // The item keeps the id 0, which JUCE accepts because a sub-menu is set. The rows inside carry
    // the ids.
    item.subMenu = std::make_unique<PopupMenu> (std::move (subMenu));
    item.isEnabled = true;
    item.isTicked = ticked;
    menu.addItem (std::move (item));
}

void addPresetFolderToMenu (PresetManagerModel& model, const File& folder, PopupMenu& menu, bool naturalOrder,
                            brivane::platform::FolderWalkGuard& guard, int depth,
                            const std::function<void (const File&, PopupMenu&)>& addPresetItem)
{
    const auto currentPath = model.getCurrentPresetPath();
    // A current path that is not absolute becomes a null file, and then no folder is ticked.
    const auto current = File::isAbsolutePath (currentPath) ? File (currentPath) : File();
    addPresetListingToMenu (listPresetFolder (model, folder, naturalOrder, guard, depth), menu, current, addPresetItem);
}

std::vector<PresetListing> listPresetFolder (const PresetManagerModel& model, const File& folder, bool naturalOrder,
                                             brivane::platform::FolderWalkGuard& guard, int depth,
                                             brivane::platform::FolderStamps* stamps)
{
    // Stamped before it is listed: stamped afterwards, a change made in between would count as
    // already seen. When add returns false, the files are stamped one by one below.
    const bool watched = stamps != nullptr && stamps->add (folder);
    const auto children = sortedChildren (folder, naturalOrder);
    if (stamps != nullptr)
    {
        for (const auto& child : children)
        {
            if (walkCut())
                return {};
            if (child.file.isSymbolicLink())
                stamps->addLink (child.file);
            // Its contents decide whether it shows.
            else if (! watched && ! child.isFolder && child.file.hasFileExtension (model.extension))
                stamps->addFile (child.file);
        }
    }

    // Real folders claim their place before links to them do, so a folder linked from its
    // sibling is listed where it lies.
    std::vector<bool> listed (children.size(), false);
    // All siblings are claimed before any of them is walked. Otherwise a link deep inside the
    // first folder could claim the second, which would then be missing from its own place. The
    // flags are kept by index, so the menu order stays that of `children`.
    for (const bool links : { false, true })
    {
        for (size_t i = 0; i < children.size(); ++i)
        {
            if (walkCut())
                return {};
            if (children[i].isFolder && children[i].file.isSymbolicLink() == links)
                listed[i] = guard.enter (children[i].file, depth + 1);
        }
    }

    std::vector<PresetListing> entries;
    for (size_t i = 0; i < children.size(); ++i)
    {
        // Folders entered above are walked only while the walk goes on.
        if (walkCut())
            return {};

        const auto& child = children[i];
        if (child.isFolder)
        {
            // A folder the guard refused is skipped altogether. One it let in is added even when
            // it lists nothing, so it shows as an empty sub-menu.
            if (listed[i])
                entries.push_back ({ child.file, true, listPresetFolder (model, child.file, naturalOrder, guard, depth + 1, stamps) });
        }
        else if (model.isValidPresetFile (child.file.getFullPathName()))
        {
            entries.push_back ({ child.file, false, {} });
        }
    }
    return entries;
}

void addPresetListingToMenu (const std::vector<PresetListing>& entries, PopupMenu& menu, const File& current,
                             const std::function<void (const File&, PopupMenu&)>& addPresetItem)
{
    for (const auto& entry : entries)
    {
        if (entry.isFolder)
        {
            PopupMenu subMenu;
            // The sub-menu is filled before it is added, and entries are taken in order, so
            // `addPresetItem` runs in the order the rows are seen. The numbering in
            // makePresetMenus relies on this.
            addPresetListingToMenu (entry.children, subMenu, current, addPresetItem);
            // A folder that holds the current file, not merely one whose path is a prefix
            // of it ("Bank 1" beside "Bank 10").
            const bool holdsCurrent = current != File() && current.isAChildOf (entry.file);
            addPresetSubMenu (menu, getPresetFolderDisplayName (entry.file.getFileName()), std::move (subMenu), holdsCurrent);
        }
        else
        {
            addPresetItem (entry.file, menu);
        }
    }
}

PresetTrees listPresetTrees (const PresetManagerModel& model, const StringArray& treeNames, bool naturalOrder,
                             brivane::platform::FolderStamps* stamps,
                             const std::function<void (const PresetTrees&)>& firstPart)
{
    PresetTrees trees;
    const auto folder = model.getPresetFolder();
    if (stamps != nullptr)
    {
        // The root, which a link above it may move; its entries hold the default preset and
        // the trees.
        stamps->addLink (folder);
        if (! stamps->add (folder))
            stamps->addFile (model.getDefaultPresetFile());
    }
    trees.defaultFile = model.getDefaultPresetFile();
    trees.hasDefault = trees.defaultFile.existsAsFile();

    // Links back to the preset folder itself list nothing twice either.
    brivane::platform::FolderWalkGuard guard;
    guard.enter (folder, 0);
    // Sized up front so that trees[i] belongs to treeNames[i] even when a tree is refused or the
    // walk is cut; such a tree simply stays empty.
    trees.trees.resize ((size_t) treeNames.size());
    for (int i = 0; i < treeNames.size(); ++i)
    {
        if (walkCut())
            break;

        // Runs just before the second tree is read, so with a single tree `firstPart` is not
        // called. With three names, `unread` is 2 during the call and goes back to 0 for the rest
        // of the reading.
        if (i == 1 && firstPart != nullptr)
        {
            trees.unread = trees.trees.size() - 1;
            firstPart (trees);
            trees.unread = 0;
        }

        const auto tree = folder.getChildFile (treeNames[i]);
        if (stamps != nullptr && tree.isSymbolicLink())
            stamps->addLink (tree);
        if (guard.enter (tree, 0))
            trees.trees[(size_t) i] = listPresetFolder (model, tree, naturalOrder, guard, 0, stamps);
    }
    return trees;
}

PresetMenus makePresetMenus (const PresetTrees& trees, const PresetMenus::Made& made)
{
    PresetMenus menus;
    menus.made = made;
    // Taken from the listing and not from the request, so the menus themselves say whether they
    // are partial.
    menus.made.part = trees.unread > 0;
    const auto current = File::isAbsolutePath (made.ticked) ? File (made.ticked) : File();
    const auto addItem = [&menus, &made] (const File& file, PopupMenu& menu)
    {
        PresetMenuEntry entry;
        // The id is always the row's index in the table plus 1. Starting at 1 matters because JUCE
        // popups return 0 when nothing was chosen.
        entry.id = menus.table.size() + 1;
        entry.path = file.getFullPathName();
        PopupMenu::Item item (file.getFileNameWithoutExtension());
        item.itemID = entry.id;
        item.isTicked = entry.path == made.ticked;
        // The entry is moved from here, so its id and path must be used above this line.
        menus.table.add (std::move (entry));
        menu.addItem (std::move (item));
    };

    if (trees.hasDefault)
        addItem (trees.defaultFile, menus.rows);

    menus.trees.resize (trees.trees.size());
    // Adds rows tree by tree, shown or not, so trees without a title take up ids too. Unread trees
    // are empty and come last, so the ids given in a first part hold in the whole.
    for (size_t i = 0; i < trees.trees.size(); ++i)
        addPresetListingToMenu (trees.trees[i], menus.trees[i], current, addItem);

    // The bar keeps each tree's menu too: the rows get copies.
    // Trees not read yet are left out: an empty one would say that it holds nothing.
    const auto read = trees.trees.size() - std::min (trees.unread, trees.trees.size());
    // With three trees and two unread, only index 0 is added. Fewer titles than trees is fine: the
    // trees beyond them get no sub-menu.
    for (size_t i = 0; i < read && (int) i < made.titles.size(); ++i)
        if (made.titles[(int) i].isNotEmpty())
            addPresetSubMenu (menus.rows, made.titles[(int) i], menus.trees[i]);
    return menus;
}

//==============================================================================
PresetMenuMaker::PresetMenuMaker (const PresetManagerModel& m, StringArray names, Take t)
    : model (m), treeNames (std::move (names)), take (std::move (t))
{
}

void PresetMenuMaker::refresh (const PresetMenus::Made& wanted, bool force)
{
    // `wanted` is copied into the job, which runs after this call has returned. The function the
    // job returns is what later gives the menus to `take`.
    walker.post ([this, wanted, force]() -> brivane::platform::WalkWorker::Delivery
    {
        // The tests run from left to right, so the stamps are consulted only when nothing else
        // already calls for a new listing.
        if (force || ! listing.listed || listing.naturalOrder != wanted.naturalOrder || listing.stamps.changed())
        {
            // The first reading hands the default and factory presets over as soon as they
            // are read: a user's trees after them may take seconds.
            std::function<void (const PresetTrees&)> firstPart;
            if (! listing.listed)
                firstPart = [this, &wanted] (const PresetTrees& part)
                {
                    // Shared, because the function handed over must be copyable and outlives this
                    // scope.
                    auto menus = std::make_shared<PresetMenus> (makePresetMenus (part, wanted));
                    walker.handOver ([this, menus] { take (*menus); });
                };

            // Old stamps go before the new reading adds its own; kept, they would report changes
            // in folders no longer listed.
            listing.stamps.clear();
            listing.trees = listPresetTrees (model, treeNames, wanted.naturalOrder, &listing.stamps, firstPart);
            // Cut short by the owner going: nothing of it is delivered.
            if (walkCut())
                return {};
            // Set after the cut test, so a first reading that was ended early does not count as a
            // listing.
            listing.listed = true;
            listing.naturalOrder = wanted.naturalOrder;
        }

        auto menus = std::make_shared<PresetMenus> (makePresetMenus (listing.trees, wanted));
        // What the bar swaps out goes with `menus`, which the worker frees.
        return [this, menus] { take (*menus); };
    });
}

bool PresetMenuMaker::fresh (const PresetMenus::Made& wanted, const PresetMenus::Made& shown)
{
    // busy() must come first: while the worker runs, `listing` is its own and may not be read
    // here. A first part has `part` set, so it does not equal a request that leaves it false.
    return ! walker.busy() && listing.listed && listing.naturalOrder == wanted.naturalOrder && wanted == shown
           && ! listing.stamps.changed();
}

//==============================================================================
String PresetImportReport::message() const
{
    // With 3 copied, 2 already there and 1 failed, the text is "3 preset/s imported", "3 left
    // out:", "2 already in the bank under that name" and "1 could not be copied", each on its own
    // line.
    auto text = String (copied) + " preset/s imported";
    if (leftOut() == 0)
        return text;

    text << "\n" << leftOut() << " left out:";
    const auto reason = [&text] (int count, const char* why)
    {
        if (count > 0)
            text << "\n" << count << " " << why;
    };
    reason (alreadyThere, "already in the bank under that name");
    reason (notPresets, "not a preset of this product");
    reason (unusableNames, "with a name that cannot be used");
    reason (failed, "could not be copied");
    return text;
}

PresetImportReport copyPresetFilesIntoBank (const PresetManagerModel& model, const Array<File>& files, const File& bankFolder)
{
    PresetImportReport report;
    // Each file raises exactly one counter, so together they equal the number of files. A source
    // whose name occurs twice in the list is copied once and then counted as already there.
    for (const auto& file : files)
    {
        const auto target = directChild (bankFolder, file.getFileName());
        if (target == File())
            ++report.unusableNames;
        else if (target.getFullPathName().equalsIgnoreCase (file.getFullPathName()) || target.exists())
            ++report.alreadyThere;
        else if (! model.isValidPresetFile (file.getFullPathName()))
            ++report.notPresets;
        else if (! file.copyFileTo (target))
            ++report.failed;
        else
            ++report.copied;
    }
    return report;
}

Array<File> findPresetFilesBelow (const PresetManagerModel& model, const File& folder)
{
    Array<File> found;
    brivane::platform::FolderWalkGuard guard;
    // The start folder is claimed too, so a link further down that leads back to it is not walked
    // again. Anything but a folder gives an empty array.
    if (folder.isDirectory() && guard.enter (folder, 0))
        collectPresetFiles (model, folder, found, guard, 0);
    return found;
}
}
