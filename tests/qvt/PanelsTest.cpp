#include "ControlsTestSupport.h"

#include <framework/qvt/controls/InputCalibrationComponent.h>
#include <framework/qvt/controls/QVTMidiLearnComponent.h>
#include <framework/qvt/controls/QVTMidiMappingsComponent.h>

#include <gtest/gtest.h>

using namespace qvt::test;

namespace
{
    bool isWhiteText (juce::Colour c) { return c.getBrightness() > 0.5f; }

    // The rows of the picture holding text: the first and one past the last, within an area.
    juce::Range<int> textRows (const juce::Image& picture, juce::Rectangle<int> area)
    {
        juce::Range<int> rows;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (brivane::test::countPixels (picture, isWhiteText, { area.getX(), y, area.getWidth(), 1 }) > 0)
                rows = rows.isEmpty() ? juce::Range<int> (y, y + 1) : rows.getUnionWith ({ y, y + 1 });
        return rows;
    }

    juce::Rectangle<int> areaOf (const juce::Component& c) { return c.getBounds(); }
}

// In an 870 x 615 editor: the line in a box from 221, 61 high, centred and 30.75 high; the
// button 87 x 43 from 447, centred; the panel black at 0.8 opacity.
TEST (MidiLearnPanel, LayoutTextsAndLook)
{
    juce::QVTMidiLearnComponent panel;
    panel.setSize (870, 615);
    EXPECT_EQ (panel.textArea(), juce::Rectangle<int> (0, 221, 870, 61));
    EXPECT_EQ (areaOf (panel.cancelButton), juce::Rectangle<int> (392, 447, 87, 43));
    EXPECT_EQ (panel.cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ (panel.cancelButton.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF000000));
    EXPECT_EQ (panel.cancelButton.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFFC0C0C0));

    EXPECT_EQ (panel.displayText(), "Listening...");
    panel.kindText = "CC";
    panel.number = 7;
    panel.targetText = "(Mix)";
    panel.detected = true;
    EXPECT_EQ (panel.displayText(), "CC #7 (Mix) detected");
    panel.targetText = {};
    EXPECT_EQ (panel.displayText(), "CC #7  detected");
    panel.number = -1;
    EXPECT_EQ (panel.displayText(), "CC #-1  detected");

    // Drawn over white: the text only in its box, the rest a 0.8 black veil.
    juce::Component backdrop;
    backdrop.setSize (870, 615);
    backdrop.addAndMakeVisible (panel);
    panel.detected = false;
    const auto picture = drawn (870, 615, [&] (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::white);
        panel.paintEntireComponent (g, true);
    });
    const auto rows = textRows (picture, { 0, 0, 870, 440 });
    EXPECT_GE (rows.getStart(), 221);
    EXPECT_LE (rows.getEnd(), 282);
    EXPECT_GE (rows.getLength(), 15) << "a line 30.75 high";
    EXPECT_TRUE (brivane::test::sameColour (picture.getPixelAt (10, 10), juce::Colour (0xFF333333), 1));
}

TEST (MidiLearnPanel, CancelTellsTheEditorThenHidesAndTheTimerHides)
{
    juce::QVTMidiLearnComponent panel;
    int cancels = 0;

    // Without a cancel action it only hides.
    panel.setVisible (true);
    panel.buttonClicked (&panel.cancelButton);
    EXPECT_FALSE (panel.isVisible());

    panel.onCancel = [&cancels, &panel]
    {
        EXPECT_TRUE (panel.isVisible());
        ++cancels;
    };
    panel.setVisible (true);
    panel.startTimer (1500);
    panel.buttonClicked (&panel.cancelButton);
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (panel.isTimerRunning()) << "left alone";

    panel.setVisible (true);
    panel.timerCallback();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isTimerRunning());
}

