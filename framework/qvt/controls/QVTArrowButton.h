#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // A button with a rounded background and a chevron: outlined in the middle of the
    // button (style 0) or filled across it less a 6-pixel margin (style 1). The chevron
    // points left, turned by a whole turn times `direction` (0.5 points right).
    class QVTArrowButton : public Button
    {
    public:
        QVTArrowButton (const String& name, float direction, Colour arrowColour);
        ~QVTArrowButton() override = default;

        void paintButton (Graphics&, bool highlighted, bool down) override;

        int arrowStyle = 0;
        Colour arrowColour;
        Path arrowPath; // in unit coordinates
        bool drawBackground = true;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTArrowButton)
    };
}
