// Debian's own XML parser and writer, compiled from its unpatched juce_core apart from the
// project's corrected copies, for the tests to compare with:
//   brivane_xml_reference <cpu-ms> <file of documents, one escaped a line> [single-line]
// Prints a line for each document in XmlCanonical.h's form: its tree, "refused", or "hangs"
// when its parse used <cpu-ms> of CPU time without ending. With "single-line", the tree is
// written back as JUCE's single-line text without header instead (escaped), and "crashes"
// stands for a document whose writing ended the process. A child process parses the
// documents in turn; when one hangs or crashes, a new one goes on after it.
// CPU time, not the clock, so a busy machine cannot make a parse that ends look like one
// that does not.
#include "XmlCanonical.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>
#include <ctime>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Parses documents from `first` on, a line each to `out`, each within cpuMs of this
    // thread's CPU time (SIGVTALRM ends the process when one takes longer). The thread's own
    // time: a sanitizer's thread in the process must not count.
    [[noreturn]] void parseFrom (const std::vector<std::string>& documents, size_t first, int cpuMs, bool singleLine, int out)
    {
        ::alarm (600); // one that would block instead of spinning

        timer_t timer {};
        sigevent expiry {};
        expiry.sigev_notify = SIGEV_SIGNAL;
        expiry.sigev_signo = SIGVTALRM;
        if (::timer_create (CLOCK_THREAD_CPUTIME_ID, &expiry, &timer) != 0)
            ::_exit (3);

        // A new process first copies the pages it writes (under a sanitizer, its shadow too):
        // that time goes to a parse of no interest.
        juce::XmlDocument::parse ("<w a=\"1\">t&amp;<!--c--><?p?><![CDATA[d]]><e/></w>");

        for (auto i = first; i < documents.size(); ++i)
        {
            itimerspec cpu {};
            cpu.it_value.tv_sec = cpuMs / 1000;
            cpu.it_value.tv_nsec = (cpuMs % 1000) * 1000000L;
            ::timer_settime (timer, 0, &cpu, nullptr);

            const auto& document = documents[i];
            const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (document.data(), (int) document.size()));
            cpu = {};
            ::timer_settime (timer, 0, &cpu, nullptr);
            const auto line = (singleLine && xml != nullptr
                                   ? brivane::test::escapedLine (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString())
                                   : brivane::test::canonicalXml (xml.get())) + "\n";

            for (size_t written = 0; written < line.size();)
            {
                const auto n = ::write (out, line.data() + written, line.size() - written);
                if (n < 0 && errno != EINTR)
                    ::_exit (3);
                written += (size_t) std::max<ssize_t> (n, 0);
            }
        }
        ::_exit (0);
    }
}

int main (int argc, char** argv)
{
    if (argc != 3 && ! (argc == 4 && std::string (argv[3]) == "single-line"))
        return 2;

    const auto cpuMs = std::atoi (argv[1]);
    const auto singleLine = argc == 4;
    std::ifstream in (argv[2], std::ios::binary);
    if (cpuMs <= 0 || ! in)
        return 2;

    std::vector<std::string> documents;
    for (std::string line; std::getline (in, line);)
        documents.push_back (brivane::test::unescapedLine (line));

    for (size_t next = 0; next < documents.size();)
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return 1;

        // The child must not inherit lines still in the buffer: an exit that flushes it (the
        // thread sanitizer's) would print them twice.
        if (! std::cout.flush())
            return 1;
        const auto pid = ::fork();
        if (pid == 0)
        {
            ::close (fds[0]);
            parseFrom (documents, next, cpuMs, singleLine, fds[1]);
        }
        ::close (fds[1]);
        if (pid < 0)
            return 1;

        std::string output;
        char buffer[65536];
        for (;;)
        {
            const auto n = ::read (fds[0], buffer, sizeof (buffer));
            if (n > 0)
                output.append (buffer, (size_t) n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        ::close (fds[0]);

        // Only whole lines count: a child stopped while writing one has not read that document.
        output.erase (output.rfind ('\n') == std::string::npos ? 0 : output.rfind ('\n') + 1);
        std::cout << output;
        next += (size_t) std::count (output.begin(), output.end(), '\n');

        int status = 0;
        ::waitpid (pid, &status, 0);
        if (WIFEXITED (status) && WEXITSTATUS (status) == 0 && next == documents.size())
            break;
        // A writer that crashes ends by a signal, or by a sanitizer's exit status after its
        // report; 3 is the child's own failure.
        const auto hangs = WIFSIGNALED (status) && WTERMSIG (status) == SIGVTALRM;
        const auto crashes = WIFSIGNALED (status) ? ! hangs : WEXITSTATUS (status) != 0 && WEXITSTATUS (status) != 3;
        if (! hangs && ! (singleLine && crashes))
            return 1;

        std::cout << (hangs ? "hangs\n" : "crashes\n");
        ++next;
    }

    return std::cout.flush() ? 0 : 1;
}
