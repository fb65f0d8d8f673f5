/*
 * Drives the plug-in's editor through an EditorRig and checks what reaches the host, the
 * preferences, the launcher and the view. Every test builds its own rig, sets up parameters where
 * it needs them, opens the editor and then chooses menu entries, sends mouse events or writes
 * parameters as a host would. Much of the reaction arrives through the message queue, so tests
 * pump it with dispatchUntil or settle before they judge the result. A HostRecorder is attached
 * after the set-up writes, so its list holds what followed them. Checks that something happens
 * once settle first, to give a surplus event time to show.
 */
#include "EditorRig.h"

#include <platform/PlatformFolders.h>
#include <support/BuiltManuals.h>

#include <gtest/gtest.h>

#include <thread>

namespace halcyra::test
{
namespace
{
    // What the view's image-drawn controls hold for mode m, by image key.
    void expectModeImages (EditorRig& rig, int m)
    {
        auto& view = rig.view();
        auto& images = rig.images();
        // Comparing two juce::Image objects tests whether they share the same pixel data, not
        // whether the pixels look alike. A control passes just if it holds the very image that the
        // store returns for the key.
        auto holds = [&images] (const juce::Image& image, int key) { return image == images.getImage (key); };

        // Keys of one image family are consecutive by mode, so adding m to the base key picks the
        // variant: mode 2 of the large arc is arcLarge + 2.
        EXPECT_TRUE (holds (view.dryWetKnob.slider.lookAndFeel.filmstrip, ImageKey::arcDryWet + m));
        for (auto* knob : { &view.decayKnob, &view.sizeKnob, &view.predelayKnob, &view.dampingKnob, &view.fxModeKnob,
                            &view.fxDepthKnob, &view.fxRateKnob, &view.distortionKnob })
            EXPECT_TRUE (holds (knob->slider.lookAndFeel.filmstrip, ImageKey::arcLarge + m)) << m;
        for (auto* knob : { &view.lowEqFrequencyKnob, &view.midEqFrequencyKnob, &view.highEqFrequencyKnob, &view.hpKnob,
                            &view.lpKnob, &view.widthKnob })
            EXPECT_TRUE (holds (knob->slider.lookAndFeel.filmstrip, ImageKey::arcSmall + m)) << m;
        for (auto* knob : { &view.inKnob, &view.outKnob, &view.lowEqGainKnob, &view.midEqGainKnob, &view.highEqGainKnob })
            EXPECT_TRUE (holds (knob->slider.lookAndFeel.filmstrip, ImageKey::arcCentre + m)) << m;
        // The post toggles are checked by their off image because each shares a parameter with its
        // pre toggle and is lit when that parameter is 0.
        for (auto* lit : { &view.mixLockToggle.lookAndFeel.onImage, &view.fxPreToggle.lookAndFeel.onImage,
                           &view.fxPostToggle.lookAndFeel.offImage, &view.filterPreToggle.lookAndFeel.onImage,
                           &view.filterPostToggle.lookAndFeel.offImage })
            EXPECT_TRUE (holds (*lit, ImageKey::glow + m)) << m;
        EXPECT_TRUE (holds (view.titleDivider.getImage(), ImageKey::divider + m)) << m;
    }

    TEST (HalcyraEditorEvents, EveryOpeningAppliesTheCurrentSizeOnce)
    {
        EditorRig rig;
        rig.hostSetsPlain ("GlobalUISize", 1.0f);
        HostRecorder host (*rig.processor, rig.parameter ("GlobalUISize"));
        auto& preferences = rig.processor->getPluginCore().getPreferenceManager();
        // A value the editor would not write itself, so the wait below can tell that the
        // preference was stored anew and not left from earlier.
        preferences.setPreference ("GlobalUISize", "none yet");

        rig.open();
        ASSERT_TRUE (dispatchUntil ([&] { return preferences.getPreference ("GlobalUISize", {}) == "Medium"; }));
        EditorRig::settle();
        // A lone "change", without begin or end, means the size was set once and not as a user's
        // gesture.
        EXPECT_EQ (host.events, juce::StringArray ("change"));
        EXPECT_EQ (rig.plain ("GlobalUISize"), 1.0f);
        // Size 1 is Medium. Small is 903 x 592 and Large 1204 x 790.
        EXPECT_EQ (rig.editor->getBounds(), juce::Rectangle<int> (1053, 691));
    }

