#include "ControlsTestSupport.h"

#include <framework/qvt/controls/QVTSlider.h>
#include <framework/qvt/controls/QVTSliderAttachment.h>
#include <support/ScriptedDialogs.h>

#include <gtest/gtest.h>

using namespace qvt::test;
using brivane::test::GuiDriver;
using brivane::test::TestWindow;
using juce::ModifierKeys;

namespace
{
    // A knob in a view shown in a window, its typed-value editor moved into the view as
    // the control set-up does; bound to "paramMix" unless a test says otherwise.
    class KnobInWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            view.setSize (300, 240);
            view.addAndMakeVisible (knob);
            knob.setBounds (100, 70, 100, 100);
            moveEditorToParent (knob, *knob.textEditor);
        }

        void bind (const juce::String& id = "paramMix")
        {
            attachment = std::make_unique<juce::QVTSlider::SliderAttachment> (processor.state, id, knob);
        }

        void show() { window = std::make_unique<TestWindow> (view); }

        void TearDown() override
        {
            mouse.leave();
            window.reset();
            attachment.reset();
        }

        juce::Point<float> centre() const { return { 50.0f, 50.0f }; }

        ControlsProcessor processor;
        juce::Component view;
        juce::QVTSlider knob;
        std::unique_ptr<juce::QVTSlider::SliderAttachment> attachment;
        std::unique_ptr<TestWindow> window;
        GuiDriver mouse;
    };

    // The window may take the keyboard focus a little after the component asked for it.
    bool hasFocus (juce::Component& c)
    {
        return brivane::test::dispatchUntil ([&c] { return c.hasKeyboardFocus (false); }, 2000);
    }

    // A double click that reaches the slider alone, without the two presses before it
    // (which would move a two-value slider's thumbs to the mouse).
    void doubleClickOnly (juce::Component& c, juce::Point<float> p)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        c.mouseDoubleClick (juce::MouseEvent (source, p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 2, false));
    }

    // Types each character as a key press to whatever holds the keyboard focus.
    void type (GuiDriver& mouse, juce::Component& anywhere, const juce::String& text)
    {
        for (auto c : text)
            mouse.pressKey (anywhere, juce::KeyPress ((int) c, {}, c));
    }

    // Return or Escape; the text editor tells its listeners through a posted message.
    void press (GuiDriver& mouse, juce::Component& anywhere, int key)
    {
        mouse.pressKey (anywhere, juce::KeyPress (key));
        brivane::test::dispatchPendingMessages();
    }
}

// With the reset on Ctrl (every host but AAX) the press resets and the drag that follows
// does nothing; with the reset on Alt (AAX) Alt resets and the drag goes on from the
// default, while Ctrl is a plain press.
TEST_F (KnobInWindow, ResetGestureFollowsTheHostFormat)
{
    bind();
    show();
    auto& mix = processor.parameter ("paramMix");
    HostRecorder host (processor, mix);

    // Each reset follows a press that dragged, so no drag state is left over to follow it.
    const struct { bool aax; ModifierKeys keys; float afterPress, afterDrag; } cases[] {
        { true,  ModifierKeys::ctrlModifier,                              30.0f,  10.0f },
        { false, ModifierKeys::ctrlModifier,                              100.0f, 100.0f },
        { true,  ModifierKeys (ModifierKeys::altModifier | ModifierKeys::ctrlModifier), 30.0f, 10.0f },
        { false, ModifierKeys (ModifierKeys::ctrlModifier | ModifierKeys::altModifier), 100.0f, 100.0f },
        { true,  ModifierKeys::altModifier,                               100.0f, 80.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.aax ? "AAX " : "") + "keys " + juce::String (c.keys.getRawFlags()));
        knob.resetWithAlt = c.aax;
        processor.hostSets ("paramMix", 30.0f);
        host.clear();
        mouse.pause (1000);

        mouse.press (knob, centre(), c.keys);
        EXPECT_EQ (processor.plain ("paramMix"), c.afterPress);
        mouse.dragTo (knob, centre() + juce::Point<float> (0.0f, 20.0f), c.keys);
        mouse.release (knob, centre() + juce::Point<float> (0.0f, 20.0f), c.keys);
        EXPECT_EQ (processor.plain ("paramMix"), c.afterDrag);
        EXPECT_EQ (knob.getValue(), (double) c.afterDrag);
        // The reset is a gesture of its own; so is the drag that may follow.
        EXPECT_EQ (host.count ("begin"), host.count ("end"));
        EXPECT_GE (host.count ("begin"), 1);
    }
}