// An 870 x 615 panel: "MIDI Mappings" over a viewport at (50, 70) of 770 x 475 holding the
// grid, which reads "No MIDI mappings" 20 pixels high from 100 while it has no rows and is
// never less than 200 high; rows are a fiftieth of its width high, 3 pixels apart.
TEST (MidiMappingsPanel, ViewportGridAndRows)
{
    juce::QVTMidiMappingsComponent panel;
    panel.setSize (870, 615);
    EXPECT_EQ (areaOf (panel.viewport), juce::Rectangle<int> (50, 70, 770, 475));
    EXPECT_EQ (panel.viewport.getViewedComponent(), &panel.grid);
    EXPECT_EQ (areaOf (panel.grid), juce::Rectangle<int> (0, 0, 770, 200));
    EXPECT_TRUE (panel.viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (panel.viewport.isHorizontalScrollBarShown());
    EXPECT_EQ (panel.viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), juce::Colour (0xFFC0C0C0));

    const auto grid = drawn (770, 200, [&] (juce::Graphics& g) { panel.grid.paintEntireComponent (g, true); });
    const auto rows = textRows (grid, { 0, 0, 770, 200 });
    EXPECT_GE (rows.getStart(), 100);
    EXPECT_LE (rows.getEnd(), 150);
    EXPECT_NEAR (rows.getLength(), 14, 4) << "cap to descender of a 20-pixel line";

    const auto title = drawn (870, 615, [&] (juce::Graphics& g) { panel.paint (g); });
    const auto titleRows = textRows (title, { 0, 0, 870, 70 });
    EXPECT_GE (titleRows.getStart(), 20);
    EXPECT_LE (titleRows.getEnd(), 70);

    auto& gridComponent = panel.grid;
    gridComponent.setSize (700, 0);
    EXPECT_EQ (gridComponent.getHeight(), 200);
    const struct { int rows, height; } cases[] { { 5, 200 }, { 20, 340 }, { 40, 680 } };
    for (const auto& c : cases)
    {
        while (gridComponent.rows.size() < c.rows)
            gridComponent.addAndMakeVisible (gridComponent.rows.add (new juce::Component()));
        gridComponent.resized();
        EXPECT_EQ (gridComponent.getHeight(), c.height) << c.rows;
        EXPECT_EQ (areaOf (*gridComponent.rows[3]), juce::Rectangle<int> (0, 51, 700, 14));
    }
    EXPECT_TRUE (brivane::test::countPixels (drawn (700, 680, [&] (juce::Graphics& g) { gridComponent.paint (g); }),
                                             isWhiteText) == 0) << "no empty line with rows";
}

TEST (MidiMappingsPanel, AClickHidesIt)
{
    juce::QVTMidiMappingsComponent panel;
    panel.setVisible (true);
    panel.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, &panel, &panel, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_FALSE (panel.isVisible());
}

// In a 615-pixel-high panel the message box is at 159, 61 high, the bar 435 x 43 at 255,
// the button at 447; a fresh panel shows the message and an empty bar.
TEST (InputCalibrationPanel, LayoutMessageAndEmptyBar)
{
    juce::InputCalibrationComponent panel;
    panel.setSize (870, 615);
    EXPECT_EQ (panel.textArea(), juce::Rectangle<int> (0, 159, 870, 61));
    EXPECT_EQ (areaOf (panel.progressBar), juce::Rectangle<int> (218, 255, 435, 43));
    EXPECT_EQ (areaOf (panel.cancelButton), juce::Rectangle<int> (392, 447, 87, 43));
    EXPECT_EQ (panel.cancelButton.getButtonText(), "Cancel");
    EXPECT_EQ (panel.progressBar.findColour (juce::ProgressBar::backgroundColourId), juce::Colour (0xFF808080));
    EXPECT_EQ (panel.progressBar.findColour (juce::ProgressBar::foregroundColourId), juce::Colour (0xFF3C3C3C));
    EXPECT_EQ (panel.message, "Play instrument, strum chords...");
    EXPECT_EQ (panel.progress, 0.0);
    EXPECT_FALSE (panel.complete);

    const auto rowsOf = [&panel]
    {
        const auto picture = drawn (870, 615, [&] (juce::Graphics& g) { panel.paint (g); });
        return textRows (picture, { 0, 0, 870, 250 });
    };
    const auto messageRows = rowsOf();
    EXPECT_GE (messageRows.getStart(), 159);
    EXPECT_LE (messageRows.getEnd(), 220);

    // The bar draws no progress: its middle is the background colour.
    const auto bar = drawn (435, 43, [&] (juce::Graphics& g) { panel.progressBar.paintEntireComponent (g, true); });
    EXPECT_TRUE (brivane::test::sameColour (bar.getPixelAt (60, 21), juce::Colour (0xFF808080), 2));

    panel.complete = true;
    EXPECT_FALSE (rowsOf().isEmpty());
}

// JUCE's bar runs its timer while its own flag says visible: it says so only with the panel.
TEST (InputCalibrationPanel, TheBarIsVisibleOnlyWhileThePanelIs)
{
    juce::Component parent;
    juce::InputCalibrationComponent panel;
    parent.addChildComponent (panel);
    EXPECT_FALSE (panel.progressBar.isVisible());
    panel.setVisible (true);
    EXPECT_TRUE (panel.progressBar.isVisible());
    panel.setVisible (false);
    EXPECT_FALSE (panel.progressBar.isVisible());
}

TEST (InputCalibrationPanel, CancelTellsTheListenerOnceAndHidesWithoutOneItStays)
{
    struct Listener : juce::InputCalibrationListener
    {
        void inputCalibrationRequested() override { ++requests; }
        int requests = 0;
    } listener;

    juce::InputCalibrationComponent panel;
    panel.setVisible (true);
    panel.buttonClicked (&panel.cancelButton);
    EXPECT_TRUE (panel.isVisible());

    panel.listener = &listener;
    panel.buttonClicked (&panel.cancelButton);
    EXPECT_EQ (listener.requests, 1);
    EXPECT_FALSE (panel.isVisible());

    panel.setVisible (true);
    panel.startTimer (100);
    panel.timerCallback();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isTimerRunning());
}
