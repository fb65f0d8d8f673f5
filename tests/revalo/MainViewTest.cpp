/*
 * Checks the main view of an opened editor: the place and order of its children, their setup, how
 * they follow and write parameters, and the help line. A parameter set on the message thread has
 * to show at once, while one set from another thread shows after the message loop has run, so
 * those tests join the thread and then wait with dispatchUntil. The tests that move a mouse need a
 * display and open the editor at the size where view pixels equal screen pixels. What a click
 * writes is read from a listener on the parameter, as a host would hear it.
 */
#include "EditorHarness.h"

#include <products/revalo/RevaloParameterIds.h>
#include <products/revalo/editor/RevaloLayout.h>
#include <framework/qvt/controls/QVTEditorFont.h>
#include <framework/qvt/controls/QVTImageLoader.h>
#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

#include <thread>

using namespace revalo::test;
using brivane::test::GuiDriver;
using brivane::test::TestWindow;

namespace
{
    // Every value a parameter takes, as the host is told of it.
    struct ValueRecorder : juce::AudioProcessorParameter::Listener
    {
        // Registers its own address with the parameter, so a recorder has to stay where it was
        // made and go before the parameter does.
        explicit ValueRecorder (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ValueRecorder() override { parameter.removeListener (this); }

        // Runs on the thread that sets the value and turns 0..1 back into plain units: for Loop
        // with its nine choices, 0.75 is recorded as 6. The list has no lock, so a test joins its
        // host thread before reading it.
        void parameterValueChanged (int, float normalised) override { plain.push_back (parameter.convertFrom0to1 (normalised)); }
        // The interface demands this one, but the tests look at values alone.
        void parameterGestureChanged (int, bool) override {}

        juce::RangedAudioParameter& parameter;
        // Plain values in order of arrival, repeats included, so a needless second write shows up
        // as an extra entry.
        std::vector<float> plain;
    };

    // Adds shorthand for parameters and for the two button groups to the editor fixture.
    class MainView : public EditorFixture
    {
    protected:
        // The editor at "Large", where the view's pixels are the screen's.
        std::unique_ptr<Editor> openLarge()
        {
            // Written to the file before open(), so that the new editor finds this size when it
            // starts.
            QVTPluginSettings settings;
            settings.setGuiSize (3);
            settings.writeToFile();
            return open();
        }

        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            // getParameter() returns null for an unknown id, so pass only ids the processor has
            // declared.
            return *processor->parameters.getParameter (id);
        }

        // Returns the index of every button that is on, not just the first. Comparing with { 5 }
        // therefore also fails when two buttons are on, or none, which gives an empty list.
        static std::vector<int> selected (const juce::QVTImageButtonWithText* buttons, int numButtons)
        {
            std::vector<int> on;
            for (int i = 0; i < numButtons; ++i)
                if (buttons[i].getToggleState())
                    on.push_back (i);
            return on;
        }
        // The counts 9 and 3 have to match the groups, since a bare pointer carries no size.
        std::vector<int> loopSelection (Editor& e) { return selected (e.mainView.loopButtons.data(), 9); }
        std::vector<int> modeSelection (Editor& e) { return selected (e.mainView.modeButtons.data(), 3); }
    };

    using Rect = juce::Rectangle<int>;
}

