#include "FrameworkEditor.h"

#include <gtest/gtest.h>

using namespace qvt::test;
using brivane::test::GuiDriver;
using brivane::test::TestWindow;

namespace
{
    class OverlayPanels : public FrameworkEditorFixture
    {
    };

    struct CalibrationRecorder : TestProcessor
    {
        void startInputCalibration() override { ++calibrations; }
        void setTempo (double bpm) override { tempi.push_back (bpm); }
        int calibrations = 0;
        std::vector<double> tempi;
    };
}

// The panels lie hidden in the main container, above the view; the mappings panel keeps
// the container's bounds, the grid knows the processor's mappings.
TEST_F (OverlayPanels, HiddenInTheContainerWithTheMappingsPanelOverItAll)
{
    for (const bool transform : { false, true })
    {
        auto editor = open (true, transform);
        auto& container = editor->mainContainer;
        for (juce::Component* panel : { (juce::Component*) &editor->midiMappingsComponent, (juce::Component*) &editor->midiLearnComponent,
                                        (juce::Component*) &editor->inputCalibrationComponent, (juce::Component*) &editor->helpBubble })
        {
            EXPECT_EQ (panel->getParentComponent(), &container);
            EXPECT_FALSE (panel->isVisible());
            EXPECT_GT (container.getIndexOfChildComponent (panel), container.getIndexOfChildComponent (&container.viewContainer));
        }
        EXPECT_EQ (editor->tempoBox.getParentComponent(), nullptr);
        EXPECT_EQ (editor->tempoBox.getTooltip(), "Host BPM Sync");
        EXPECT_EQ (editor->tempoBox.tempoListener, editor.get());
        EXPECT_EQ (editor->inputCalibrationComponent.listener, editor.get());
        EXPECT_EQ (editor->midiMappingsComponent.grid.mappingsModel, processor->midiMappingsModel.get());

        editor->setGuiScale (0.8f, false);
        EXPECT_EQ (editor->midiMappingsComponent.getBounds(), container.getBounds());
        EXPECT_EQ (editor->midiMappingsComponent.getBounds().getWidth(), transform ? 870 : 696);
    }
}

// A click beside the button of the learn or calibration panel reaches nothing below; one
// on the mappings panel hides it.
TEST_F (OverlayPanels, ClicksOnTheOverlays)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = open();
    TestWindow window (*editor);
    GuiDriver mouse;
    auto& counter = editor->counter;
    const juce::Point<float> middle (50.0f, 50.0f);

    for (juce::Component* panel : { (juce::Component*) &editor->midiLearnComponent, (juce::Component*) &editor->inputCalibrationComponent })
    {
        panel->setBounds (editor->mainContainer.getLocalBounds());
        panel->setVisible (true);
        mouse.click (counter, middle);
        EXPECT_EQ (counter.presses, 0);
        EXPECT_TRUE (panel->isVisible());
        panel->setVisible (false);
    }

    // The mappings panel: the grid's viewport lies over the counter and takes the click;
    // a click on the panel beside it hides the panel.
    auto& mappings = editor->midiMappingsComponent;
    mappings.setVisible (true);
    mouse.click (counter, middle);
    EXPECT_EQ (counter.presses, 0);
    EXPECT_TRUE (mappings.isVisible());
    mouse.click (mappings, { 20.0f, 20.0f });
    EXPECT_FALSE (mappings.isVisible());

    mouse.click (counter, middle);
    EXPECT_EQ (counter.presses, 1) << "reached once nothing lies over it";
    mouse.leave();
}

// The calibration panel's "Cancel" starts calibrating again, once; a typed tempo reaches
// the processor as a double.
TEST (EditorToProcessor, CalibrationCancelAndTypedTempo)
{
    brivane::test::ScopedXdgFolders folders;
    CalibrationRecorder p;
    FrameworkEditor editor (p);

    editor.inputCalibrationComponent.setVisible (true);
    editor.inputCalibrationComponent.buttonClicked (&editor.inputCalibrationComponent.cancelButton);
    EXPECT_EQ (p.calibrations, 1);
    EXPECT_FALSE (editor.inputCalibrationComponent.isVisible());

    auto& slider = editor.tempoBox.tempoSlider;
    slider.textEditor->setText ("128", false);
    slider.textEditorReturnKeyPressed (*slider.textEditor);
    ASSERT_TRUE (brivane::test::dispatchUntil ([&p] { return ! p.tempi.empty(); }));
    EXPECT_EQ (p.tempi, std::vector<double> { 128.0 });
    EXPECT_EQ (editor.tempoBox.tempoLabel.getText(), "128");
}
