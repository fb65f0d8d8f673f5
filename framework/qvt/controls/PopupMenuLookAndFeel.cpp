#include "PopupMenuLookAndFeel.h"

namespace QVT
{
    juce::Font PopupMenuLookAndFeel::getPopupMenuFont()
    {
        // juce::Font keeps heights within 0.1 ... 10000 itself.
        return juce::Font (fontHeight);
    }
}
