/*
 * Opens the reverb's editor on a real processor and checks its geometry, the link from parameters
 * to controls, and its menus. Each test builds its own EditorRig, sets parameters first where the
 * opening size matters, then calls open() and reads the live components. Expected places come from
 * two sources: literal rectangles in the view's 1204 x 790 design space, and the artwork layout
 * tables, which are matched to components through knobsOfView and togglesOfView. One test also
 * compares rendered pixels with the bare background image.
 */
#include "EditorRig.h"

#include <tools/artwork/HalcyraArtworkLayout.h>

#include <gtest/gtest.h>

#include <cmath>

namespace halcyra::test
{
namespace
{
    namespace art = halcyra::artwork;
    using R = juce::Rectangle<int>;

    TEST (HalcyraEditorWindow, OpensAtTheStoredInterfaceSizeWithTheViewAlwaysAtItsDesignSize)
    {
        // The window is the 1204 x 790 design size times the scale with the fraction dropped:
        // 0.875 gives 1053.5 x 691.25, hence 1053 x 691, and 0.75 gives 903 x 592.5, hence 903 x
        // 592.
        const struct
        {
            float size;
            R window;
            float scale;
        } cases[] = { { 0.0f, { 903, 592 }, 0.75f }, { 1.0f, { 1053, 691 }, 0.875f }, { 2.0f, { 1204, 790 }, 1.0f } };

        for (const auto& c : cases)
        {
            // A new rig for each case, so that the size stored by one pass can't leak into the
            // next.
            EditorRig rig;
            // Has to come before open(), because the test is about the size the editor takes while
            // it is being opened.
            rig.hostSetsPlain ("GlobalUISize", c.size);
            auto& editor = rig.open();
            EXPECT_EQ (editor.getBounds(), c.window) << c.size;
            // getBounds() leaves the component's transform out, so the view reports its design
            // size at each scale. The shrinking shows only in the transform checked next.
            EXPECT_EQ (editor.mainView.getBounds(), R (0, 0, 1204, 790)) << c.size;
            EXPECT_EQ (editor.mainView.getTransform(), juce::AffineTransform::scale (c.scale)) << c.size;
            // The stored value is a whole number held in a float, so the cast gives the exact
            // index, which also picks the name shown by the size menu.
            EXPECT_EQ (editor.mainView.editorInfo.currentIndex, (int) c.size);
            EXPECT_EQ (editor.mainView.sizeMenu.getText(), brivane::kInterfaceSizes[(int) c.size]);
            EXPECT_TRUE (editor.isOpaque());
            EXPECT_FALSE (editor.isResizable());
            EXPECT_EQ (editor.getNumChildComponents(), 1);
        }
    }

    // No size is set here, so the expected point rests on the default scale of 0.75: the view's
    // position is the window's divided by it, 450 / 0.75 = 600 and 296 / 0.75 = 394.67.
    TEST (HalcyraEditorWindow, AClickReachesTheViewThroughTheScale)
    {
        BRIVANE_REQUIRE_DISPLAY();
        EditorRig rig;
        auto& editor = rig.open();
        rig.showInWindow();

        struct Recorder : juce::MouseListener
        {
            juce::Component* view = nullptr;
            // Starts outside the view, so a click that never arrives fails both position checks.
            juce::Point<float> pressedAt { -1.0f, -1.0f };
            // The event may come from a child of the view, with its position in that child's
            // coordinates, so it is converted to the view's before it is kept.
            void mouseDown (const juce::MouseEvent& e) override { pressedAt = e.getEventRelativeTo (view).position; }
        } recorder;
        recorder.view = &editor.mainView;
        // The true asks for events of nested children as well. Without it, a press landing on a
        // control inside the view would go unrecorded.
        editor.mainView.addMouseListener (&recorder, true);

        rig.mouse.click (editor, { 450.0f, 296.0f });
        // The recorder is a local destroyed before the rig, so it must be unregistered while it
        // still exists or the view would keep a dangling pointer.
        editor.mainView.removeMouseListener (&recorder);
        EXPECT_NEAR (recorder.pressedAt.x, 600.0f, 0.01f);
        EXPECT_NEAR (recorder.pressedAt.y, 394.67f, 0.01f);
    }