// Shift pressed or let go during a drag changes the rate from there on: whether the
// keyboard reports it with the mouse still or the next drag step brings it.
TEST_F (KnobInWindow, ShiftMidDragSwitchesToTheFineRateWithoutAJump)
{
    bind();
    show();
    processor.hostSets ("paramMix", 20.0f);
    ASSERT_EQ (knob.normalDragSensitivity, 100.0f);
    ASSERT_EQ (knob.fineDragSensitivity, 1000);

    const auto left = ModifierKeys::leftButtonModifier;
    const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
    const auto keysChangeTo = [this] (ModifierKeys keys)
    {
        ModifierKeys::currentModifiers = keys;
        window->peer()->handleModifierKeysChange();
    };

    auto at = centre();
    mouse.press (knob, at);
    mouse.dragTo (knob, at += { 0.0f, -30.0f });          // 30 px at 100 px per range: +30
    EXPECT_EQ (knob.getValue(), 50.0);
    keysChangeTo (shift.withFlags (left));                 // Shift down, the mouse still
    EXPECT_EQ (knob.getValue(), 50.0);
    mouse.dragTo (knob, at += { 0.0f, -40.0f }, shift);   // 40 px at 1000 px per range: +4
    EXPECT_EQ (knob.getValue(), 54.0);
    keysChangeTo (ModifierKeys (left));                    // Shift up
    mouse.dragTo (knob, at += { 0.0f, 10.0f });           // 10 px down at 100 px per range: -10
    EXPECT_EQ (knob.getValue(), 44.0);
    mouse.dragTo (knob, at += { 0.0f, -7.0f }, shift);    // Shift seen with a move: no jump
    EXPECT_EQ (knob.getValue(), 44.0);
    mouse.dragTo (knob, at += { 0.0f, -20.0f }, shift);   // then the fine rate: +2
    EXPECT_EQ (knob.getValue(), 46.0);
    mouse.release (knob, at, shift);
    EXPECT_EQ (processor.plain ("paramMix"), 46.0f);
}

TEST_F (KnobInWindow, ADragIsOneGestureAndShiftAtThePressStartsFine)
{
    bind();
    show();
    processor.hostSets ("paramMix", 20.0f);
    HostRecorder host (processor, processor.parameter ("paramMix"));

    mouse.drag (knob, centre(), centre() + juce::Point<float> (0.0f, -50.0f), ModifierKeys::shiftModifier);
    EXPECT_EQ (processor.plain ("paramMix"), 25.0f);
    EXPECT_TRUE (host.oneWholeGesture()) << host.events.joinIntoString (" ").toStdString();
}

// No key held with the drag makes it velocity-sensitive: the value follows the distance.
TEST_F (KnobInWindow, NoModifierSwitchesToVelocityDragging)
{
    bind();
    show();
    const struct { bool aax; ModifierKeys keys; } cases[] {
        { false, ModifierKeys::altModifier },
        { true,  ModifierKeys::ctrlModifier },
        { true,  ModifierKeys (ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier) },
    };
    for (const auto& c : cases)
    {
        knob.resetWithAlt = c.aax;
        processor.hostSets ("paramMix", 10.0f);
        mouse.pause (1000);
        mouse.drag (knob, centre(), centre() + juce::Point<float> (0.0f, -45.0f), c.keys, 15);
        const auto expected = c.keys.isShiftDown() ? 14.5f : 55.0f; // fine: 45 px of 1000
        EXPECT_NEAR (processor.plain ("paramMix"), expected, 0.5f) << c.keys.getRawFlags();
    }
}

