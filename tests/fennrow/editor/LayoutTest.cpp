/*
 * Pins down how the opened editor looks: the order of its children, tooltips, fonts, colours,
 * bounds and knob settings. The fixture opens the editor without a window, so the tests read
 * component properties or draw a control into an image. Expected values are written out as
 * literals or taken from the shared faces and colour constants, so a deliberate change of the
 * design has to be made here as well. Tables pair controls with their expected values, and
 * parameter or size changes go through the same rig as in the other editor tests.
 */
#include "EditorRig.h"

#include <products/fennrow/editor/FennrowColours.h>
#include <products/fennrow/editor/FennrowFonts.h>

namespace fennrow::test
{
namespace
{
    using R = juce::Rectangle<int>;

    // The rig is a member, so a fresh processor and editor are built for each test and a changed
    // parameter or size does not carry over in the object.
    class Layout : public ::testing::Test
    {
    protected:
        void SetUp() override { rig.open(); }

        FennrowEditor& view() { return rig.view(); }

        EditorRig rig;
    };

    TEST_F (Layout, ChildrenInTheirOrderOfAdding)
    {
        auto& v = view();
        auto& toolbar = v.presetToolbar;
        // JUCE paints children in this order and offers the pointer to the last one first, so the
        // order decides who wins where controls overlap. The filter captions come after their
        // image toggles for that reason, and the four toolbar controls stand here as direct
        // children of the view.
        const std::vector<juce::Component*> expected {
            &v.settingsCombo, &toolbar.presetMenu, &toolbar.fileMenu, &toolbar.previousButton, &toolbar.nextButton,
            &v.bypassToggle, &v.logoButton, &v.titleLabel, &v.subtitleLabel,
            &v.saturationDepthKnob, &v.saturationModeToggle, &v.movementDepthKnob, &v.movementModeToggle,
            &v.artworkViewer, &v.resampleRateKnob,
            &v.preFilterToggle, &v.preFilterTextToggle, &v.postFilterToggle, &v.postFilterTextToggle,
            &v.highPassToggle, &v.highPassIndicator,
            &v.noiseLevelKnob, &v.noiseSourceCombo, &v.noiseSourceDownButton, &v.noiseSourceUpButton,
            &v.noisePostToggle, &v.chorusDepthKnob, &v.chorusModeToggle, &v.tooltipViewer
        };
        const auto& children = v.getChildren();
        // Asserted first, because a missing child would make the loop index past the end and an
        // extra one would go unnoticed.
        ASSERT_EQ ((size_t) children.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (children[(int) i], expected[i]) << i;
            EXPECT_TRUE (children[(int) i]->isVisible()) << i;
        }
        // The toolbar itself never joins the view.
        EXPECT_EQ (toolbar.getParentComponent(), nullptr);
    }