    // Bounds are relative to each component's parent. The toolbar's own controls can be listed in
    // view coordinates only because the toolbar sits at 0, 0; moving it would shift them on screen
    // without changing their rows here.
    TEST (HalcyraEditorLayout, ControlsTakeTheirImagesSizesAtTheirPlaces)
    {
        EditorRig rig;
        auto& view = rig.open().mainView;

        const struct
        {
            const char* name;
            // A reference to the live component, so the table is valid only while the rig keeps
            // its editor open.
            juce::Component& component;
            R bounds;
        } placed[] = {
            { "background", view.background, { 0, 0, 1204, 790 } },
            { "toolbar", view.presetToolbar, { 0, 0, 1204, 80 } },
            { "logo", view.logoButton, { 25, 28, 49, 26 } },
            { "bypass", view.bypassToggle, { 780, 26, 32, 33 } },
            { "size menu", view.sizeMenu, { 826, 28, 30, 30 } },
            { "toolbar menu", view.presetToolbar.fileMenu, { 871, 26, 34, 34 } },
            { "preset list", view.presetToolbar.presetMenu, { 921, 28, 235, 30 } },
            { "previous", view.presetToolbar.previousButton, { 1159, 29, 15, 9 } },
            { "next", view.presetToolbar.nextButton, { 1159, 49, 15, 9 } },
            { "title", view.titleLabel, { 85, 31, 250, 25 } },
            { "mode selector", view.modeSelector, { 96, 424, 180, 30 } },
            { "mode label", view.modeLabel, { 96, 478, 180, 30 } },
            { "Dry/Wet", view.dryWetKnob, { 90, 160, 193, 223 } },
            { "Decay", view.decayKnob, { 405, 157, 130, 160 } },
            { "Size", view.sizeKnob, { 595, 157, 130, 160 } },
            { "Predelay", view.predelayKnob, { 786, 157, 130, 160 } },
            { "Damping", view.dampingKnob, { 976, 157, 130, 160 } },
            { "FX Mode", view.fxModeKnob, { 405, 347, 130, 160 } },
            { "FX Depth", view.fxDepthKnob, { 595, 347, 130, 160 } },
            { "FX Rate", view.fxRateKnob, { 786, 347, 130, 160 } },
            { "Distortion", view.distortionKnob, { 976, 347, 130, 160 } },
            { "In", view.inKnob, { 137, 586, 55, 85 } },
            { "Out", view.outKnob, { 215, 586, 55, 85 } },
            { "In / Out", view.inOutLabel, { 146, 687, 118, 30 } },
            { "low EQ", view.lowEqGroup, { 392, 586, 75, 85 } },
            { "mid EQ", view.midEqGroup, { 470, 586, 75, 85 } },
            { "high EQ", view.highEqGroup, { 548, 586, 75, 85 } },
            { "EQ", view.eqLabel, { 400, 687, 217, 30 } },
            { "HP", view.hpKnob, { 736, 586, 75, 85 } },
            { "LP", view.lpKnob, { 814, 586, 75, 85 } },
            { "Filter", view.filterLabel, { 755, 687, 118, 30 } },
            { "Width", view.widthKnob, { 1011, 586, 55, 85 } },
            { "Width label", view.widthLabel, { 1009, 687, 60, 30 } },
            { "mix lock", view.mixLockToggle, { 226, 339, 44, 45 } },
            { "FX pre", view.fxPreToggle, { 386, 471, 44, 45 } },
            { "FX post", view.fxPostToggle, { 510, 471, 44, 45 } },
            { "filter pre", view.filterPreToggle, { 752, 679, 44, 45 } },
            { "filter post", view.filterPostToggle, { 829, 679, 44, 45 } },
            { "splash", view.aboutSplash, { 0, 80, 1204, 710 } },
            { "tooltip line", view.tooltipViewer, { 0, 725, 1204, 50 } },
        };
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the name tells which
        // row failed.
        for (const auto& p : placed)
            EXPECT_EQ (p.component.getBounds(), p.bounds) << p.name;

        // Inside the knob units: knob and caption row (label and number box share it).
        const struct
        {
            const char* name;
            brivane::Brivane_SliderComposite& knob;
            // In the 75 wide units the 55 wide slider is centred, (75 - 55) / 2 = 10, under a 30
            // high row, and 30 + 55 fills the height of 85. The large units have the row below
            // instead; in Dry/Wet it starts at 184 and so overlaps the 193 high slider by 9
            // pixels.
            R slider, row;
        } inner[] = {
            { "Dry/Wet", view.dryWetKnob, { 0, 0, 193, 193 }, { 0, 184, 193, 30 } },
            { "Decay", view.decayKnob, { 0, 0, 130, 130 }, { 0, 130, 130, 30 } },
            { "Distortion", view.distortionKnob, { 0, 0, 130, 130 }, { 0, 130, 130, 30 } },
            { "In", view.inKnob, { 0, 30, 55, 55 }, { 0, 0, 55, 30 } },
            { "low EQ gain", view.lowEqGainKnob, { 10, 30, 55, 55 }, { 0, 0, 75, 30 } },
            { "low EQ frequency", view.lowEqFrequencyKnob, { 10, 30, 55, 55 }, { 0, 0, 75, 30 } },
            { "high EQ frequency", view.highEqFrequencyKnob, { 10, 30, 55, 55 }, { 0, 0, 75, 30 } },
            { "HP", view.hpKnob, { 10, 30, 55, 55 }, { 0, 0, 75, 30 } },
            { "Width", view.widthKnob, { 0, 30, 55, 55 }, { 0, 0, 55, 30 } },
        };
        for (const auto& k : inner)
        {
            EXPECT_EQ (k.knob.slider.getBounds(), k.slider) << k.name;
            EXPECT_EQ (k.knob.label.getBounds(), k.row) << k.name;
            EXPECT_EQ (k.knob.numberBox.getBounds(), k.row) << k.name;
        }
        // Gain and frequency knobs share one place inside their EQ group, so visibility alone
        // decides which of them is seen. The gain knob is the one shown after opening, as checked
        // below.
        EXPECT_EQ (view.lowEqGainKnob.getBounds(), R (0, 0, 75, 85));
        EXPECT_EQ (view.lowEqFrequencyKnob.getBounds(), R (0, 0, 75, 85));

        EXPECT_FALSE (view.aboutSplash.isVisible());
        EXPECT_TRUE (view.lowEqGainKnob.isVisible());
        EXPECT_FALSE (view.lowEqFrequencyKnob.isVisible());
        // The tooltip line lies on top of everything, the splash just under it.
        EXPECT_EQ (view.getIndexOfChildComponent (&view.tooltipViewer), view.getNumChildComponents() - 1);
        EXPECT_EQ (view.getIndexOfChildComponent (&view.aboutSplash), view.getNumChildComponents() - 2);
    }

