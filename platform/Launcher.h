#pragma once

#include <juce_core/juce_core.h>

// The only road by which the plug-ins reveal folders and open documents and web pages.
// JUCE's File::revealToUser and URL::launchInDefaultBrowser put the path inside a
// "/bin/sh -c" command line in double quotes and never reap the child, so a quote,
// backquote or dollar sign in a folder name breaks the command or runs one. The system
// launcher starts the opener with an argument list instead.
//
// Reached through `launcher()`: the system one, unless a test put a double in place with
// ScopedLauncher. Message thread only.
namespace brivane::platform
{
    class Launcher
    {
    public:
        virtual ~Launcher() = default;

        // Shows a folder in the file browser. A folder opens itself; a file, present or
        // not, opens the folder it lies in when that exists (Linux file browsers cannot be
        // asked to select a file); anything else shows nothing.
        virtual void reveal (const juce::File& fileOrFolder) = 0;

        // Opens a document with the user's application for it; nothing when it is missing.
        virtual void openDocument (const juce::File& document) = 0;

        // Opens an address in the default browser.
        virtual void openUrl (const juce::URL& url) = 0;
    };

    // The folder `reveal` opens for that file or folder; a null file when none.
    juce::File folderToReveal (const juce::File& fileOrFolder);

    // The binary's launcher.
    Launcher& launcher();

    class ScopedLauncher
    {
    public:
        explicit ScopedLauncher (Launcher& replacement);
        ~ScopedLauncher();

        ScopedLauncher (const ScopedLauncher&) = delete;
        ScopedLauncher& operator= (const ScopedLauncher&) = delete;

    private:
        Launcher* previous;
    };

    // Starts the opener ("xdg-open", found on PATH, or a program given by its path) with
    // the path or address as its one argument, never through a shell. The opener runs
    // detached through util-linux's "setsid --fork", which forks and exits at once: that
    // child is reaped before the call returns, and the opener itself belongs to the
    // session's reaper, however long it runs. When the opener or setsid is missing,
    // nothing is shown.
    class SystemLauncher : public Launcher
    {
    public:
        explicit SystemLauncher (juce::String opener = "xdg-open");

        void reveal (const juce::File& fileOrFolder) override;
        void openDocument (const juce::File& document) override;
        void openUrl (const juce::URL& url) override;

        // Starts the opener with one argument; false when it could not be started.
        bool start (const juce::String& argument) const;

    private:
        juce::String opener;
    };
}
