#include "QVTEditorFont.h"

#include <MonoFonts.h>

namespace qvt
{
    juce::Typeface::Ptr editorTypeface()
    {
        static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
            MonoFonts::JetBrainsMonoRegular_ttf, (size_t) MonoFonts::JetBrainsMonoRegular_ttfSize);
        return typeface;
    }

    juce::Font editorFont (float height)
    {
        return juce::Font (editorTypeface()).withHeight (height);
    }
}
