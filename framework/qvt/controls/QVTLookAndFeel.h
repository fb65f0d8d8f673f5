#pragma once

#include "QVTBubbleLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
    // The framework's look for sliders drawn from bitmaps. A rotary knob shows one frame of
    // a film strip (all the knob's positions stacked in equal frames) stretched over its
    // area; without a strip it is JUCE's vector knob. Linear sliders can show a track image
    // revealed up to the thumb and a thumb image. It draws the QVT slider's value bubble
    // and chooses its font and placement. Options are plain members the owner sets after
    // construction. The constructor also makes the tooltip text colour white, which the
    // value bubbles write in.
    class QVTLookAndFeel : public LookAndFeel_V3,
                           public qvt::BubbleLook
    {
    public:
        // Takes the strip registered under `imageName` with the image loader (never read from
        // disk). No such image, or a frame count below 1: no strip.
        QVTLookAndFeel (const String& imageName, int numFrames);
        ~QVTLookAndFeel() override = default;

        void drawBubble (Graphics&, BubbleComponent&, const Point<float>& tip, const Rectangle<float>& body) override;
        void drawLinearSliderBackground (Graphics&, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, Slider::SliderStyle, Slider&) override;
        void drawLinearSliderThumb (Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, Slider::SliderStyle, Slider&) override;
        void drawRotarySlider (Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, Slider&) override;
        int getSliderThumbRadius (Slider&) override { return 0; }
        Font getSliderPopupFont (Slider&) override;
        int getSliderPopupPlacement (Slider&) override;

        // The frame a rotary knob shows at a proportion of its range (0 .. 1): truncated,
        // then moved by frameOffset and limited to the strip when there is an offset.
        int frameIndex (float proportion) const;

        //==============================================================================
        int numFrames = 0;            // below 1: no strip
        Image filmStrip;
        Image filmStripOver;          // while the mouse is over or dragging the knob
        bool horizontalStrip = false; // frames left to right instead of top to bottom
        int frameWidth = 0, frameHeight = 0;
        Image thumbImage;
        bool invertedStrip = false;   // the last frame stands for the minimum
        int frameOffset = 0;
        Image trackImage;
        int trackMargin = 0;          // kept free at both ends of the track, besides half the thumb
        int thumbOffset = 0;          // added to the thumb's cross-axis position
        int stripPlacement = RectanglePlacement::stretchToFit;

    private:
        JUCE_DECLARE_NON_COPYABLE (QVTLookAndFeel)
    };
}
