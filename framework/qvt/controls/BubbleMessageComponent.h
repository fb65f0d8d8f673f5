#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace QVT
{
    // A timed message bubble: a laid-out text in a speech bubble next to a component, that
    // fades out once its expiry time has passed or hides at the next mouse click. The owner
    // lays out textLayout, points the bubble (BubbleComponent::setPosition), shows it, sets
    // the members below and starts the timer, which checks both conditions. The fade runs
    // on a picture of the bubble (JUCE's animator) while the bubble itself is already
    // hidden; an owner showing the bubble again cancels a fade still running.
    class BubbleMessageComponent : public juce::BubbleComponent,
                                   public juce::Timer
    {
    public:
        explicit BubbleMessageComponent (int fadeOutLengthMs = 150);
        ~BubbleMessageComponent() override = default;

        void getContentSize (int& width, int& height) override;
        void paintContent (juce::Graphics&, int width, int height) override;
        void timerCallback() override;

        //==============================================================================
        int fadeOutLength = 150;       // ms of the fade when the bubble expires
        int mouseClickCounter = 0;     // a desktop click count above this hides the bubble
        juce::TextLayout textLayout;
        juce::int64 expiryTime = 0;    // millisecond counter; 0: never expires
        bool deleteAfterUse = false;   // the bubble deletes itself when it hides

    private:
        void hide (bool fadeOut);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BubbleMessageComponent)
    };

    // Lays the text out within maxWidth in as few lines as that width allows, at the width
    // (tried in steps of 10 down to half of it) whose last two lines are the closest in
    // length. JUCE's own balancing keeps the least even of the widths it tries, which
    // leaves a word or two alone on the last line.
    void layoutWithBalancedLines (juce::TextLayout&, const juce::AttributedString&, float maxWidth);
}
