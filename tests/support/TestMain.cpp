#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "TestFolders.h"

#include <csignal>
#include <execinfo.h>
#include <unistd.h>

namespace brivane::test::xpointer { void ignoreErrors(); }

namespace
{
    // A crash prints the crashing thread's stack before the process dies as it would have, so
    // a rare one in CI leaves more than its exit status. The sanitizer builds report their own.
    void printStackAndDie (int signal)
    {
        void* frames[64];
        const auto count = backtrace (frames, 64);
        const char header[] = "\n*** fatal signal; the crashing thread's stack:\n";
        [[maybe_unused]] const auto written = write (STDERR_FILENO, header, sizeof (header) - 1);
        backtrace_symbols_fd (frames, count, STDERR_FILENO);
        std::signal (signal, SIG_DFL);
        std::raise (signal);
    }

    void printStackOnCrash()
    {
       #if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
        // The unwinder is loaded here rather than inside the handler.
        void* frame[1];
        backtrace (frame, 1);
        for (const int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT })
            std::signal (signal, printStackAndDie);
       #endif
    }
}

// JUCE's message manager and singletons exist for the whole run; only tests that open
// windows need a display.
// The XDG folders point into a temporary tree for the whole run too, so nothing a test
// does (or a plug-in it loads) touches the real home folder.
int main (int argc, char** argv)
{
    printStackOnCrash();
    ::testing::InitGoogleTest (&argc, argv);
    brivane::test::xpointer::ignoreErrors();
    brivane::test::ScopedXdgFolders folders;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
