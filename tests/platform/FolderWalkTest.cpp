#include <gtest/gtest.h>
#include <platform/FolderWalk.h>
#include <platform/WalkWorker.h>
#include <support/MessageDispatch.h>
#include <support/TestFolders.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace brivane;
using platform::FolderStamps;

namespace
{
    // count folders below `root`, named 0, 1, 2 ...
    std::vector<juce::File> makeFolders (const juce::File& root, int count)
    {
        std::vector<juce::File> folders;
        for (int i = 0; i < count; ++i)
        {
            folders.push_back (root.getChildFile (juce::String (i)));
            folders.back().createDirectory();
        }
        return folders;
    }

    size_t userWatchLimit()
    {
        long long limit = 0;
        if (auto* file = std::fopen ("/proc/sys/fs/inotify/max_user_watches", "r"))
        {
            if (std::fscanf (file, "%lld", &limit) != 1)
                limit = 0;
            std::fclose (file);
        }
        return (size_t) limit;
    }

    struct BudgetReset
    {
        ~BudgetReset() { FolderStamps::setWatchBudget ({}); }
    };
}

// Every program of the user shares the kernel's allowance of watches: a walk takes a small
// share of it however large the tree, and walks running at once in the process never pass
// that share together. The folders beyond it are stamped instead.
TEST (FolderStamps, WalksTakeNoMoreThanTheirShareOfTheUsersWatchesEvenAtOnce)
{
    const auto limit = userWatchLimit();
    ASSERT_GT (limit, 0u);
    const auto share = limit / 64;
    if (share > 20000)
        GTEST_SKIP() << "a share of " << share << " watches would need too large a tree";

    test::TemporaryFolder tree;
    const auto folders = makeFolders (tree.get(), (int) share + 50);

    {
        FolderStamps stamps;
        stamps.clear();
        for (const auto& folder : folders)
            stamps.add (folder);
        EXPECT_EQ (stamps.watched(), share);
        EXPECT_EQ (stamps.statted(), 50u);
    }

    // Walks at once, each wanting every folder, against a small budget.
    BudgetReset reset;
    constexpr size_t budget = 40;
    constexpr int walkCount = 8;
    FolderStamps::setWatchBudget (budget);
    for (int round = 0; round < 50; ++round)
    {
        std::vector<std::unique_ptr<FolderStamps>> walks;
        for (int i = 0; i < walkCount; ++i)
        {
            walks.push_back (std::make_unique<FolderStamps>());
            walks.back()->clear();
        }
        std::atomic<int> ready { 0 };
        std::vector<std::thread> threads;
        for (auto& walk : walks)
            threads.emplace_back ([&ready, &walk, &folders]
            {
                ++ready;
                while (ready.load() < walkCount)
                    std::this_thread::yield();
                for (size_t i = 0; i < budget; ++i)
                    walk->add (folders[i]);
            });
        for (auto& thread : threads)
            thread.join();

        size_t held = 0;
        for (const auto& walk : walks)
            held += walk->watched();
        ASSERT_EQ (held, budget) << "round " << round;
    }
}

// A look tells which folder changed, and what in it, whether the folder is watched or only
// stamped; however many folders are stamped, one look stats a bounded number of them, and
// a change in any is seen within the looks it takes to go round them all.
TEST (FolderStamps, ALookTellsWhatChangedAndGoesRoundManyStampedFoldersInTurn)
{
    BudgetReset reset;
    test::TemporaryFolder tree;
    const auto folders = makeFolders (tree.get(), (int) FolderStamps::statsPerLook * 2 + 100);

    for (const bool watched : { true, false })
    {
        SCOPED_TRACE (watched ? "watched" : "stamped");
        FolderStamps::setWatchBudget (watched ? 10 : 0);
        FolderStamps stamps;
        stamps.clear();
        stamps.add (folders.front());
        EXPECT_FALSE (stamps.changed());
        EXPECT_EQ (stamps.change(), "");

        ASSERT_TRUE (folders.front().getChildFile ("new").createDirectory());
        EXPECT_TRUE (stamps.changed());
        EXPECT_EQ (juce::String (stamps.change()),
                   watched ? folders.front().getChildFile ("new").getFullPathName() : folders.front().getFullPathName());
        folders.front().getChildFile ("new").deleteRecursively();
    }

    // Files read by the listing, in folders left unwatched, go round on their own and do not
    // slow the folders' round.
    const auto fileFolder = tree.get().getChildFile ("files");
    ASSERT_TRUE (fileFolder.createDirectory());
    std::vector<juce::File> files;
    for (size_t i = 0; i < FolderStamps::fileStatsPerLook * 2 + 10; ++i)
    {
        files.push_back (fileFolder.getChildFile ("p" + juce::String ((int) i)));
        ASSERT_TRUE (files.back().replaceWithText ("preset"));
    }

    FolderStamps::setWatchBudget (0);
    FolderStamps stamps (true);
    const auto walk = [&]
    {
        stamps.clear();
        for (const auto& folder : folders)
            stamps.add (folder);
        for (const auto& file : files)
            stamps.addFile (file);
        EXPECT_FALSE (stamps.changed());
    };
    const auto looksUntilSeen = [&stamps] (size_t rounds)
    {
        size_t looks = 1;
        while (! stamps.changed() && looks <= rounds)
            ++looks;
        return looks;
    };

    walk();
    const auto last = folders.back();
    ASSERT_TRUE (last.getChildFile ("new").createDirectory());
    const auto rounds = (folders.size() + FolderStamps::statsPerLook - 1) / FolderStamps::statsPerLook;
    EXPECT_LE (looksUntilSeen (rounds), rounds);
    EXPECT_EQ (juce::String (stamps.change()), last.getFullPathName());

    // A file rewritten in place, to the same size.
    walk();
    ASSERT_TRUE (files.back().setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10)));
    const auto fileRounds = (files.size() + FolderStamps::fileStatsPerLook - 1) / FolderStamps::fileStatsPerLook;
    EXPECT_LE (looksUntilSeen (fileRounds), fileRounds);
    EXPECT_EQ (juce::String (stamps.change()), files.back().getFullPathName());
}

// A walk hands a first part of its listing over while it goes on: the part arrives on the
// message thread before the walk ends, the walk's own result after it.
TEST (WalkWorker, APartHandedOverArrivesWhileTheJobGoesOn)
{
    platform::WalkWorker worker ("Test walk");
    std::atomic<bool> release { false };
    std::vector<juce::String> arrived;

    worker.post ([&]() -> platform::WalkWorker::Delivery
    {
        worker.handOver ([&arrived] { arrived.push_back ("part"); });
        for (int i = 0; i < 10000 && ! release.load(); ++i)
            juce::Thread::sleep (1);
        return [&arrived] { arrived.push_back ("whole"); };
    });

    ASSERT_TRUE (test::dispatchUntil ([&arrived] { return ! arrived.empty(); }));
    EXPECT_EQ (arrived, std::vector<juce::String> { "part" });
    EXPECT_TRUE (worker.busy());

    release = true;
    ASSERT_TRUE (test::dispatchUntil ([&arrived] { return arrived.size() == 2; }));
    EXPECT_EQ (arrived, (std::vector<juce::String> { "part", "whole" }));
}
