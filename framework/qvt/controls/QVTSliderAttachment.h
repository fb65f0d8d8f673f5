#pragma once

#include "QVTSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace juce
{
    // Binds a QVT slider to one parameter of the parameter state as JUCE's slider
    // attachment does (the parameter's range, conversions and snapping; value texts; the
    // slider's value kept with the parameter's; a change gesture from drag start to drag
    // end), tells the slider its parameter (menu, MIDI learn, the host's lookup) and keeps
    // the parameter's default as the value of the QVT reset click. JUCE's own double-click
    // reset is switched off again, so a double-click opens the typed-value editor.
    //
    // Parameter changes travel to the slider through the platform's hop instead of JUCE's
    // posted message: at once on the message thread, from any other thread (host
    // automation on the audio thread) as the last value at the hop's next tick, with no
    // lock or allocation on the changing thread. A change made outside a drag (a reset,
    // a step, a typed value) is one whole gesture; values are not written while the right
    // mouse button is down.
    //
    // An id the state does not hold binds nothing: the slider keeps its range and gets no
    // parameter. Build and destroy on the message thread, before the slider goes.
    class QVTSlider::SliderAttachment
    {
    public:
        SliderAttachment (AudioProcessorValueTreeState& state, const String& parameterID, QVTSlider& slider);
        virtual ~SliderAttachment();

        // Delivers a value waiting from another thread now (tests drive the tick with it).
        void deliverPending();

    private:
        class Binding;
        std::unique_ptr<Binding> binding;

        JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
    };
}
