/*
 * Turns a request to show a folder, document or address into one detached opener process. Each
 * request is checked first, and one that fails the check is dropped silently; the rest reach
 * start(), which finds both programs, spawns setsid and waits for that short-lived child. Callers
 * get their launcher from launcher(), which prefers the replacement held in one unlocked static
 * pointer over the system launcher built on first use.
 */
#include "Launcher.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brivane::platform
{
namespace
{
    // Returns a reference to the pointer itself, so ScopedLauncher can swap it and later put the
    // old value back. Nested replacements must therefore end in reverse order of their creation.
    Launcher*& currentReplacement()
    {
        static Launcher* replacement = nullptr;
        return replacement;
    }

    // A program given by path is taken as it is; a bare name is looked up on PATH.
    juce::File findProgram (const juce::String& program)
    {
        if (program.isEmpty())
            return {};
        if (program.containsChar ('/'))
        {
            const juce::File file (program);
            return access (file.getFullPathName().toRawUTF8(), X_OK) == 0 && ! file.isDirectory() ? file : juce::File();
        }

        const char* path = std::getenv ("PATH");
        for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin", ":", {}))
        {
            // Relative entries are skipped, so the program found never depends on the host's
            // current directory.
            if (! juce::File::isAbsolutePath (folder))
                continue;
            const auto candidate = juce::File (folder).getChildFile (program);
            // Folders pass X_OK too, where it means permission to search, hence the second test.
            if (access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0 && ! candidate.isDirectory())
                return candidate;
        }
        return {};
    }
}

juce::File folderToReveal (const juce::File& fileOrFolder)
{
    if (fileOrFolder == juce::File())
        return {};
    if (fileOrFolder.isDirectory())
        return fileOrFolder;
    // Goes up one level only: for a missing /a/b/c.wav this gives /a/b if that exists, otherwise
    // nothing, even when /a does.
    const auto parent = fileOrFolder.getParentDirectory();
    return parent.isDirectory() ? parent : juce::File();
}

Launcher& launcher()
{
    if (auto* replacement = currentReplacement())
        return *replacement;
    static SystemLauncher system;
    return system;
}

ScopedLauncher::ScopedLauncher (Launcher& replacement)
    : previous (std::exchange (currentReplacement(), &replacement))
{
}

ScopedLauncher::~ScopedLauncher()
{
    currentReplacement() = previous;
}

SystemLauncher::SystemLauncher (juce::String openerProgram)
    : opener (std::move (openerProgram))
{
}

void SystemLauncher::reveal (const juce::File& fileOrFolder)
{
    const auto folder = folderToReveal (fileOrFolder);
    if (folder != juce::File())
        start (folder.getFullPathName());
}

void SystemLauncher::openDocument (const juce::File& document)
{
    if (document.existsAsFile())
        start (document.getFullPathName());
}

void SystemLauncher::openUrl (const juce::URL& url)
{
    // An address starting with '-' would reach the opener as an option.
    const auto text = url.toString (true);
    if (text.isNotEmpty() && ! text.startsWithChar ('-'))
        start (text);
}

bool SystemLauncher::start (const juce::String& argument) const
{
    const auto program = findProgram (opener);
    const auto setsid = findProgram ("setsid");
    if (program == juce::File() || setsid == juce::File())
        return false;

    // These strings own the text argv points into, so they must live until posix_spawn returns.
    const auto setsidPath = setsid.getFullPathName().toStdString();
    const auto programPath = program.getFullPathName().toStdString();
    const auto argumentText = argument.toStdString();
    char* argv[] { const_cast<char*> ("setsid"), const_cast<char*> ("--fork"), const_cast<char*> (programPath.c_str()),
                   const_cast<char*> (argumentText.c_str()), nullptr };

    // The host's open files and blocked signals stay with the host.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t signals;
    sigemptyset (&signals);
    posix_spawnattr_setsigmask (&attributes, &signals);
    // An ignored signal stays ignored across exec, so every signal is put back to its default
    // action.
    sigfillset (&signals);
    posix_spawnattr_setsigdefault (&attributes, &signals);
    // Without these flags the mask and defaults set above would have no effect.
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int error = posix_spawn (&child, setsidPath.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    if (error != 0)
        return false;

    // setsid forks the opener off and exits at once.
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
        ;
    // Success means setsid forked; how the opener itself fares is not known here.
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
}
