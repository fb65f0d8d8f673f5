#pragma once

#include <framework/qvt/QVTMidiMapping.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The right-click menu of the framework's parameter controls (the slider, the simple image
// button): headed by the bound parameter's name, with "MIDI learn..." when the control
// offers it. Choosing that item asks the editor to learn a MIDI message for the parameter.
namespace qvt
{
    // Item id of "MIDI learn...".
    constexpr int midiLearnItemId = 100;

    // The menu's look: JUCE's V4 with the framework's menu colours.
    class LearnMenuLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LearnMenuLookAndFeel();
    };

    // Clears the menu and fills it: "Param: " and the parameter's name cut to 28
    // characters when it has an id, a separator, then "MIDI learn..." when `withLearnItem`.
    void fillLearnMenu (juce::PopupMenu& menu, juce::AudioProcessorParameter* parameter, bool withLearnItem);

    // Shows the menu beside the control through the platform's dialogs service. When
    // "MIDI learn..." is chosen, and only while the control exists, `onMidiLearn` gets the
    // learn request for `parameter` (a mapping that sets it from the incoming message's value,
    // not yet tied to a message; none for a parameter without an id); both are the control's members, read as they are then.
    void showLearnMenu (juce::Component& control, const juce::PopupMenu& menu, juce::LookAndFeel& look,
                        juce::AudioProcessorParameter* const& parameter,
                        const std::function<void (juce::QVTMidiMapping)>& onMidiLearn);
}
