#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // Shows the tooltip of the control under the mouse in a fixed area of the editor.
    // The editor adds it as mouse listener of itself with nested children:
    // editor.addMouseListener (&viewer, true).
    class TooltipViewer : public juce::Component
    {
    public:
        enum ColourIds
        {
            textColourId = 0x2000000
        };

        TooltipViewer() = default;
        ~TooltipViewer() override = default;

        void mouseEnter (const juce::MouseEvent& e) override;
        void mouseExit (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        juce::String text;
        juce::Font font;
    };
}
