/*
 * Keeps a slider and a parameter in step both ways: parameter changes reach setSliderValue through
 * the hop, and slider changes reach the parameter through the listener callbacks. The
 * ignoreCallbacks flag keeps the first path from feeding the second, and gestureOpen joins the
 * writes of a drag into one gesture.
 */
#include "QVTSliderAttachment.h"

#include <platform/ParameterHop.h>

namespace juce
{
class QVTSlider::SliderAttachment::Binding : private Slider::Listener
{
public:
    Binding (RangedAudioParameter& p, Slider& s)
        : slider (s), parameter (p),
          hop (p, [this] (float normalised) { setSliderValue (parameter.convertFrom0to1 (normalised)); })
    {
        brivane::platform::fitSliderToParameter (slider, p);

        hop.sendInitialUpdate();
        slider.valueChanged();
        // Added after the first value is in place, so filling the slider is not heard as a user's
        // change.
        slider.addListener (this);
    }

    ~Binding() override
    {
        slider.removeListener (this);
        // A drag cut short by destruction still gets its end, so the host is not left with an open
        // gesture.
        if (gestureOpen)
            parameter.endChangeGesture();
    }

    void deliverPending() { hop.deliverPending(); }

private:
    void setSliderValue (float value)
    {
        const ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
        // Has to be synchronous: a later notification would arrive when ignoreCallbacks is false
        // again.
        slider.setValue (value, sendNotificationSync);
    }

    void sliderValueChanged (Slider*) override
    {
        if (ignoreCallbacks || ModifierKeys::currentModifiers.isRightButtonDown())
            return;

        const auto normalised = parameter.convertTo0to1 ((float) slider.getValue());
        // An unchanged value returns here, before an empty gesture could be opened.
        if (parameter.getValue() == normalised)
            return;

        if (gestureOpen)
        {
            parameter.setValueNotifyingHost (normalised);
            return;
        }
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
    }

    void sliderDragStarted (Slider*) override
    {
        if (gestureOpen)
            return;
        gestureOpen = true;
        parameter.beginChangeGesture();
    }

    void sliderDragEnded (Slider*) override
    {
        if (! gestureOpen)
            return;
        gestureOpen = false;
        parameter.endChangeGesture();
    }

    Slider& slider;
    RangedAudioParameter& parameter;
    bool ignoreCallbacks = false;
    bool gestureOpen = false;
    brivane::platform::ParameterHop hop; // last: it may call back as soon as it exists
};

//==============================================================================
QVTSlider::SliderAttachment::SliderAttachment (AudioProcessorValueTreeState& state, const String& parameterID, QVTSlider& slider)
{
    auto* parameter = state.getParameter (parameterID);
    if (parameter != nullptr)
        binding = std::make_unique<Binding> (*parameter, slider);

    // Also runs with null for an unknown id, which clears a parameter set earlier.
    slider.setParameter (parameter);
    // The default stays as the value of the QVT reset click.
    slider.setDoubleClickReturnValue (false, slider.getDoubleClickReturnValue(), ModifierKeys::altModifier);
}

QVTSlider::SliderAttachment::~SliderAttachment() = default;

void QVTSlider::SliderAttachment::deliverPending()
{
    if (binding != nullptr)
        binding->deliverPending();
}
}