TEST_F (MainView, EveryChildSitsAtItsDesignRectangleAndScalesByTheTwoRules)
{
    auto editor = open();
    auto& view = editor->mainView;
    namespace layout = revalo::layout;

    // Pairs each child with its rectangle at scale 1. sizeSelector is a pointer in the view
    // already, so it is listed without an address-of.
    const std::pair<juce::Component*, Rect> design[] {
        { &view.backgroundImage, { 0, 0, 870, 615 } },
        { &view.makerLogoButton, layout::makerLogo },   { &view.productLogo, layout::productLogo },
        { &view.overlayImage, layout::overlay },        { &view.sizeButton, layout::sizeButton },
        { &view.manualButton, layout::manualButton },   { view.sizeSelector, layout::sizeSelector },
        { &view.fadeInKnob, layout::fadeInKnob },       { &view.fadeOutKnob, layout::fadeOutKnob },
        { &view.smoothKnob, layout::smoothKnob },       { &view.mixKnob, layout::mixKnob },
        { &view.fadeInCaption, layout::fadeInCaption }, { &view.fadeInMinLabel, layout::fadeInMinLabel },
        { &view.fadeInMaxLabel, layout::fadeInMaxLabel }, { &view.fadeOutCaption, layout::fadeOutCaption },
        { &view.fadeOutMinLabel, layout::fadeOutMinLabel }, { &view.fadeOutMaxLabel, layout::fadeOutMaxLabel },
        { &view.smoothCaption, layout::smoothCaption }, { &view.mixCaption, layout::mixCaption },
        { &view.bandSlider, layout::bandSlider },       { &view.bandCaption, layout::bandCaption },
        { &view.lowCutLabel, layout::lowCutLabel },     { &view.highCutLabel, layout::highCutLabel },
        { &view.loopCaption, layout::loopCaption },     { &view.modeCaption, layout::modeCaption },
        { &view.visualiser, layout::visualiser },       { &view.powerButton, layout::powerButton },
        { &view.bandSoloButton, layout::bandSoloButton }, { &view.hintLabel, layout::hintLabel },
    };
    for (const auto& [child, bounds] : design)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName() << " " << child->getDescription();
    // A few rectangles are also written out as numbers, because the loop above would still pass if
    // a layout constant itself were changed by mistake.
    EXPECT_EQ (view.fadeInKnob.getBounds(), Rect (87, 237, 85, 85));
    EXPECT_EQ (view.visualiser.getBounds(), Rect (210, 210, 450, 165));
    EXPECT_EQ (view.loopButtons[8].getBounds(), Rect (641, 119, 202, 179));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (view.loopButtons[(size_t) i].getBounds(), layout::loopButton (i)) << i;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (view.modeButtons[(size_t) i].getBounds(), layout::modeButton (i)) << i;

    // Rule A (enclosing) for the controls, rule B (rounded) for the size selector.
    view.componentScale = 0.8f;
    // Setting the scale moves nothing by itself, so the layout is run by hand. Enclosing rounds
    // the near edges down and the far edges up: the Fade In knob's left edge 87 x 0.8 = 69.6
    // becomes 69 and its right edge 172 x 0.8 = 137.6 becomes 138, so it is 69 wide. Rounding
    // position and width separately would give 70 and 68.
    view.resized();
    EXPECT_EQ (view.fadeInKnob.getBounds(), Rect (69, 189, 69, 69));
    EXPECT_EQ (view.loopButtons[0].getBounds(), Rect (21, 95, 163, 144));
    // Here each edge lands on a whole pixel, such as 210 x 0.8 = 168 and 660 x 0.8 = 528, so the
    // scaled size is exact.
    EXPECT_EQ (view.visualiser.getBounds(), Rect (168, 168, 360, 132));
    EXPECT_EQ (view.powerButton.getBounds(), Rect (329, 271, 33, 33));
    EXPECT_EQ (view.bandSoloButton.getBounds(), Rect (366, 406, 11, 10));
    EXPECT_EQ (view.sizeSelector->getBounds(), Rect (640, 10, 160, 19));
    EXPECT_EQ (view.backgroundImage.getBounds(), Rect (0, 0, 696, 492));

    // Without a size selector the layout leaves it alone.
    auto* selector = view.sizeSelector;
    // The component itself lives on through the local pointer, which lets the test see that its
    // bounds stay untouched.
    view.sizeSelector = nullptr;
    view.componentScale = 1.0f;
    view.resized();
    // These are still the bounds from scale 0.8, although everything else is laid out at 1 again.
    EXPECT_EQ (selector->getBounds(), Rect (640, 10, 160, 19));
    EXPECT_EQ (view.fadeInKnob.getBounds(), layout::fadeInKnob);
    // Gives the view its selector back before the editor is torn down.
    view.sizeSelector = selector;
}

