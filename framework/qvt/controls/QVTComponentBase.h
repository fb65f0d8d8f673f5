#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // Base of every QVT container: the GUI scale its layout multiplies design coordinates
    // by, passed down the component tree, and an optional fill for layout debugging.
    class QVTComponentBase : public Component
    {
    public:
        QVTComponentBase();
        ~QVTComponentBase() override = default;

        void paint (Graphics&) override;

        // Called after componentScale became newScale. Passes the scale on to each direct
        // QVT child whose scale differs (a NaN always differs); a child that already has it
        // keeps its subtree as it is, and QVT components below a plain child are not reached.
        virtual void scaleChanged (float newScale);

        // Turns on this component's debug fill in that colour.
        void setDebugFill (Colour colour) noexcept;

        bool debugDrawingEnabled = false; // master switch; nothing in the products turns it on
        float componentScale = 1.0f;
        bool debugFill = false;
        Colour debugFillColour { 0xFF000000 };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTComponentBase)
    };
}
