#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace juce
{
    // The overlay the editor shows over its whole area while MIDI learn waits for a message:
    // "Listening..." until something is detected, then what was detected, and a "Cancel"
    // button. The editor fills in the members, shows the panel and starts its timer after a
    // detection; the timer hides it. Clicks beside the button reach nothing below.
    class QVTMidiLearnComponent : public Component,
                                  public Button::Listener,
                                  public Timer
    {
    public:
        QVTMidiLearnComponent();
        ~QVTMidiLearnComponent() override;

        void mouseDown (const MouseEvent&) override {}
        void paint (Graphics&) override;
        void resized() override;
        void timerCallback() override;
        // "Cancel": onCancel, then the panel hides (its timer is left alone).
        void buttonClicked (Button*) override;

        // "Listening...", or the detection line: kind, "#" and number, target, "detected".
        String displayText() const;
        // Where the text is drawn.
        Rectangle<int> textArea() const;

        //==============================================================================
        std::function<void()> onCancel;
        String kindText;   // "CC", "PC" or "Note"
        int number = -1;   // controller, program or note number
        String targetText; // "(C3)" for a note, or empty
        bool detected = false;
        TextButton cancelButton { "Cancel" };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTMidiLearnComponent)
    };
}
