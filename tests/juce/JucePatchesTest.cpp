#include <support/TestFolders.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <chrono>
#include <filesystem>
#include <map>

// The corrections of Debian's JUCE are a series of patches that the configure applies to copies
// of the modules they touch (cmake/BrivaneJucePatches.cmake). The series applies, without fuzz,
// and gives exactly the files the build compiles; a patch that no longer applies (another
// JUCE) stops the application with its name.
namespace
{
    struct Run
    {
        int status = -1;
        juce::String output;
    };

    // The script that applies the series, on its own, as the configure runs it.
    Run applySeries (const juce::File& patches, const juce::File& work)
    {
        juce::ChildProcess cmake;
        const juce::StringArray arguments { BRIVANE_CMAKE_COMMAND, "-DPATCHES=" + patches.getFullPathName(),
                                            "-DMODULES=" BRIVANE_DEBIAN_JUCE_MODULES_DIR, "-DWORK=" + work.getFullPathName(),
                                            "-P", BRIVANE_JUCE_PATCHES_SCRIPT };
        Run run;
        if (! cmake.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return run;
        run.output = cmake.readAllProcessOutput();
        if (cmake.waitForProcessToFinish (120000))
            run.status = (int) cmake.getExitCode();
        return run;
    }

    juce::StringArray seriesOf (const juce::File& patches)
    {
        juce::StringArray series;
        for (const auto& line : juce::StringArray::fromLines (patches.getChildFile ("series").loadFileAsString()))
            if (line.trim().isNotEmpty() && ! line.startsWith ("#"))
                series.add (line.trim());
        return series;
    }

    // Relative path to bytes, for every file below the folder.
    std::map<juce::String, juce::MemoryBlock> filesBelow (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> files;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        {
            juce::MemoryBlock bytes;
            entry.getFile().loadFileAsData (bytes);
            files.emplace (entry.getFile().getRelativePathFrom (folder), std::move (bytes));
        }
        return files;
    }
}

TEST (JucePatches, TheSeriesAppliesAndGivesTheFilesTheBuildCompiles)
{
    const juce::File patches (BRIVANE_JUCE_PATCHES_DIR);
    const auto series = seriesOf (patches);
    ASSERT_FALSE (series.isEmpty());

    // Each patch in the folder is in the series (one left out would never be applied), with
    // the header that says what it corrects.
    for (const auto& file : patches.findChildFiles (juce::File::findFiles, false, "*.patch"))
    {
        EXPECT_TRUE (series.contains (file.getFileName())) << file.getFileName();
        EXPECT_TRUE (file.loadFileAsString().startsWith ("Description: ")) << file.getFileName();
    }

    brivane::test::ScopedXdgFolders folders;
    const auto work = folders.root().getChildFile ("juce");
    const auto run = applySeries (patches, work);
    ASSERT_EQ (run.status, 0) << run.output;

    const auto applied = filesBelow (work.getChildFile ("modules"));
    const auto built = filesBelow (juce::File (BRIVANE_JUCE_MODULES_DIR));
    EXPECT_GT (applied.size(), 1000u);
    EXPECT_EQ (applied.size(), built.size());
    for (const auto& [path, bytes] : applied)
    {
        const auto found = built.find (path);
        ASSERT_NE (found, built.end()) << path;
        // (JUCE compares two empty blocks through memcmp of null pointers.)
        EXPECT_TRUE (found->second.getSize() == bytes.getSize() && (bytes.isEmpty() || found->second == bytes)) << path;
    }
}

// Each patch in turn with one line of its context changed, as a patch meets another JUCE: the
// application stops with that patch's name.
TEST (JucePatches, APatchThatNoLongerAppliesStopsTheApplicationWithItsName)
{
    const juce::File patches (BRIVANE_JUCE_PATCHES_DIR);
    brivane::test::ScopedXdgFolders folders;
    const auto changed = folders.root().getChildFile ("patches");

    for (const auto& name : seriesOf (patches))
    {
        ASSERT_TRUE (changed.deleteRecursively() && patches.copyDirectoryTo (changed));

        // The first context line of its first hunk, one character changed.
        const auto file = changed.getChildFile (name);
        auto text = file.loadFileAsString();
        const auto hunk = text.indexOf ("\n@@ ");
        const auto context = text.indexOf (hunk + 1, "\n ");
        ASSERT_TRUE (hunk > 0 && context > hunk) << name;
        text = text.replaceSection (context + 2, 0, "~");
        ASSERT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));

