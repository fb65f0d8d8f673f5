#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvt
{
    // The one design of the framework's value and state bubbles (the slider's value bubble,
    // the image button's state bubble): sized to its text (text width + 18 by 1.6 x the
    // font height), the text centred in the tooltip text colour of the control it belongs
    // to, the body drawn by that control's look-and-feel. Inside a parent component the
    // bubble is a child of it; without one it is a desktop window of its own that takes
    // no clicks or keys, scaled like the control. When a bubble goes it stamps the time
    // into its control's record, so hovering does not bring a new one back at once.
    class ValueBubble : public juce::BubbleComponent,
                        public juce::Timer
    {
    public:
        // A bubble closed less than this long ago is not reopened by hovering.
        static constexpr double reopenDelayMs = 250.0;

        ValueBubble (juce::Component& control, juce::Font font, double& lastDismissal);
        ~ValueBubble() override;

        // Puts the bubble into `parent` as a hidden child or, without one, on the desktop.
        void place (juce::Component* parent);

        // The control's bounds where the bubble lives: in its parent's coordinates, or on
        // the screen mapped into the bubble's own untransformed coordinates.
        juce::Rectangle<int> controlArea() const;

        // Sets the text and points at `target` (distance 15, arrow 10).
        void show (const juce::String& newText, juce::Rectangle<int> target);

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;

        juce::Font font;
        juce::String text;

        // Whether a bubble may be opened by hovering now.
        static bool mayReopen (double lastDismissal);

    private:
        juce::Component& control;
        double& dismissal;

        JUCE_DECLARE_NON_COPYABLE (ValueBubble)
    };
}
