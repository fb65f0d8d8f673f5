/*
 * Writes the caption height into the button's own look at each resize; the destructor detaches
 * that look before the member holding it is destroyed.
 */
#include "QVTTextButton.h"

namespace juce
{
Font QVTTextButtonLookAndFeel::getTextButtonFont (TextButton&, int)
{
    return Font (fontHeight);
}

QVTTextButton::QVTTextButton (const String& text)
    : TextButton (text)
{
    setLookAndFeel (&buttonLookAndFeel);
}

QVTTextButton::~QVTTextButton()
{
    setLookAndFeel (nullptr);
}

void QVTTextButton::resized()
{
    TextButton::resized();
    buttonLookAndFeel.fontHeight = fixedFontHeight != -1.0f ? fixedFontHeight : (float) getHeight() * 0.5f;
}
}
