#pragma once

#include <core/controls/include_brivane_controls.h>

#include <memory>

namespace brivane::test
{
    // One picture of the core controls in a revision, for people to look at: filmstrip
    // knobs (strips drawn here), the arc look, number boxes, outline and picture combo
    // boxes, text and toggle buttons, the tooltip line and a toolbar strip over the
    // core's preset tree. The core's tree needs the test factory's controls chain.
    class ControlsSheet : public juce::Component
    {
    public:
        ControlsSheet (IPluginCore& core, CoreRevision revision);
        ~ControlsSheet() override;

        void paint (juce::Graphics& g) override;

        static constexpr int width = 1204, height = 560;

    private:
        struct Parts;
        std::unique_ptr<Parts> parts;
        const CoreRevision revision;
    };

    // A knob filmstrip of `frames` square frames of `size` pixels: a dark knob with a
    // value arc in `accent` (only the arc, on a transparent ground, when `arcOnly`).
    juce::Image drawKnobStrip (int size, int frames, juce::Colour accent, bool arcOnly);
}
