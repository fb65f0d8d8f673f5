/*
 * Exercises the editor base class through a small derived editor and, once, on its own. Setting a
 * GUI scale, directly or through the size box, resizes the editor and then either rescales the
 * components or leaves them at design size under a transform. The tests compare both modes on the
 * same 870 x 615 view. They also follow what leaves the editor: the recorded size id, clicks
 * passed to a hook, the parameter index of a control and the processor's visible flag. Each editor
 * is built on the fixture's processor and is destroyed before it.
 */
#include "QvtTestSupport.h"

#include <framework/qvt/controls/QVTParametrizable.h>
#include <framework/qvt/editor/QVTAudioProcessorEditorBase.h>

#include <gtest/gtest.h>
#include <support/GuiTestKit.h>

using namespace qvt::test;

namespace
{
    // A small product editor: a 870 x 615 view holding a nested QVT component, two sizes.
    class TestEditor : public QVTAudioProcessorEditorBase
    {
    public:
        TestEditor (TestProcessor& p, bool transform)
            : QVTAudioProcessorEditorBase (&p, "Brivane", "Test", "1.0.0", "0")
        {
            // The mode is chosen here, before any test sets a scale, because setGuiScale behaves
            // differently in the two modes.
            scaleWithTransform = transform;
            mainContainer.viewWidth = 870;
            mainContainer.viewHeight = 615;
            mainContainer.viewContainer.addAndMakeVisible (view);
            view.addAndMakeVisible (nested);
            // Passing true also delivers events from nested children, so clicks on the nested
            // component reach this editor.
            view.addMouseListener (this, true);
            // The table key and the combo box item id are the same number, which is how a
            // selection finds its scale. The ids 1 and 3 leave a gap, so a list position cannot
            // stand in for an id.
            for (const auto& size : { QVTGuiSize { 1, "Small", 0.8f }, QVTGuiSize { 3, "Large", 1.0f } })
            {
                guiSizes.set (size.id, size);
                guiSizeComboBox.addItem (size.name, size.id);
            }
        }

        // Keeps every call in order, so the tests can see both which component was hit and how
        // often.
        void componentAltClicked (juce::Component* c) override { altClicked.add (c); }

        juce::QVTComponentBase view, nested;
        juce::Array<juce::Component*> altClicked;
    };

    // A control bound to whatever parameter the test gives it.
    struct BoundControl : juce::Component, juce::QVTParametrizable
    {
        juce::AudioProcessorParameter* getParameter() override { return parameter; }
        void setParameter (juce::AudioProcessorParameter* p) override { parameter = p; }
        juce::AudioProcessorParameter* parameter = nullptr;
    };

    class EditorBase : public ProcessorFixture
    {
    protected:
        std::unique_ptr<TestEditor> makeEditor (bool transform)
        {
            return std::make_unique<TestEditor> (*processor, transform);
        }
    };
}

TEST_F (EditorBase, ResizeModeRescalesTheComponentsAndTheMenuFont)
{
    auto editor = makeEditor (false);
    // -1 equals no scale in use here, so the first real call is not mistaken for a repeat.
    EXPECT_EQ (editor->guiScale, -1.0f);

    editor->setGuiScale (0.8f, false);
    // 870 * 0.8 = 696 and 615 * 0.8 = 492; the menu font goes from 25 to 20 by the same factor.
    EXPECT_EQ (editor->getWidth(), 696);
    EXPECT_EQ (editor->getHeight(), 492);
    EXPECT_EQ (editor->guiScale, 0.8f);
    EXPECT_EQ (editor->mainContainer.getBounds(), juce::Rectangle<int> (0, 0, 696, 492));
    EXPECT_EQ (editor->nested.componentScale, 0.8f);
    EXPECT_EQ (editor->popupMenuLookAndFeel.getPopupMenuFont().getHeight(), 20.0f);

    // The same scale again changes nothing unless forced.
    editor->setSize (100, 100);
    // The odd size set just before acts as a marker: it survives the repeated scale and is
    // replaced only by the forced call.
    editor->setGuiScale (0.8f, false);
    EXPECT_EQ (editor->getBounds().getWidth(), 100);
    editor->setGuiScale (0.8f, true);
    EXPECT_EQ (editor->getWidth(), 696);
    EXPECT_EQ (editor->getHeight(), 492);
}

TEST_F (EditorBase, TransformModeDrawsTheDesignSizeScaled)
{
    auto editor = makeEditor (true);
    editor->setGuiScale (0.8f, false);

    EXPECT_EQ (editor->getWidth(), 696);
    EXPECT_EQ (editor->getHeight(), 492);
    // The scale lives in the transform alone, so the components and the menu font still work at
    // 1.0.
    EXPECT_EQ (editor->guiScale, 1.0f);
    // getBounds() leaves the transform out and gives the design size, while getBoundsInParent()
    // includes it and gives the size on the editor.
    EXPECT_EQ (editor->mainContainer.getBounds(), juce::Rectangle<int> (0, 0, 870, 615));
    EXPECT_EQ (editor->mainContainer.getBoundsInParent(), juce::Rectangle<int> (0, 0, 696, 492));
    EXPECT_EQ (editor->nested.componentScale, 1.0f);
    EXPECT_EQ (editor->popupMenuLookAndFeel.getPopupMenuFont().getHeight(), 25.0f);
}

