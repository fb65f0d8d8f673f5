#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace juce
{
    // A control bound to one plug-in parameter. The editor asks it for the parameter so a
    // host can map the control under the mouse to that parameter. The parameter belongs
    // to the processor; implementers keep a plain pointer.
    class QVTParametrizable
    {
    public:
        virtual ~QVTParametrizable() = default;
        virtual AudioProcessorParameter* getParameter() = 0;
        virtual void setParameter (AudioProcessorParameter*) = 0;
    };
}