    TEST (HalcyraEditorEvents, ChoosingASizeResizesStoresAndSetsItWithoutAGesture)
    {
        EditorRig rig;
        auto& editor = rig.open();
        auto& view = editor.mainView;
        HostRecorder host (*rig.processor, rig.parameter ("GlobalUISize"));

        // Opens the real list and answers its dialog, where the later choice of Large goes through
        // the rig's shortcut.
        const auto& request = rig.openList (view.sizeMenu);
        EXPECT_EQ (request.kind, brivane::platform::DialogKind::menu);
        rig.dialogs.chooseMenuItem (2);
        ASSERT_TRUE (dispatchUntil ([&] { return editor.getWidth() == 1053; }));
        EditorRig::settle();

        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (1053, 691));
        // The view keeps its full 1204 x 790 layout while the editor around it shrinks, so it is
        // shown scaled: 1204 x 0.875 = 1053.5 and 790 x 0.875 = 691.25, cut to 1053 x 691.
        // Positions inside the view therefore do not depend on the chosen size.
        EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (1204, 790));
        EXPECT_EQ (rig.processor->getPluginCore().getPreferenceManager().getPreference ("GlobalUISize", {}), "Medium");
        EXPECT_EQ (rig.plain ("GlobalUISize"), 1.0f);
        // Menu ids start at 1 and parameter values at 0, so Medium is id 2 and value 1.
        EXPECT_EQ (view.sizeMenu.getSelectedId(), 2);
        EXPECT_EQ (view.sizeMenu.getText(), "Medium");
        EXPECT_EQ (host.events, juce::StringArray ("change"));

