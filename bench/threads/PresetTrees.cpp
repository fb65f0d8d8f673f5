/*
 * Makes large preset trees on disk for the walk benchmark, finds them again in a later process,
 * and tells whether a run changed them. makeTree lets the product's writer create real presets,
 * spreads hard links to a copy of one of them over the User folder, and ends by writing a
 * manifest. readTree rebuilds the same PresetTree from that manifest alone. listTree records stats
 * before and after a run and compareListings counts the differences. The listing goes through one
 * file-wide pointer, so only one may run at a time.
 */
#include "PresetTrees.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef BRIVANE_BENCH_FENNROW_WRITER
 #define BRIVANE_BENCH_FENNROW_WRITER ""
#endif
#ifndef BRIVANE_BENCH_HALCYRA_WRITER
 #define BRIVANE_BENCH_HALCYRA_WRITER ""
#endif
#ifndef BRIVANE_BENCH_REVALO_WRITER
 #define BRIVANE_BENCH_REVALO_WRITER ""
#endif

namespace brivane::bench
{
namespace
{
    const Product products[] {
        { "BrivaneFennrow", "Brivane Fennrow", "brv", BRIVANE_BENCH_FENNROW_WRITER },
        { "BrivaneHalcyraVelk", "Brivane Halcyra Velk", "brv", BRIVANE_BENCH_HALCYRA_WRITER },
        { "BrivaneRevalo", "Brivane Revalo", "brivane", BRIVANE_BENCH_REVALO_WRITER },
    };

    // Falls back when the variable is unset, zero, negative or does not start with a number. atoi
    // stops at the first other character, so "12x" gives 12.
    int intFromEnvironment (const char* name, int fallback)
    {
        const char* value = std::getenv (name);
        return value != nullptr && std::atoi (value) > 0 ? std::atoi (value) : fallback;
    }

    // One manifest per target, so several products can share a data folder. It lies outside the
    // product's preset folder, which keeps it out of that folder's listing. Making another shape
    // for the same product in the same data folder replaces it.
    juce::File manifestOf (const juce::File& data, const Product& product)
    {
        return data.getChildFile ("walk-bench").getChildFile (juce::String (product.target) + ".txt");
    }

    juce::File productFolderIn (const juce::File& data, const Product& product)
    {
        return data.getChildFile ("Audio/Presets/Brivane").getChildFile (product.folder);
    }

    // Zero-padded, so that every order the products use agrees with the numbers.
    std::string numbered (const char* stem, int index, int count)
    {
        // The width follows the largest index, count - 1, with at least three digits: 1000 entries
        // end at 999 and keep three, 1001 need four, and 20000 need five, so index 7 gives
        // "folder00007".
        const int width = std::max (3, (int) std::to_string (std::max (1, count - 1)).size());
        char text[64];
        std::snprintf (text, sizeof (text), "%s%0*d", stem, width, index);
        return text;
    }

    bool runWriter (const Product& product, const juce::File& data, juce::String& error)
    {
        // The writer gets a home and a config folder of its own under walk-bench, so that only its
        // data lands where the tree is built.
        const auto home = data.getChildFile ("walk-bench/writer-home");
        home.createDirectory();
        juce::ChildProcess writer;
        // env sets the variables for the child alone; this process keeps its own environment. Each
        // argument is a separate string, so paths with spaces need no quoting.
        const juce::StringArray command { "/usr/bin/env",
                                          "XDG_DATA_HOME=" + data.getFullPathName(),
                                          "XDG_CONFIG_HOME=" + home.getChildFile ("config").getFullPathName(),
                                          "HOME=" + home.getFullPathName(),
                                          product.writer };
        if (juce::String (product.writer).isEmpty() || ! writer.start (command, juce::ChildProcess::wantStdErr))
        {
            error = "no preset writer for " + juce::String (product.target);
            return false;
        }
        // Reads up to the end of the output before waiting: a writer with much to say would
        // otherwise block on a full pipe and never exit.
        const auto output = writer.readAllProcessOutput();
        if (! writer.waitForProcessToFinish (120000) || writer.getExitCode() != 0)
        {
            error = "the preset writer failed: " + output;
            return false;
        }
        return true;
    }

