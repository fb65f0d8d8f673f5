/*
 * Keeps two parameters and the two thumbs of a slider in step. A parameter change enters at
 * parameterChanged and reaches the slider through setValue; a thumb move goes back through
 * sendThumbsToParameters. ignoreCallbacks keeps the first path from starting the second, and
 * dragging decides whether a write needs a gesture of its own. The slider's range must be set
 * before listening starts, since startListening puts the current values on the thumbs.
 */
#include "TwoValueSliderAttachment.h"

namespace juce
{
MultiValueAttachedControlBase::MultiValueAttachedControlBase (AudioProcessorValueTreeState& s, const StringArray& ids)
    : state (s),
      paramIDs (ids),
      messageThread (Thread::getCurrentThreadId()),
      hop ([this] { handleAsyncUpdate(); })
{
}

MultiValueAttachedControlBase::~MultiValueAttachedControlBase()
{
    stopListening();
}

void MultiValueAttachedControlBase::startListening()
{
    jassert (! listening);
    listening = true;
    for (const auto& id : paramIDs)
    {
        // The raw value is dereferenced below, so each id must exist in the state;
        // TwoValueSliderAttachment checks both before it builds a Pimpl.
        state.addParameterListener (id, this);
        // A change from now on raises the hop's flag, and the value is read on delivery:
        // one that lands between this read and its delivery comes again at the next tick.
        parameterChanged (id, state.getRawParameterValue (id)->load());
    }
}

void MultiValueAttachedControlBase::stopListening()
{
    // The exchange makes a second call do nothing: Pimpl's destructor stops first, while its
    // setValue still exists, and the base destructor then calls this again.
    if (! std::exchange (listening, false))
        return;
    // Removing waits for a change in flight on another thread to finish.
    for (const auto& id : paramIDs)
        state.removeParameterListener (id, this);
}

float MultiValueAttachedControlBase::currentValue (const String& parameterID) const
{
    auto* parameter = state.getParameter (parameterID);
    // getValue is normalised to 0 .. 1, so it is mapped back to the parameter's own unit; an
    // unknown id gives 0.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

void MultiValueAttachedControlBase::parameterChanged (const String& parameterID, float)
{
    if (! paramIDs.contains (parameterID))
        return;

    if (Thread::getCurrentThreadId() == messageThread)
        setValue (parameterID, currentValue (parameterID));
    else
        hop.push(); // raises the flag; the tick hands every value on
}

void MultiValueAttachedControlBase::handleAsyncUpdate()
{
    for (const auto& id : paramIDs)
        setValue (id, currentValue (id));
}

//==============================================================================
TwoValueSliderAttachment::TwoValueSliderAttachment (AudioProcessorValueTreeState& state, const String& minParamID,
                                                    const String& maxParamID, Slider& slider)
{
    jassert (slider.isTwoValue());
    if (state.getParameter (minParamID) != nullptr && state.getParameter (maxParamID) != nullptr)
        pimpl = std::make_unique<Pimpl> (state, minParamID, maxParamID, slider);
}

TwoValueSliderAttachment::~TwoValueSliderAttachment() = default;

void TwoValueSliderAttachment::deliverPending()
{
    if (pimpl != nullptr)
        pimpl->deliverPending();
}

//==============================================================================
TwoValueSliderAttachment::Pimpl::Pimpl (AudioProcessorValueTreeState& s, const String& minID, const String& maxID, Slider& sl)
    : MultiValueAttachedControlBase (s, { minID, maxID }), minParamID (minID), maxParamID (maxID), slider (sl)
{
    const auto minRange = state.getParameter (minParamID)->getNormalisableRange();
    const auto maxRange = state.getParameter (maxParamID)->getNormalisableRange();

    slider.setRange (minRange.start, maxRange.end, maxRange.interval);
    slider.setSkewFactor (maxRange.skew, false);

    auto range = maxRange;
    range.start = minRange.start;
    // Equal slider distances are equal ratios: from 20 to 20000 the middle lies near 632, not
    // 10010.
    auto frequencies = getFrequencyRange (range);
    frequencies.interval = (double) 0.1f; // one decimal place shown
    slider.setNormalisableRange (frequencies);

    slider.addListener (this);
    startListening();
}

TwoValueSliderAttachment::Pimpl::~Pimpl()
{
    slider.removeListener (this);
    stopListening();
    // An attachment destroyed in mid-drag still has a gesture open on each parameter, which must
    // be closed.
    if (dragging)
        for (const auto& id : paramIDs)
            state.getParameter (id)->endChangeGesture();
}

void TwoValueSliderAttachment::Pimpl::setValue (const String& parameterID, float newValue)
{
    // The notifications are synchronous, so they arrive while this flag is set. If the lower
    // parameter goes to 800 with the upper thumb at 500, that thumb is nudged to 800 as well, but
    // the upper parameter keeps its 500.
    const ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    if (parameterID == minParamID)
        slider.setMinValue (newValue, sendNotificationSync, true);
    else if (parameterID == maxParamID)
        slider.setMaxValue (newValue, sendNotificationSync, true);
}

void TwoValueSliderAttachment::Pimpl::sliderValueChanged (Slider*)
{
    if (ignoreCallbacks || ModifierKeys::currentModifiers.isRightButtonDown())
        return;
    sendThumbsToParameters();
}

void TwoValueSliderAttachment::Pimpl::sendThumbsToParameters()
{
    setNewDenormalisedValue (minParamID, (float) slider.getMinValue());
    setNewDenormalisedValue (maxParamID, (float) slider.getMaxValue());
}

void TwoValueSliderAttachment::Pimpl::setNewDenormalisedValue (const String& parameterID, float value)
{
    auto* parameter = state.getParameter (parameterID);
    const auto normalised = parameter->convertTo0to1 (value);
    // Both thumbs are sent each time; this test keeps the one that did not move from writing to
    // its parameter or opening a gesture.
    if (parameter->getValue() == normalised)
        return;

    if (dragging)
    {
        parameter->setValueNotifyingHost (normalised);
        return;
    }
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void TwoValueSliderAttachment::Pimpl::sliderDragStarted (Slider*)
{
    if (dragging)
        return;
    dragging = true;
    // Remembered from the start, because the button may already be up when the drag's end is
    // reported.
    dragIgnored = ModifierKeys::currentModifiers.isRightButtonDown();
    for (const auto& id : paramIDs)
        state.getParameter (id)->beginChangeGesture();
}

void TwoValueSliderAttachment::Pimpl::sliderDragEnded (Slider*)
{
    if (! dragging)
        return;
    // JUCE reports a thumb's drag steps asynchronously: the last one may still be on its
    // way, so the thumbs are sent now, inside the gesture.
    if (! dragIgnored && ! ignoreCallbacks)
        sendThumbsToParameters();
    dragging = false;
    for (const auto& id : paramIDs)
        state.getParameter (id)->endChangeGesture();
}
}
