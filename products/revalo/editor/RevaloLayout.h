#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything lies in the 870 x 615 design of the Revalo main view (scale 1), and the
// shapes that the generated artwork draws around the controls. The main view places its
// children from the first part; tools/artwork/revalo draws the background, the knob strip
// and the selected tabs from both, so controls and artwork agree to the pixel.
// Rectangles are (x, y, width, height) in design pixels; angles are radians clockwise from
// 12 o'clock.
namespace revalo::layout
{
    constexpr int viewWidth = 870, viewHeight = 615;

    //==============================================================================
    // The children of the main view at scale 1. Their sizes equal the sizes of their images
    // (the knobs: one knob-strip frame).

    inline const juce::Rectangle<int> makerLogo { 18, 7, 72, 11 };
    inline const juce::Rectangle<int> productLogo { 17, 25, 143, 25 };
    inline const juce::Rectangle<int> overlay { 209, 204, 452, 172 };
    inline const juce::Rectangle<int> sizeButton { 800, 18, 20, 20 };
    inline const juce::Rectangle<int> manualButton { 831, 18, 20, 20 };
    inline const juce::Rectangle<int> sizeSelector { 800, 13, 200, 24 };

    constexpr int numLoopButtons = 9, numModeButtons = 3;
    constexpr std::array<int, numLoopButtons> loopButtonX { 27, 104, 181, 257, 334, 411, 487, 564, 641 };
    constexpr int loopButtonY = 119, loopButtonWidth = 202, loopButtonHeight = 179;
    constexpr std::array<int, numModeButtons> modeButtonX { 241, 339, 437 };
    constexpr int modeButtonY = 405, modeButtonWidth = 192, modeButtonHeight = 187;

    inline juce::Rectangle<int> loopButton (int index) { return { loopButtonX[(size_t) index], loopButtonY, loopButtonWidth, loopButtonHeight }; }
    inline juce::Rectangle<int> modeButton (int index) { return { modeButtonX[(size_t) index], modeButtonY, modeButtonWidth, modeButtonHeight }; }

    constexpr int knobSize = 85;
    inline const juce::Rectangle<int> fadeInKnob { 87, 237, knobSize, knobSize };
    inline const juce::Rectangle<int> fadeOutKnob { 697, 237, knobSize, knobSize };
    inline const juce::Rectangle<int> smoothKnob { 137, 402, knobSize, knobSize };
    inline const juce::Rectangle<int> mixKnob { 647, 402, knobSize, knobSize };
    inline const std::array<juce::Rectangle<int>, 4> knobs { fadeInKnob, fadeOutKnob, smoothKnob, mixKnob };

    inline const juce::Rectangle<int> fadeInCaption { 89, 336, 80, 15 };
    inline const juce::Rectangle<int> fadeInMinLabel { 61, 321, 46, 11 };
    inline const juce::Rectangle<int> fadeInMaxLabel { 152, 321, 62, 11 };
    inline const juce::Rectangle<int> fadeOutCaption { 697, 336, 88, 15 };
    inline const juce::Rectangle<int> fadeOutMinLabel { 672, 321, 45, 11 };
    inline const juce::Rectangle<int> fadeOutMaxLabel { 763, 321, 61, 11 };
    inline const juce::Rectangle<int> smoothCaption { 143, 501, 73, 15 };
    inline const juce::Rectangle<int> mixCaption { 667, 501, 48, 15 };
    inline const juce::Rectangle<int> bandSlider { 288, 488, 294, 9 };
    inline const juce::Rectangle<int> bandCaption { 409, 506, 52, 15 };
    inline const juce::Rectangle<int> lowCutLabel { 284, 507, 62, 11 };
    inline const juce::Rectangle<int> highCutLabel { 517, 507, 62, 11 };
    inline const juce::Rectangle<int> loopCaption { 407, 174, 56, 11 };
    inline const juce::Rectangle<int> modeCaption { 406, 459, 56, 11 };
    inline const juce::Rectangle<int> visualiser { 210, 210, 450, 165 };
    inline const juce::Rectangle<int> powerButton { 412, 339, 40, 40 };
    inline const juce::Rectangle<int> bandSoloButton { 458, 508, 13, 11 };
    inline const juce::Rectangle<int> hintLabel { 0, 542, viewWidth, 73 };

