#pragma once

#include "QVTImageButton.h"
#include "QVTLearnMenu.h"
#include "QVTParametrizable.h"

#include <functional>

namespace juce
{
    // The image button the editor base sets up (setupQVTButton): a QVT image button bound
    // to one parameter, whose natural size is its normal image's (imageWidth, imageHeight),
    // and which offers MIDI learn on a right click when the editor's learn switch is on.
    // A right click that opens the menu does not press the button; with learn off a right
    // click is an ordinary click, as with any JUCE button.
    class QVTSimpleImageButton : public QVTImageButton,
                                 public QVTParametrizable
    {
    public:
        QVTSimpleImageButton() = default;
        ~QVTSimpleImageButton() override = default;

        void mouseDown (const MouseEvent&) override;
        void mouseUp (const MouseEvent&) override;

        AudioProcessorParameter* getParameter() override { return parameter; }
        void setParameter (AudioProcessorParameter* p) override { parameter = p; }

        //==============================================================================
        AudioProcessorParameter* parameter = nullptr; // not owned
        bool midiLearnEnabled = false;                // right click opens the learn menu
        std::function<void (QVTMidiMapping)> onMidiLearn;
        bool learnItemEnabled = false;                // the menu offers "MIDI learn..."
        qvt::LearnMenuLookAndFeel menuLookAndFeel;
        PopupMenu menu;

    private:
        bool menuPress = false; // the press being handled opened the menu

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTSimpleImageButton)
    };
}
