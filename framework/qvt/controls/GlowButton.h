#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button drawn from a vector shape: flat white while on and blue-grey while off, and
// white with a soft white glow while the mouse is over it (half strength) or pressing it.
// The owner loads the shape; each resize fits it, centred and in proportion, into the
// middle half of the button.
class GlowButton : public juce::Button
{
public:
    GlowButton();
    ~GlowButton() override = default;

    void resized() override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Path shape;
    juce::GlowEffect glow; // set up anew for each glow drawn

private:
    void drawGlow (juce::Graphics&, juce::Colour colour, float radius);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowButton)
};