    // Hit-area insets (left, top, right, bottom) of the interval and mode buttons: a point
    // hits when left < x < width + right and top < y < height + bottom.
    struct Insets { int left, top, right, bottom; };
    constexpr Insets loopHitInsets { 63, 0, -60, -135 };
    constexpr Insets modeHitInsets { 45, 0, -45, -142 };

    // The pixels of a button's image that its hit area covers: the only ones its selected
    // tab may use (interval x 64..141, y 1..43; mode x 46..146, y 1..44).
    inline juce::Rectangle<int> hitPixels (int width, int height, Insets i)
    {
        return juce::Rectangle<int>::leftTopRightBottom (i.left + 1, i.top + 1, width + i.right, height + i.bottom);
    }
    inline const juce::Rectangle<int> loopTabPixels = hitPixels (loopButtonWidth, loopButtonHeight, loopHitInsets);
    inline const juce::Rectangle<int> modeTabPixels = hitPixels (modeButtonWidth, modeButtonHeight, modeHitInsets);

    // The button captions (12.5 px) are centred on the button moved by these offsets, that
    // is at (101, 20.5) of an interval button and (96, 20.5) of a mode button.
    inline const juce::Point<int> loopCaptionOffset { 0, -69 }, modeCaptionOffset { 0, -73 };

    //==============================================================================
    // What the background draws around the controls.

    // Knobs: the value sweeps 270 degrees from lower left (frame 0, towards the minimum's
    // label) through 12 o'clock to lower right (frame 100). The value arc of a frame and the
    // groove of the background share the centre of the knob's rectangle and this ring.
    constexpr int knobFrames = 101;
    constexpr float knobStartAngle = 1.25f * juce::MathConstants<float>::pi;
    constexpr float knobEndAngle = 2.75f * juce::MathConstants<float>::pi;
    constexpr float knobTrackRadius = 36.5f, knobTrackWidth = 4.0f;
    constexpr float knobWellRadius = 41.5f;

    inline float knobAngle (int frame)
    {
        return knobStartAngle + (knobEndAngle - knobStartAngle) * (float) frame / (float) (knobFrames - 1);
    }

    // The display window behind the waveform (the visualiser's rectangle) and its corner.
    inline const juce::Rectangle<int> displayWindow = visualiser;
    constexpr float displayCornerRadius = 6.0f;

    // The round socket in the display under the power button's icon (the button centres
    // its 20 x 20 icon in its 40 x 40 bounds).
    inline const juce::Point<float> powerSocketCentre = powerButton.toFloat().getCentre();
    constexpr float powerSocketRadius = 14.0f;

    // The channels the interval and mode tabs lie in.
    inline juce::Rectangle<int> loopTab (int index) { return loopTabPixels + loopButton (index).getPosition(); }
    inline juce::Rectangle<int> modeTab (int index) { return modeTabPixels + modeButton (index).getPosition(); }
    inline const juce::Rectangle<int> loopChannel = loopTab (0).getUnion (loopTab (numLoopButtons - 1)).expanded (3);
    inline const juce::Rectangle<int> modeChannel = modeTab (0).getUnion (modeTab (numModeButtons - 1)).expanded (3);

    // The dark groove under the band slider, whose own track is transparent: the slider
    // draws only its 3-pixel range bar on the slider's middle row (y 491 .. 494).
    inline const juce::Rectangle<float> bandGroove { 283.0f, 488.5f, 304.0f, 8.0f };

    // The top strip with the logos and the two toolbar buttons, the raised plate that holds
    // the controls, and the help line's footer.
    inline const juce::Rectangle<int> header { 0, 0, viewWidth, 60 };
    inline const juce::Rectangle<float> faceplate { 12.0f, 74.0f, 846.0f, 462.0f };
    inline const juce::Rectangle<int> footer = hintLabel;
}
