#include "ControlsTestSupport.h"
#include "FrameworkEditor.h"

#include <support/ScriptedDialogs.h>

#include <gtest/gtest.h>

using namespace qvt::test;
using brivane::test::GuiDriver;
using brivane::test::TestWindow;

namespace
{
    class ControlSetup : public FrameworkEditorFixture
    {
    };

    // JUCE's own value popup of a slider, when it shows one.
    juce::Component* juceValuePopup (juce::Slider& slider) { return slider.getCurrentPopupDisplay(); }

    // The wrapper type JUCE gives the processors made on this thread while this lives.
    struct ScopedWrapperType
    {
        explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type) { juce::AudioProcessor::setTypeOfNextNewPlugin (type); }
        ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    };
}

TEST_F (ControlSetup, SliderBecomesAVisibleChildWithJucesPopupInTheParentAndItsEditorBeside)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = open();
    auto& knob = editor->knob;

    EXPECT_EQ (knob.getParentComponent(), &editor->view);
    EXPECT_TRUE (knob.isVisible());
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.isTextBoxEditable());
    EXPECT_EQ (&knob.getLookAndFeel(), &editor->knobLook);
    EXPECT_EQ (knob.textEditor->getParentComponent(), &editor->view);
    EXPECT_FALSE (knob.textEditor->isVisible());
    EXPECT_EQ (&knob.textEditor->getLookAndFeel(), &editor->knobLook);
    EXPECT_FALSE (knob.resetWithAlt);
    EXPECT_TRUE (knob.midiLearnEnabled);
    EXPECT_TRUE (knob.learnItemEnabled);
    EXPECT_NE (knob.onMidiLearn, nullptr);

    TestWindow window (*editor);
    GuiDriver mouse;

    // Hovering shows JUCE's popup inside the parent, for 2000 ms after the last move...
    mouse.move (knob, { 40.0f, 40.0f });
    auto* popup = juceValuePopup (knob);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), &editor->view);
    auto* hoverTimer = dynamic_cast<juce::Timer*> (popup);
    ASSERT_NE (hoverTimer, nullptr);
    EXPECT_EQ (hoverTimer->getTimerInterval(), 2000);

    // ...and dragging shows it too.
    mouse.leave();
    mouse.pause (300);
    ASSERT_TRUE (brivane::test::dispatchUntil ([&knob] { return juceValuePopup (knob) == nullptr; }));
    mouse.press (knob, { 40.0f, 40.0f });
    mouse.dragTo (knob, { 40.0f, 30.0f });
    EXPECT_NE (juceValuePopup (knob), nullptr);
    mouse.release (knob, { 40.0f, 30.0f });
    mouse.leave();
}

TEST_F (ControlSetup, ResetOnAltOnlyInAnAaxHost)
{
    for (int type = 0; type <= 8; ++type)
    {
        SCOPED_TRACE (type);
        const ScopedWrapperType wrapper ((juce::AudioProcessor::WrapperType) type);
        TestProcessor p;
        ASSERT_EQ (p.wrapperType, type);
        FrameworkEditor editor (p);
        juce::Component parent;
        juce::QVTSlider slider;
        editor.setupQVTSlider (slider, &parent, nullptr, juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.resetWithAlt, type == juce::AudioProcessor::wrapperType_AAX);
        EXPECT_EQ (editor.knob.resetWithAlt, type == juce::AudioProcessor::wrapperType_AAX);
    }
}

// With learn off (the products' setting) a right click opens no menu, on a slider or on a
// button, and the button takes it as a click; the learn callback is there all the same.
TEST_F (ControlSetup, WithLearnOffNoRightClickMenu)
{
    BRIVANE_REQUIRE_DISPLAY();
    brivane::test::ScriptedDialogs dialogs;
    auto editor = open (false);
    TestWindow window (*editor);
    GuiDriver mouse;

    EXPECT_FALSE (editor->knob.midiLearnEnabled);
    EXPECT_NE (editor->knob.onMidiLearn, nullptr);
    EXPECT_FALSE (editor->button.midiLearnEnabled);
    EXPECT_NE (editor->button.onMidiLearn, nullptr);

    mouse.rightClick (editor->knob, { 40.0f, 40.0f });
    mouse.rightClick (editor->button, { 20.0f, 12.0f });
    EXPECT_EQ (dialogs.count(), 0);
    EXPECT_EQ (editor->buttonClicks, 1);
    mouse.leave();
}

TEST_F (ControlSetup, ImageButtonGetsItsImagesNaturalSizeParentLearnAndTheEditorAsHelpManager)
{
    BRIVANE_REQUIRE_DISPLAY();
    brivane::test::ScriptedDialogs dialogs;
    auto editor = open();
    auto& button = editor->button;

    EXPECT_EQ (button.getNormalImage().getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (button.getOverImage().getPixelAt (0, 0), juce::Colours::green);
    EXPECT_EQ (button.getDownImage().getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (300, 100, 40, 24));
    EXPECT_EQ (std::make_pair (button.imageWidth, button.imageHeight), std::make_pair (40, 24));
    EXPECT_EQ (button.getParentComponent(), &editor->view);
    EXPECT_TRUE (button.isVisible());
    EXPECT_TRUE (button.midiLearnEnabled);
    EXPECT_TRUE (button.learnItemEnabled);
    EXPECT_EQ (button.helpManager, editor.get());
    EXPECT_EQ (editor->getControlParameterIndex (button), 2);

    // Rescaled with the button, keeping proportions: drawn over the whole of a wider button
    // only where the proportions allow.
    button.setSize (80, 48);
    const auto picture = brivane::test::snapshot (button);
    EXPECT_EQ (picture.getPixelAt (78, 46), juce::Colours::red);

    // A right click offers learning the bound parameter and does not press the button.
    TestWindow window (*editor);
    GuiDriver mouse;
    mouse.rightClick (button, { 20.0f, 12.0f });
    ASSERT_EQ (dialogs.count(), 1);
    EXPECT_EQ (menuTexts (dialogs.pending().menu),
               (juce::StringArray { "Param: Power", "MIDI learn..." }));
    dialogs.chooseMenuItem (qvt::midiLearnItemId);
    EXPECT_EQ (editor->buttonClicks, 0);
    ASSERT_TRUE (processor->isMidiLearnActive());
    EXPECT_EQ (processor->midiLearnMapping.data1, "paramPower");
    EXPECT_EQ (processor->midiLearnMapping.type, juce::QVTMidiMapping::setParameter);
    mouse.leave();

    // Without a normal image the natural size is 0 x 0.
    juce::QVTSimpleImageButton bare;
    juce::Image none;
    juce::Component parent;
    editor->setupQVTButton (bare, &parent, none, none, none);
    EXPECT_EQ (std::make_pair (bare.imageWidth, bare.imageHeight), std::make_pair (0, 0));
    EXPECT_EQ (bare.getParentComponent(), &parent);
}