    // The lists that the nftw callbacks fill.
    TreeListing* filling = nullptr;

    // nftw passes no user data to its callback, so the entry goes to the listing that `filling`
    // points to, which must be set before the walk. Returning 0 keeps the walk going.
    int listEntry (const char* path, const struct stat* info, int, FTW*)
    {
        EntryStat entry;
        entry.inode = info->st_ino;
        entry.mode = info->st_mode;
        entry.size = info->st_size;
        entry.modified = info->st_mtim;
        entry.changed = info->st_ctim;
        (*filling)[path] = entry;
        return 0;
    }

    // remove() takes files, links and empty folders. Its result is ignored, so one entry that
    // cannot be removed does not end the walk.
    int removeEntry (const char* path, const struct stat*, int, FTW*)
    {
        ::remove (path);
        return 0;
    }

    bool sameTime (const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
}

TreeSize TreeSize::fromEnvironment (bool flatShape)
{
    TreeSize size;
    size.flat = flatShape;
    if (flatShape)
    {
        // One bank makes makeTree's outer loop run once; being flat, it then puts the folders
        // straight into User. The defaults give 20000 folders with 100000 presets.
        size.banks = 1;
        size.folders = intFromEnvironment ("BRIVANE_BENCH_FLAT_FOLDERS", 20000);
        size.presets = intFromEnvironment ("BRIVANE_BENCH_FLAT_PRESETS", 5);
    }
    else
    {
        // The defaults give 200 * 100 = 20000 preset folders and 200000 presets.
        size.banks = intFromEnvironment ("BRIVANE_BENCH_TREE_BANKS", 200);
        size.folders = intFromEnvironment ("BRIVANE_BENCH_TREE_FOLDERS", 100);
        size.presets = intFromEnvironment ("BRIVANE_BENCH_TREE_PRESETS", 10);
    }
    if (const char* link = std::getenv ("BRIVANE_BENCH_TREE_LINK"))
        size.link = link;
    return size;
}

// The result points into the static table, so it stays valid for the whole process and is not the
// caller's to delete. An unknown target gives nullptr.
const Product* productFor (const juce::String& target)
{
    for (const auto& product : products)
        if (target == product.target)
            return &product;
    return nullptr;
}

// Folders and links that already exist are accepted, so it can run again over an earlier tree. The
// manifest comes last, after each step that can fail, so a first attempt that stops halfway leaves
// none for readTree to find.
bool makeTree (const juce::File& data, const Product& product, const std::string& shape, const TreeSize& size,
               PresetTree& made, juce::String& error)
{
    made = {};
    made.shape = shape;
    if (! runWriter (product, data, error))
        return false;

    made.productFolder = productFolderIn (data, product);
    auto written = made.productFolder.getChildFile ("Factory").findChildFiles (juce::File::findFiles, false,
                                                                               juce::String ("*.") + product.extension);
    if (written.isEmpty())
    {
        error = "the writer left no preset in " + made.productFolder.getFullPathName();
        return false;
    }
    // Directory order is arbitrary; sorting makes the same preset the source on every run.
    std::sort (written.begin(), written.end());
    made.user = made.productFolder.getChildFile ("User");
    made.user.createDirectory();

    if (shape != "empty")
    {
        // Hard links cannot cross file systems, so the sources sit in the same data folder as the
        // tree, but outside the product's folder.
        const auto sources = data.getChildFile ("walk-bench").getChildFile (juce::String ("sources-") + product.target);
        sources.createDirectory();
        int copies = 0;
        std::string source;
        const auto newSource = [&]
        {
            const auto file = sources.getChildFile (juce::String (copies++) + "." + product.extension);
            source = file.getFullPathName().toStdString();
            return written.getFirst().copyFileTo (file);
        };
        if (! newSource())
        {
            error = "cannot copy " + written.getFirst().getFullPathName();
            return false;
        }

        // Filled in name order, bank by bank. The samples are picked by index from this list, so
        // its order must stay that of the walks.
        std::vector<std::string> folders;
        const auto user = made.user.getFullPathName().toStdString();
        for (int b = 0; b < size.banks; ++b)
        {
            std::string parent = user;
            if (! size.flat)
            {
                parent += "/" + numbered ("bank", b, size.banks);
                ::mkdir (parent.c_str(), 0755);
                made.banks.push_back (juce::File (parent));
            }
            for (int f = 0; f < size.folders; ++f)
                folders.push_back (parent + "/" + numbered (size.flat ? "folder" : "set", f, size.folders));
        }

        for (const auto& folder : folders)
        {
            if (::mkdir (folder.c_str(), 0755) != 0 && errno != EEXIST)
            {
                error = "cannot make " + juce::String (folder) + ": " + juce::String (std::strerror (errno));
                return false;
            }
            for (int p = 0; p < size.presets; ++p)
            {
                // At the link limit the loop makes a fresh copy and tries the same path again. The
                // source's own name counts as a link too, so 200000 presets at 65,000 links a file
                // take four copies.
                const auto path = folder + "/" + numbered ("preset", p, size.presets) + "." + product.extension;
                // ext4 takes 65,000 links to a file.
                while (::link (source.c_str(), path.c_str()) != 0 && errno != EEXIST)
                {
                    if (errno != EMLINK || ! newSource())
                    {
                        error = "cannot link " + juce::String (path) + ": " + juce::String (std::strerror (errno));
                        return false;
                    }
                }
            }
        }
        // Banks count as folders: the deep defaults give 20000 + 200 = 20200. Both figures come
        // from the requested sizes, not from a look at the disk.
        made.folders = (long long) (folders.size() + made.banks.size());
        made.files = (long long) folders.size() * size.presets;

        // For 20000 folders the indices are 0, 5000, 10000, 15000 and 19999. Small counts repeat
        // some: 2 folders give 0, 0, 1, 1, 1. As the indices never fall, comparing with the last
        // sample is enough to drop repeats.
        const auto count = folders.size();
        for (const auto index : { (size_t) 0, count / 4, count / 2, 3 * count / 4, count - 1 })
            if (count > 0 && (made.samples.empty() || made.samples.back() != juce::File (folders[index])))
                made.samples.push_back (juce::File (folders[index]));

        if (! size.link.empty())
        {
            const juce::File target (size.link);
            // The root folder has no file name, so a link to it is called "linked".
            const auto link = made.user.getChildFile (target.getFileName().isNotEmpty() ? target.getFileName() : juce::String ("linked"));
            if (::symlink (size.link.c_str(), link.getFullPathName().toRawUTF8()) != 0 && errno != EEXIST)
            {
                error = "cannot link " + link.getFullPathName() + ": " + juce::String (std::strerror (errno));
                return false;
            }
            made.links.push_back ({ link, target });
        }
    }
    // Taken after the last change to the tree, since the benchmark counts its settling time from
    // here.
    made.madeAt = ::time (nullptr);

    // One record a line, its key and values separated by tabs. Banks, samples and links repeat
    // their key, and the order of the lines is the order readTree restores.
    juce::String manifest;
    manifest << "shape\t" << made.shape << "\n"
             << "folders\t" << made.folders << "\n"
             << "files\t" << made.files << "\n"
             << "made\t" << (juce::int64) made.madeAt << "\n";
    for (const auto& bank : made.banks)
        manifest << "bank\t" << bank.getFullPathName() << "\n";
    for (const auto& sample : made.samples)
        manifest << "sample\t" << sample.getFullPathName() << "\n";
    for (const auto& [link, target] : made.links)
        manifest << "link\t" << link.getFullPathName() << "\t" << target.getFullPathName() << "\n";
    if (! manifestOf (data, product).replaceWithText (manifest))
    {
        error = "cannot write " + manifestOf (data, product).getFullPathName();
        return false;
    }
    return true;
}

// Without a manifest the caller's tree is left untouched; otherwise it is reset first. The folders
// themselves are not checked against the manifest.
bool readTree (const juce::File& data, const Product& product, PresetTree& tree)
{
    const auto manifest = manifestOf (data, product);
    if (! manifest.existsAsFile())
        return false;

    tree = {};
    tree.productFolder = productFolderIn (data, product);
    tree.user = tree.productFolder.getChildFile ("User");
    juce::StringArray lines;
    manifest.readLines (lines);
    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() < 2)
            continue;
        if (fields[0] == "shape")
            tree.shape = fields[1].toStdString();
        else if (fields[0] == "folders")
            tree.folders = fields[1].getLargeIntValue();
        else if (fields[0] == "files")
            tree.files = fields[1].getLargeIntValue();
        else if (fields[0] == "made")
            tree.madeAt = (time_t) fields[1].getLargeIntValue();
        else if (fields[0] == "bank")
            tree.banks.push_back (juce::File (fields[1]));
        else if (fields[0] == "sample")
            tree.samples.push_back (juce::File (fields[1]));
        else if (fields[0] == "link" && fields.size() >= 3)
            tree.links.push_back ({ juce::File (fields[1]), juce::File (fields[2]) });
    }
    // The shape is the one required record; a manifest without it counts as no tree.
    return ! tree.shape.empty();
}