TEST_F (MainView, ChildrenAreAddedInDrawingOrder)
{
    auto editor = open();
    auto& v = editor->mainView;

    // Listed from back to front: JUCE paints children by rising index, so a later one covers an
    // earlier one where they overlap.
    std::vector<juce::Component*> order { &v.backgroundImage, &v.overlayImage, &v.fadeInKnob, &v.fadeOutKnob,
                                          &v.smoothKnob, &v.mixKnob, &v.bandSlider, &v.visualiser, &v.powerButton,
                                          &v.bandSoloButton, &v.fadeInCaption, &v.fadeInMinLabel, &v.fadeInMaxLabel,
                                          &v.fadeOutCaption, &v.fadeOutMinLabel, &v.fadeOutMaxLabel, &v.loopCaption,
                                          &v.modeCaption, &v.bandCaption, &v.lowCutLabel, &v.highCutLabel,
                                          &v.smoothCaption, &v.mixCaption };
    for (auto& b : v.loopButtons) order.push_back (&b);
    for (auto& b : v.modeButtons) order.push_back (&b);
    // The casts give the list a single element type, which an initializer list needs to be deduced
    // in a range-for.
    for (auto* c : { (juce::Component*) &v.hintLabel, (juce::Component*) &v.makerLogoButton,
                     (juce::Component*) &v.productLogo, (juce::Component*) &v.sizeButton,
                     (juce::Component*) &v.manualButton, v.sizeSelector })
        order.push_back (c);

    // Each index has to be higher than the one before, though other children may stand between. A
    // component that is no child of the view gives -1 and fails as well, even in first place,
    // because -1 is not greater than -1.
    int previous = -1;
    for (auto* child : order)
    {
        const auto index = v.getIndexOfChildComponent (child);
        EXPECT_GT (index, previous) << child->getName() << " " << child->getDescription();
        previous = index;
    }
    // The last index is the topmost child, so nothing in the view can cover the size selector.
    EXPECT_EQ (v.getIndexOfChildComponent (v.sizeSelector), v.getNumChildComponents() - 1);
}

TEST_F (MainView, ControlsAreSetUpAsTheViewWantsThem)
{
    auto editor = open();
    auto& v = editor->mainView;

    // Settings the four knobs share. The popup is parented to the view and placed below the knob,
    // moved up by 3 pixels.
    for (auto* knob : { &v.fadeInKnob, &v.fadeOutKnob, &v.smoothKnob, &v.mixKnob })
    {
        EXPECT_EQ (&knob->getLookAndFeel(), v.knobLookAndFeel.get());
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_TRUE (knob->popupEnabled);
        EXPECT_EQ (knob->parentForPopup, &v);
        EXPECT_EQ (knob->popupOffset, juce::Point<int> (0, -3));
        EXPECT_EQ (knob->popupPlacement, (int) juce::BubbleComponent::below);
        EXPECT_EQ (knob->normalDragSensitivity, 300.0f);
        EXPECT_EQ (knob->findColour (juce::TooltipWindow::textColourId), juce::Colour (0xFF2B2D34));
        // No bubble may be showing while nobody touches the knob.
        EXPECT_EQ (knob->getCurrentPopupDisplay(), nullptr);
        EXPECT_NE (knob->getParameter(), nullptr);
    }
    // Smooth and Mix hold numbers that can be typed in. The fade knobs pick from named choices
    // such as "1/2" and offer no text entry.
    EXPECT_FALSE (v.fadeInKnob.textEntryOnDoubleClick);
    EXPECT_FALSE (v.fadeOutKnob.textEntryOnDoubleClick);
    EXPECT_TRUE (v.smoothKnob.textEntryOnDoubleClick);
    EXPECT_TRUE (v.mixKnob.textEntryOnDoubleClick);
    EXPECT_EQ (v.smoothKnob.textEditor->getWidth(), 80);

    EXPECT_EQ (v.bandSlider.popupOffset, juce::Point<int> (0, 48));
    EXPECT_EQ (v.bandSlider.textEditor->getBounds().getWidth(), 130);
    EXPECT_EQ (v.bandSlider.textEditor->getBounds().getHeight(), 40);
    EXPECT_EQ (v.bandSlider.getSliderStyle(), juce::Slider::TwoValueHorizontal);

    // The bubbles show their text only, in the mono face at 17.
    for (qvt::BubbleLook* look : { (qvt::BubbleLook*) v.knobLookAndFeel.get(), (qvt::BubbleLook*) v.bandSliderLookAndFeel.get() })
    {
        EXPECT_EQ (look->bubbleFillOpacity, 0.0f);
        EXPECT_EQ (look->bubbleOutlineColour.getAlpha(), 0);
        EXPECT_EQ (look->popupFontHeight, 17.0f);
    }
    EXPECT_EQ (v.knobLookAndFeel->getSliderPopupFont (v.mixKnob).getTypefaceName(),
               qvt::editorFont (17.0f).getTypefaceName());

    // The knob strip is registered once, however many views open.
    auto otherProcessor = makeProcessor();
    // Opened while the first editor is still alive, so both views share the one image loader.
    auto second = open (*otherProcessor);
    int strips = 0;
    // Counts the matches instead of stopping at the first, since a second entry with the same name
    // is what the test is after.
    for (auto* entry : juce::QVTImageLoader::getInstance()->entries)
        strips += entry->name == v.knobStripName ? 1 : 0;
    EXPECT_EQ (strips, 1);
    // The frame is as large as the knob's design rectangle, 85 by 85, so at scale 1 it needs no
    // resampling.
    EXPECT_EQ (v.knobLookAndFeel->frameWidth, 85);
    EXPECT_EQ (v.knobLookAndFeel->frameHeight, 85);
}

