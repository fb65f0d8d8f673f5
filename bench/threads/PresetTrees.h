#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>
#include <string>
#include <vector>

#include <sys/types.h>
#include <time.h>

// The large user preset trees of the preset-walk benchmark, made under a data folder that
// stands for XDG_DATA_HOME: one product's preset folder as the build's own preset writer
// leaves it (its Factory presets), and in User either
//   deep - <banks> banks of <folders> folders, each holding <presets> presets, or
//   flat - <folders> sibling folders, each holding <presets> presets,
// every preset a hard link to one file that the product wrote (a new copy whenever the
// file system's limit of links is reached), and a link to a folder outside (User/usr -> /usr
// by default), as a user links a drive there. Names sort the same way in every product's
// order, so the walks list the sampled folders in the order given here.
namespace brivane::bench
{
    struct TreeSize
    {
        bool flat = false;
        int banks = 200, folders = 100, presets = 10;
        std::string link = "/usr";  // empty: none

        // From BRIVANE_BENCH_TREE_BANKS, _FOLDERS, _PRESETS (deep), BRIVANE_BENCH_FLAT_FOLDERS,
        // _PRESETS (flat) and BRIVANE_BENCH_TREE_LINK.
        static TreeSize fromEnvironment (bool flat);
    };

    struct PresetTree
    {
        std::string shape;               // deep, flat or empty
        juce::File productFolder, user;
        std::vector<juce::File> banks;   // deep only
        std::vector<juce::File> samples; // folders holding presets, in walk order (first, quarters, last)
        std::vector<std::pair<juce::File, juce::File>> links; // the link in User and the folder it names
        long long folders = 0, files = 0;
        time_t madeAt = 0;
    };

    struct Product
    {
        const char* target;   // the plug-in target
        const char* folder;   // its preset folder's name
        const char* extension;
        const char* writer;   // writes its presets where XDG_DATA_HOME says
    };

    const Product* productFor (const juce::String& target);

    // Writes the product's presets into `data` and makes the tree (shape "empty": an empty
    // User folder, no link). The manifest it leaves in data lets readTree find it again.
    bool makeTree (const juce::File& data, const Product&, const std::string& shape, const TreeSize&,
                   PresetTree& made, juce::String& error);
    bool readTree (const juce::File& data, const Product&, PresetTree& tree);

    // Removes a folder and everything under it, never what a link names.
    void removeTree (const juce::File& folder);

    // The stats of every entry of the product's folder and of the linked folders (links not
    // followed, their own file system only): a change made during a run shows as a
    // difference.
    struct EntryStat
    {
        ino_t inode = 0;
        mode_t mode = 0;
        off_t size = 0;
        timespec modified {}, changed {};
    };
    using TreeListing = std::unordered_map<std::string, EntryStat>;
    TreeListing listTree (const PresetTree&);

    // Paths added, removed or changed; `examples` gets the first few, with what happened.
    size_t compareListings (const TreeListing& before, const TreeListing& after, std::vector<std::string>& examples);
}