    // Ties the components to the artwork's tables instead of literal numbers, so a change to the
    // artwork that the view doesn't follow is caught here.
    TEST (HalcyraEditorLayout, EveryKnobSitsOnItsWellAndEveryToggleOnItsDot)
    {
        EditorRig rig;
        auto& view = rig.open().mainView;

        for (const auto& knob : art::knobs)
        {
            // Wrapping one side in juce::String makes this compare the text; two bare char
            // pointers would compare addresses.
            const auto* found = std::find_if (std::begin (knobsOfView), std::end (knobsOfView),
                                              [&knob] (const KnobOfView& k) { return juce::String (k.parameterId) == knob.parameterId; });
            // ASSERT, because the lines below dereference the result. An artwork knob without an
            // entry in knobsOfView ends the test here.
            ASSERT_NE (found, std::end (knobsOfView)) << knob.parameterId;
            auto& unit = view.*(found->knob);
            const auto& well = art::wells[knob.well];
            // The slider is nested in its unit, and for the EQ in a group as well, so its centre
            // is converted to view coordinates. For Dry/Wet that is 90 + 96.5 = 186.5 and 160 +
            // 96.5 = 256.5.
            EXPECT_EQ (rig.centreInView (unit.slider), juce::Point<float> (well.centre.x, well.centre.y)) << knob.parameterId;
            EXPECT_EQ (unit.slider.getWidth(), well.size.frame) << knob.parameterId;
        }

        for (const auto& dot : art::dots)
        {
            const auto* found = std::find_if (std::begin (togglesOfView), std::end (togglesOfView),
                                              [&dot] (const ToggleOfView& t) { return juce::String (t.dotName) == dot.name; });
            ASSERT_NE (found, std::end (togglesOfView)) << dot.name;
            const auto box = art::dotBox (dot);
            EXPECT_EQ ((view.*(found->toggle)).getBounds(), R (box.x, box.y, box.width, box.height)) << dot.name;
        }
    }

    // No messages are dispatched between setting a parameter and reading its control, so the
    // control has to follow within the call itself.
    TEST (HalcyraEditorLayout, EveryKnobAndToggleFollowsItsParameter)
    {
        EditorRig rig;
        auto& view = rig.open().mainView;

        for (const auto& k : knobsOfView)
        {
            // Sets the normalised value. The checks read the parameter back in plain units, so
            // they hold for whatever range it has.
            rig.parameter (k.parameterId).setValueNotifyingHost (0.3f);
            EXPECT_NEAR ((view.*(k.knob)).slider.getValue(), (double) rig.plain (k.parameterId), 1e-4) << k.parameterId;
            EXPECT_EQ ((view.*(k.knob)).numberBox.getText(), rig.parameter (k.parameterId).getText (rig.parameter (k.parameterId).getValue(), 100)) << k.parameterId;
        }

        // The pre and post toggles of a pair are bound to the same parameter and are expected to
        // show the same state, both on at 1 and both off at 0, not opposite ones.
        const struct
        {
            brivane::Brivane_ToggleButton& toggle;
            const char* parameterId;
        } toggles[] = { { view.bypassToggle, "GlobalBypass" },
                        { view.mixLockToggle, "GlobalMixLock" },
                        { view.fxPreToggle, "HalcyraFXPreReverb" },
                        { view.fxPostToggle, "HalcyraFXPreReverb" },
                        { view.filterPreToggle, "HalcyraFilterPreReverb" },
                        { view.filterPostToggle, "HalcyraFilterPreReverb" } };
        for (const auto& t : toggles)
        {
            // Going to 1 and then to 0 forces at least one real change, whatever state the
            // parameter starts in.
            for (const float value : { 1.0f, 0.0f })
            {
                rig.parameter (t.parameterId).setValueNotifyingHost (value);
                EXPECT_EQ (t.toggle.getToggleState(), value > 0.5f) << t.parameterId;
            }
        }
    }