    TEST_F (Layout, TooltipsWordForWord)
    {
        auto& v = view();
        // Each row lists the clients that share one text. A knob unit appears with its slider,
        // caption and number box, since the pointer can be on one of these parts and the unit
        // itself has no text.
        const std::vector<std::pair<std::vector<juce::SettableTooltipClient*>, juce::String>> table {
            { { &v.saturationDepthKnob.slider, &v.saturationDepthKnob.label, &v.saturationDepthKnob.numberBox },
              "Sets the amount of the saturation effect" },
            { { &v.saturationModeToggle }, "Switches between tube and drive saturation modes" },
            { { &v.movementDepthKnob.slider, &v.movementDepthKnob.label, &v.movementDepthKnob.numberBox },
              "Sets the amount of the (wow/flutter) effect" },
            { { &v.movementModeToggle }, "Switches between random and fixed wow/flutter modes" },
            { { &v.resampleRateKnob.slider, &v.resampleRateKnob.label, &v.resampleRateKnob.numberBox },
              "Resamples the signal to the selected sample rate" },
            { { &v.preFilterToggle, &v.preFilterTextToggle }, "Enables the pre-resampler approximative filter" },
            { { &v.postFilterToggle, &v.postFilterTextToggle }, "Enables the post-resampler images filter" },
            { { &v.highPassToggle, &v.highPassIndicator }, "Enables a high pass filter" },
            { { &v.noiseLevelKnob }, "Sets the level of noise (cassette, vinyl, etc" },
            { { &v.noiseSourceCombo }, "Sets the noise source type" },
            { { &v.noisePostToggle }, "Sets the noise to pre or post resampler" },
            { { &v.chorusDepthKnob.slider, &v.chorusDepthKnob.label, &v.chorusDepthKnob.numberBox },
              "Sets the amount of the chorus effect" },
            { { &v.chorusModeToggle }, "Switches between slow and fast chorus modes" },
        };
        for (const auto& [clients, text] : table)
            for (auto* client : clients)
                EXPECT_EQ (client->getTooltip(), text);

        // The noise source's text label carries it too; the units keep none of their own.
        auto* label = findChild<juce::Label> (v.noiseSourceCombo);
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getTooltip(), "Sets the noise source type");
        for (auto* unit : { &v.saturationDepthKnob, &v.movementDepthKnob, &v.resampleRateKnob, &v.chorusDepthKnob })
            EXPECT_TRUE (unit->getTooltip().isEmpty());
        EXPECT_TRUE (v.bypassToggle.getTooltip().isEmpty());
    }

    // The face, size and kerning of a font; every one is plain.
    void expectFont (const juce::Font& actual, const juce::Font& face, float size, bool points, float kerning = 0.0f)
    {
        // Compares typeface pointers, so the font must use the very same loaded face; one that
        // merely has the same name does not pass.
        EXPECT_EQ (actual.getTypefacePtr(), face.getTypefacePtr()) << actual.getTypefaceStyle();
        EXPECT_EQ (actual.getStyleFlags(), juce::Font::plain);
        // JUCE measures a font either in points or by its full height, and the two numbers differ
        // for the same font. The flag says which one size means; the point size is computed from
        // the height, hence the small tolerance.
        if (points)
            EXPECT_NEAR (actual.getHeightInPoints(), size, 1.0e-4f);
        else
            EXPECT_FLOAT_EQ (actual.getHeight(), size);
        // Kerning is a fraction of the font's height, not a distance in pixels.
        EXPECT_FLOAT_EQ (actual.getExtraKerningFactor(), kerning);
    }

