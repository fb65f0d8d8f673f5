#pragma once

#include <juce_core/juce_core.h>

namespace brivane::test
{
    // A fresh temporary tree with XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS
    // pointing into it, so no test touches the real home folder. Restores the
    // variables and removes the tree when it goes.
    class ScopedXdgFolders
    {
    public:
        ScopedXdgFolders();
        ~ScopedXdgFolders();

        ScopedXdgFolders (const ScopedXdgFolders&) = delete;
        ScopedXdgFolders& operator= (const ScopedXdgFolders&) = delete;

        const juce::File& root() const       { return rootFolder; }
        juce::File data() const              { return rootFolder.getChildFile ("data"); }
        juce::File config() const            { return rootFolder.getChildFile ("config"); }
        juce::File systemConfig() const      { return rootFolder.getChildFile ("etc-xdg"); }

    private:
        juce::File rootFolder;
        juce::StringPairArray previous;
    };
}
