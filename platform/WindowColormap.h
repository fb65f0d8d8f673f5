#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// JUCE on X11 makes a colormap for every window it opens and never frees it, and the X
// library keeps a record of each for as long as the connection lasts: without this, every
// opening of an editor would leave one behind for the rest of the host's session.
namespace brivane::platform
{
    // Frees the colormap JUCE made for the desktop window that holds `component` now, if
    // it has one; for a window about to close.
    void releaseWindowColormap (juce::Component& component);

    // An editor's member: notes the colormap of each desktop window the editor is put in
    // and frees them when it goes. Hosts' wrappers may close the window before they delete
    // the editor, so the editor's destructor cannot look it up then.
    class WindowColormaps : private juce::ComponentListener
    {
    public:
        explicit WindowColormaps (juce::Component& owner);
        ~WindowColormaps() override;

    private:
        void componentParentHierarchyChanged (juce::Component&) override;
        void note();

        juce::Component& owner;
        std::vector<unsigned long> colormaps;

        JUCE_DECLARE_NON_COPYABLE (WindowColormaps)
    };
}