    TEST_F (Layout, EachTextInItsFontAndColour)
    {
        auto& v = view();
        const auto& regular = SFRegularTypeface();
        const auto& light = SFLightTypeface();
        // The two faces serve as the reference for the checks below, so they are confirmed first;
        // with the wrong face here the comparisons would prove nothing.
        ASSERT_EQ (regular.getTypefaceStyle(), "Regular");
        ASSERT_EQ (light.getTypefaceStyle(), "Light");

        // The title is the one text here with extra kerning, 0.05 of its height.
        expectFont (v.titleLabel.getFont(), regular, 30.0f, true, 0.05f);
        expectFont (v.subtitleLabel.getFont(), regular, 13.0f, true);
        for (auto* label : { &v.titleLabel, &v.subtitleLabel })
        {
            EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xFF3F3F3F));
            EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        }
        EXPECT_EQ (v.titleLabel.getText(), "FENNROW");
        EXPECT_EQ (v.subtitleLabel.getText(), "VINTAGE PLUGIN");

        const std::pair<brivane::Brivane_SliderComposite*, juce::String> units[] {
            { &v.saturationDepthKnob, "Saturation" }, { &v.movementDepthKnob, "Movement" },
            { &v.resampleRateKnob, "Resample Freq" }, { &v.chorusDepthKnob, "Chorus" } };
        // Caption and number box share font and colour, so the unit keeps its look when one
        // replaces the other under the pointer.
        for (const auto& [unit, caption] : units)
        {
            EXPECT_EQ (unit->label.getText(), caption);
            expectFont (unit->label.getFont(), regular, 14.0f, true);
            expectFont (unit->numberBox.font, regular, 14.0f, true);
            EXPECT_EQ (unit->label.findColour (juce::Label::textColourId), juce::Colour (0xFF3F3F3F));
            EXPECT_EQ (unit->numberBox.findColour (brivane::Brivane_NumberBox::textColourId), juce::Colour (0xFF3F3F3F));
        }

        expectFont (v.tooltipViewer.font, regular, 14.0f, true);
        EXPECT_EQ (v.tooltipViewer.findColour (brivane::TooltipViewer::textColourId), juce::Colour (0xFF595858));

        auto* presetName = findChild<juce::Label> (v.presetToolbar.presetMenu);
        // The label is found by searching the combo box's children, so its absence has to end the
        // test before it is dereferenced.
        ASSERT_NE (presetName, nullptr);
        expectFont (presetName->getFont(), regular, 14.0f, true);
        EXPECT_EQ (presetName->findColour (juce::Label::textColourId), brivane::Colours::menu_text);
        // This size is a height, not a point size, unlike the 14 points of the noise menu below.
        expectFont (v.comboLookAndFeel.getPopupMenuFont(), light, 18.0f, false);

        auto* noiseName = findChild<juce::Label> (v.noiseSourceCombo);
        ASSERT_NE (noiseName, nullptr);
        expectFont (noiseName->getFont(), regular, 14.0f, true);
        EXPECT_EQ (noiseName->findColour (juce::Label::textColourId), juce::Colour (0xFF3F3F3F));
        expectFont (v.noiseComboLookAndFeel.getPopupMenuFont(), regular, 14.0f, true);

        // Popup menus of the three combo looks are dark with grey text.
        for (auto* look : { static_cast<juce::LookAndFeel*> (&v.comboLookAndFeel), static_cast<juce::LookAndFeel*> (&v.noiseComboLookAndFeel),
                            static_cast<juce::LookAndFeel*> (&v.settingsComboLookAndFeel), &v.presetToolbar.fileMenu.getLookAndFeel() })
        {
            EXPECT_EQ (look->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF202122));
            EXPECT_EQ (look->findColour (juce::PopupMenu::textColourId), juce::Colour (0xFF7F8488));
            EXPECT_EQ (look->findColour (juce::PopupMenu::headerTextColourId), juce::Colour (0xFF7F8488));
            // Highlighting an item changes just its background, from 0xFF202122 to 0xFF404142; the
            // text keeps the same grey.
            EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xFF404142));
            EXPECT_EQ (look->findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xFF7F8488));
        }
    }

    // "PRE" and "POST" are their captions alone, in the regular face at 10 points, centred,
    // the same in every state.
    TEST_F (Layout, FilterCaptionsAreDrawnTheSameOnAndOff)
    {
        auto& v = view();
        // Pairs each caption toggle with the parameter that switches it, so that the state can be
        // changed from the host's side.
        for (auto [toggle, id, caption] : { std::tuple (&v.preFilterTextToggle, "ResamplerPreFilter", "PRE"),
                                            std::tuple (&v.postFilterTextToggle, "ResamplerPostFilter", "POST") })
        {
            EXPECT_EQ (toggle->getButtonText(), caption);
            // Compares addresses: the toggle must use the view's own look object, not another of
            // the same type.
            EXPECT_EQ (&toggle->getLookAndFeel(), &v.textToggleLookAndFeel);

            // The reference picture starts out fully transparent and has the size of the toggle,
            // so a background or frame drawn by the control would show up as a difference.
            juce::Image expected (juce::Image::ARGB, toggle->getWidth(), toggle->getHeight(), true);
            {
                juce::Graphics g (expected);
                g.setFont (SFRegularTypeface().withPointHeight (10.0f));
                g.setColour (juce::Colour (0xFF3F3F3F));
                // The text may use up to two lines and is fitted to the whole bounds. These
                // arguments have to agree with the control's drawing, because the comparison is
                // made pixel by pixel.
                g.drawFittedText (caption, toggle->getLocalBounds(), juce::Justification::centred, 2);
            }

            // Off, on and off again: the third round would show a trace left behind by the on
            // state.
            for (const float value : { 0.0f, 1.0f, 0.0f })
            {
                rig.hostSets (id, value);
                // Read straight after the parameter changes, without running messages, so the
                // toggle has to follow at once.
                EXPECT_EQ (toggle->getToggleState(), value > 0.5f);
                const auto picture = snapshot (*toggle);
                // Compares the number of painted pixels first, which tells missing or additional
                // drawing apart from a mere shift or change of colour.
                EXPECT_EQ (countPixels (picture, [] (juce::Colour c) { return c.getAlpha() > 0; }),
                           countPixels (expected, [] (juce::Colour c) { return c.getAlpha() > 0; })) << caption;
                // Counts the differing pixels instead of checking each one, so a mismatch gives
                // one message with its extent rather than thousands.
                int differing = 0;
                for (int y = 0; y < picture.getHeight(); ++y)
                    for (int x = 0; x < picture.getWidth(); ++x)
                        differing += picture.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
                EXPECT_EQ (differing, 0) << caption << " at " << value;
            }
        }
    }

    TEST_F (Layout, FinalBoundsOfThePlacedControls)
    {
        auto& v = view();
        // Bounds are in the view's own coordinates, 978 wide, before the size setting scales them.
        // Small knob units are 138 high: 18 for the caption and 120 for the slider. Toggles sit
        // centred under their knobs: 132 + 120/2 and 156 + 72/2 both give 192. Some controls
        // overlap on purpose of the table: the three filter images are 85 wide but start about 60
        // apart.
        const std::vector<std::pair<juce::Component*, R>> table {
            { &v.settingsCombo, { 725, 9, 27, 22 } },
            { &v.presetToolbar.presetMenu, { 785, 5, 145, 30 } },
            { &v.presetToolbar.fileMenu, { 755, 9, 21, 21 } },
            { &v.presetToolbar.previousButton, { 914, 8, 12, 7 } },
            { &v.presetToolbar.nextButton, { 914, 23, 12, 7 } },
            { &v.bypassToggle, { 50, 8, 22, 23 } },
            { &v.logoButton, { 78, 9, 41, 22 } },
            { &v.titleLabel, { 389, 65, 200, 30 } },
            { &v.subtitleLabel, { 389, 90, 200, 30 } },
            { &v.saturationDepthKnob, { 132, 132, 120, 138 } },
            { &v.saturationModeToggle, { 156, 251, 72, 63 } },
            { &v.movementDepthKnob, { 132, 328, 120, 138 } },
            { &v.movementModeToggle, { 156, 447, 72, 63 } },
            { &v.artworkViewer, { 284, 142, 408, 319 } },
            { &v.resampleRateKnob, { 339, 157, 300, 352 } },
            { &v.preFilterToggle, { 387, 499, 85, 93 } },
            { &v.preFilterTextToggle, { 387, 522, 85, 25 } },
            { &v.postFilterToggle, { 447, 499, 85, 93 } },
            { &v.postFilterTextToggle, { 447, 522, 85, 25 } },
            { &v.highPassToggle, { 506, 499, 85, 93 } },
            { &v.highPassIndicator, { 539, 529, 17, 9 } },
            { &v.noiseLevelKnob, { 726, 150, 120, 120 } },
            { &v.noiseSourceCombo, { 730, 129, 115, 25 } },
            { &v.noiseSourceDownButton, { 722, 136, 6, 11 } },
            { &v.noiseSourceUpButton, { 843, 136, 6, 11 } },
            { &v.noisePostToggle, { 750, 251, 72, 63 } },
            { &v.chorusDepthKnob, { 726, 328, 120, 138 } },
            { &v.chorusModeToggle, { 750, 447, 72, 63 } },
            { &v.tooltipViewer, { 0, 560, 978, 50 } },
        };
        // The name and the actual bounds are added to the message, as a failure in a loop would
        // not tell which row it came from.
        for (const auto& [component, bounds] : table)
            EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

        // Caption rows: above the three knobs, below the large one.
        for (auto* unit : { &v.saturationDepthKnob, &v.movementDepthKnob, &v.chorusDepthKnob })
        {
            // Relative to the unit: the caption fills the top 18 pixels and the slider begins
            // right below.
            EXPECT_EQ (unit->label.getBounds(), R (0, 0, 120, 18));
            EXPECT_EQ (unit->slider.getBounds(), R (0, 18, 120, 120));
        }
        // The large unit is the other way round: the slider takes the top 300 and the caption the
        // remaining 52 of its 352 pixels.
        EXPECT_EQ (v.resampleRateKnob.label.getBounds(), R (0, 300, 300, 52));
        // Same rectangle as the caption, since the number box takes its place.
        EXPECT_EQ (v.resampleRateKnob.numberBox.getBounds(), R (0, 300, 300, 52));
        EXPECT_EQ (v.resampleRateKnob.slider.getBounds(), R (0, 0, 300, 300));

        // The combo boxes' text labels.
        auto* presetName = findChild<juce::Label> (v.presetToolbar.presetMenu);
        ASSERT_NE (presetName, nullptr);
        // The label is inset by 5 on both sides of the 145 wide menu: 5 + 135 + 5 = 145.
        EXPECT_EQ (presetName->getBounds(), R (5, 0, 135, 30));
        EXPECT_EQ (presetName->getJustificationType(), juce::Justification::centredLeft);
        auto* noiseName = findChild<juce::Label> (v.noiseSourceCombo);
        ASSERT_NE (noiseName, nullptr);
        EXPECT_EQ (noiseName->getBounds(), R (0, 0, 115, 25));
        EXPECT_EQ (noiseName->getJustificationType(), juce::Justification::centred);
    }

    TEST_F (Layout, TheTooltipLineStaysInPlaceAtEverySize)
    {
        for (int size = 0; size < 3; ++size)
        {
            // Ids are one above the index. The synchronous notification runs the change handler
            // before this call returns, and settling the messages then finishes what it posted.
            rig.view().settingsCombo.setSelectedId (size + 1, juce::sendNotificationSync);
            EditorRig::settleMessages();
            // The cast drops the fraction of the scaled width, so the expected value must be cut
            // off in the same way rather than rounded.
            EXPECT_EQ (rig.editor->getWidth(), (int) (978.0f * rig.view().editorInfo.sizes[(size_t) size].second));
            // The editor's width follows the size setting while these bounds stay put, so the
            // scale has to be applied outside the layout of the children.
            EXPECT_EQ (rig.view().tooltipViewer.getBounds(), R (0, 560, 978, 50)) << size;
        }
    }

    TEST_F (Layout, KnobsHaveTheirRotaryStyleAndRange)
    {
        auto& v = view();
        // Three samples stand for the knobs: the one without a caption, one in a small unit and
        // the large one.
        for (auto* knob : { &v.noiseLevelKnob, &v.saturationDepthKnob.slider, &v.resampleRateKnob.slider })
        {
            EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
            const auto rotary = knob->getRotaryParameters();
            // Angles run clockwise from the top, in radians: 190.8 and 529.2 degrees. They lie
            // 169.2 degrees to either side of 360, so the sweep of 338.4 degrees is symmetrical
            // about the top and leaves a gap at the bottom.
            EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.3300884f);
            EXPECT_FLOAT_EQ (rotary.endAngleRadians, 9.2362823f);
            // Makes a drag stop at the end of the range instead of jumping across the gap to the
            // other end.
            EXPECT_TRUE (rotary.stopAtEnd);
        }
        EXPECT_EQ (v.noiseLevelKnob.findColour (juce::Slider::rotarySliderFillColourId), brivane::Colours::component_value);
        EXPECT_EQ (v.noiseLevelKnob.findColour (juce::Slider::thumbColourId), brivane::Colours::transparent);
    }
}
}