TEST_F (KnobInWindow, RightClickMenuOffersLearningTheBoundParameter)
{
    brivane::test::ScriptedDialogs dialogs;
    std::vector<juce::QVTMidiMapping> requests;
    knob.onMidiLearn = [&requests] (juce::QVTMidiMapping m) { requests.push_back (m); };
    bind();
    show();

    mouse.rightClick (knob, centre());
    EXPECT_EQ (dialogs.count(), 0) << "learn is off";

    knob.midiLearnEnabled = true;
    mouse.rightClick (knob, centre());
    ASSERT_EQ (dialogs.count(), 1);
    EXPECT_EQ (menuTexts (dialogs.pending().menu), juce::StringArray { "Param: Mix" });
    dialogs.dismiss();

    knob.learnItemEnabled = true;
    mouse.rightClick (knob, centre());
    ASSERT_EQ (menuTexts (dialogs.pending().menu), (juce::StringArray { "Param: Mix", "MIDI learn..." }));
    dialogs.chooseMenuItem (juce::QVTSlider::midiLearnItemId);
    ASSERT_EQ (requests.size(), 1u);
    const auto& m = requests.front();
    EXPECT_EQ (std::make_tuple (m.type, m.signal, m.data1, m.custom_value, m.number, m.lastValue),
               std::make_tuple (1, 0, juce::String ("paramMix"), -1, -1, -1));
    // The right button moves nothing.
    EXPECT_EQ (processor.plain ("paramMix"), 100.0f);
}

TEST_F (KnobInWindow, MenuHeaderIsCutTo28CharactersAndAnUnboundSliderSendsNothing)
{
    brivane::test::ScriptedDialogs dialogs;
    int requests = 0;
    knob.onMidiLearn = [&requests] (juce::QVTMidiMapping) { ++requests; };
    knob.midiLearnEnabled = knob.learnItemEnabled = true;
    show();

    mouse.rightClick (knob, centre());
    EXPECT_EQ (menuTexts (dialogs.pending().menu), juce::StringArray { "MIDI learn..." });
    dialogs.chooseMenuItem (juce::QVTSlider::midiLearnItemId);
    EXPECT_EQ (requests, 0);

    bind ("paramLongName");
    mouse.rightClick (knob, centre());
    EXPECT_EQ (menuTexts (dialogs.pending().menu)[0], "Param: Band edge of the lower split");
    dialogs.dismiss();

    // A slider gone before the answer hears nothing of it.
    auto gone = std::make_unique<juce::QVTSlider>();
    gone->setParameter (&processor.parameter ("paramMix"));
    gone->midiLearnEnabled = gone->learnItemEnabled = true;
    gone->onMidiLearn = [&requests] (juce::QVTMidiMapping) { ++requests; };
    view.addAndMakeVisible (*gone);
    gone->setBounds (0, 0, 50, 50);
    mouse.rightClick (*gone, { 25.0f, 25.0f });
    gone.reset();
    dialogs.chooseMenuItem (juce::QVTSlider::midiLearnItemId);
    EXPECT_EQ (requests, 0);
}

TEST_F (KnobInWindow, DoubleClickOpensTheTypedValueEditorInsteadOfResetting)
{
    bind();
    show();
    processor.hostSets ("paramMix", 30.0f);
    // A hidden editor has no caret, whose blink timer would run for nothing.
    EXPECT_FALSE (knob.textEditor->isCaretVisible());

    mouse.doubleClick (knob, centre());
    EXPECT_EQ (processor.plain ("paramMix"), 30.0f);
    ASSERT_TRUE (knob.textEditor->isVisible());
    EXPECT_TRUE (knob.textEditor->isCaretVisible());
    EXPECT_TRUE (hasFocus (*knob.textEditor));
    EXPECT_EQ (knob.textEditor->getBounds().getCentre(), knob.getBounds().getCentre());
    EXPECT_EQ (knob.textEditor->getText(), knob.Slider::getTextFromValue (30.0));

    // The whole text is selected: typing replaces it. Letters are refused.
    type (mouse, view, "4x5y");
    EXPECT_EQ (knob.textEditor->getText(), "45");
    press (mouse, view, juce::KeyPress::returnKey);
    EXPECT_FALSE (knob.textEditor->isVisible());
    EXPECT_FALSE (knob.textEditor->isCaretVisible());
    EXPECT_EQ (knob.getValue(), 45.0);
    EXPECT_TRUE (brivane::test::dispatchUntil ([this] { return processor.plain ("paramMix") == 45.0f; }));
}

