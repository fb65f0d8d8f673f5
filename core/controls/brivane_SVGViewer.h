#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brivane
{
    // Paints one drawing at its own size, centred.
    class brivane_SVGViewer : public juce::Component
    {
    public:
        brivane_SVGViewer() = default;
        ~brivane_SVGViewer() override = default;

        void paint (juce::Graphics& g) override;

        std::unique_ptr<juce::Drawable> drawable;
    };
}
