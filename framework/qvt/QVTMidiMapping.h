#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
    // One MIDI mapping, copied by value.
    struct QVTMidiMapping
    {
        enum Type   { setParameter = 1, liveAction = 2, loadPreset = 3 };
        enum Signal { controllerChange = 1, programChange = 2, noteOn = 3 };

        int type = 0;
        int signal = 0;
        String data1;          // parameter id, live action name or preset path
        int custom_value = -1; // -1: the value comes from the message
        int number = -1;       // controller, program or note number; -1 until learned
        int lastValue = -1;    // never stored
    };
}