TEST_F (KnobInWindow, TypedValuesAndTheThousandsSuffix)
{
    show();
    knob.setRange (0.0, 10.0);
    knob.setValue (3.0);

    mouse.doubleClick (knob, centre());
    ASSERT_TRUE (hasFocus (*knob.textEditor));
    type (mouse, view, "1.5");
    press (mouse, view, juce::KeyPress::returnKey);
    EXPECT_EQ (knob.getValue(), 1.5);

    // A text shown with "k" and accepted as it is counts in thousands, within the range.
    knob.textFromValueFunction = [] (double v)
    {
        return v >= 1000.0 ? juce::String (juce::roundToInt (v / 1000.0)) + "k" : juce::String (juce::roundToInt (v));
    };
    const struct { double maximum, value, expected; } cases[] { { 5000.0, 2000.0, 2000.0 }, { 1500.0, 1200.0, 1500.0 } };
    for (const auto& c : cases)
    {
        knob.setRange (0.0, c.maximum);
        knob.setValue (c.value);
        mouse.doubleClick (knob, centre());
        if (c.maximum < 2000.0)
            knob.textEditor->setText ("2k");
        else
            EXPECT_EQ (knob.textEditor->getText(), "2k");
        press (mouse, view, juce::KeyPress::returnKey);
        EXPECT_EQ (knob.getValue(), c.expected) << c.maximum;
    }

    // Escape leaves the value.
    mouse.doubleClick (knob, centre());
    type (mouse, view, "7");
    press (mouse, view, juce::KeyPress::escapeKey);
    EXPECT_FALSE (knob.textEditor->isVisible());
    EXPECT_EQ (knob.getValue(), 1500.0);
}

TEST_F (KnobInWindow, DoubleClickOnTwoThumbsEditsTheNearerOneAndATieTakesTheMaximum)
{
    knob.setSliderStyle (juce::Slider::TwoValueHorizontal);
    knob.setRange (0.0, 100.0, 1.0);
    knob.setBounds (50, 70, 200, 20);
    show();

    const struct { double low, high; float x; int thumb; double shown; } cases[] {
        { 20.0, 80.0, 50.0f,  1, 20.0 },  // 10 px from the lower thumb, 110 from the upper
        { 20.0, 80.0, 120.0f, 2, 80.0 },
        { 50.0, 50.0, 100.0f, 2, 50.0 },  // both thumbs under the mouse
    };
    for (const auto& c : cases)
    {
        knob.setMinAndMaxValues (c.low, c.high);
        doubleClickOnly (knob, { c.x, 10.0f });
        ASSERT_TRUE (hasFocus (*knob.textEditor));
        EXPECT_EQ (knob.draggedThumb, c.thumb) << c.x;
        EXPECT_EQ (knob.textEditor->getText(), juce::String (juce::roundToInt (c.shown))) << c.x;
        type (mouse, view, "60");
        press (mouse, view, juce::KeyPress::returnKey);
        // The typed value goes to that thumb, not beyond the other one.
        if (c.thumb == 1)
            EXPECT_EQ (knob.getMinValue(), juce::jmin (60.0, c.high));
        else
            EXPECT_EQ (knob.getMaxValue(), 60.0);
    }
}

