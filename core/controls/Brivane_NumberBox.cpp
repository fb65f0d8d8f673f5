/*
 * Turns drags, wheel moves and resets into writes of the parameter's normalised value (0 to 1),
 * and shows the parameter's text. A write comes back through parameterAttachment to
 * parameterChangeCallback, which renews the text; a pending drag sets the text itself. mouseDown
 * sets the start value and position that mouseDrag and mouseUp go on from.
 */
#include "Brivane_NumberBox.h"

#include "ControlFonts.h"

#include <core/Colours.h>

namespace brivane
{
Brivane_NumberBox::Brivane_NumberBox (juce::AudioProcessorValueTreeState& tree) : parameterAttachment (tree)
{
    setJustification (juce::Justification::centred);
    setColour (backgroundColourId, Colours::transparent);
    setColour (textColourId, Colours::text);
    setFont (controlFont());
    // Registered before any id is set, so the attachment's first call with the current value fills
    // the text.
    parameterAttachment.addListener (this);
}

Brivane_NumberBox::~Brivane_NumberBox()
{
    parameterAttachment.removeListener (this);
}

juce::RangedAudioParameter* Brivane_NumberBox::parameter() const
{
    // Null when the tree holds no parameter with this id, so callers check it.
    return parameterAttachment.treeState.getParameter (parameterAttachment.parameterId);
}

template <typename Call>
bool Brivane_NumberBox::callListeners (Call&& call)
{
    // The checker watches the box through a weak reference. After a false result no member may be
    // touched.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, std::forward<Call> (call));
    return ! checker.shouldBailOut();
}

void Brivane_NumberBox::setDisplayValue (float value)
{
    // getText takes the normalised value, so the real one is converted first. Without a parameter
    // the old text stays.
    if (auto* p = parameter())
        text = p->getText (p->convertTo0to1 (value), 100);
    repaint();
}

void Brivane_NumberBox::parameterChangeCallback (juce::String, float value)
{
    setDisplayValue (value);
}

void Brivane_NumberBox::setFont (const juce::Font& newFont)
{
    if (newFont != font)
    {
        font = newFont;
        repaint();
    }
}

void Brivane_NumberBox::setJustification (juce::Justification newJustification)
{
    justification = newJustification;
    repaint();
}

void Brivane_NumberBox::mouseDown (const juce::MouseEvent& e)
{
    lastMousePosition = e.getPosition();

    if (auto* p = parameter())
        dragValue = p->getValue();

    callListeners ([this] (Listener& l) { l.numberBoxDragStarted (this); });
}

void Brivane_NumberBox::mouseDrag (const juce::MouseEvent& e)
{
    auto* p = parameter();
    if (p == nullptr)
        return;

    // Upward is positive: 48 pixels up at sensitivity 192 add 0.25, or 0.0125 with Shift. The
    // delta covers one move, so pressing Shift during a drag affects later moves only.
    auto delta = (float) (lastMousePosition.y - e.getPosition().y) / dragSensitivity;
    lastMousePosition = e.getPosition();

    if (e.mods.isShiftDown())
        delta = (float) ((double) delta * 0.05);

    // Each move adds to where the drag has got to, which for a choice lies between the
    // steps the parameter rounds to; the parameter's own value would lose moves smaller
    // than half a step and round larger ones up.
    const auto newValue = juce::jlimit (0.0f, 1.0f, dragValue + delta);
    // The limited value is kept, so overshoot is not stored: from 0.9, 48 pixels up give 1.0, and
    // 48 back down give 0.75 at once.
    dragValue = newValue;

    if (commitOnRelease)
    {
        text = p->getText (newValue, 100);
        repaint();
    }
    else
    {
        p->setValueNotifyingHost (newValue);
    }

    const auto value = p->convertFrom0to1 (newValue);
    callListeners ([this, value] (Listener& l) { l.numberBoxChanged (this, value); });
}

void Brivane_NumberBox::mouseUp (const juce::MouseEvent& e)
{
    // Listeners hear the end of the drag before the pending value is written, and one of them may
    // delete the box.
    if (! callListeners ([this] (Listener& l) { l.numberBoxDragEnded (this); }))
        return;

    if (commitOnRelease)
        if (auto* p = parameter())
            p->setValueNotifyingHost (dragValue);

    // After the commit, so that the default is the value that remains.
    if (e.mods.isAltDown())
        returnToDefault();
}

void Brivane_NumberBox::mouseDoubleClick (const juce::MouseEvent&)
{
    returnToDefault();
}

void Brivane_NumberBox::returnToDefault()
{
    if (parameter() != nullptr && parameterAttachment.attachment != nullptr)
        parameterAttachment.attachment->resetToDefault();
}

void Brivane_NumberBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* p = parameter();
    if (p == nullptr)
        return;

    auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (e.mods.isShiftDown())
        delta = (float) ((double) delta * 0.05);

    // Starts from the parameter's value, not dragValue, and writes at once even with
    // commitOnRelease. The box's listeners are not called.
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, p->getValue() + delta));
}

void Brivane_NumberBox::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setFont (font);
    g.setColour (isEnabled() ? findColour (textColourId) : juce::Colours::grey);

    // Rounded up: a text 39.2 wide counts as 40 and needs a box of at least 41 to stay on one
    // line.
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));
    if (getWidth() > textWidth)
    {
        g.drawText (text, juce::Rectangle<float> (0.0f, 1.0f, (float) getWidth(), (float) getHeight()),
                    justification, false);
    }
    else if (text.isNotEmpty())
    {
        // Too wide for one line: wrapped, each line centred, the first on the middle.
        g.drawMultiLineText (text, 0, getHeight() / 2, getWidth(), juce::Justification::centred, 0.0f);
    }
}
}
