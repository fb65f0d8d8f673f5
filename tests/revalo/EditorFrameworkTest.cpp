#include "EditorHarness.h"

#include <gtest/gtest.h>

using namespace revalo::test;

namespace
{
    class RevaloFramework : public EditorFixture
    {
    };
}

// The main view's sliders go through the editor's set-up record, which reaches the
// product's own step: the typed-value editor 80 x 40 where it was, its text 18 high and
// centred. Learn is off in this product.
TEST_F (RevaloFramework, SlidersSetUpGetTheProductsTypedValueEditor)
{
    auto editor = open();
    juce::Component parent;
    juce::QVTSlider slider;
    const auto position = slider.textEditor->getPosition();

    editor->controlSetup->setupSlider (slider, &parent, nullptr, juce::Slider::RotaryHorizontalVerticalDrag);

    auto& typed = *slider.textEditor;
    EXPECT_EQ (typed.getParentComponent(), &parent);
    EXPECT_EQ (typed.getBounds(), juce::Rectangle<int> (position.x, position.y, 80, 40));
    EXPECT_EQ (typed.getFont().getHeight(), 18.0f);
    EXPECT_FALSE (typed.getFont().isBold());
    EXPECT_EQ (typed.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (slider.getParentComponent(), &parent);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_FALSE (slider.midiLearnEnabled);
    EXPECT_TRUE (slider.learnItemEnabled);
}

// Built, but out of the user's reach: the panels hidden in the main container (the
// mappings panel over all of it), the tempo box nowhere, an options menu with nothing in
// it, no learn.
TEST_F (RevaloFramework, FrameworkPiecesAreBuiltAndKeptOutOfReach)
{
    auto editor = open();
    auto& container = editor->mainContainer;

    for (juce::Component* panel : { (juce::Component*) &editor->midiMappingsComponent, (juce::Component*) &editor->midiLearnComponent,
                                    (juce::Component*) &editor->inputCalibrationComponent, (juce::Component*) &editor->helpBubble })
    {
        EXPECT_EQ (panel->getParentComponent(), &container);
        EXPECT_FALSE (panel->isVisible());
    }
    EXPECT_EQ (editor->midiMappingsComponent.getBounds(), juce::Rectangle<int> (0, 0, 870, 615));
    EXPECT_EQ (editor->tempoBox.getParentComponent(), nullptr);
    EXPECT_EQ (editor->optionsMenu->getNumItems(), 0);
    EXPECT_FALSE (editor->midiLearnEnabled);

    editor->updateUI();
    EXPECT_FALSE (editor->midiLearnComponent.isVisible());
}
