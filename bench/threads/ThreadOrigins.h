#pragma once

#include <string>

#include <sys/types.h>

// Which code started each thread of this process. The program replaces pthread_create, so
// it sees every thread any library starts, a plug-in's among them: JUCE's threads call it
// straight from JUCE's code with the juce::Thread as argument, which gives the name the
// thread was built with (Linux refuses a name longer than 15 characters, so several keep
// the name of the thread that started them).
namespace brivane::bench
{
    struct ThreadOrigin
    {
        bool known = false;      // started while the program ran (not the main thread)
        std::string object;      // the library or program whose code started it
        bool juceThread = false; // a juce::Thread
        std::string juceName;    // its name, when it is one
    };

    ThreadOrigin originOf (pid_t thread);

    // The file of the running program, to tell its own code from a library's.
    std::string programFile();
}
