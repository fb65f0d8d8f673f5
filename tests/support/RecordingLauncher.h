#pragma once

#include <platform/Launcher.h>

#include <vector>

// A launcher for tests: records what would have been revealed or opened, shows nothing.
// While it lives it is the binary's launcher (it installs itself).
namespace brivane::test
{
    class RecordingLauncher : public platform::Launcher
    {
    public:
        enum class Action { reveal, openDocument, openUrl };

        struct Call
        {
            Action action;
            juce::String target; // the path or address as given
        };

        void reveal (const juce::File& f) override        { calls.push_back ({ Action::reveal, f.getFullPathName() }); }
        void openDocument (const juce::File& f) override  { calls.push_back ({ Action::openDocument, f.getFullPathName() }); }
        void openUrl (const juce::URL& url) override      { calls.push_back ({ Action::openUrl, url.toString (true) }); }

        std::vector<Call> calls;

    private:
        platform::ScopedLauncher installed { *this };
    };
}
