#pragma once

#include <juce_core/juce_core.h>

namespace QVT
{
    // A control with a help text (its hint), which it hands to the editor's help bubble.
    class HintClient
    {
    public:
        virtual ~HintClient() = default;
        virtual juce::String getHint() = 0;
    };

    class SettableHintClient : public HintClient
    {
    public:
        ~SettableHintClient() override = default;
        juce::String getHint() override { return hint; }
        virtual void setHint (const juce::String& newHint) { hint = newHint; }

        juce::String hint;
    };
}