    TEST (HalcyraEditorLayout, TheDividerSitsBetweenTheTitleWordsWithTheirInkClearOfIt)
    {
        EditorRig rig;
        // At the large size the scale is 1, so a pixel of the snapshot, a pixel of the background
        // image and a unit of the view all coincide. The comparison below depends on that.
        rig.hostSetsPlain ("GlobalUISize", 2.0f);
        auto& editor = rig.open();
        auto& view = editor.mainView;

        const auto titleWidth = halcyra::Halcyra_DefaultTypeface().withHeight (29.0f).withExtraKerningFactor (0.12f).getStringWidthFloat ("HALCYRA");
        // The divider follows the measured title, rounded up to whole pixels. A width of 120.3
        // would give 90 + 121 + 10 = 221, with the edition label then starting at 229.
        const auto dividerX = 90 + (int) std::ceil (titleWidth) + 10;
        EXPECT_EQ (view.titleDivider.getBoundsInParent(), R (dividerX, 26, 3, 36));
        EXPECT_EQ (view.editionLabel.getBounds(), R (dividerX + 8, 31, 150, 25));
        EXPECT_EQ (view.titleLabel.getText(), "HALCYRA");
        EXPECT_EQ (view.editionLabel.getText(), "VELK");

        // What the view draws there, against the bare background: the title and edition ink
        // keep 8 pixels from the divider on both sides, and the divider is drawn.
        const auto picture = snapshot (editor);
        const auto& background = rig.images().getImage (ImageKey::background);
        auto inkAt = [&] (int x, int y) { return ! sameColour (picture.getPixelAt (x, y), background.getPixelAt (x, y), 8); };
        int nearInk = 0, titleInk = 0, editionInk = 0, dividerInk = 0;
        // Rows 26 to 61 are the divider's full height of 36, which is why its ink can be counted
        // exactly.
        for (int y = 26; y < 62; ++y)
        {
            for (int x = 80; x < 340; ++x)
            {
                if (! inkAt (x, y))
                    continue;
                // The order of the branches matters: the divider's own columns are taken out
                // first, so the wider range after it covers just the 8 pixel strips beside it.
                // With the divider at 221 these are 213 to 220 and 224 to 231.
                if (x >= dividerX && x < dividerX + 3)
                    ++dividerInk;
                else if (x >= dividerX - 8 && x < dividerX + 3 + 8)
                    ++nearInk;
                else if (x < dividerX)
                    ++titleInk;
                else
                    ++editionInk;
            }
        }
        EXPECT_EQ (nearInk, 0);
        // Minimum amounts of ink on both sides, so that the empty strips can't pass merely because
        // no text was drawn.
        EXPECT_GT (titleInk, 200);
        EXPECT_GT (editionInk, 100);
        EXPECT_EQ (dividerInk, 3 * 36);
    }

    TEST (HalcyraEditorLayout, TheSizeMenuListsSizesManualAndVersion)
    {
        EditorRig rig;
        auto& view = rig.open().mainView;

        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator i (*view.sizeMenu.getRootMenu()); i.next();)
        {
            const auto& item = i.getItem();
            // Flattens the menu into one comparable string: headers in brackets, separators as a
            // dash, other items as text and ID. Order, wording and IDs are thus checked together.
            items.add (item.isSectionHeader ? "[" + item.text + "]" : item.isSeparator ? "-" : item.text + " " + juce::String (item.itemID));
        }
        EXPECT_EQ (items.joinIntoString ("|"), "[UI Size]|Small 1|Medium 2|Large 3|-|Open Manual 100|v1.0.0 101");

        juce::StringArray modes;
        // Item IDs start at 1 while indices start at 0, since JUCE keeps ID 0 for no selection.
        for (int i = 0; i < view.modeSelector.getNumItems(); ++i)
            modes.add (view.modeSelector.getItemText (i) + " " + juce::String (view.modeSelector.getItemId (i)));
        EXPECT_EQ (modes.joinIntoString ("|"), "Halcyra 1|Hall Long 2|Spring 1 3");
    }
}
}
