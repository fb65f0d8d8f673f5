/*
 * Fetches the editor font once, at construction; each popup then gets a copy at the height in
 * force.
 */
#include "RevaloLookAndFeel.h"

#include <framework/qvt/controls/QVTEditorFont.h>

RevaloLookAndFeel::RevaloLookAndFeel (const juce::String& imageName, int numFrames)
    : juce::QVTLookAndFeel (imageName, numFrames), popupFont (qvt::editorFont (popupFontHeight))
{
}

juce::Font RevaloLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return popupFont.withHeight (popupFontHeight);
}