TEST_F (MainView, KnobsAndSwitchesFollowTheirParametersBothWays)
{
    auto editor = open();
    auto& v = editor->mainView;

    // These run on the message thread, so the checks below follow without any pumping.
    setPlain (kParamMix, 40.0f);
    setPlain (kParamPower, 0.0f);
    setPlain (kParamBandSolo, 1.0f);
    EXPECT_EQ (v.mixKnob.getValue(), 40.0);
    EXPECT_FALSE (v.powerButton.getToggleState());
    EXPECT_TRUE (v.bandSoloButton.getToggleState());

    // Automation from another thread arrives at the next tick of the hop.
    std::thread host ([&] { setPlain (kParamPower, 1.0f); setPlain (kParamSplitLow, 200.0f); });
    // Once joined, both values are in the parameters, but the controls catch up only when the
    // message loop runs.
    host.join();
    // Waits for both controls. The bound of 150 lies between the default of 20 Hz and the 200 Hz
    // written, so it tells the two apart without asking for an exact slider value.
    EXPECT_TRUE (brivane::test::dispatchUntil ([&] { return v.powerButton.getToggleState() && v.bandSlider.getMinValue() > 150.0; }));

    // Starts listening after the automation, so the list holds the click's write alone.
    ValueRecorder power (parameter (kParamPower));
    v.powerButton.triggerClick();
    brivane::test::dispatchPendingMessages();
    // The switch was on, so one click writes a single 0.
    EXPECT_EQ (power.plain, std::vector<float> { 0.0f });
}

//==============================================================================
TEST_F (MainView, TheGroupsShowTheirParametersAtOpeningAndWhileOpen)
{
    // Set before the editor exists, which tests that the buttons read the parameter at opening and
    // not just when it changes.
    setPlain (kParamMode, 2.0f);
    auto editor = open();
    auto& v = editor->mainView;

    // Loop has not been touched, so its default shows: index 5, "1 Bar".
    EXPECT_EQ (loopSelection (*editor), std::vector<int> { 5 });
    EXPECT_EQ (modeSelection (*editor), std::vector<int> { 2 });
    EXPECT_EQ (v.loopButtons[5].textColourOn, juce::Colour (0xFF24252B));
    EXPECT_EQ (v.loopButtons[4].textColourOff, juce::Colour (0xFF6E7385));
    EXPECT_EQ (v.loopButtons[5].text, "1 Bar");
    EXPECT_EQ (v.modeButtons[0].text, "1.5X");

    // Automated from the host's thread: the selection follows at the hop's tick.
    std::thread host ([&] { setPlain (kParamLoop, 3.0f); setPlain (kParamLoop, 6.0f); });
    host.join();
    // Two values were written in a row. The view may skip the first, but it has to settle on 6
    // with no other button left on.
    EXPECT_TRUE (brivane::test::dispatchUntil ([&] { return loopSelection (*editor) == std::vector<int> { 6 }; }));

    // A state restore on the message thread shows at once.
    setPlain (kParamMode, 0.0f);
    // No pumping comes before this check, so a view that always waited for the tick would fail
    // here.
    EXPECT_EQ (modeSelection (*editor), std::vector<int> { 0 });
}