        rig.choose (view.sizeMenu, 3);
        ASSERT_TRUE (dispatchUntil ([&] { return editor.getWidth() == 1204; }));
        EXPECT_EQ (editor.getHeight(), 790);
    }

    // After a click a combo box would keep the keyboard focus, and JUCE steps a focused
    // combo box through all its items on the arrow keys: they revealed the manual and
    // showed the about box.
    TEST (HalcyraEditorEvents, ArrowKeysAfterAClickOnTheSizeMenuRunNothing)
    {
        BRIVANE_REQUIRE_DISPLAY();
        EditorRig rig;
        auto& view = rig.open().mainView;
        rig.showInWindow();
        auto& menu = view.sizeMenu;
        const auto selected = menu.getSelectedId();

        rig.mouse.click (menu);
        ASSERT_TRUE (dispatchUntil ([&] { return rig.dialogs.hasPending(); }));
        // Closes the list without a choice, which leaves the selection alone and the box in the
        // state where it might hold the focus.
        rig.dialogs.dismiss();
        EditorRig::settle();

        // Five steps down are more than the sizes can absorb, so a box that reacted would land on
        // entries that run an action. The step up covers the other direction.
        for (const int key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey,
                               juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::upKey })
        {
            rig.mouse.pressKey (menu, juce::KeyPress (key));
            // Settling after every key lets an asynchronous selection change run, so an action
            // caused by any of the keys is caught.
            EditorRig::settle();
        }

        EXPECT_TRUE (rig.launcher.calls.empty());
        EXPECT_FALSE (view.aboutSplash.isVisible());
        EXPECT_EQ (menu.getSelectedId(), selected);
        rig.mouse.leave();
    }

    TEST (HalcyraEditorEvents, TheManualIsRevealedAndTheMenuReturnsToTheSize)
    {
        EditorRig rig;
        auto& view = rig.open().mainView;
        HostRecorder host (*rig.processor, rig.parameter ("GlobalUISize"));

        rig.choose (view.sizeMenu, Halcyra_Editor::manualId);
        // The manual is an action, not a size, so the menu must not stay on its entry; id 1 is
        // Small, the current size.
        ASSERT_TRUE (dispatchUntil ([&] { return view.sizeMenu.getSelectedId() == 1; }));
        // The reselection brings one more pass, which applies the current size again.
        ASSERT_TRUE (dispatchUntil ([&] { return host.count ("change") == 1; }));
        EditorRig::settle();

        // The path is put together independently of the editor, from the platform's user data
        // folder down to the PDF.
        const auto manual = brivane::platform::userDataFolder().getChildFile ("doc/Brivane/Brivane Halcyra Velk/Brivane Halcyra Velk Manual.pdf");
        ASSERT_EQ (rig.launcher.calls.size(), 1u);
        // The launcher records the request instead of carrying it out, so the action and target
        // can be compared without opening a window.
        EXPECT_EQ (rig.launcher.calls[0].action, RecordingLauncher::Action::reveal);
        EXPECT_EQ (rig.launcher.calls[0].target, manual.getFullPathName());
        EXPECT_EQ (view.sizeMenu.getText(), "Small");
        EXPECT_EQ (host.count ("change"), 1);
        EXPECT_EQ (rig.editor->getBounds(), juce::Rectangle<int> (903, 592));
    }

    TEST (HalcyraEditorEvents, OpenManualShowsTheFolderOfTheInstalledManual)
    {
        EditorRig rig;
        // Puts a manual in place before the editor is asked for it, so this test covers the
        // installed file where the previous one compares just the path.
        brivane::test::installBuiltManual ("Brivane Halcyra Velk");
        auto& view = rig.open().mainView;

        rig.choose (view.sizeMenu, Halcyra_Editor::manualId);
        EXPECT_TRUE (brivane::test::revealedTheInstalledManual (rig.launcher, "Brivane Halcyra Velk"));
        EditorRig::settle();
    }

    TEST (HalcyraEditorEvents, TheVersionEntryShowsTheSplashAndAClickHidesItWithoutReachingTheControls)
    {
        BRIVANE_REQUIRE_DISPLAY();
        EditorRig rig;
        auto& view = rig.open().mainView;
        rig.showInWindow();

        rig.choose (view.sizeMenu, Halcyra_Editor::versionId);
        EXPECT_TRUE (view.aboutSplash.isVisible());
        ASSERT_TRUE (dispatchUntil ([&] { return view.sizeMenu.getSelectedId() == 1; }));
        // The selection passes from the version entry back to the size, and that must not start
        // another menu action on the way.
        EXPECT_TRUE (rig.launcher.calls.empty());

        // Over the FX pre toggle: the click stays on the splash.
        HostRecorder host (*rig.processor, rig.parameter ("HalcyraFXPreReverb"));
        const auto before = rig.plain ("HalcyraFXPreReverb");
        // Sent to the view at the toggle's position and not to the toggle itself, so the component
        // on top at that point gets it. That is what shows whether the splash covers the controls.
        rig.mouse.click (view, rig.centreInView (view.fxPreToggle));
        EditorRig::settle();
        EXPECT_FALSE (view.aboutSplash.isVisible());
        EXPECT_EQ (rig.plain ("HalcyraFXPreReverb"), before);
        // An unchanged value alone could hide two flips; the empty event list rules them out.
        EXPECT_TRUE (host.events.isEmpty());
    }

    TEST (HalcyraEditorEvents, EachLogoClickOpensTheMakersPageOnce)
    {
        BRIVANE_REQUIRE_DISPLAY();
        EditorRig rig;
        auto& view = rig.open().mainView;
        rig.showInWindow();

        // Two clicks show that the button works again after the first and that the calls do not
        // multiply.
        rig.mouse.click (view.logoButton);
        rig.mouse.click (view.logoButton);
        ASSERT_EQ (rig.launcher.calls.size(), 2u);
        for (const auto& call : rig.launcher.calls)
        {
            EXPECT_EQ (call.action, RecordingLauncher::Action::openUrl);
            EXPECT_EQ (call.target, "https://brivane.example");
        }
    }

    TEST (HalcyraEditorEvents, ChoosingAModeWritesItOnceAndSwitchesEveryImage)
    {
        EditorRig rig;
        auto& view = rig.open().mainView;
        // Establishes the images of mode 0 first, so the later check proves a switch and not a
        // state that was there from the start.
        expectModeImages (rig, 0);
        HostRecorder host (*rig.processor, rig.parameter ("HalcyraMode"));

        // Menu id 3 stands for mode 2, as ids are one above the parameter value.
        rig.choose (view.modeSelector, 3);
        EditorRig::settle();
        EXPECT_EQ (host.events, juce::StringArray ("change"));
        // The host sees the normalised value: mode 2 is the top of the range and so arrives as
        // 1.0, while plain() below gives 2.
        EXPECT_EQ (host.values, std::vector<float> { 1.0f });
        EXPECT_EQ (rig.plain ("HalcyraMode"), 2.0f);
        EXPECT_EQ (view.modeSelector.getText(), "Spring 1");
        expectModeImages (rig, 2);
    }

    TEST (HalcyraEditorEvents, TheViewOpensOnTheStoredModeWithoutWritingIt)
    {
        EditorRig rig;
        rig.hostSetsPlain ("HalcyraMode", 1.0f);
        // Attached after the host's own write but before the editor opens, so a write made by the
        // opening view would be recorded.
        HostRecorder host (*rig.processor, rig.parameter ("HalcyraMode"));
        auto& view = rig.open().mainView;
        EditorRig::settle();
        EXPECT_EQ (view.modeSelector.getText(), "Hall Long");
        EXPECT_TRUE (host.events.isEmpty());
        expectModeImages (rig, 1);
    }

    TEST (HalcyraEditorEvents, AModeWrittenOnAnotherThreadShowsAtTheNextTickWithTheLastValue)
    {
        EditorRig rig;
        rig.hostSetsPlain ("HalcyraMode", 2.0f);
        auto& view = rig.open().mainView;

        // Writes mode 0 and then mode 1 while the view shows mode 2. The intermediate 0 must not
        // be what the view settles on.
        std::thread automation ([&rig] {
            rig.hostSetsPlain ("HalcyraMode", 0.0f);
            rig.hostSetsPlain ("HalcyraMode", 1.0f);
        });
        // Both writes are finished after the join, yet this thread has dispatched no messages
        // since, so the view has had no chance to follow.
        automation.join();

        // Nothing of the view changed on that thread.
        EXPECT_EQ (view.modeSelector.getText(), "Spring 1");
        expectModeImages (rig, 2);

        ASSERT_TRUE (dispatchUntil ([&] { return view.modeSelector.getText() == "Hall Long"; }));
        // Checked without another settle, so the images must change in the same step as the text.
        expectModeImages (rig, 1);
    }

    TEST (HalcyraEditorEvents, AModeWrittenAfterTheViewHasGoneTouchesNothing)
    {
        EditorRig rig;
        rig.open();
        rig.close();

        // One write from another thread and then one from this thread, both without a view, cover
        // the two ways a notification could still reach a closed editor.
        std::thread automation ([&rig] { rig.hostSetsPlain ("HalcyraMode", 2.0f); });
        automation.join();
        rig.hostSetsPlain ("HalcyraMode", 1.0f);
        // Two hop intervals give a timer or message left over from the closed view time to run and
        // do its damage here, inside the test.
        dispatchMessagesFor (2 * brivane::platform::hopIntervalMs);
        EXPECT_EQ (rig.plain ("HalcyraMode"), 1.0f);

        // A new view opens on the last value.
        auto& view = rig.open().mainView;
        EXPECT_EQ (view.modeSelector.getText(), "Hall Long");
    }

    TEST (HalcyraEditorEvents, APlacementPairGlowsByItsParameterAndEitherDotFlipsItAsOneGesture)
    {
        BRIVANE_REQUIRE_DISPLAY();
        EditorRig rig;
        auto& view = rig.open().mainView;
        rig.showInWindow();

        // Each pair is one parameter with two toggles, both able to flip it. The members are
        // references to the view's own buttons, so the table is valid while this editor is open.
        const struct
        {
            const char* parameterId;
            brivane::Brivane_ToggleButton& pre;
            brivane::Brivane_ToggleButton& post;
        } pairs[] = { { "HalcyraFXPreReverb", view.fxPreToggle, view.fxPostToggle },
                      { "HalcyraFilterPreReverb", view.filterPreToggle, view.filterPostToggle } };

        const auto& lit = rig.images().getImage (ImageKey::glow);
        const auto& unlit = rig.images().getImage (ImageKey::glowOff);
        for (const auto& pair : pairs)
        {
            for (const float on : { 1.0f, 0.0f })
            {
                rig.hostSetsPlain (pair.parameterId, on);
                const auto picture = snapshot (view);
                // The glow's centre is the lit dot; the unlit image is clear, so the
                // background's dark lens shows.
                const auto litColour = lit.getPixelAt (22, 22);
                const auto background = rig.images().getImage (ImageKey::background);
                for (auto* toggle : { &pair.pre, &pair.post })
                {
                    // The pre dot glows at 1 and the post dot at 0. For post at 0 both sides are
                    // false, so the comparison is true and it should glow; for post at 1 it is
                    // false == true and the dot is dark.
                    const bool glows = (toggle == &pair.pre) == (on > 0.5f);
                    // Picks the image the button draws in its present state. For a post toggle the
                    // lit image is the off image, so the state alone does not tell whether the dot
                    // glows.
                    const auto& drawn = toggle->getToggleState() ? toggle->lookAndFeel.onImage : toggle->lookAndFeel.offImage;
                    EXPECT_TRUE (drawn == (glows ? lit : unlit)) << pair.parameterId << " " << on;
                    const auto centre = rig.centreInView (*toggle).toInt();
                    // An unlit dot is transparent there, so the expected colour is the
                    // background's own pixel. This works because the snapshot and the background
                    // image share the view's coordinates.
                    const auto expected = glows ? litColour : background.getPixelAt (centre.x, centre.y);
                    EXPECT_COLOUR (picture.getPixelAt (centre.x, centre.y), expected);
                }
            }

            for (auto* toggle : { &pair.pre, &pair.post })
            {
                // A new recorder for each click keeps the events of the two toggles apart.
                HostRecorder host (*rig.processor, rig.parameter (pair.parameterId));
                const auto before = rig.plain (pair.parameterId);
                rig.mouse.click (*toggle);
                EditorRig::settle();
                EXPECT_EQ (host.events.joinIntoString (","), "begin,change,end") << pair.parameterId;
                // The last host write left the parameter at 0, so the pre click takes it to 1 and
                // the post click back to 0: either dot flips the value and neither stands for a
                // fixed one.
                EXPECT_EQ (rig.plain (pair.parameterId), 1.0f - before) << pair.parameterId;
            }
        }
    }

    TEST (HalcyraEditorEvents, ShiftOverAnEqualiserGroupShowsItsFrequencyKnobUntilThePointerLeaves)
    {
        BRIVANE_REQUIRE_DISPLAY();
        EditorRig rig;
        auto& view = rig.open().mainView;
        rig.showInWindow();
        const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
        auto& gain = view.lowEqGainKnob;
        auto& frequency = view.lowEqFrequencyKnob;

        // The pointer goes to the centre of the gain knob, the visible one of the two until Shift
        // is held over the group.
        rig.mouse.move (view, rig.centreInView (gain.slider), shift);
        // JUCE follows the swap under the pointer with moves of its own.
        EditorRig::settle();
        EXPECT_TRUE (frequency.isVisible());
        EXPECT_FALSE (gain.isVisible());

        // Moving on with Shift keeps it; the tooltip line names the knob under the pointer.
        rig.mouse.move (view, rig.centreInView (frequency.slider) + juce::Point<float> (3, 3), shift);
        EditorRig::settle();
        EXPECT_TRUE (frequency.isVisible());
        EXPECT_EQ (view.tooltipViewer.text, kTooltip_LowEQFreq);

        // Without Shift over the group the gain comes back ...
        rig.mouse.move (view, rig.centreInView (frequency.slider));
        EditorRig::settle();
        EXPECT_TRUE (gain.isVisible());
        EXPECT_FALSE (frequency.isVisible());

        // ... and leaving the group shows it too (a move: Shift alone changes nothing).
        rig.mouse.move (view, rig.centreInView (gain.slider) + juce::Point<float> (-3, 2), shift);
        EditorRig::settle();
        // Fatal on purpose: without the swap having taken place again, the checks after leaving
        // the group would pass without proving anything.
        ASSERT_TRUE (frequency.isVisible());
        // An empty spot of the view, with Shift still held, so just the leaving can bring the gain
        // knob back.
        rig.mouse.move (view, { 700.0f, 760.0f }, shift);
        EditorRig::settle();
        EXPECT_TRUE (gain.isVisible());
        EXPECT_FALSE (frequency.isVisible());
    }

    TEST (HalcyraEditorEvents, DecayWritesAtReleaseWhileItsNumberBoxFollowsButFXDepthWritesDuringTheDrag)
    {
        BRIVANE_REQUIRE_DISPLAY();
        EditorRig rig;
        auto& view = rig.open().mainView;
        rig.showInWindow();

        // Decay starts at its maximum: drag down.
        auto& decay = view.decayKnob;
        HostRecorder decayHost (*rig.processor, rig.parameter ("HalcyraImpulseDecay"));
        const auto start = rig.centreInView (decay.slider);
        rig.mouse.press (view, start);
        // The y axis points down, so a positive offset lowers the value. The drag comes in two
        // steps so that a write during the movement would have two chances to show.
        rig.mouse.dragTo (view, start + juce::Point<float> (0, 20));
        rig.mouse.dragTo (view, start + juce::Point<float> (0, 40));
        // Called by hand because the test does not pump the message queue while the button is
        // down, so the timer would not fire by itself.
        decay.timerCallback(); // the unit's display tick
        const auto dragged = (float) decay.slider.getValue();
        auto& parameter = rig.parameter ("HalcyraImpulseDecay");
        // The slider holds plain units and the parameter a normalised value, hence the conversion.
        // The parameter still has its old, higher value while the slider has moved.
        EXPECT_LT (dragged, parameter.convertFrom0to1 (parameter.getValue()));
        // The number box must show the dragged value as the parameter itself would format it,
        // although the parameter does not hold that value yet. 100 is the longest text allowed.
        EXPECT_EQ (decay.numberBox.getText(), parameter.getText (parameter.convertTo0to1 (dragged), 100));
        EXPECT_EQ (decayHost.count ("change"), 0);
        rig.mouse.release (view, start + juce::Point<float> (0, 40));
        EditorRig::settle();
        EXPECT_EQ (decayHost.count ("change"), 1);
        // The released value equals the last dragged one, within the rounding of the trip through
        // the normalised range.
        EXPECT_NEAR (rig.plain ("HalcyraImpulseDecay"), dragged, 1e-4f);

        auto& depth = view.fxDepthKnob;
        HostRecorder depthHost (*rig.processor, rig.parameter ("HalcyraFXDepth"));
        const auto from = rig.centreInView (depth.slider);
        rig.mouse.press (view, from);
        // Drags upwards, as this knob has to end above 0. Each of the two steps should reach the
        // host before the button is released.
        rig.mouse.dragTo (view, from - juce::Point<float> (0, 20));
        rig.mouse.dragTo (view, from - juce::Point<float> (0, 40));
        EXPECT_GE (depthHost.count ("change"), 2);
        rig.mouse.release (view, from - juce::Point<float> (0, 40));
        EXPECT_GT (rig.plain ("HalcyraFXDepth"), 0.0f);
    }

    TEST (HalcyraEditorEvents, TheTooltipLineNamesTheControlUnderThePointer)
    {
        BRIVANE_REQUIRE_DISPLAY();
        EditorRig rig;
        auto& view = rig.open().mainView;
        rig.showInWindow();

        // shift marks the frequency knobs, which stay hidden behind their gain knob until the
        // pointer is over the group with Shift held.
        const struct
        {
            juce::Component& target;
            const juce::String& text;
            bool shift;
        } cases[] = {
            { view.mixLockToggle, kTooltip_MixLock, false },
            { view.dryWetKnob.slider, kTooltip_DryWet, false },
            { view.decayKnob.slider, kTooltip_Decay, false },
            { view.sizeKnob.slider, kTooltip_Size, false },
            { view.predelayKnob.slider, kTooltip_Predelay, false },
            { view.dampingKnob.slider, kTooltip_Damping, false },
            { view.fxPreToggle, kTooltip_FXPre, false },
            { view.fxPostToggle, kTooltip_FXPost, false },
            { view.fxModeKnob.slider, kTooltip_FXMode, false },
            { view.fxRateKnob.slider, kTooltip_FXRate, false },
            { view.fxDepthKnob.slider, kTooltip_FXDepth, false },
            { view.distortionKnob.slider, kTooltip_Distortion, false },
            { view.modeSelector, kTooltip_Mode, false },
            { view.inKnob.slider, kTooltip_In, false },
            { view.outKnob.slider, kTooltip_Out, false },
            { view.lowEqGainKnob.slider, kTooltip_LowEQGain, false },
            { view.lowEqFrequencyKnob.slider, kTooltip_LowEQFreq, true },
            { view.midEqGainKnob.slider, kTooltip_MidEQGain, false },
            { view.midEqFrequencyKnob.slider, kTooltip_MidEQFreq, true },
            { view.highEqGainKnob.slider, kTooltip_HighEQGain, false },
            { view.highEqFrequencyKnob.slider, kTooltip_HighEQFreq, true },
            { view.filterPreToggle, kTooltip_FilterPre, false },
            { view.filterPostToggle, kTooltip_FilterPost, false },
            { view.hpKnob.slider, kTooltip_HP, false },
            { view.lpKnob.slider, kTooltip_LP, false },
            { view.widthKnob.slider, kTooltip_Width, false },
        };

        for (const auto& c : cases)
        {
            // Off the controls first, so each case starts from an empty line.
            rig.mouse.move (view, { 700.0f, 760.0f });
            EditorRig::settle();
            // If the old text stayed, a case could pass on what the previous control left behind.
            EXPECT_TRUE (view.tooltipViewer.text.isEmpty());

            const juce::ModifierKeys keys (c.shift ? juce::ModifierKeys::shiftModifier : 0);
            // With Shift the move swaps in the frequency knob, and JUCE's follow-up move enters it.
            rig.mouse.move (view, rig.centreInView (c.target), keys);
            // Needed for the Shift cases above all: the tooltip of the frequency knob comes with
            // the follow-up move, which is still in the queue here.
            EditorRig::settle();
            EXPECT_EQ (view.tooltipViewer.text, c.text);
        }

        // The texts themselves, verbatim (Decay's has no full stop).
        EXPECT_EQ (kTooltip_Decay, "Sets the decay length of the reverb");
        EXPECT_EQ (kTooltip_FXMode, "Selects between 4 modulation types.");
        EXPECT_EQ (kTooltip_Damping, "Negative values darken the reverb, while positive values brighten it.");
    }

    TEST (HalcyraEditorEvents, WithTwoWindowsOpenClosingEitherLeavesTheOtherWorking)
    {
        BRIVANE_REQUIRE_DISPLAY();
        for (const bool closeFirst : { true, false })
        {
            // Both rigs are created anew for each order, so the second round does not inherit
            // anything from the editors of the first.
            EditorRig first, second;
            first.open();
            first.showInWindow();
            second.open();
            second.showInWindow();
            auto& closing = closeFirst ? first : second;
            auto& staying = closeFirst ? second : first;
            // A preset listing that finished between the two snapshots would change the picture
            // and be mistaken for an effect of closing.
            staying.waitForPresetListing();

            // Taken with both editors open; the picture after closing must match it pixel for
            // pixel, which would reveal images or fonts lost with the other editor.
            const auto before = snapshot (*staying.editor);
            closing.close();
            EditorRig::settle();
            const auto after = snapshot (*staying.editor);
            // Equal bounds are required before the loops, because they use the same coordinates in
            // both pictures.
            ASSERT_EQ (after.getBounds(), before.getBounds());
            int differing = 0;
            for (int y = 0; y < after.getHeight(); ++y)
                for (int x = 0; x < after.getWidth(); ++x)
                    differing += after.getPixelAt (x, y) == before.getPixelAt (x, y) ? 0 : 1;
            EXPECT_EQ (differing, 0) << closeFirst;

            auto& view = staying.view();
            const auto mixLock = staying.plain ("GlobalMixLock");
            // Beyond the look, the remaining editor must still react: the click has to reach its
            // parameter, and the size change after it has to pass through the message queue.
            staying.mouse.click (view.mixLockToggle);
            EditorRig::settle();
            EXPECT_EQ (staying.plain ("GlobalMixLock"), 1.0f - mixLock) << closeFirst;

            // What choosing "Large" in the list does.
            view.sizeMenu.setSelectedId (3, juce::sendNotificationSync);
            EXPECT_TRUE (dispatchUntil ([&] { return staying.editor->getWidth() == 1204; })) << closeFirst;
        }
    }
}
}
