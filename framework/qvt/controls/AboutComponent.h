#pragma once

#include "QVTTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // The framework's about overlay: over the whole editor, in the overlay panels' look,
    // the product's name, the framework's maker, the version with its build id and the
    // plug-in format, and an "Open Manual" button. It also owns opening the manual, which
    // a product's help menu calls directly. The editor base builds it hidden and gives it
    // the format's name; the product gives it the manual's path and shows the button when
    // that file exists. A click beside the button hides the panel.
    class AboutComponent : public Component,
                           public Button::Listener
    {
    public:
        AboutComponent (const String& makerName, const String& productName, const String& version,
                        const String& buildId);
        ~AboutComponent() override;

        void mouseDown (const MouseEvent&) override;
        void paint (Graphics&) override;
        void resized() override;
        void buttonClicked (Button*) override;

        // Opens the manual with the user's application for it (through the platform's
        // launcher, never run as a program); a path that is empty, missing or a folder gets
        // the warning "Help file does not exist!" through the dialogs service.
        void openHelpFile();

        // The four lines, top to bottom.
        StringArray lines() const;
        // The box of line k (1 to 4).
        Rectangle<int> lineBox (int k) const;

        //==============================================================================
        const String makerName, productName, version, buildId;
        String wrapperTypeName;
        String helpFilePath;
        QVTTextButton helpButton { "Open Manual" };
        float buttonWidth = 0.0f, buttonHeight = 0.0f; // both 0: derived from the panel's size
        float scale = 1.0f;                            // vertical scale of the text layout

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
    };
}
