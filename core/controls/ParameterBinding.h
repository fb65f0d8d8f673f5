#pragma once

#include <platform/ParameterHop.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // Binds one parameter to a control, with the behaviour the framework's parameter
    // attachments have, but without posting messages from the thread that changes the
    // parameter: changes travel through the platform's parameter hop (at once on the
    // message thread; from any other thread, such as host automation on the audio thread
    // or a host thread restoring state, the last value at the hop's next tick). Built,
    // used and destroyed on the message thread.
    class ParameterBinding
    {
    public:
        // onChange receives the parameter's real (denormalised) value on the message thread.
        ParameterBinding (juce::RangedAudioParameter& parameter, std::function<void (float)> onChange);
        ~ParameterBinding();

        // Hands the parameter's current value to onChange at once.
        void sendInitialUpdate();

        // Writes a real value as one whole gesture; nothing when the value is unchanged.
        void setValueAsCompleteGesture (float realValue);

        // The default as one whole gesture; nothing when the parameter is at it already
        // (compared in normalised form, as the host sees it).
        void resetToDefault();

        // A gesture left open when the binding goes is closed then.
        void beginGesture();
        void setValueAsPartOfGesture (float realValue);
        void endGesture();
        bool isInGesture() const noexcept { return gestureOpen; }

        juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

        // Delivers a value waiting from another thread now (tests drive the tick with it).
        void deliverPending() { hop.deliverPending(); }

    private:
        void setIfChanged (float realValue);

        juce::RangedAudioParameter& parameter;
        std::function<void (float)> onChange;
        bool gestureOpen = false;
        platform::ParameterHop hop; // last: it may call back as soon as it exists

        JUCE_DECLARE_NON_COPYABLE (ParameterBinding)
    };

    // A slider bound to a parameter: the parameter's range (its own conversion and
    // snapping), value texts, double-click and Alt-click return to the default, a change
    // gesture from drag start to drag end, and the parameter's value at once.
    class SliderBinding : private juce::Slider::Listener
    {
    public:
        SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& slider);
        ~SliderBinding() override;

    private:
        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;
        void setValue (float realValue);

        juce::Slider& slider;
        ParameterBinding binding;
        bool ignoreCallbacks = false;
    };

    // A combo box whose item index follows a choice parameter's index both ways; each
    // selection is one whole gesture.
    class ComboBoxBinding : private juce::ComboBox::Listener
    {
    public:
        ComboBoxBinding (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox);
        ~ComboBoxBinding() override;

    private:
        void comboBoxChanged (juce::ComboBox*) override;
        void setValue (float realValue);

        juce::ComboBox& comboBox;
        juce::RangedAudioParameter& parameter;
        ParameterBinding binding;
        bool ignoreCallbacks = false;
    };

    // A button whose toggle state is on while the parameter is 0.5 or more; a click
    // writes 1 or 0 as one whole gesture.
    class ButtonBinding : private juce::Button::Listener
    {
    public:
        ButtonBinding (juce::RangedAudioParameter& parameter, juce::Button& button);
        ~ButtonBinding() override;

    private:
        void buttonClicked (juce::Button*) override;
        void setValue (float realValue);

        juce::Button& button;
        ParameterBinding binding;
        bool ignoreCallbacks = false;
    };
}