// Asks hitTest() directly, so no window or display is needed. Each area is probed at two inclusive
// corners and then one pixel outside its sides, as with x 63 and 142 around the interval's 64 ..
// 141.
TEST_F (MainView, InsetHitAreasOfTheGroups)
{
    auto editor = open();
    auto& loop = editor->mainView.loopButtons[6];
    auto& mode = editor->mainView.modeButtons[1];

    // Interval: x 64 .. 141, y 1 .. 43; mode: x 46 .. 146, y 1 .. 44.
    const struct { juce::Button* button; int x, y; bool hit; } cases[] {
        { &loop, 64, 1, true },   { &loop, 141, 43, true }, { &loop, 63, 20, false }, { &loop, 142, 20, false },
        { &loop, 100, 0, false }, { &loop, 100, 44, false }, { &loop, 100, 100, false },
        { &mode, 46, 1, true },   { &mode, 146, 44, true }, { &mode, 45, 20, false }, { &mode, 147, 20, false },
        { &mode, 96, 45, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.button->hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
}

// Choosing a button turns another one off. These clicks prove that the button going off writes
// nothing and that one click makes one write.
TEST_F (MainView, AClickWritesOnlyTheIndexOfTheButtonThatEndsUpOn)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = openLarge();
    TestWindow window (*editor);
    GuiDriver mouse;
    auto& v = editor->mainView;

    // Listening begins once the editor is open, so anything written during opening is not counted.
    ValueRecorder loop (parameter (kParamLoop));
    ValueRecorder mode (parameter (kParamMode));

    // Below the tab the neighbours' images overlap: nothing takes the click.
    mouse.click (v.loopButtons[6], { 100.0f, 100.0f });
    EXPECT_TRUE (loop.plain.empty());

    // The height of 20 lies within the tab, whose hit area runs from y 1 to 43, unlike the 100
    // used above.
    mouse.click (v.loopButtons[6], { 100.0f, 20.0f });
    EXPECT_EQ (loop.plain, std::vector<float> { 6.0f });
    EXPECT_EQ (loopSelection (*editor), std::vector<int> { 6 });

    mouse.click (v.modeButtons[1], { 96.0f, 20.0f });
    EXPECT_TRUE (mode.plain.empty()); // "2X" is on already
    mouse.click (v.modeButtons[0], { 96.0f, 20.0f });
    mouse.click (v.modeButtons[1], { 96.0f, 20.0f });
    // One entry for each click that changed the selection. The extra braces' parentheses keep the
    // comma from splitting the macro's arguments.
    EXPECT_EQ (mode.plain, (std::vector<float> { 0.0f, 1.0f }));
    EXPECT_EQ (modeSelection (*editor), std::vector<int> { 1 });

    // Automated 3 then 6 while open; a click on "1/2" then writes 4 and nothing else.
    loop.plain.clear();
    std::thread host ([&] { setPlain (kParamLoop, 3.0f); setPlain (kParamLoop, 6.0f); });
    host.join();
    // The click has to wait until the buttons have caught up, or it would start from the old
    // selection.
    ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return loopSelection (*editor) == std::vector<int> { 6 }; }));
    // The recorder also heard the host's 3 and 6. Dropping them leaves the list to the click.
    loop.plain.clear();
    mouse.click (v.loopButtons[4], { 100.0f, 20.0f });
    EXPECT_EQ (loop.plain, std::vector<float> { 4.0f });
    EXPECT_EQ (loopSelection (*editor), std::vector<int> { 4 });
}

