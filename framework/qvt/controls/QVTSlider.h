#pragma once

#include "ContextualHelpManager.h"
#include "HintClient.h"
#include "QVTLearnMenu.h"
#include "QVTParametrizable.h"
#include "QVTValueBubble.h"

#include <framework/qvt/QVTMidiMapping.h>

#include <functional>
#include <memory>

namespace juce
{
    // The framework's slider for every parameter control. Over JUCE's slider it adds a
    // typed-value editor opened by a double-click, fine dragging with Shift, a reset click
    // (Ctrl, or Alt in AAX hosts), an optional step on click, an optional inset hit area,
    // two special value texts, its own value bubble on hover and while dragging, a
    // right-click menu headed by the parameter's name with "MIDI learn...", and its help
    // hint forwarded to a help manager. Options are plain members the owner sets after
    // construction. Message thread only.
    //
    // A disabled slider ignores the reset click, the step, the menu and double-clicks as it
    // ignores drags, and shows no bubble. A step past the end wraps to the range's start.
    // The menu goes through the platform's dialogs service; its answer acts only while the
    // slider exists.
    //
    // The rotary drag styles measure the mouse against a start point: the slider keeps its
    // own, so a change of Shift (and so of the drag rate) re-bases the drag at the current
    // mouse position and value without a jump; JUCE keeps its start point private. The
    // drag still opens and closes one change gesture.
    class QVTSlider : public Slider,
                      public TextEditor::Listener,
                      public FocusChangeListener,
                      public QVTParametrizable,
                      public QVT::SettableHintClient
    {
    public:
        class PopupDisplayComponent;
        class SliderAttachment;

        QVTSlider();
        ~QVTSlider() override;

        void mouseMove (const MouseEvent&) override;
        void mouseExit (const MouseEvent&) override;
        void mouseDown (const MouseEvent&) override;
        void mouseDrag (const MouseEvent&) override;
        void mouseUp (const MouseEvent&) override;
        void mouseDoubleClick (const MouseEvent&) override;
        bool hitTest (int x, int y) override;
        void modifierKeysChanged (const ModifierKeys&) override;
        void valueChanged() override;
        double getValueFromText (const String&) override;
        String getTextFromValue (double) override;

        // Hides the typed-value editor; acts only for an owner that registers the slider.
        void globalFocusChanged (Component*) override;
        void textEditorTextChanged (TextEditor&) override {}
        void textEditorReturnKeyPressed (TextEditor&) override;
        void textEditorEscapeKeyPressed (TextEditor&) override;
        void textEditorFocusLost (TextEditor&) override;

        AudioProcessorParameter* getParameter() override { return parameter; }
        void setParameter (AudioProcessorParameter*) override;

        // Opens the value bubble unless one is open or the slider is disabled.
        void showPopupDisplay();

        // Two-value styles: the thumb nearer to the point, 1 minimum or 2 maximum (a tie
        // takes the maximum); -1 for the other styles.
        int thumbIndexAt (Point<float>);

        //==============================================================================
        AudioProcessorParameter* parameter = nullptr; // not owned
        bool resetWithAlt = false;                    // AAX host: Alt resets, Ctrl is a plain click
        bool stepOnClick = false;
        bool customHitBox = false;
        int hitBoxLeft = 0, hitBoxRight = 0, hitBoxTop = 0, hitBoxBottom = 0;
        int defaultDragSensitivity = 100;             // pixels for the full range
        int fineDragSensitivity = 1000;               // with Shift
        float normalDragSensitivity = 100.0f;         // without Shift
        std::unique_ptr<TextEditor> textEditor;       // the typed-value editor
        bool textEntryOnDoubleClick = true;
        ContextualHelpManager* helpManager = nullptr;  // not owned
        int popupPlacement = BubbleComponent::above;  // read by the look-and-feel
        int thumbWidth = -1, thumbHeight = -1;        // -1: the look-and-feel's own
        bool midiLearnEnabled = false;
        std::function<void (QVTMidiMapping)> onMidiLearn;
        bool learnItemEnabled = false;
        qvt::LearnMenuLookAndFeel menuLookAndFeel;
        PopupMenu menu;
        Point<int> popupOffset;
        bool doubleClickResetsValue = false;
        bool popupEnabled = false;
        std::unique_ptr<PopupDisplayComponent> popup;
        Component* parentForPopup = nullptr;          // null: the bubble is a desktop window
        int popupHoverTimeout = 2000;                 // -1: until the mouse leaves
        double lastPopupDismissal = 0.0;
        float specialValue1 = 0.0f;
        String specialText1;
        float specialValue2 = 0.0f;
        String specialText2;
        int draggedThumb = -1;                        // 1 minimum, 2 maximum, -1 none
        bool shiftDown = false;
        bool greyedOut = false;                       // the look draws the knob desaturated

        // Item id of "MIDI learn..." in the right-click menu.
        static constexpr int midiLearnItemId = qvt::midiLearnItemId;

    private:
        bool runsOwnDrag() const;
        void startFrameworkPress (const MouseEvent&);
        void setDragSensitivity (int pixels, Point<float> mousePosition);
        void resetToDefault();
        void showMenu();
        double bubbleValue();

        // The drag the slider runs itself: where and at which value it started or was last
        // re-based, where and at which value JUCE's drag started (the press), and where the
        // mouse was last.
        struct OwnDrag
        {
            bool active = false;
            Point<float> start;
            double startValue = 0.0;
            Point<float> press;
            double pressValue = 0.0;
            Point<float> last;
        } ownDrag;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QVTSlider)
    };

    // The slider's value bubble: the framework's bubble pointing at the slider's bounds
    // moved by its popupOffset, in the font its look-and-feel gives for slider popups.
    class QVTSlider::PopupDisplayComponent : public qvt::ValueBubble
    {
    public:
        explicit PopupDisplayComponent (QVTSlider& owner);

        // Sets the text and points at the slider again.
        void updatePosition (const String& newText);

        // The hover time-out: closes the owner's bubble (this one).
        void timerCallback() override;

        QVTSlider& owner;
    };

    // A QVT slider that draws nothing (a drag surface), optionally running backwards.
    class InvisibleSlider : public QVTSlider
    {
    public:
        void paint (Graphics&) override {}
        double proportionOfLengthToValue (double proportion) override;
        double valueToProportionOfLength (double value) override;

        bool inverted = false;
    };
}
