/*
 * Drives the opened editor with simulated pointer and key input and checks what arrives at the
 * parameters, the host, the launcher and the dialogs. The fixture opens the editor first and then
 * puts it in a window, and the tests click at positions given relative to the control. Effects
 * that are posted rather than run at once need the message queue to be worked off before they can
 * be checked, hence the calls to settleMessages and dispatchUntil. One derived fixture swaps the
 * scripted dialogs for the real ones.
 */
#include "EditorRig.h"

#include <support/BuiltManuals.h>

namespace fennrow::test
{
namespace
{
    // The editor in a window at its stored size ("Small"), clicked and pointed at through
    // the window's peer.
    class Interaction : public ::testing::Test
    {
    protected:
        // The argument lets a derived fixture choose the kind of dialogs, while plain tests use
        // the default.
        explicit Interaction (EditorRig::Dialogs dialogs = EditorRig::Dialogs::scripted) : rig (dialogs) {}

        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            rig.open();
            // This must follow open, because the window is built around the editor that open
            // creates.
            rig.showInWindow();
        }

        void TearDown() override
        {
            // Runs while the editor and its window still exist; the rig closes them later, in its
            // destructor.
            input.leave();
            // A failed assertion can leave an alert box up, which would stay modal for the tests
            // after it. The end of its modal state is delivered by message, so the queue is run
            // afterwards.
            if (auto* box = findOnDesktop<juce::AlertWindow>())
                box->exitModalState (0);
            dispatchPendingMessages();
        }

        FennrowEditor& view() { return rig.view(); }
        // The normalised value from 0 to 1, not the parameter's own range.
        float value (const juce::String& id) { return rig.parameter (id).getValue(); }
        // Converts back to the index of the recording. With thirteen entries, 5/12 = 0.41667
        // becomes 5; rounding absorbs the float error.
        int noiseSource() { return juce::roundToInt (rig.parameter ("NoiseNoiseSource").convertFrom0to1 (value ("NoiseNoiseSource"))); }

        EditorRig rig;
        GuiDriver input;
    };

    // After a click a combo box would keep the keyboard focus, and JUCE steps a focused
    // combo box through all its items on the arrow keys: from "Large", one Down ran
    // "Open Manual" (and held down, again and again).
    TEST_F (Interaction, ArrowKeysAfterAClickOnTheSettingsMenuRunNothing)
    {
        brivane::test::installBuiltManual ("Brivane Fennrow");
        // Cleared so that the final check sees just the calls made from here on.
        rig.launcher.calls.clear();
        auto& menu = view().settingsCombo;
        const auto selected = menu.getSelectedId();
        const auto size = rig.parameter ("GlobalUISize").getValue();
        input.click (menu);
        // The list opens through a posted message, so the request has to be waited for. Dismissing
        // it picks nothing, and the selection must stay as it was.
        ASSERT_TRUE (dispatchUntil ([&] { return rig.dialogs->hasPending(); }));
        rig.dialogs->dismiss();
        EditorRig::settleMessages();

        // Four presses down are more than the three sizes in the list, so a combo box that stepped
        // would run past them into the commands.
        for (const int key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey,
                               juce::KeyPress::downKey, juce::KeyPress::upKey })
        {
            input.pressKey (menu, juce::KeyPress (key));
            // Run after each key, so that anything a key press posts has happened before the next
            // one.
            EditorRig::settleMessages();
        }

