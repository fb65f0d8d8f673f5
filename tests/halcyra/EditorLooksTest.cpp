/*
 * Checks the editor's colours, fonts and custom drawing. The first tests exercise the
 * look-and-feel classes by themselves, without an editor; the later ones open editors through
 * EditorRig and read what their components ended up with. The Colours constants are pinned to
 * literal values in the first test, and the other tests compare against those constants.
 */
#include "EditorRig.h"

#include <products/halcyra/editor/Halcyra_Colours.h>

#include <gtest/gtest.h>

namespace halcyra::test
{
namespace
{
    TEST (HalcyraLooks, TheDefaultLookHasTheEighteenColours)
    {
        Halcyra_LookAndFeel look;
        // IDs and colours are raw numbers, so a changed constant on either side shows up. The top
        // byte of a colour is its alpha: the first entry is fully transparent, the others opaque.
        const struct
        {
            int id;
            juce::uint32 argb;
        } colours[] = {
            { 0x1000b00, 0x00000000 }, { 0x1000a00, 0xFF7F8488 }, { 0x1000c00, 0xFF7F8488 }, { 0x1000d00, 0xFF7F8488 },
            { 0x1000e00, 0xFF7F8488 }, { 0x1000f00, 0xFF7F8488 }, { 0x1000100, 0xFF202122 }, { 0x1000101, 0xFF404142 },
            { 0x1000102, 0xFF7F8488 }, { 0x1000103, 0xFF7F8488 }, { 0x1001800, 0xFF202122 }, { 0x1001810, 0xFF7F8488 },
            { 0x1001820, 0xFF7F8488 }, { 0x1000700, 0xFF202122 }, { 0x1000600, 0xFF7F8488 }, { 0x1000601, 0xFF7F8488 },
            { 0x1000900, 0xFF404142 }, { 0x1000800, 0xFF7F8488 },
        };
        // std::hex prints a failing ID in the form used by the table.
        for (const auto& c : colours)
            EXPECT_EQ (look.findColour (c.id).getARGB(), c.argb) << std::hex << c.id;

        EXPECT_EQ (Colours::text.getARGB(), 0xFF7F8488u);
        EXPECT_EQ (Colours::tooltips.getARGB(), 0xFF56585Bu);
        EXPECT_EQ (Colours::menuFill.getARGB(), 0xFF202122u);
        EXPECT_EQ (Colours::menuHighlight.getARGB(), 0xFF404142u);
    }

    TEST (HalcyraLooks, TheComboLookDrawsOnlyItsTextInTheFace)
    {
        Halcyra_ComboBoxLAF look;
        juce::ComboBox box;
        box.setLookAndFeel (&look);
        // Centred text and orange differ from the defaults, so finding them on the label below
        // proves that they were taken from the box.
        box.setJustificationType (juce::Justification::centred);
        box.setColour (juce::ComboBox::textColourId, juce::Colours::orange);
        box.addItem ("Hall Long", 1);
        box.setSize (180, 30);

        juce::Label label;
        look.positionComboBoxText (box, label);
        // The text area is inset by 5 at the left and right, 180 - 2 * 5 = 170, and keeps the full
        // height.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 0, 170, 30));
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::orange);
        EXPECT_EQ (label.getFont().getHeight(), 24.0f);
        EXPECT_EQ (label.getFont().getTypefaceName(), Halcyra_DefaultTypeface().getTypefaceName());
        EXPECT_EQ (look.getPopupMenuFont().getHeight(), 18.0f);

        // No fill, outline or arrow, even while pressed: an empty box leaves the picture alone.
        juce::Image picture (juce::Image::ARGB, 180, 30, true);
        picture.clear (picture.getBounds(), juce::Colours::teal);
        {
            // The inner scope ends the graphics context before the picture's pixels are read.
            juce::Graphics g (picture);
            // The true is the pressed state, and the last four numbers are the button area. The
            // box has an item but none selected.
            look.drawComboBox (g, 180, 30, true, 150, 0, 30, 30, box);
        }
        EXPECT_EQ (countPixels (picture, [] (juce::Colour c) { return c != juce::Colours::teal; }), 0);
        box.setLookAndFeel (nullptr);

