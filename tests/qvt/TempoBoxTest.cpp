#include "ControlsTestSupport.h"

#include <framework/qvt/controls/QVTTempoBoxComponent.h>

#include <gtest/gtest.h>

using namespace qvt::test;
using brivane::test::GuiDriver;
using brivane::test::TestWindow;

namespace
{
    struct TempoRecorder : juce::QVTTempoBoxComponent::TempoListener
    {
        void tempoChanged (float bpm) override { tempi.push_back (bpm); }
        std::vector<float> tempi;
    };

    // Types into the box's editor and presses Return, as the user does after a double-click.
    void typeTempo (juce::QVTTempoBoxComponent& box, const juce::String& text)
    {
        auto& editor = *box.tempoSlider.textEditor;
        editor.setText (text, false);
        box.tempoSlider.textEditorReturnKeyPressed (editor);
    }
}

TEST (TempoBox, ShowsWholeTempiFrom1To960AndReportsEachChange)
{
    juce::QVTTempoBoxComponent box;
    TempoRecorder recorder;
    box.tempoListener = &recorder;
    EXPECT_EQ (box.tempoLabel.getText(), "120");
    brivane::test::dispatchPendingMessages();
    EXPECT_TRUE (recorder.tempi.empty()) << "the first 120 is no change a listener should follow";

    const struct { const char* typed; const char* shown; float reported; } cases[] {
        { "128", "128", 128.0f }, { "2000", "960", 960.0f }, { "0.4", "1", 1.0f }, { "99.6", "100", 100.0f } };
    for (const auto& c : cases)
    {
        recorder.tempi.clear();
        typeTempo (box, c.typed);
        EXPECT_FALSE (box.tempoSlider.textEditor->isVisible());
        ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return ! recorder.tempi.empty(); })) << c.typed;
        EXPECT_EQ (box.tempoLabel.getText(), c.shown) << c.typed;
        EXPECT_EQ (recorder.tempi, std::vector<float> { c.reported }) << c.typed;
    }
}

// Without a picture the number lies at the box's left edge, 17 down, 50 x 30, scaled with
// the box; its font is 0.15 of the box's width. A picture pushes it right.
TEST (TempoBox, NumberPlacedBesideThePictureAtTheBoxScale)
{
    juce::QVTTempoBoxComponent box;
    EXPECT_EQ (box.getTooltip(), juce::String());
    box.setSize (100, 60);
    EXPECT_EQ (box.tempoLabel.getBounds(), juce::Rectangle<int> (0, 17, 50, 30));
    EXPECT_EQ (box.tempoSlider.getBounds(), juce::Rectangle<int> (0, 17, 50, 30));
    EXPECT_FLOAT_EQ (box.tempoLabel.getFont().getHeight(), 15.0f);
    EXPECT_EQ (box.tempoLabel.getJustificationType(), juce::Justification::centred);

    box.image.setImage (juce::Image (juce::Image::ARGB, 40, 20, true));
    box.componentScale = 1.5f;
    box.setSize (200, 90);
    EXPECT_EQ (box.image.getBounds(), juce::Rectangle<int> (0, -2, 60, 30));
    EXPECT_EQ (box.tempoLabel.getBounds(), juce::Rectangle<int> (60, 26, 75, 45));
    EXPECT_FLOAT_EQ (box.tempoLabel.getFont().getHeight(), 30.0f);

    // The slider's editor is the box's, hidden; the slider draws nothing and has no text box.
    EXPECT_EQ (box.tempoSlider.textEditor->getParentComponent(), &box);
    EXPECT_FALSE (box.tempoSlider.textEditor->isVisible());
    EXPECT_EQ (box.tempoSlider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (box.tempoSlider.popupEnabled);
    EXPECT_EQ (box.tempoSlider.getInterval(), 1.0);
}

// Typed through the window: a double-click on the number opens the editor over it.
TEST (TempoBox, DoubleClickTypeAndReturn)
{
    BRIVANE_REQUIRE_DISPLAY();
    juce::QVTTempoBoxComponent box;
    TempoRecorder recorder;
    box.tempoListener = &recorder;
    box.setSize (120, 64);
    TestWindow window (box);
    GuiDriver mouse;

    mouse.doubleClick (box.tempoSlider, { 25.0f, 15.0f });
    auto& editor = *box.tempoSlider.textEditor;
    ASSERT_TRUE (editor.isVisible());
    EXPECT_EQ (editor.getText(), "120");
    ASSERT_TRUE (brivane::test::dispatchUntil ([&editor] { return editor.hasKeyboardFocus (false); }, 2000));
    for (auto c : juce::String ("128"))
        mouse.pressKey (box, juce::KeyPress ((int) c, {}, c));
    mouse.pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (brivane::test::dispatchUntil ([&recorder] { return ! recorder.tempi.empty(); }));
    EXPECT_EQ (box.tempoLabel.getText(), "128");
    EXPECT_EQ (recorder.tempi, std::vector<float> { 128.0f });
    mouse.leave();
}
