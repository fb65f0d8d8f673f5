/*
 * Turns mouse, keyboard and typed input into value changes on top of JUCE's slider. A press enters
 * mouseDown, which chooses between reset, drag and menu; startFrameworkPress records the start in
 * ownDrag, mouseDrag turns the movement into a position JUCE's own drag can use, and mouseUp
 * closes it. Typed values arrive through the text editor's listener calls and go to the thumb
 * named by draggedThumb, which a press or double-click sets. Hovering and dragging share one popup
 * bubble, which follows the value through valueChanged.
 */
#include "QVTSlider.h"

namespace juce
{
namespace
{
    // The typed-value editor lies hidden in every slider's parent. JUCE's caret blinks on a
    // timer of its own from the moment it exists, so it exists only while the editor shows.
    class ValueEntry : public TextEditor
    {
    public:
        // The editor starts hidden, so it starts without a caret; visibilityChanged switches it
        // from then on.
        ValueEntry() : TextEditor (String(), (juce_wchar) 0) { setCaretVisible (false); }

    private:
        void visibilityChanged() override
        {
            TextEditor::visibilityChanged();
            setCaretVisible (isVisible());
        }
    };
}

QVTSlider::QVTSlider()
    : Slider (RotaryVerticalDrag, NoTextBox)
{
    textEditor = std::make_unique<ValueEntry>();
    addChildComponent (*textEditor);
    textEditor->addListener (this);
    textEditor->setSelectAllWhenFocused (true);
    // The 0 means no length limit. The filter covers typed and pasted text only; text put in with
    // setText, such as one holding a "k", still gets through.
    textEditor->setInputRestrictions (0, "+-.0123456789");
    textEditor->setSize (40, 28);

    setWantsKeyboardFocus (true);
    // No drag is active yet, so this only sets JUCE's rate and the position has no effect.
    setDragSensitivity (defaultDragSensitivity, {});
    // No modifier swaps to velocity dragging: Ctrl and Alt are the reset gestures.
    setVelocityModeParameters (1.0, 1, 0.0, false,
                               (ModifierKeys::Flags) (ModifierKeys::ctrlModifier | ModifierKeys::altModifier
                                                      | ModifierKeys::commandModifier));
}

QVTSlider::~QVTSlider()
{
    // The bubble stamps its closing time into this slider: close it while the slider is whole.
    popup.reset();
    textEditor->removeListener (this);
}

//==============================================================================
void QVTSlider::mouseMove (const MouseEvent& e)
{
    Slider::mouseMove (e);

    // Each move over the slider restarts the countdown, so with the default 2000 the bubble closes
    // two seconds after the mouse comes to rest.
    if (popupEnabled && qvt::ValueBubble::mayReopen (lastPopupDismissal) && isMouseOver (true))
    {
        if (popup == nullptr)
            showPopupDisplay();
        // A disabled slider has no bubble to time.
        if (popup != nullptr && popupHoverTimeout != -1)
            popup->startTimer (popupHoverTimeout);
    }

    if (helpManager != nullptr)
        helpManager->showHelpBubble (this, getHint());
}

void QVTSlider::mouseExit (const MouseEvent& e)
{
    Slider::mouseExit (e);
    if (popupEnabled)
        popup.reset();
}

void QVTSlider::mouseDown (const MouseEvent& e)
{
    // Must come before setDragSensitivity, which re-bases whatever drag is still marked active.
    ownDrag.active = false;
    shiftDown = e.mods.isShiftDown();
    setDragSensitivity (shiftDown ? fineDragSensitivity : (int) normalDragSensitivity, e.position);

    if (popupEnabled)
    {
        // A hover bubble may have its timer running and would close in the middle of the drag, so
        // the press opens a new one.
        popup.reset();
        showPopupDisplay();
    }

    // A disabled slider ignores the reset and the menu as it ignores drags.
    const bool enabled = isEnabled();
    // With resetWithAlt on, Ctrl and Alt together match neither reset and fall to the last branch
    // as an ordinary press.
    if (resetWithAlt && e.mods.isAltDown() && ! e.mods.isCtrlDown())
    {
        if (enabled)
            resetToDefault();
        // Runs after the reset, so a drag that follows starts from the default value.
        startFrameworkPress (e);
    }
    else if (! resetWithAlt && e.mods.isCtrlDown())
    {
        if (enabled)
            resetToDefault(); // no drag follows
    }
    else
    {
        startFrameworkPress (e);
        if (e.mods.isRightButtonDown() && midiLearnEnabled && enabled)
            showMenu();
    }

    // Remembered past the press: bubbleValue reads it to choose which thumb's value to show.
    draggedThumb = thumbIndexAt (e.position);
}

void QVTSlider::startFrameworkPress (const MouseEvent& e)
{
    // Read before JUCE handles the press, because JUCE measures its drag from the value held at
    // that moment.
    const auto valueAtPress = runsOwnDrag() ? getValue() : 0.0;
    Slider::mouseDown (e);
    // A negative thumb index means JUCE started no drag, as on a disabled slider; ownDrag then
    // stays inactive.
    if (runsOwnDrag() && getThumbBeingDragged() >= 0)
        ownDrag = { true, e.position, valueAtPress, e.position, valueAtPress, e.position };
}

void QVTSlider::mouseDrag (const MouseEvent& e)
{
    if (e.mods.isShiftDown() != shiftDown)
    {
        shiftDown = ! shiftDown;
        setDragSensitivity (shiftDown ? fineDragSensitivity : (int) normalDragSensitivity, e.position);
    }

    if (! isEnabled())
        return;

    // JUCE's drag moves nothing after a press it did not see (a reset click).
    if (! ownDrag.active)
    {
        Slider::mouseDrag (e);
        return;
    }

    // Kept for modifierKeysChanged, which is given no mouse position of its own.
    ownDrag.last = e.position;

    // Where the drag should be, measured from its own (re-based) start...
    const auto style = getSliderStyle();
    // Right and up count as an increase; y is subtracted the other way round because it grows
    // downwards.
    const auto dx = (double) (e.position.x - ownDrag.start.x);
    const auto dy = (double) (ownDrag.start.y - e.position.y);
    const auto moved = style == RotaryHorizontalDrag ? dx : (style == RotaryVerticalDrag ? dy : dx + dy);
    const auto pixels = (double) getMouseDragSensitivity();
    // From a proportion of 0.5, moving 30 pixels up at 100 pixels for the full range gives 0.8; at
    // Shift's 1000 it gives 0.53.
    const auto wanted = valueToProportionOfLength (ownDrag.startValue) + moved / pixels;

    // ...handed to JUCE's drag as the mouse position that gives it from JUCE's own start
    // (the press), so limits, snapping and notifications stay JUCE's.
    const auto fromPress = (float) ((wanted - valueToProportionOfLength (ownDrag.pressValue)) * pixels);
    auto position = ownDrag.press;
    // The combined horizontal and vertical style takes the whole distance in x, since JUCE adds
    // the two directions for it.
    if (style == RotaryVerticalDrag)
        position.y -= fromPress;
    else
        position.x += fromPress;
    Slider::mouseDrag (e.withNewPosition (position));
}

void QVTSlider::mouseUp (const MouseEvent& e)
{
    Slider::mouseUp (e);
    ownDrag.active = false;

    // Comes after JUCE has closed the drag, so the step is a change of its own rather than part of
    // the press.
    if (stepOnClick && isEnabled() && e.mouseWasClicked() && ! e.mods.isCtrlDown())
    {
        // Past the end the value wraps to the range's start.
        auto next = getValue() + getInterval();
        // With a range of 0 to 3 and an interval of 1, 2 goes to 3 and 3 goes to 0.
        if (next > getMaximum())
            next = getMinimum();
        setValue (next, sendNotificationAsync);
    }

    if (popupEnabled)
        popup.reset();
}

void QVTSlider::mouseDoubleClick (const MouseEvent& e)
{
    // On a stepping slider the two clicks have already stepped the value, so the double-click adds
    // nothing.
    if (stepOnClick || ! isEnabled())
        return;

    Slider::mouseDoubleClick (e);

    // Text entry wins when both options are on; doubleClickResetsValue counts only without it.
    if (textEntryOnDoubleClick)
    {
        // The editor lives in the slider's parent (the control set-up moves it there).
        textEditor->setCentrePosition (getBounds().getCentre());
        draggedThumb = thumbIndexAt (e.position);
        // The thumb nearest the click supplies the text, and Return writes back to the same thumb.
        const auto value = draggedThumb == 1 ? getMinValue() : (draggedThumb == 2 ? getMaxValue() : getValue());
        // JUCE's conversion is called by name, past the override, so specialText1 and specialText2
        // are not put up for editing.
        textEditor->setText (Slider::getTextFromValue ((double) (float) value), false);
        textEditor->setVisible (true);
        textEditor->toFront (true);
        // A component can take the keyboard focus only while it is showing, so this follows
        // setVisible.
        textEditor->grabKeyboardFocus();
    }
    else if (doubleClickResetsValue)
    {
        resetToDefault();
    }
}

bool QVTSlider::hitTest (int x, int y)
{
    if (! customHitBox)
        return Slider::hitTest (x, y);
    // The right and bottom members are added to the far edges, so an inset there is negative. For
    // a width of 100 with hitBoxLeft 10 and hitBoxRight -10, x from 11 to 89 hits; the limits
    // themselves miss.
    return hitBoxLeft < x && x < getWidth() + hitBoxRight && hitBoxTop < y && y < getHeight() + hitBoxBottom;
}

void QVTSlider::modifierKeysChanged (const ModifierKeys& modifiers)
{
    // Shift pressed or let go with the mouse still: the drag goes on at the new rate from
    // where the mouse is.
    if (ownDrag.active && modifiers.isShiftDown() != shiftDown)
    {
        shiftDown = ! shiftDown;
        setDragSensitivity (shiftDown ? fineDragSensitivity : (int) normalDragSensitivity, ownDrag.last);
    }

    Slider::modifierKeysChanged (modifiers);
    if (auto* parent = getParentComponent())
        parent->modifierKeysChanged (modifiers);
}

void QVTSlider::valueChanged()
{
    if (popupEnabled && popup != nullptr)
        popup->updatePosition (getTextFromValue (bubbleValue()));
}

double QVTSlider::getValueFromText (const String& text)
{
    // The check for an unset special text keeps an empty entry from returning specialValue1.
    if (specialText1.isNotEmpty() && text == specialText1)
        return specialValue1;
    if (specialText2.isNotEmpty() && text == specialText2)
        return specialValue2;
    return Slider::getValueFromText (text);
}

String QVTSlider::getTextFromValue (double value)
{
    // The match is exact, with the float widened to double: a special value of 0.5 matches 0.5,
    // but nothing within a tolerance does.
    if (specialText1.isNotEmpty() && (double) specialValue1 == value)
        return specialText1;
    if (specialText2.isNotEmpty() && (double) specialValue2 == value)
        return specialText2;
    return Slider::getTextFromValue (value);
}

//==============================================================================
void QVTSlider::globalFocusChanged (Component*)
{
    textEditor->setVisible (false);
}

void QVTSlider::textEditorReturnKeyPressed (TextEditor& editor)
{
    const auto text = editor.getText();
    auto value = getValueFromText (text);
    // A shown "2k" comes back as 2: the "k" stands for thousands.
    if (text.containsChar ('k'))
        value *= 1000.0;

    // Here -1 stands for a slider with a single value. The false keeps a thumb from pushing the
    // other: a minimum typed as 80 under a maximum of 60 stops at 60.
    if (draggedThumb == -1)
        setValue (value, sendNotificationAsync);
    else if (draggedThumb == 1)
        setMinValue (value, sendNotificationAsync, false);
    else if (draggedThumb == 2)
        setMaxValue (value, sendNotificationAsync, false);

    editor.setVisible (false);
}

void QVTSlider::textEditorEscapeKeyPressed (TextEditor& editor)
{
    editor.setVisible (false);
}

// Leaving the editor drops what was typed; only Return writes it to the slider.
void QVTSlider::textEditorFocusLost (TextEditor& editor)
{
    // Hiding a focused editor takes its focus away, so this can be called for an editor that
    // Return or Escape has just hidden.
    if (! editor.isVisible())
        return;

    auto* focused = Component::getCurrentlyFocusedComponent();
    // Focus moving to a child of the editor still counts as editing.
    if (focused != &editor && ! editor.isParentOf (focused))
        editor.setVisible (false);
}

void QVTSlider::setParameter (AudioProcessorParameter* newParameter)
{
    if (newParameter == parameter)
        return;

    parameter = newParameter;
    updateText();
    repaint();
}

//==============================================================================
void QVTSlider::showPopupDisplay()
{
    if (popup != nullptr || ! isEnabled())
        return;

    auto bubble = std::make_unique<PopupDisplayComponent> (*this);
    bubble->setAllowedPlacement (getLookAndFeel().getSliderPopupPlacement (*this));
    bubble->place (parentForPopup);
    popup = std::move (bubble);
    popup->updatePosition (getTextFromValue (bubbleValue()));
    popup->setVisible (true);
}

int QVTSlider::thumbIndexAt (Point<float> point)
{
    const auto style = getSliderStyle();
    if (style != TwoValueHorizontal && style != TwoValueVertical)
        return -1;

    const bool vertical = style == TwoValueVertical;
    const auto along = (double) (vertical ? point.y : point.x);
    const auto position = [this] (double value)
    {
        double proportion;
        // An empty range has no proportion to compute, so both thumbs count as lying in the
        // middle.
        if (getMaximum() <= getMinimum())
            proportion = 0.5;
        else if (value < getMinimum())
            proportion = 0.0;
        else if (value > getMaximum())
            proportion = 1.0;
        else
            proportion = valueToProportionOfLength (value);
        return proportion * getWidth();
    };

    // The offsets part thumbs that lie on the same spot. In the horizontal style with both at 50,
    // a click at 49 is 0.9 from the minimum and 1.1 from the maximum and takes the minimum; a
    // click at 51 takes the maximum.
    const auto offset = vertical ? 0.1 : -0.1;
    const auto toMinimum = std::abs (position (getMinValue()) + offset - along);
    const auto toMaximum = std::abs (position (getMaxValue()) - offset - along);
    return toMaximum <= toMinimum ? 2 : 1;
}

// Other styles and velocity mode are left to JUCE's drag, and ownDrag stays inactive for them.
bool QVTSlider::runsOwnDrag() const
{
    const auto style = getSliderStyle();
    return ! getVelocityBasedMode()
           && (style == RotaryHorizontalDrag || style == RotaryVerticalDrag || style == RotaryHorizontalVerticalDrag);
}

void QVTSlider::setDragSensitivity (int pixels, Point<float> mousePosition)
{
    // At least 1, because the drag divides by this number.
    setMouseDragSensitivity (jmax (1, pixels));
    if (ownDrag.active)
    {
        ownDrag.start = mousePosition;
        ownDrag.startValue = getValue();
    }
}

void QVTSlider::resetToDefault()
{
    // The return value serves as the default even while JUCE's own double-click reset is off.
    // Synchronous notification lets listeners hear the reset before a drag starts.
    setValue (getDoubleClickReturnValue(), sendNotificationSync);
}

void QVTSlider::showMenu()
{
    qvt::fillLearnMenu (menu, parameter, learnItemEnabled);
    qvt::showLearnMenu (*this, menu, menuLookAndFeel, parameter, onMidiLearn);
}

double QVTSlider::bubbleValue()
{
    // Until a thumb has been picked draggedThumb is -1, and the maximum is shown.
    if (isTwoValue())
        return draggedThumb == 1 ? getMinValue() : getMaxValue();
    return getValue();
}

//==============================================================================
QVTSlider::PopupDisplayComponent::PopupDisplayComponent (QVTSlider& s)
    : qvt::ValueBubble (s, s.getLookAndFeel().getSliderPopupFont (s), s.lastPopupDismissal), owner (s)
{
}

void QVTSlider::PopupDisplayComponent::updatePosition (const String& newText)
{
    show (newText, controlArea().translated (owner.popupOffset.x, owner.popupOffset.y));
}

void QVTSlider::PopupDisplayComponent::timerCallback()
{
    // The reset destroys this object, so nothing may touch a member after it.
    stopTimer();
    owner.popup.reset(); // deletes this bubble
}

//==============================================================================
double InvisibleSlider::proportionOfLengthToValue (double proportion)
{
    // Mirrors the proportion on the way in as valueToProportionOfLength does on the way out, so
    // the two stay inverse: when inverted, 0.2 gives the value at 0.8, and that value maps back to
    // 0.2.
    return QVTSlider::proportionOfLengthToValue (inverted ? 1.0 - proportion : proportion);
}

double InvisibleSlider::valueToProportionOfLength (double value)
{
    const auto proportion = QVTSlider::valueToProportionOfLength (value);
    return inverted ? 1.0 - proportion : proportion;
}
}
