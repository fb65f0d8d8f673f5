#pragma once

#include <core/ModuleInterfaces.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace halcyra
{
    // A veil over the main view below the toolbar with the version text in large type. It
    // starts hidden; a press anywhere on it hides it and goes no further.
    class Halcyra_AboutSplash : public juce::Component
    {
    public:
        explicit Halcyra_AboutSplash (brivane::ProductInfo& info);
        ~Halcyra_AboutSplash() override = default;

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        brivane::ProductInfo& productInfo;
    };
}