void removeTree (const juce::File& folder)
{
    // The length check spares an empty path and the root. FTW_DEPTH visits a folder after its
    // contents, as remove() needs it empty, and FTW_PHYS hands over a link itself instead of
    // following it. 64 limits the folders nftw holds open at once.
    if (folder.getFullPathName().length() > 1)
        ::nftw (folder.getFullPathName().toRawUTF8(), removeEntry, 64, FTW_DEPTH | FTW_PHYS);
}

TreeListing listTree (const PresetTree& tree)
{
    TreeListing listing;
    filling = &listing;
    ::nftw (tree.productFolder.getFullPathName().toRawUTF8(), listEntry, 64, FTW_PHYS);
    for (const auto& link : tree.links)
    {
        char real[PATH_MAX];
        // With FTW_PHYS a walk that starts at a symbolic link would report just that link, so the
        // target is resolved first. One that cannot be resolved is left out of the listing.
        if (::realpath (link.second.getFullPathName().toRawUTF8(), real) != nullptr)
            ::nftw (real, listEntry, 64, FTW_PHYS | FTW_MOUNT);
    }
    // The listing is local to this call, so the pointer must not outlive it.
    filling = nullptr;
    return listing;
}

// Access times are not compared, so merely reading the tree makes no difference here. Presets that
// are links to one file share its inode: a write through one name shows as a change at each of
// those paths.
size_t compareListings (const TreeListing& before, const TreeListing& after, std::vector<std::string>& examples)
{
    size_t differences = 0;
    // Counts every difference but keeps only the first 20 as examples, appended to what the vector
    // already holds. The maps are unordered, so which ones come first is not fixed.
    const auto note = [&] (const char* what, const std::string& path)
    {
        if (++differences <= 20)
            examples.push_back (std::string (what) + " " + path);
    };
    for (const auto& [path, was] : before)
    {
        const auto now = after.find (path);
        if (now == after.end())
            note ("removed", path);
        else if (now->second.inode != was.inode || now->second.mode != was.mode || now->second.size != was.size
                 || ! sameTime (now->second.modified, was.modified) || ! sameTime (now->second.changed, was.changed))
            note ("changed", path);
    }
    for (const auto& entry : after)
        if (before.find (entry.first) == before.end())
            note ("added", entry.first);
    return differences;
}
}