TEST_F (KnobInWindow, StepOnClickWrapsToTheStartOfTheRange)
{
    show();
    knob.stepOnClick = true;
    const struct { double start, end, step; std::vector<double> values; } cases[] {
        { 0.0,   3.0,  1.0, { 1.0, 2.0, 3.0, 0.0, 1.0 } },
        { -10.0, 10.0, 5.0, { 5.0, 10.0, -10.0, -5.0 } },
    };
    for (const auto& c : cases)
    {
        knob.setRange (c.start, c.end, c.step);
        knob.setValue (c.values.front() - c.step);
        for (const auto expected : c.values)
        {
            mouse.click (knob, centre());
            EXPECT_EQ (knob.getValue(), expected) << c.start;
        }
    }
    // No step with Ctrl held (a plain click where Alt resets), nor after a drag.
    knob.resetWithAlt = true;
    mouse.click (knob, centre(), ModifierKeys::ctrlModifier);
    EXPECT_EQ (knob.getValue(), -5.0);
    mouse.drag (knob, centre(), centre() + juce::Point<float> (0.0f, -30.0f));
    EXPECT_EQ (knob.getValue(), 0.0); // 30 px of 100 for the range of 20, snapped to 5
}

TEST_F (KnobInWindow, SpecialTextShowsInTheBubbleAndReadsBack)
{
    knob.setRange (0.0, 10.0, 1.0);
    knob.specialValue1 = 0.0f;
    knob.specialText1 = "Off";
    knob.specialValue2 = 10.0f;
    knob.specialText2 = "Full";
    knob.popupEnabled = true;
    knob.parentForPopup = &view;
    show();

    knob.setValue (0.0);
    knob.showPopupDisplay();
    ASSERT_NE (knob.popup, nullptr);
    EXPECT_EQ (knob.popup->text, "Off");
    EXPECT_EQ (knob.popup->getParentComponent(), &view);
    knob.setValue (4.0);
    EXPECT_EQ (knob.popup->text, "4");
    knob.setValue (10.0);
    EXPECT_EQ (knob.popup->text, "Full");

    EXPECT_EQ (knob.getValueFromText ("Off"), 0.0);
    EXPECT_EQ (knob.getValueFromText ("Full"), 10.0);
    EXPECT_EQ (knob.getValueFromText ("7"), 7.0);
}

TEST_F (KnobInWindow, HoverBubbleDoesNotReturnWithin250ms)
{
    knob.popupEnabled = true;
    knob.parentForPopup = &view;
    show();

    mouse.move (knob, centre());
    ASSERT_NE (knob.popup, nullptr);
    EXPECT_TRUE (knob.popup->isTimerRunning());
    const auto quickReturn = bubbleOnAQuickReturn (mouse, view, { 5.0f, 5.0f }, knob, centre(), knob.lastPopupDismissal,
                                                   [this] { return knob.popup != nullptr; });
    ASSERT_TRUE (quickReturn.has_value()) << "no return came within 250 ms of a close";
    EXPECT_FALSE (*quickReturn);

    knob.lastPopupDismissal -= 300.0;
    mouse.move (knob, centre() + juce::Point<float> (2.0f, 0.0f));
    ASSERT_NE (knob.popup, nullptr);

    // The hover time-out closes it.
    knob.popup->timerCallback();
    EXPECT_EQ (knob.popup, nullptr);
}

// Without a parent the bubble is a window of its own.
TEST_F (KnobInWindow, BubbleWithoutAParentIsADesktopWindowWhileDragging)
{
    knob.popupEnabled = true;
    knob.setRange (0.0, 100.0, 1.0);
    show();

    mouse.press (knob, centre());
    ASSERT_NE (knob.popup, nullptr);
    EXPECT_TRUE (knob.popup->isOnDesktop());
    EXPECT_FALSE (knob.popup->isTimerRunning());
    mouse.dragTo (knob, centre() + juce::Point<float> (0.0f, -10.0f));
    EXPECT_EQ (knob.popup->text, "10");
    mouse.release (knob, centre() + juce::Point<float> (0.0f, -10.0f));
    EXPECT_EQ (knob.popup, nullptr);
}