        EXPECT_TRUE (rig.launcher.calls.empty());
        EXPECT_EQ (menu.getSelectedId(), selected);
        EXPECT_EQ (rig.parameter ("GlobalUISize").getValue(), size);
    }

    TEST_F (Interaction, PointingAtAKnobShowsItsTooltipAndValueAndLeavingClearsThem)
    {
        // The caption and the number box take turns: one is visible at rest, the other while the
        // pointer is on the knob.
        auto& unit = view().saturationDepthKnob;
        EXPECT_TRUE (unit.label.isVisible());
        EXPECT_FALSE (unit.numberBox.isVisible());

        // The slider is 120 by 120, so this is its centre.
        input.move (unit.slider, { 60.0f, 60.0f });
        EXPECT_EQ (view().tooltipViewer.text, "Sets the amount of the saturation effect");
        EXPECT_TRUE (unit.numberBox.isVisible());
        EXPECT_FALSE (unit.label.isVisible());
        EXPECT_EQ (unit.numberBox.getText(), rig.parameter ("SaturationDepth").getCurrentValueAsText());

        // From one control to the next, the line follows.
        input.move (view().chorusModeToggle, { 30.0f, 30.0f });
        EXPECT_EQ (view().tooltipViewer.text, "Switches between slow and fast chorus modes");
        EXPECT_TRUE (unit.label.isVisible());

        input.leave();
        EXPECT_TRUE (view().tooltipViewer.text.isEmpty());
        EXPECT_TRUE (unit.label.isVisible());
        EXPECT_FALSE (unit.numberBox.isVisible());
    }

    TEST_F (Interaction, ImageAndTextTogglesOfAFilterFlipOneParameterAndBothShowIt)
    {
        auto& key = view().preFilterToggle;
        auto& caption = view().preFilterTextToggle;
        ASSERT_EQ (value ("ResamplerPreFilter"), 1.0f);

        // The caption lies over the image from y = 522 to 547 in the view, and the image starts at
        // 499. Here y is 499 + 12 = 511, so the click reaches the image toggle.
        input.click (key, { 30.0f, 12.0f }); // above the caption
        EXPECT_EQ (value ("ResamplerPreFilter"), 0.0f);
        EXPECT_FALSE (key.getToggleState());
        EXPECT_FALSE (caption.getToggleState());

        // The middle of the 85 by 25 caption, where the two toggles overlap; the caption takes the
        // click, and the parameter must flip once, not twice.
        input.click (caption, { 42.0f, 12.0f });
        EXPECT_EQ (value ("ResamplerPreFilter"), 1.0f);
        EXPECT_TRUE (key.getToggleState());
        EXPECT_TRUE (caption.getToggleState());
    }

    TEST_F (Interaction, TheNoiseSourceListsItsThirteenRecordings)
    {
        auto& combo = view().noiseSourceCombo;
        const juce::StringArray names { "Cassette 1", "Cassette 2", "Cassette 3", "Cassette 4", "Microcassette",
                                        "Reel To Reel 1", "Reel To Reel 2", "Vinyl 1", "Vinyl 2", "Vinyl 3",
                                        "Vinyl 4", "Vinyl 5", "Vinyl 6" };
        // Asserted, since the loop below would otherwise read items that do not exist.
        ASSERT_EQ (combo.getNumItems(), names.size());
        for (int i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ (combo.getItemText (i), names[i]);
            // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected".
            EXPECT_EQ (combo.getItemId (i), i + 1);
        }
        EXPECT_EQ (combo.getText(), "Cassette 1");
    }

    TEST_F (Interaction, TheArrowsStepTheNoiseSourceAndStopAtTheEndsStillTellingTheHost)
    {
        auto& up = view().noiseSourceUpButton;
        auto& down = view().noiseSourceDownButton;
        HostRecorder host (rig.processor, rig.parameter ("NoiseNoiseSource"));

        // Index 4 is the fifth name, sent as 4/12. The recorder is cleared afterwards so that this
        // change is not counted with those of the clicks.
        rig.hostSets ("NoiseNoiseSource", rig.parameter ("NoiseNoiseSource").convertTo0to1 (4.0f));
        ASSERT_EQ (view().noiseSourceCombo.getText(), "Microcassette");
        host.clear();
        input.click (up, { 3.0f, 5.0f });
        EXPECT_EQ (noiseSource(), 5);
        EXPECT_EQ (view().noiseSourceCombo.getText(), "Reel To Reel 1");
        input.click (down, { 3.0f, 5.0f });
        EXPECT_EQ (noiseSource(), 4);
        EXPECT_EQ (host.count ("change"), 2);

        // Index 0 has nothing below it and 12 nothing above it, so each button is pressed where it
        // cannot step further.
        const struct { int from; juce::Button* button; } ends[] { { 0, &down }, { 12, &up } };
        for (const auto& end : ends)
        {
            rig.hostSets ("NoiseNoiseSource", rig.parameter ("NoiseNoiseSource").convertTo0to1 ((float) end.from));
            host.clear();
            input.click (*end.button, { 3.0f, 5.0f });
            EXPECT_EQ (noiseSource(), end.from);
            // The host is told once even though the value stays the same. Asserted because the
            // next line reads the first recorded value.
            ASSERT_EQ (host.count ("change"), 1) << end.from;
            EXPECT_FLOAT_EQ (host.values[0], (float) end.from / 12.0f);
        }
    }

    TEST_F (Interaction, TheLogoOpensTheMakersPage)
    {
        input.click (view().logoButton, { 20.0f, 11.0f });
        ASSERT_EQ (rig.launcher.calls.size(), 1u);
        EXPECT_EQ (rig.launcher.calls[0].action, RecordingLauncher::Action::openUrl);
        EXPECT_EQ (rig.launcher.calls[0].target, "https://brivane.example");
    }

    TEST_F (Interaction, TheToolbarWorksFromItsPlaceInTheView)
    {
        auto& toolbar = view().presetToolbar;
        auto& presets = rig.processor.getPluginCore().getPresetManager();
        // Two presets in the user folder give the next and previous buttons a pair to step
        // between: A to B and back.
        const auto folder = presets.getUserPresetDirectory();
        folder.createDirectory();
        for (auto name : { "A.brv", "B.brv" })
            presets.savePreset (folder.getChildFile (name));

        // Load, answered through the chooser; the chooser belongs to the view.
        rig.chooseFromList (toolbar.fileMenu, brivane::PresetManagerToolbar::loadId);
        // Two requests follow one another: the list of the File menu has been answered, and
        // choosing Load must now have raised the file chooser.
        ASSERT_TRUE (rig.dialogs->hasPending());
        EXPECT_EQ (rig.dialogs->pending().kind, brivane::platform::DialogKind::openFile);
        EXPECT_EQ (rig.dialogs->pending().owner, &view());
        rig.dialogs->choose ({ folder.getChildFile ("A.brv") });
        EditorRig::settleMessages();
        EXPECT_EQ (presets.getPresetName(), "A");
        EXPECT_EQ (toolbar.presetMenu.getText(), "A");
        // The File menu is back to its caption, ready for the next choice.
        EXPECT_EQ (toolbar.fileMenu.getText(), "File");

        // The two arrow buttons lie within the bounds of the preset menu, so this also shows that
        // the click reaches the button and not the menu beneath it.
        input.click (toolbar.nextButton, { 6.0f, 3.0f });
        EditorRig::settleMessages();
        EXPECT_EQ (presets.getPresetName(), "B");
        EXPECT_EQ (toolbar.presetMenu.getText(), "B");
        input.click (toolbar.previousButton, { 6.0f, 3.0f });
        EditorRig::settleMessages();
        EXPECT_EQ (presets.getPresetName(), "A");
    }

    // The real dialogs service: a modal box of the toolbar keeps the tooltip line empty.
    class InteractionWithRealDialogs : public Interaction
    {
    protected:
        // With the real service the rig's dialogs pointer stays null, so openList and
        // chooseFromList cannot be used in these tests.
        InteractionWithRealDialogs() : Interaction (EditorRig::Dialogs::real) {}
    };

    TEST_F (InteractionWithRealDialogs, NoTooltipWhileAToolbarDialogIsUp)
    {
        view().presetToolbar.presetMenu.setSelectedId (brivane::PresetManagerToolbar::setDefaultId);
        juce::AlertWindow* box = nullptr;
        // The box appears by message. It must be showing, not merely exist, before the pointer
        // moves count as made under a modal box.
        ASSERT_TRUE (dispatchUntil ([&box] { return (box = findOnDesktop<juce::AlertWindow>()) != nullptr && box->isShowing(); }));

        input.move (view().saturationDepthKnob.slider, { 60.0f, 60.0f });
        input.move (view().noiseLevelKnob, { 60.0f, 60.0f });
        EXPECT_TRUE (view().tooltipViewer.text.isEmpty());

        // The box is gone once the wait below succeeds, so the pointer to it must not be used
        // after that.
        box->exitModalState (0);
        ASSERT_TRUE (dispatchUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; }));
        // The same move as before now shows its text, which proves that the empty line was due to
        // the dialog and not to a missed move.
        input.move (view().saturationDepthKnob.slider, { 60.0f, 60.0f });
        EXPECT_EQ (view().tooltipViewer.text, "Sets the amount of the saturation effect");
    }
}
}