TEST_F (EditorBase, ChoosingASizeAppliesItsScaleAndRecordsItsId)
{
    auto editor = makeEditor (false);

    // The synchronous notification runs the change handler before this call returns, so the
    // results can be checked at once.
    editor->guiSizeComboBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (editor->getWidth(), 696);
    EXPECT_EQ (editor->pluginSettings.getGuiSize (0), 1);

    // An item without a table entry: scale 1.0, and -1 recorded.
    editor->guiSizeComboBox.addItem ("Huge", 9);
    editor->guiSizeComboBox.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (editor->guiScale, 1.0f);
    EXPECT_EQ (editor->getWidth(), 870);
    EXPECT_EQ (editor->pluginSettings.getGuiSize (0), -1);
    // Two choices have been recorded by now, yet there is one child: the second replaced the first
    // instead of being added to it.
    EXPECT_EQ (editor->pluginSettings.settings.getNumChildren(), 1);
}

TEST_F (EditorBase, DoubleAndControlClicksReachTheAltClickHook)
{
    BRIVANE_REQUIRE_DISPLAY();
    // Both modes are run because in transform mode the pointer position has to pass through the
    // container's transform to find the target.
    for (const bool transform : { false, true })
    {
        SCOPED_TRACE (transform ? "transform" : "resize");
        auto editor = makeEditor (transform);
        editor->setGuiScale (0.8f, false);
        editor->nested.setBounds (100, 100, 50, 50);
        brivane::test::TestWindow window (*editor);
        brivane::test::GuiDriver mouse;
        auto& target = editor->nested;

        mouse.click (target);
        EXPECT_TRUE (editor->altClicked.isEmpty());

        mouse.doubleClick (target, { 10.0f, 10.0f });
        // A double click contains two presses but is reported once.
        EXPECT_EQ (editor->altClicked, juce::Array<juce::Component*> ({ &target }));

        mouse.click (target, juce::ModifierKeys::ctrlModifier);
        // The list is not cleared between steps, so the control click shows up as a second entry.
        EXPECT_EQ (editor->altClicked, juce::Array<juce::Component*> ({ &target, &target }));
    }
}

TEST_F (EditorBase, ControlParameterIndexOnlyForABoundQvtControl)
{
    auto editor = makeEditor (false);
    juce::Component plain;
    BoundControl control;

    // Both give -1 for different reasons: the first is no QVTParametrizable, the second is one but
    // its parameter is still null.
    EXPECT_EQ (editor->getControlParameterIndex (plain), -1);
    EXPECT_EQ (editor->getControlParameterIndex (control), -1);

    control.setParameter (processor->parameters.getParameter ("paramPower"));
    EXPECT_EQ (editor->getControlParameterIndex (control), 2);
}

TEST (WrapperTypeName, NamesEachJuceWrapperTypeAndUnknownBeyond)
{
    const char* const expected[] { "Undefined", "VST", "VST3", "Audio Unit", "Audio Unit v3", "AAX",
                                   "Standalone", "Unity", "LV2", "Unknown" };
    // The wrapper type is used directly as the position in the table. 0 to 8 are JUCE's types, and
    // 9 and -1 check the values just outside on either side.
    for (int type = 0; type < 10; ++type)
        EXPECT_EQ (qvt::wrapperTypeName (type), expected[type]) << type;
    EXPECT_EQ (qvt::wrapperTypeName (-1), "Unknown");
}

TEST_F (EditorBase, VisibleFlagFollowsTheEditorAndClearsWhenItGoes)
{
    auto editor = makeEditor (false);
    EXPECT_FALSE (processor->editorVisible.load());

    editor->setVisible (true);
    EXPECT_TRUE (processor->editorVisible.load());
    editor->setVisible (false);
    EXPECT_FALSE (processor->editorVisible.load());

    editor->setVisible (true);
    // The editor is destroyed while still visible, without a setVisible (false) first, so its
    // destruction has to clear the flag. The flag belongs to the processor and can still be read
    // afterwards.
    editor.reset();
    EXPECT_FALSE (processor->editorVisible.load());
}

TEST_F (EditorBase, BeforeAProductSetsSizesEverythingIsEmptyAndTheTimerRuns)
{
    // The base class is used directly, so no view size is ever given. The containers stay empty
    // although the editor itself is 10 x 10, while the timer already runs every 33 ms, about 30
    // times a second.
    QVTAudioProcessorEditorBase editor (processor.get(), "Brivane", "Test", "1.0.0", "0");
    editor.setSize (10, 10);
    EXPECT_TRUE (editor.mainContainer.getBounds().isEmpty());
    EXPECT_TRUE (editor.mainContainer.viewContainer.getBounds().isEmpty());
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 33);
    EXPECT_FALSE (editor.tooltipWindow.isVisible());
}
