/*
 * Diverts a right press to the MIDI learn menu and notes it in menuPress, so that the matching
 * release does not reach the base button either.
 */
#include "QVTSimpleImageButton.h"

namespace juce
{
void QVTSimpleImageButton::mouseDown (const MouseEvent& e)
{
    menuPress = e.mods.isRightButtonDown() && midiLearnEnabled && isEnabled();
    if (! menuPress)
    {
        QVTImageButton::mouseDown (e);
        return;
    }

    qvt::fillLearnMenu (menu, parameter, learnItemEnabled);
    qvt::showLearnMenu (*this, menu, menuLookAndFeel, parameter, onMidiLearn);
}

void QVTSimpleImageButton::mouseUp (const MouseEvent& e)
{
    if (std::exchange (menuPress, false))
        return;
    QVTImageButton::mouseUp (e);
}
}
