#pragma once

#include "ParameterBinding.h"

namespace brivane
{
    // Hears a bound parameter's real value on the message thread.
    class Brivane_ParameterListener
    {
    public:
        virtual ~Brivane_ParameterListener() = default;
        virtual void parameterChangeCallback (juce::String parameterId, float value) = 0;
    };

    // Binds to one parameter of the core's tree by id and hands every change of its real
    // value, on the message thread, to its listeners (the most recently added first). It
    // holds no value: the control reads and writes the parameter itself, looking it up by
    // parameterId at every use, and uses the binding for its reset-to-default gesture.
    class Brivane_ParameterAttachment
    {
    public:
        explicit Brivane_ParameterAttachment (juce::AudioProcessorValueTreeState& tree) : treeState (tree) {}

        // Binds to the parameter with this id, and calls the listeners with its current
        // value at once. An id the tree does not hold leaves nothing bound.
        void setParameterId (juce::String id);

        // A listener already present is not added twice.
        void addListener (Brivane_ParameterListener* listener)    { listeners.add (listener); }
        void removeListener (Brivane_ParameterListener* listener) { listeners.remove (listener); }

        void parameterChangeCallback (float value);

        juce::AudioProcessorValueTreeState& treeState;
        juce::String parameterId;
        std::unique_ptr<ParameterBinding> attachment;
        juce::ListenerList<Brivane_ParameterListener> listeners;
    };
}
