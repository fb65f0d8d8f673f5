/*
 * Keeps sliders, combo boxes and buttons in step with parameters, in both directions. A parameter
 * change arrives through the hop as a normalised value, is converted to a real one and reaches the
 * control through setValue. A user's change arrives through the control's listener and is written
 * back inside a change gesture. While setValue runs, ignoreCallbacks keeps a control moved by its
 * parameter from writing the value back.
 */
#include "ParameterBinding.h"

namespace brivane
{
ParameterBinding::ParameterBinding (juce::RangedAudioParameter& p, std::function<void (float)> callback)
    : parameter (p),
      onChange (std::move (callback)),
      hop (p, [this] (float normalised) {
          if (onChange != nullptr)
              onChange (parameter.convertFrom0to1 (normalised));
      })
{
}

ParameterBinding::~ParameterBinding()
{
    if (gestureOpen)
        parameter.endChangeGesture();
}

void ParameterBinding::sendInitialUpdate()
{
    hop.sendInitialUpdate();
}

void ParameterBinding::setIfChanged (float realValue)
{
    const auto normalised = parameter.convertTo0to1 (realValue);
    if (parameter.getValue() != normalised)
        parameter.setValueNotifyingHost (normalised);
}

void ParameterBinding::setValueAsCompleteGesture (float realValue)
{
    const auto normalised = parameter.convertTo0to1 (realValue);
    // Returning before the gesture begins spares the host an empty one.
    if (parameter.getValue() == normalised)
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

void ParameterBinding::resetToDefault()
{
    const auto defaultValue = parameter.getDefaultValue();
    if (parameter.getValue() == defaultValue)
        return;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (defaultValue);
    parameter.endChangeGesture();
}

void ParameterBinding::beginGesture()
{
    // A repeated begin, like an end without a begin, is dropped, so the parameter sees its gesture
    // calls in pairs.
    if (gestureOpen)
        return;
    gestureOpen = true;
    parameter.beginChangeGesture();
}

void ParameterBinding::setValueAsPartOfGesture (float realValue)
{
    setIfChanged (realValue);
}

void ParameterBinding::endGesture()
{
    if (! gestureOpen)
        return;
    gestureOpen = false;
    parameter.endChangeGesture();
}

//==============================================================================
SliderBinding::SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& s)
    : slider (s), binding (parameter, [this] (float v) { setValue (v); })
{
    // The range has to be in place before the initial update, because a slider constrains a new
    // value to the range it has at that moment.
    platform::fitSliderToParameter (slider, parameter);

    binding.sendInitialUpdate();
    // Slider::setValue skips its callbacks when the value is unchanged, so this call makes sure
    // valueChanged runs once even then.
    slider.valueChanged();
    slider.addListener (this);
}

SliderBinding::~SliderBinding()
{
    slider.removeListener (this);
}

void SliderBinding::setValue (float realValue)
{
    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    // The notification must be synchronous: a later one would arrive with ignoreCallbacks false
    // again and be taken for a user's change.
    slider.setValue (realValue, juce::sendNotificationSync);
}

void SliderBinding::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;

    // A knob that reports only on release does so after its drag has ended: that change
    // is a whole gesture of its own.
    if (binding.isInGesture())
        binding.setValueAsPartOfGesture ((float) slider.getValue());
    else
        binding.setValueAsCompleteGesture ((float) slider.getValue());
}

void SliderBinding::sliderDragStarted (juce::Slider*) { binding.beginGesture(); }
void SliderBinding::sliderDragEnded (juce::Slider*)   { binding.endGesture(); }

//==============================================================================
ComboBoxBinding::ComboBoxBinding (juce::RangedAudioParameter& p, juce::ComboBox& box)
    : comboBox (box), parameter (p), binding (p, [this] (float v) { setValue (v); })
{
    // The box must hold its items by now, since setValue works out the index from their number.
    binding.sendInitialUpdate();
    comboBox.addListener (this);
}

ComboBoxBinding::~ComboBoxBinding()
{
    comboBox.removeListener (this);
}

void ComboBoxBinding::setValue (float realValue)
{
    const auto normalised = parameter.convertTo0to1 (realValue);
    // With four items, a normalised 0.34 gives 0.34 * 3 = 1.02, which rounds to index 1.
    const auto index = juce::roundToInt (normalised * (float) (comboBox.getNumItems() - 1));
    if (index == comboBox.getSelectedItemIndex())
        return;

    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void ComboBoxBinding::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto numItems = comboBox.getNumItems();
    const auto selected = (float) comboBox.getSelectedItemIndex();
    // The reverse of setValue: the third of four items gives 2 / 3. A box with a single item gives
    // 0 instead of dividing by zero.
    const auto normalised = numItems > 1 ? selected / (float) (numItems - 1) : 0.0f;
    binding.setValueAsCompleteGesture (parameter.convertFrom0to1 (normalised));
}

//==============================================================================
ButtonBinding::ButtonBinding (juce::RangedAudioParameter& parameter, juce::Button& b)
    : button (b), binding (parameter, [this] (float v) { setValue (v); })
{
    binding.sendInitialUpdate();
    button.addListener (this);
}

ButtonBinding::~ButtonBinding()
{
    button.removeListener (this);
}

void ButtonBinding::setValue (float realValue)
{
    const juce::ScopedValueSetter<bool> ignore (ignoreCallbacks, true);
    // Notifying makes JUCE send a click to the button's listeners, this binding included, which is
    // why the flag is up.
    button.setToggleState (realValue >= 0.5f, juce::sendNotificationSync);
}

void ButtonBinding::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    // A toggling button has already flipped when its listeners are called, so this reads the new
    // state.
    binding.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}
}
