#pragma once

#include "Brivane_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // Shows a parameter's value text and changes the value by vertical drag (192 pixels
    // for the whole range, Shift twenty times finer), mouse wheel, and double-click or
    // Alt held at mouse-up back to the default. In commit-on-release mode a drag edits a
    // pending value written at mouse-up. Drags, wheel and commit write without a change
    // gesture; the reset is one whole gesture.
    class Brivane_NumberBox : public juce::Component,
                              public juce::SettableTooltipClient,
                              public Brivane_ParameterListener
    {
    public:
        enum ColourIds
        {
            backgroundColourId = 0x2000000,
            textColourId = 0x2000001
        };

        class Listener
        {
        public:
            virtual ~Listener() = default;
            // Every drag step, with the parameter's real value for the new position.
            virtual void numberBoxChanged (Brivane_NumberBox* box, float value) = 0;
            virtual void numberBoxDragStarted (Brivane_NumberBox*) {}
            virtual void numberBoxDragEnded (Brivane_NumberBox*) {}
        };

        explicit Brivane_NumberBox (juce::AudioProcessorValueTreeState& tree);
        ~Brivane_NumberBox() override;

        void setParameterId (juce::String id) { parameterAttachment.setParameterId (id); }

        // Shows the text of a real value without changing the parameter.
        void setDisplayValue (float value);

        void parameterChangeCallback (juce::String id, float value) override;

        void addListener (Listener* listener)    { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        void setFont (const juce::Font& newFont);
        void setJustification (juce::Justification newJustification);

        const juce::String& getText() const noexcept { return text; }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
        void paint (juce::Graphics& g) override;

        Brivane_ParameterAttachment parameterAttachment;
        juce::ListenerList<Listener> listeners;
        bool commitOnRelease = false;
        // The drag's own value, not snapped (a choice rounds every write to a whole step);
        // with commitOnRelease, what the release writes.
        float dragValue = 0.0f;
        juce::String text;
        float dragSensitivity = 192.0f;
        juce::Point<int> lastMousePosition;
        juce::Font font { 15.0f };
        juce::Justification justification { juce::Justification::centred };

    private:
        juce::RangedAudioParameter* parameter() const;
        void returnToDefault();
        // Calls the listeners, most recent first; false when one of them deleted the box.
        template <typename Call>
        bool callListeners (Call&& call);
    };
}
