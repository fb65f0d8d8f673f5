#pragma once

#include "HintClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // Text buttons' look: JUCE's V4 with a caption font of one height, whatever the button.
    class QVTTextButtonLookAndFeel : public LookAndFeel_V4
    {
    public:
        ~QVTTextButtonLookAndFeel() override = default;

        // A plain font of the default face at fontHeight (JUCE keeps it within 0.1 ... 10000).
        Font getTextButtonFont (TextButton&, int buttonHeight) override;

        float fontHeight = 32.0f;
    };

    // A text button whose caption is half as high as the button (set at every resize),
    // unless fixedFontHeight is set. It owns its look-and-feel.
    class QVTTextButton : public TextButton
    {
    public:
        explicit QVTTextButton (const String& text);
        ~QVTTextButton() override;

        void resized() override;

        float fixedFontHeight = -1.0f; // -1: half the button's height
        QVTTextButtonLookAndFeel buttonLookAndFeel;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTTextButton)
    };
}

namespace qvt
{
    // A text button with a settable help hint.
    class TextButton : public juce::TextButton,
                       public QVT::SettableHintClient
    {
    };
}
