#pragma once

#include "ContextualHelpManager.h"
#include "HintClient.h"
#include "QVTValueBubble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
    // The framework's bitmap button: JUCE's image button with a help hint for the editor's
    // help bubble, an optional state bubble naming its on or off state while the mouse
    // rests on it, and an optional inset hit area in place of the image's alpha. Owners set
    // the images (JUCE's setImages), record the normal image's size in imageWidth and
    // imageHeight, and set the other options directly.
    class QVTImageButton : public ImageButton,
                           public QVT::SettableHintClient
    {
    public:
        class PopupDisplayComponent;

        QVTImageButton();
        ~QVTImageButton() override;

        void mouseMove (const MouseEvent&) override;
        void mouseExit (const MouseEvent&) override;
        bool hitTest (int x, int y) override;
        void clicked() override;
        // Stores the hint both as the hint and as the help text.
        void setHint (const String&) override;

        //==============================================================================
        int hitBoxLeft = 0, hitBoxTop = 0, hitBoxRight = 0, hitBoxBottom = 0;
        bool popupEnabled = false;
        std::unique_ptr<PopupDisplayComponent> popup;
        Component* parentForPopup = nullptr; // null: the bubble is a desktop window
        int popupHoverTimeout = 2000;        // -1: the bubble stays until the mouse leaves
        double lastPopupDismissal = 0.0;
        Point<int> popupOffset;              // the bubble points at the bounds shrunk by this
        bool customHitBox = false;           // hit inside the insets instead of the image's alpha
        String popupTextOff, popupTextOn;
        bool helpEnabled = true;
        String helpText;
        ContextualHelpManager* helpManager = nullptr; // not owned
        int imageWidth = 0, imageHeight = 0;          // the normal image's size, recorded by its giver

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTImageButton)
    };

    // The state bubble: the framework's bubble in the default font at 14, pointing at the
    // button's bounds shrunk by its popupOffset.
    class QVTImageButton::PopupDisplayComponent : public qvt::ValueBubble
    {
    public:
        explicit PopupDisplayComponent (QVTImageButton& owner);

        void updatePosition (const String& newText);
        // The hover time-out: closes the owner's bubble (this one).
        void timerCallback() override;

        QVTImageButton& owner;
    };

    // An image button with a caption drawn over its images, in one colour while off and
    // another while on (both transparent until the owner sets them). Presses and releases
    // outside the hit area are ignored.
    class QVTImageButtonWithText : public QVTImageButton
    {
    public:
        void mouseDown (const MouseEvent&) override;
        void mouseUp (const MouseEvent&) override;
        void paint (Graphics&) override;

        String text;
        Font textFont { 14.0f };
        Point<int> textOffset; // moves the caption's centre from the button's
        Colour textColourOff { 0x00000000 };
        Colour textColourOn { 0x00000000 };
    };
}
