#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the Fennrow generator puts things that the editor, the preview and the tests must
// agree on: file names, frame layout, the knobs' centres and rotary range, and the view
// positions of the pictures.
namespace fennrow::artwork
{
    constexpr int viewWidth = 978, viewHeight = 615;

    // Images by id, as the editor stores them.
    constexpr int numImages = 9;
    inline const char* const imageFileNames[numImages] {
        "0-background.png",  "1-knob.png",         "2-large-knob.png",
        "3-mode-switch-off.png", "4-mode-switch-on.png",
        "5-filter-key-off.png",  "6-filter-key-on.png",
        "7-post-filter-key-off.png", "8-post-filter-key-on.png",
    };

    // Drawings by name (file name = name + ".svg").
    constexpr int numDrawings = 25;
    inline const char* const drawingNames[numDrawings] {
        "illustration",
        "logo-normal", "logo-pressed", "logo-over",
        "power-off", "power-on",
        "bars-normal", "bars-pressed", "bars-over",
        "file-normal", "file-pressed", "file-over",
        "chevron-up-normal", "chevron-up-pressed", "chevron-up-over",
        "chevron-down-normal", "chevron-down-pressed", "chevron-down-over",
        "arrow-left-normal", "arrow-left-pressed", "arrow-left-over",
        "arrow-right-normal", "arrow-right-pressed", "arrow-right-over",
        "high-pass",
    };

    // Knob filmstrips: 101 frames; frame k points at rotaryStart + k / 100 of the range,
    // clockwise from 12 o'clock, about the knob's centre in frame pixels.
    constexpr int knobFrames = 101;
    constexpr int knobSize = 120, largeKnobSize = 300;
    constexpr float knobCentreX = 60.0f, knobCentreY = 52.0f;
    constexpr float largeKnobCentreX = 150.0f, largeKnobCentreY = 150.0f;
    constexpr float rotaryStart = 1.06f * juce::MathConstants<float>::pi;
    constexpr float rotaryEnd = 2.94f * juce::MathConstants<float>::pi;

    inline float pointerAngle (int frame)
    {
        return rotaryStart + (float) frame / (float) (knobFrames - 1) * (rotaryEnd - rotaryStart);
    }

    constexpr int switchWidth = 72, switchHeight = 63;
    constexpr int keyWidth = 85, keyHeight = 93;
    // Columns of a filter key that take the mouse (the next key lies on the rest).
    constexpr int preKeyColumns = 60, postKeyColumns = 59;

    // Top-left corners in the view (base coordinates) of what the editor places.
    namespace place
    {
        constexpr juce::Point<int> saturationKnob { 132, 150 }, movementKnob { 132, 346 };
        constexpr juce::Point<int> noiseKnob { 726, 150 }, chorusKnob { 726, 346 };
        constexpr juce::Point<int> largeKnob { 339, 157 };
        constexpr juce::Point<int> saturationSwitch { 156, 251 }, movementSwitch { 156, 447 };
        constexpr juce::Point<int> noiseSwitch { 750, 251 }, chorusSwitch { 750, 447 };
        constexpr juce::Point<int> preKey { 387, 499 }, postKey { 447, 499 }, highPassKey { 506, 499 };
        constexpr juce::Point<int> highPassMark { 539, 529 };
        inline const juce::Rectangle<int> illustrationViewer { 284, 142, 408, 319 };
        inline const juce::Rectangle<int> noiseSourceBox { 730, 129, 115, 25 };
    }
}