TEST_F (KnobInWindow, DisabledSliderIgnoresHoverResetStepMenuAndDoubleClick)
{
    brivane::test::ScriptedDialogs dialogs;
    bind();
    knob.popupEnabled = true; // a desktop bubble, which a disabled slider cannot have
    knob.midiLearnEnabled = knob.learnItemEnabled = true;
    show();
    processor.hostSets ("paramMix", 30.0f);
    knob.setEnabled (false);

    mouse.move (knob, centre());
    mouse.move (knob, centre() + juce::Point<float> (1.0f, 0.0f));
    EXPECT_EQ (knob.popup, nullptr);

    mouse.click (knob, centre(), ModifierKeys::ctrlModifier);
    mouse.rightClick (knob, centre());
    mouse.doubleClick (knob, centre());
    knob.stepOnClick = true;
    mouse.click (knob, centre());
    mouse.drag (knob, centre(), centre() + juce::Point<float> (0.0f, -20.0f));

    EXPECT_EQ (processor.plain ("paramMix"), 30.0f);
    EXPECT_EQ (dialogs.count(), 0);
    EXPECT_FALSE (knob.textEditor->isVisible());
}

TEST (QVTSlider, InsetHitAreaExcludesItsEdges)
{
    juce::QVTSlider knob;
    knob.setSize (100, 100);
    knob.customHitBox = true;
    knob.hitBoxLeft = 10;
    knob.hitBoxRight = -10;
    const struct { int x, y; bool hit; } cases[] {
        { 10, 50, false }, { 11, 50, true }, { 89, 50, true }, { 90, 50, false }, { 50, 0, false }, { 50, 99, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (knob.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
}

//==============================================================================
TEST (QVTSliderAttachment, GivesTheParametersRangeTextsAndDefault)
{
    ControlsProcessor processor;
    juce::QVTSlider knob;
    processor.hostSets ("paramMix", 30.0f);
    juce::QVTSlider::SliderAttachment attachment (processor.state, "paramMix", knob);
    auto& mix = processor.parameter ("paramMix");

    EXPECT_EQ (knob.getParameter(), &mix);
    EXPECT_EQ (knob.getRange(), juce::Range<double> (0.0, 100.0));
    EXPECT_EQ (knob.getInterval(), 1.0);
    EXPECT_EQ (knob.getValue(), 30.0);
    EXPECT_EQ (knob.getTextFromValue (42.0), mix.getText (0.42f, 0));
    EXPECT_EQ (knob.getDoubleClickReturnValue(), 100.0);
    EXPECT_FALSE (knob.isDoubleClickReturnEnabled());

    knob.setValue (64.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.plain ("paramMix"), 64.0f);
    processor.hostSets ("paramMix", 12.0f);
    EXPECT_EQ (knob.getValue(), 12.0);
}

TEST (QVTSliderAttachment, UnknownIdBindsNothing)
{
    ControlsProcessor processor;
    juce::QVTSlider knob;
    knob.setRange (-5.0, 7.0);
    knob.setValue (2.0);
    juce::QVTSlider::SliderAttachment attachment (processor.state, "paramNowhere", knob);

    EXPECT_EQ (knob.getParameter(), nullptr);
    EXPECT_EQ (knob.getRange(), juce::Range<double> (-5.0, 7.0));
    EXPECT_EQ (knob.getValue(), 2.0);
}

// A value set outside a drag (a reset, a step, a typed value) is one whole gesture.
TEST (QVTSliderAttachment, ChangeOutsideADragIsOneGesture)
{
    ControlsProcessor processor;
    juce::QVTSlider knob;
    juce::QVTSlider::SliderAttachment attachment (processor.state, "paramMix", knob);
    HostRecorder host (processor, processor.parameter ("paramMix"));

    knob.setValue (40.0, juce::sendNotificationAsync);
    ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return processor.plain ("paramMix") == 40.0f; }));
    EXPECT_EQ (host.events, (juce::StringArray { "begin", "change", "end" }));
}