        // Two passes over the same palette: the combo look must carry the menu colours already,
        // while the null entry stands for a plain JUCE look that gets them from
        // Halcyra_SetPopupMenuColours.
        for (auto* popupLook : { static_cast<juce::LookAndFeel*> (&look), static_cast<juce::LookAndFeel*> (nullptr) })
        {
            juce::LookAndFeel_V4 plain;
            auto& target = popupLook != nullptr ? *popupLook : plain;
            if (popupLook == nullptr)
                Halcyra_SetPopupMenuColours (&plain);
            EXPECT_EQ (target.findColour (juce::PopupMenu::backgroundColourId), Colours::menuFill);
            EXPECT_EQ (target.findColour (juce::PopupMenu::textColourId), Colours::text);
            EXPECT_EQ (target.findColour (juce::PopupMenu::headerTextColourId), Colours::text);
            EXPECT_EQ (target.findColour (juce::PopupMenu::highlightedBackgroundColourId), Colours::menuHighlight);
            EXPECT_EQ (target.findColour (juce::PopupMenu::highlightedTextColourId), Colours::text);
        }
    }

    TEST (HalcyraLooks, TheFaceIsInterDisplayLightSharedByEveryEditor)
    {
        const auto& face = Halcyra_DefaultTypeface();
        EXPECT_EQ (face.getHeight(), 14.0f);
        EXPECT_TRUE (face.getTypefaceName().contains ("Inter Display")) << face.getTypefaceName();
        EXPECT_EQ (face.getTypefaceStyle(), "Light");

        // Two editors are open at once on separate processors, so equal typeface pointers mean one
        // shared object and not merely two fonts of the same name.
        EditorRig a, b;
        a.open();
        b.open();
        EXPECT_EQ (a.view().titleLabel.getFont().getTypefacePtr(), b.view().titleLabel.getFont().getTypefacePtr());
        a.close();
        b.close();
        // With both editors closed the typeface must still be the same and able to measure text,
        // so its lifetime can't hang on an editor.
        EXPECT_EQ (Halcyra_DefaultTypeface().getTypefacePtr(), face.getTypefacePtr());
        EXPECT_GT (Halcyra_DefaultTypeface().getStringWidthFloat ("VELK"), 0.0f);
    }

    TEST (HalcyraLooks, AllTheViewsTextIsGreyInTheFace)
    {
        EditorRig rig;
        auto& view = rig.open().mainView;

        // The list needs a single pointer type to be deduced, hence the casts for the labels whose
        // class derives from juce::Label.
        for (auto* label : { &view.titleLabel, &view.editionLabel, static_cast<juce::Label*> (&view.modeLabel),
                             static_cast<juce::Label*> (&view.inOutLabel), static_cast<juce::Label*> (&view.eqLabel),
                             static_cast<juce::Label*> (&view.filterLabel), static_cast<juce::Label*> (&view.widthLabel) })
        {
            EXPECT_EQ (label->findColour (juce::Label::textColourId), Colours::text) << label->getText();
            EXPECT_EQ (label->getFont().getTypefaceName(), Halcyra_DefaultTypeface().getTypefaceName()) << label->getText();
        }
        EXPECT_EQ (view.titleLabel.getFont().getHeight(), 29.0f);
        EXPECT_EQ (view.titleLabel.getFont().getExtraKerningFactor(), 0.12f);
        EXPECT_EQ (view.modeLabel.getFont().getHeight(), 24.0f);

        for (auto* box : { static_cast<juce::ComboBox*> (&view.modeSelector), static_cast<juce::ComboBox*> (&view.presetToolbar.presetMenu),
                           static_cast<juce::ComboBox*> (&view.presetToolbar.fileMenu) })
            EXPECT_EQ (box->findColour (juce::ComboBox::textColourId), Colours::text);

        for (const auto& k : knobsOfView)
        {
            auto& unit = view.*(k.knob);
            // Width separates the two kinds of unit: those 55 or 75 wide use the 18 high font and
            // have no caption text, those 130 or 193 wide use 24 and carry a caption. A new unit
            // size has to fall on the right side of 100.
            const auto small = unit.getWidth() < 100;
            EXPECT_EQ (unit.label.findColour (juce::Label::textColourId), Colours::text) << k.parameterId;
            EXPECT_EQ (unit.numberBox.findColour (brivane::Brivane_NumberBox::textColourId), Colours::text) << k.parameterId;
            EXPECT_EQ (unit.numberBox.font.getHeight(), small ? 18.0f : 24.0f) << k.parameterId;
            // Label and number box share one row, so both must have the same font height.
            EXPECT_EQ (unit.label.getFont().getHeight(), small ? 18.0f : 24.0f) << k.parameterId;
            EXPECT_EQ (unit.label.getText().isEmpty(), small) << k.parameterId;
        }
        EXPECT_EQ (view.dryWetKnob.label.getText(), "Dry/Wet");

        // The tooltip line has a darker grey of its own, 56585B against 7F8488 for the other text.
        EXPECT_EQ (view.tooltipViewer.findColour (brivane::TooltipViewer::textColourId), Colours::tooltips);
        EXPECT_EQ (view.tooltipViewer.font.getHeight(), 24.0f);
    }
}
}