//==============================================================================
TEST_F (MainView, TheHelpLineShowsAControlsTextAfterItsDelay)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = openLarge();
    TestWindow window (*editor);
    GuiDriver mouse;
    auto& v = editor->mainView;
    // The centre in the component's own coordinates, which is what the mouse driver is given
    // together with that component.
    const auto centre = [] (juce::Component& c) { return c.getLocalBounds().toFloat().getCentre(); };

    // Entering a control stores its text in pendingHint and starts the timer. The line itself
    // stays empty until the delay is over.
    mouse.move (v.sizeButton, centre (v.sizeButton));
    EXPECT_EQ (v.hintLabel.getText(), "");
    EXPECT_EQ (v.pendingHint, "Resizes the plugin's GUI window.");
    EXPECT_EQ (v.getTimerInterval(), 1000);
    // Calling the callback by hand stands for the elapsed second, so the test need not sleep.
    v.timerCallback(); // the 1000 ms delay runs out
    EXPECT_EQ (v.hintLabel.getText(), "Resizes the plugin's GUI window.");
    EXPECT_EQ (v.pendingHint, "");
    EXPECT_FALSE (v.isTimerRunning()); // once per entry

    // Knob to knob: the exit empties the line, the second knob starts its own delay.
    mouse.move (v.smoothKnob, centre (v.smoothKnob));
    v.timerCallback();
    EXPECT_EQ (v.hintLabel.getText(), "Applies smoothing to remove clicks or pops due to pitch shifting.");
    // A knob's caption is hidden while the mouse is over the knob and comes back when the mouse
    // leaves, as the move to the Mix knob shows.
    EXPECT_FALSE (v.smoothCaption.isVisible());
    // Goes straight from one knob to the next, so the exit from the first and the entry into the
    // second both happen in this move.
    mouse.move (v.mixKnob, centre (v.mixKnob));
    EXPECT_EQ (v.hintLabel.getText(), "");
    EXPECT_TRUE (v.smoothCaption.isVisible());
    EXPECT_FALSE (v.mixCaption.isVisible());
    EXPECT_EQ (v.pendingHint, "Adjusts the blend between dry and pitched signals.");

    // The band slider hides its caption and the solo switch while the mouse is over it.
    mouse.move (v.bandSlider, centre (v.bandSlider));
    EXPECT_FALSE (v.bandCaption.isVisible());
    EXPECT_FALSE (v.bandSoloButton.isVisible());
    EXPECT_TRUE (v.mixCaption.isVisible());

    // The maker logo has no help text: no delay, an empty line.
    mouse.move (v.makerLogoButton, centre (v.makerLogoButton));
    EXPECT_TRUE (v.bandCaption.isVisible());
    EXPECT_TRUE (v.bandSoloButton.isVisible());
    // Leaving the band slider must also stop the delay it started, or its text would appear later
    // while the mouse is on the logo.
    EXPECT_FALSE (v.isTimerRunning());
    EXPECT_EQ (v.hintLabel.getText(), "");
    // Ends the hover while the window and the editor are still alive.
    mouse.leave();
}

TEST_F (MainView, CaptionsFitTheirLabelsAndKeepTheirCapitalsInside)
{
    auto editor = open();
    auto& v = editor->mainView;

    for (auto* label : { &v.fadeInCaption, &v.fadeInMinLabel, &v.fadeInMaxLabel, &v.fadeOutCaption, &v.fadeOutMinLabel,
                         &v.fadeOutMaxLabel, &v.smoothCaption, &v.mixCaption, &v.bandCaption, &v.lowCutLabel,
                         &v.highCutLabel, &v.loopCaption, &v.modeCaption })
    {
        SCOPED_TRACE (label->getText());
        // The area left for text once the label's border is taken off, which is also the area the
        // text is fitted into below.
        const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        const auto font = label->getFont();
        EXPECT_LE (font.getStringWidthFloat (label->getText()), (float) area.getWidth());
        // A minimum scale of 1 forbids squeezing the letters, so a text wider than its area would
        // be cut short. That is why the width is checked at full size.
        EXPECT_EQ (label->getMinimumHorizontalScale(), 1.0f);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFF2B2D34));

        // The ink of the text as the label lays it out stays inside the label.
        juce::GlyphArrangement glyphs;
        // Takes the same area, justification and scale as the label's own drawing. The line count
        // is the number of whole font heights that fit: an area 20 high with a font 17 high gives
        // 1, and jmax keeps it at 1 when the area is lower than the font.
        glyphs.addFittedText (font, label->getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                              (float) area.getHeight(), label->getJustificationType(),
                              juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                              label->getMinimumHorizontalScale());
        juce::Path ink;
        glyphs.createPath (ink);
        // Compared with the whole label and not with the inner area: ink may reach into the
        // border, but a component's drawing is clipped at its bounds.
        EXPECT_TRUE (label->getLocalBounds().toFloat().contains (ink.getBounds())) << ink.getBounds().toString();
    }
}
