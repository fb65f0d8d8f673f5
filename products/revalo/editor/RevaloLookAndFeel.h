#pragma once

#include <framework/qvt/controls/QVTLookAndFeel.h>

// The look of the main view's knobs: the framework's film-strip look whose value bubbles
// write in the editors' built-in mono face.
class RevaloLookAndFeel : public juce::QVTLookAndFeel
{
public:
    RevaloLookAndFeel (const juce::String& imageName, int numFrames);
    ~RevaloLookAndFeel() override = default;

    // popupFont at the base's popupFontHeight (JUCE keeps it within 0.1 ... 10000).
    juce::Font getSliderPopupFont (juce::Slider&) override;

    juce::Font popupFont;
};
