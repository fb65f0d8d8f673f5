/*
 * Checks which files the outside-file reader accepts and how the size limit depends on the kind
 * passed with the file. Files that should read are read directly and their bytes compared. Paths
 * that should be refused, some of which could block a reader, go through a child process with a
 * time limit, which reports only whether bytes came back.
 */
#include <gtest/gtest.h>
#include <platform/SafeFile.h>
#include <support/SpecialFiles.h>
#include <support/TestFolders.h>

using namespace brivane;
using platform::OutsideFile;

namespace
{
    constexpr int watchdogMs = 5000;

    // 0 when the read gave nothing, 1 when it gave bytes; run in a child, so that a read
    // that blocks or never ends fails instead of stopping the run.
    std::optional<int> readsSomething (const juce::File& file, OutsideFile kind)
    {
        // Only an exit status comes back from the child, so the result is folded into 0 or 1. An
        // empty optional equals neither, so a child that gives no status fails the comparison in
        // either direction.
        return test::exitStatusWithin (watchdogMs, [&] { return platform::readOutsideFile (file, kind).has_value() ? 1 : 0; });
    }
}

TEST (SafeFile, ReadsRegularFilesAndLinksToThemUpToTheLimitOfTheirKind)
{
    test::ScopedXdgFolders folders;
    const auto folder = folders.root();

    const auto small = folder.getChildFile ("small.xml");
    ASSERT_TRUE (small.replaceWithText ("<a/>"));
    const auto link = folder.getChildFile ("link.xml");
    ASSERT_TRUE (small.createSymbolicLink (link, true));
    const auto empty = folder.getChildFile ("empty.xml");
    ASSERT_TRUE (empty.create());

    for (const auto& file : { small, link })
    {
        const auto bytes = platform::readOutsideFile (file, OutsideFile::preset);
        ASSERT_TRUE (bytes.has_value()) << file.getFileName();
        EXPECT_EQ (bytes->toString(), "<a/>") << file.getFileName();
    }
    // An empty file is a successful read of zero bytes, which has_value() keeps apart from a
    // refusal.
    const auto none = platform::readOutsideFile (empty, OutsideFile::preset);
    ASSERT_TRUE (none.has_value());
    EXPECT_EQ (none->getSize(), 0u);

    // Exactly the limit of a kind reads; a byte more does not, and other kinds allow more.
    for (const auto kind : { OutsideFile::preset, OutsideFile::settings })
    {
        const auto limit = platform::sizeLimit (kind);
        const auto atLimit = folder.getChildFile ("at-limit");
        juce::MemoryBlock block ((size_t) limit);
        block.fillWith ('x');
        ASSERT_TRUE (atLimit.replaceWithData (block.getData(), block.getSize()));
        const auto read = platform::readOutsideFile (atLimit, kind);
        ASSERT_TRUE (read.has_value());
        // Compares the contents, so a read cut short just below the limit fails too.
        EXPECT_EQ (*read, block);

        // One byte over the limit refuses the whole file instead of cutting it. The image read of
        // the same file then shows that the kind's limit caused the refusal, not the file.
        block.append ("x", 1);
        ASSERT_TRUE (atLimit.replaceWithData (block.getData(), block.getSize()));
        EXPECT_FALSE (platform::readOutsideFile (atLimit, kind).has_value());
        EXPECT_TRUE (platform::readOutsideFile (atLimit, OutsideFile::image).has_value());
    }
    EXPECT_LT (platform::sizeLimit (OutsideFile::settings), platform::sizeLimit (OutsideFile::midiMappings));
}

TEST (SafeFile, RefusesAtOnceWhatIsNoRegularFileOrTooLarge)
{
    test::ScopedXdgFolders folders;
    const auto folder = folders.root();
    const juce::String document ("<?xml version=\"1.0\"?>\n<a/>\n");

    struct Case { juce::String what; juce::File file; };
    std::vector<Case> cases {
        { "missing", folder.getChildFile ("missing.xml") },
        { "folder", folder },
    };
    for (const auto kind : test::allSpecialFiles)
    {
        // Spaces become dashes, so the names "named-pipe" and "oversized-document" used further
        // down depend on the wording that describe() returns.
        const auto file = folder.getChildFile (juce::String (test::describe (kind)).replaceCharacter (' ', '-'));
        // One byte above the preset limit, the smallest size that must be refused.
        ASSERT_TRUE (test::makeSpecialFile (kind, file, document, platform::sizeLimit (OutsideFile::preset) + 1));
        cases.push_back ({ test::describe (kind), file });
    }
    // A link is followed to what it names.
    const auto toPipe = folder.getChildFile ("link-to-pipe.xml");
    // Needs the pipe made in the loop above.
    ASSERT_TRUE (folder.getChildFile ("named-pipe").createSymbolicLink (toPipe, true));
    cases.push_back ({ "link to a named pipe", toPipe });

    for (const auto& c : cases)
        EXPECT_EQ (readsSomething (c.file, OutsideFile::preset), std::optional<int> (0)) << c.what;

    // The oversized document is whole and readable where its size is allowed.
    EXPECT_EQ (readsSomething (folder.getChildFile ("oversized-document"), OutsideFile::image), std::optional<int> (1));
}
