/*
 * Replaces pthread_create for the whole process to note which library or program started each
 * thread. The replacement works out the origin on the calling thread, packs it with the real start
 * routine and argument, and has the C library start startRecorded instead. That runs on the new
 * thread, files the origin under its kernel thread id, then goes on to the real routine. originOf
 * reads the same map, under the same lock.
 */
#include "ThreadOrigins.h"

#include <juce_core/juce_core.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace brivane::bench
{
namespace
{
    std::string objectOf (const void* address);

    std::mutex& originsLock()
    {
        static std::mutex m;
        return m;
    }

    std::map<pid_t, ThreadOrigin>& origins()
    {
        static std::map<pid_t, ThreadOrigin> m;
        return m;
    }

    std::string objectOf (const void* address)
    {
        Dl_info info {};
        return dladdr (address, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";
    }

    // The system's libraries (the C and C++ runtimes and the like) only pass a start on.
    bool isSystemObject (const std::string& file)
    {
        // The program itself is ruled out first, so it counts as its own code even when installed
        // under /usr/lib. An address with no known file counts as system, and "/lib" also matches
        // "/lib64/libc.so.6".
        return file != programFile() && (file.empty() || file.rfind ("/lib", 0) == 0 || file.rfind ("/usr/lib", 0) == 0);
    }

    ThreadOrigin describe (const void* caller, void* argument)
    {
        ThreadOrigin origin;
        origin.known = true;
        origin.object = objectOf (caller);
        if (! isSystemObject (origin.object))
        {
            // Straight from JUCE's code (a program or plug-in built on it): a juce::Thread.
            origin.juceThread = true;
            origin.juceName = static_cast<juce::Thread*> (argument)->getThreadName().toRawUTF8();
            return origin;
        }

        // Through a runtime (std::thread): the first caller outside the system's libraries.
        void* frames[32];
        const int count = backtrace (frames, 32);
        for (int i = 1; i < count; ++i)
        {
            const auto file = objectOf (frames[i]);
            if (! isSystemObject (file))
            {
                origin.object = file;
                break;
            }
        }
        return origin;
    }

    struct Launch
    {
        void* (*start) (void*);
        void* argument;
        ThreadOrigin origin;
    };

    void* startRecorded (void* p)
    {
        auto* launch = static_cast<Launch*> (p);
        const auto start = launch->start;
        const auto argument = launch->argument;
        {
            // Only the new thread can ask for its own id here. Until this is stored, originOf
            // returns known = false for it; a reused id overwrites the ended thread's entry.
            const std::lock_guard<std::mutex> lock (originsLock());
            origins()[gettid()] = std::move (launch->origin);
        }
        // Freed before the start routine runs, since that may leave through pthread_exit and not
        // return; start and argument were copied out for this.
        delete launch;
        return start (argument);
    }

    // The first backtrace loads the unwinder: done before any thread of interest starts.
    [[maybe_unused]] const int unwinderLoaded = []
    {
        void* frames[2];
        return backtrace (frames, 2);
    }();
}

ThreadOrigin originOf (pid_t thread)
{
    const std::lock_guard<std::mutex> lock (originsLock());
    const auto found = origins().find (thread);
    return found != origins().end() ? found->second : ThreadOrigin {};
}

std::string programFile()
{
    return objectOf (reinterpret_cast<const void*> (&programFile));
}
}

extern "C" __attribute__ ((visibility ("default"))) int pthread_create (pthread_t* thread, const pthread_attr_t* attributes,
                                                                        void* (*start) (void*), void* argument)
{
    using Create = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
    // RTLD_NEXT skips this definition and finds the next one; calling pthread_create by name would
    // recurse.
    static const auto create = reinterpret_cast<Create> (dlsym (RTLD_NEXT, "pthread_create"));

    auto* launch = new brivane::bench::Launch { start, argument,
                                                brivane::bench::describe (__builtin_return_address (0), argument) };
    const int result = create (thread, attributes, brivane::bench::startRecorded, launch);
    // On failure startRecorded never runs, so the launch is still owned here.
    if (result != 0)
        delete launch;
    return result;
}
