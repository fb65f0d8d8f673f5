#include "QVTLearnMenu.h"

#include <platform/Dialogs.h>

#include <optional>

namespace qvt
{
namespace
{
    // A mapping that sets the parameter from the incoming message's value, not yet tied
    // to a message.
    std::optional<juce::QVTMidiMapping> learnRequestFor (juce::AudioProcessorParameter* parameter)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        if (withId == nullptr)
            return std::nullopt;

        juce::QVTMidiMapping mapping;
        mapping.type = juce::QVTMidiMapping::setParameter;
        mapping.signal = 0;
        mapping.data1 = withId->paramID;
        mapping.custom_value = -1;
        mapping.number = -1;
        mapping.lastValue = -1;
        return mapping;
    }
}

LearnMenuLookAndFeel::LearnMenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF2A2A2A));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF464646));
}

void fillLearnMenu (juce::PopupMenu& menu, juce::AudioProcessorParameter* parameter, bool withLearnItem)
{
    menu.clear();
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        menu.addSectionHeader ("Param: " + withId->getName (28));
    menu.addSeparator();
    if (withLearnItem)
        menu.addItem (midiLearnItemId, "MIDI learn...", true, false);
}

void showLearnMenu (juce::Component& control, const juce::PopupMenu& menu, juce::LookAndFeel& look,
                    juce::AudioProcessorParameter* const& parameter,
                    const std::function<void (juce::QVTMidiMapping)>& onMidiLearn)
{
    brivane::platform::DialogRequest request;
    request.kind = brivane::platform::DialogKind::menu;
    request.owner = &control;
    request.lookAndFeel = &look;
    request.menu = menu;
    request.menuOptions = juce::PopupMenu::Options().withTargetComponent (&control);

    // The service drops the answer once the control is gone, so its members are still there.
    brivane::platform::dialogs().show (std::move (request), [&parameter, &onMidiLearn] (const brivane::platform::DialogAnswer& answer)
    {
        if (answer.menuItem != midiLearnItemId || onMidiLearn == nullptr)
            return;
        if (auto mapping = learnRequestFor (parameter))
            onMidiLearn (*mapping);
    });
}
}
