#pragma once

#include "QVTTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // Told when the user leaves input calibration with "Cancel" (the editor base, which
    // hands it to the processor).
    class InputCalibrationListener
    {
    public:
        virtual ~InputCalibrationListener() = default;
        virtual void inputCalibrationRequested() = 0;
    };

    // The overlay for calibrating the input level: a message asking the user to play, a
    // progress bar, "Process complete" once the owner says so, and "Cancel". Owners write
    // the members, show the panel and run its timer, which hides it. Clicks beside the
    // button reach nothing below.
    class InputCalibrationComponent : public Component,
                                      public Button::Listener,
                                      public Timer
    {
    public:
        InputCalibrationComponent();
        ~InputCalibrationComponent() override;

        void mouseDown (const MouseEvent&) override {}
        void paint (Graphics&) override;
        void resized() override;
        void visibilityChanged() override;
        void timerCallback() override;
        // "Cancel" with a listener: tell it, then hide. Without one nothing happens.
        void buttonClicked (Button*) override;

        // Where the text is drawn.
        Rectangle<int> textArea() const;

        //==============================================================================
        double progress = 0.0;         // 0 to 1, shown by the bar
        ProgressBar progressBar { progress };
        bool complete = false;         // "Process complete" in place of the message
        InputCalibrationListener* listener = nullptr; // not owned
        QVTTextButton cancelButton { String() };
        String message { "Play instrument, strum chords..." };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputCalibrationComponent)
    };
}