        const auto run = applySeries (changed, folders.root().getChildFile ("work"));
        EXPECT_NE (run.status, 0) << name;
        // CMake wraps a message's lines at its own width.
        auto words = juce::StringArray::fromTokens (run.output, " \t\r\n", "");
        words.removeEmptyStrings();
        EXPECT_TRUE (words.joinIntoString (" ").contains ("The JUCE patch " + name + " does not apply")) << name << "\n" << run.output;
    }
}

namespace
{
    using FileTime = std::filesystem::file_time_type;

    std::map<juce::String, FileTime> timesBelow (const juce::File& folder)
    {
        std::map<juce::String, FileTime> times;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            times.emplace (entry.getFile().getRelativePathFrom (folder),
                           std::filesystem::last_write_time (entry.getFile().getFullPathName().toStdString()));
        return times;
    }

    // The files a patch changes, from its "+++ b/<module>/<path>" lines.
    juce::StringArray filesOf (const juce::File& patch)
    {
        juce::StringArray files;
        for (const auto& line : juce::StringArray::fromLines (patch.loadFileAsString()))
            if (line.startsWith ("+++ b/"))
                files.addIfNotAlreadyThere (line.fromFirstOccurrenceOf ("+++ b/", false, false).upToFirstOccurrenceOf ("\t", false, false).trim());
        return files;
    }
}

// A build folder reused across commits: a file whose text changes when the series is applied
// again (here a patch dropped, and the file back to Debian's text) gets a time newer than every
// object built before, so make and Ninja compile it again (Debian's own time is years older);
// every other file, and every file at an application that changes nothing, keeps its time.
TEST (JucePatches, AFileWhoseTextChangesIsNewerAndEveryOtherKeepsItsTime)
{
    const juce::File patches (BRIVANE_JUCE_PATCHES_DIR);
    brivane::test::ScopedXdgFolders folders;
    const auto scratch = folders.root().getChildFile ("patches"), work = folders.root().getChildFile ("work");
    ASSERT_TRUE (patches.copyDirectoryTo (scratch));
    auto series = seriesOf (scratch);

    // The last patch whose files no other patch changes.
    juce::String dropped;
    juce::StringArray leaving;
    for (int i = series.size(); --i >= 0 && dropped.isEmpty();)
    {
        auto files = filesOf (scratch.getChildFile (series[i]));
        for (const auto& other : series)
            if (other != series[i])
                for (const auto& file : filesOf (scratch.getChildFile (other)))
                    files.removeString (file);
        if (files.size() == filesOf (scratch.getChildFile (series[i])).size())
        {
            dropped = series[i];
            leaving = files;
        }
    }
    ASSERT_TRUE (dropped.isNotEmpty());

    auto run = applySeries (scratch, work);
    ASSERT_EQ (run.status, 0) << run.output;
    // As if the objects were built a minute after the copies were made.
    const auto modules = work.getChildFile ("modules");
    const auto aMinuteAgo = FileTime::clock::now() - std::chrono::minutes (1);
    for (const auto& [path, time] : timesBelow (modules))
        std::filesystem::last_write_time (modules.getChildFile (path).getFullPathName().toStdString(), aMinuteAgo);

    series.removeString (dropped);
    ASSERT_TRUE (scratch.getChildFile ("series").replaceWithText (series.joinIntoString ("\n") + "\n"));
    run = applySeries (scratch, work);
    ASSERT_EQ (run.status, 0) << run.output;
    auto times = timesBelow (modules);
    for (const auto& file : leaving)
    {
        juce::MemoryBlock ours, debian;
        ASSERT_TRUE (modules.getChildFile (file).loadFileAsData (ours)) << file;
        ASSERT_TRUE (juce::File (BRIVANE_DEBIAN_JUCE_MODULES_DIR).getChildFile (file).loadFileAsData (debian)) << file;
        EXPECT_TRUE (ours == debian) << dropped << " dropped: " << file << " is not Debian's text";
        EXPECT_GT (times[file], aMinuteAgo + std::chrono::seconds (30)) << dropped << " dropped: " << file << " kept its time";
        times.erase (file);
    }
    for (const auto& [path, time] : times)
        EXPECT_EQ (time, aMinuteAgo) << path;

    // Applied again with nothing changed: no file's time changes.
    const auto before = timesBelow (modules);
    run = applySeries (scratch, work);
    ASSERT_EQ (run.status, 0) << run.output;
    EXPECT_TRUE (timesBelow (modules) == before);
}
