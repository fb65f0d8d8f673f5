#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // Two components in one place: the primary shows normally, the alternate while the mouse
    // moves over the group with Shift held; leaving the group shows the primary again. The
    // owner sets both pointers (not owned) and adds both components as children, the
    // alternate hidden. Holding or releasing Shift without moving changes nothing until the
    // next move.
    class Brivane_AltComponent : public juce::Component
    {
    public:
        Brivane_AltComponent();
        ~Brivane_AltComponent() override;

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;

        juce::Component* primaryComponent = nullptr;
        juce::Component* alternateComponent = nullptr;

    private:
        void show (bool alternate);
    };
}
