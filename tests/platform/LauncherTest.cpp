#include <platform/Launcher.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

using namespace brivane;

namespace
{
    // A folder name that breaks or runs a command when pasted into a shell line in quotes.
    const char* const awkwardName = "it's a \"quoted\" $HOME `true` folder";

    // GoogleTest builds a new fixture for each test, so each has its own folder, record file and
    // launcher.
    class LauncherTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The process id and the search for an unused name keep test programs running at once
            // out of each other's folders.
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("brivane-launcher-" + juce::String ((int) getpid()), {}, false);
            ASSERT_TRUE (root.createDirectory());
            record = root.getChildFile ("record");
            // A child process gets its environment when it starts, so this must be set before the
            // first launch.
            setenv ("BRIVANE_RECORD_FILE", record.getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            unsetenv ("BRIVANE_RECORD_FILE");
            root.deleteRecursively();
        }

        // The arguments the stand-in opener was given, once it has written them.
        juce::StringArray recordedArguments()
        {
            // If no record appears, the text returned makes the caller's comparison fail with a
            // readable reason.
            if (! test::dispatchUntil ([this] { return record.existsAsFile(); }))
                return { "(the opener never ran)" };
            juce::MemoryBlock data;
            record.loadFileAsData (data);
            juce::StringArray arguments;
            const auto* text = static_cast<const char*> (data.getData());
            // Each argument ends in a zero byte, which the byte count leaves out, hence the + 1.
            // For "ab", 0, "c", 0 the starts are 0 and 3, and the loop ends at 5. Blanks inside an
            // argument survive, and an empty one still moves on by a byte.
            for (size_t start = 0; start < data.getSize();)
            {
                const juce::String argument = juce::String::fromUTF8 (text + start);
                arguments.add (argument);
                start += (size_t) argument.getNumBytesAsUTF8() + 1;
            }
            // A record left behind would satisfy the next wait at once with the previous launch's
            // arguments.
            record.deleteFile();
            return arguments;
        }

        // Processes whose parent is this one and that have exited unreaped.
        static int zombieChildren()
        {
            int zombies = 0;
            for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
            {
                const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
                // "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
                const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
                if (fields.size() > 2 && fields[1].getIntValue() == (int) getpid() && fields[0] == "Z")
                    ++zombies;
            }
            return zombies;
        }

        platform::SystemLauncher opener { BRIVANE_RECORD_ARGUMENTS };
        juce::File root, record;
    };
}

TEST_F (LauncherTest, HandsEachPathToTheOpenerAsOneArgumentAndLeavesNoZombie)
{
    const auto folder = root.getChildFile (awkwardName);
    ASSERT_TRUE (folder.createDirectory());
    // Blanks, quotes and a command substitution in the file name would change or split the
    // argument if a shell ever read it.
    const auto document = folder.getChildFile ("manual $(true) 'x'.pdf");
    ASSERT_TRUE (document.replaceWithText ("pdf"));

    struct Case { const char* what; std::function<void()> action; juce::String expected; };
    // Revealing a file, present or not, passes its folder, while opening a document passes the
    // document itself.
    const Case cases[] {
        { "reveal a folder", [&] { opener.reveal (folder); }, folder.getFullPathName() },
        { "reveal a file", [&] { opener.reveal (document); }, folder.getFullPathName() },
        { "reveal a missing file", [&] { opener.reveal (folder.getChildFile ("gone.brv")); }, folder.getFullPathName() },
        { "open a document", [&] { opener.openDocument (document); }, document.getFullPathName() },
        { "open an address", [&] { opener.openUrl (juce::URL ("https://brivane.example/a b?c=$d&e='f'")); },
          juce::URL ("https://brivane.example/a b?c=$d&e='f'").toString (true) },
    };

    for (const auto& c : cases)
    {
        c.action();
        // The expected list has one entry, so a path split at its blanks would fail even with all
        // its text present.
        EXPECT_EQ (recordedArguments(), juce::StringArray (c.expected)) << c.what;
    }

    EXPECT_EQ (zombieChildren(), 0);
    errno = 0;
    // With WNOHANG, 0 would mean a child still running and a positive result one just reaped. Only
    // -1 with ECHILD says that no child is left, and errno is cleared first so that an old value
    // cannot pass for it.
    EXPECT_EQ (waitpid (-1, nullptr, WNOHANG), -1);
    EXPECT_EQ (errno, ECHILD);
}

// A folder is its own answer, and a file need not exist as long as its parent does. With the
// parent missing too, the result is an empty File, not the nearest folder above.
TEST_F (LauncherTest, RevealsOnlyWhatHasAFolder)
{
    const auto folder = root.getChildFile ("presets");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_EQ (platform::folderToReveal (folder), folder);
    EXPECT_EQ (platform::folderToReveal (folder.getChildFile ("a.brv")), folder);
    EXPECT_EQ (platform::folderToReveal (folder.getChildFile ("missing/a.brv")), juce::File());
    EXPECT_EQ (platform::folderToReveal (juce::File()), juce::File());
}

// An absolute path and a bare name are both tried, as a launcher may look them up differently. The
// working opener at the end shows that start() can also succeed, and its record holds that launch
// alone.
TEST_F (LauncherTest, AMissingOpenerShowsNothing)
{
    platform::SystemLauncher missing (root.getChildFile ("no-such-opener").getFullPathName());
    EXPECT_FALSE (missing.start (root.getFullPathName()));
    platform::SystemLauncher unnamed ("brivane-no-such-opener");
    EXPECT_FALSE (unnamed.start (root.getFullPathName()));
    EXPECT_TRUE (opener.start (root.getFullPathName()));
    EXPECT_EQ (recordedArguments(), juce::StringArray (root.getFullPathName()));
}
