/*
 * Compares what an open editor paints, pixel by pixel, with the pictures it has to show. The
 * fixture opens an editor before each test; a test then brings a control into a state through the
 * rig, takes a snapshot and counts the pixels that differ from the expected picture. That picture
 * comes from the processor's image store or is an artwork drawing rendered on the spot. A rendered
 * drawing or first snapshot is also checked for visible pixels, as two blank pictures would match
 * too.
 */
#include "EditorRig.h"

#include <products/fennrow/editor/FennrowArtwork.h>

namespace fennrow::test
{
namespace
{
    // Exact comparison without tolerance. Pictures of different sizes give -1, so a check for 0
    // fails on them as well and no pixel outside the smaller one is read.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return -1;
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }

    // Counts every pixel that is not fully transparent, so the faintest antialiased edge is
    // included.
    int visiblePixels (const juce::Image& image)
    {
        return countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
    }

    // A drawing at its own size from the top-left corner, as the combo and toggle looks draw it.
    juce::Image drawingAt (const juce::String& name, juce::Rectangle<int> size)
    {
        // The size only sets the canvas: the drawing is not fitted to it, and what reaches beyond
        // is cut off. The image starts cleared, so untouched pixels stay transparent.
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (image);
        const auto xml = juce::parseXML (juce::String (getArtworkDrawing (name)));
        juce::Drawable::createFromSVG (*xml)->draw (g, 1.0f);
        return image;
    }

    class Pictures : public ::testing::Test
    {
    protected:
        void SetUp() override { rig.open(); }
        FennrowEditor& view() { return rig.view(); }
        // Looked up in the processor's core rather than in the editor, so the same ids can be read
        // again after the editor was closed and reopened.
        juce::Image& stored (int id) { return rig.processor.getPluginCore().getImageManager().getImage (id); }

        EditorRig rig;
    };

    TEST_F (Pictures, KnobsShowTheFilmstripFrameOfTheirValue)
    {
        const auto& strip = stored (1);
        ASSERT_EQ (strip.getWidth(), 120);
        // 12120 / 120 = 101 square frames, one above the other, numbered 0 to 100.
        ASSERT_EQ (strip.getHeight(), 12120);

        const std::pair<juce::Slider*, juce::String> knobs[] { { &view().saturationDepthKnob.slider, "SaturationDepth" },
                                                               { &view().noiseLevelKnob, "NoiseNoiseLevel" } };
        for (const auto& [knob, id] : knobs)
        {
            // The frame is the value times 100: 0.5 shows frame 50, which starts at row 50 * 120 =
            // 6000 of the strip.
            for (const auto& [value, frame] : { std::pair (0.0f, 0), std::pair (0.5f, 50), std::pair (1.0f, 100) })
            {
                rig.hostSets (id, value);
                const auto picture = snapshot (*knob);
                const auto expected = strip.getClippedImage ({ 0, frame * 120, 120, 120 });
                EXPECT_EQ (differingPixels (picture, expected), 0) << id << " at " << value;
            }
        }
    }

    TEST_F (Pictures, TheSettingsMenuShowsTheThreeBarsAndNoBox)
    {
        auto& combo = view().settingsCombo;
        // Compares addresses: the combo must use this very look, not just one that paints alike.
        EXPECT_EQ (&combo.getLookAndFeel(), &view().settingsComboLookAndFeel);
        const auto bars = drawingAt ("bars-normal", combo.getLocalBounds());
        // Without this, a drawing that renders empty would match a combo that paints nothing.
        EXPECT_GT (visiblePixels (bars), 20);
        EXPECT_EQ (differingPixels (snapshot (combo), bars), 0);
    }

    TEST_F (Pictures, TheFileMenuHasItsOwnLookAndThePresetMenuKeepsTheToolbarLook)
    {
        auto& fileMenu = view().presetToolbar.fileMenu;
        EXPECT_EQ (&fileMenu.getLookAndFeel(), &fileMenu.lookAndFeel);
        const auto symbol = drawingAt ("file-normal", fileMenu.getLocalBounds());
        EXPECT_GT (visiblePixels (symbol), 20);
        EXPECT_EQ (differingPixels (snapshot (fileMenu), symbol), 0);

        auto& presetMenu = view().presetToolbar.presetMenu;
        EXPECT_EQ (&presetMenu.getLookAndFeel(), &view().comboLookAndFeel);
        // Its text (the current preset's name) and nothing else: no outline or arrow at the
        // box's edges.
        auto& core = rig.processor.getPluginCore();
        // The file name without its extension becomes the menu's text, so the checks below work on
        // a known short word; a long name could reach into the right-hand strip.
        core.getPresetManager().savePreset (core.getPresetManager().getUserPresetDirectory().getChildFile (
            "Warm." + core.getProductInfo().shortCode));
        rig.settleMessages();
        ASSERT_EQ (presetMenu.getText(), "Warm");
        const auto picture = snapshot (presetMenu);
        EXPECT_GT (visiblePixels (picture), 0);
        // With the two checks below: the top rows 0 to 4, the bottom rows 25 to 29 and the columns
        // 120 to 144 of the 145 by 30 box must stay fully transparent.
        EXPECT_EQ (visiblePixels (picture.getClippedImage ({ 0, 0, 145, 5 })), 0);
        EXPECT_EQ (visiblePixels (picture.getClippedImage ({ 0, 25, 145, 5 })), 0);
        EXPECT_EQ (visiblePixels (picture.getClippedImage ({ 120, 0, 25, 30 })), 0);
    }

    TEST_F (Pictures, TheHighPassMarkIsTheSameOnAndOff)
    {
        auto& mark = view().highPassIndicator;
        const auto off = snapshot (mark);
        EXPECT_GT (visiblePixels (off), 10);
        rig.hostSets ("ResamplerHighPassFilter", 1.0f);
        // Makes sure that the mark really switched; otherwise the equal pictures below would prove
        // nothing.
        ASSERT_TRUE (mark.getToggleState());
        EXPECT_EQ (differingPixels (snapshot (mark), off), 0);
        EXPECT_EQ (differingPixels (off, drawingAt ("high-pass", mark.getLocalBounds())), 0);
    }

    TEST_F (Pictures, SwitchesAndKeysShowTheirOffAndOnImages)
    {
        auto& v = view();
        // The number is the id of the off image, and the on image follows it: 5 means 5 for off
        // and 6 for on. Toggles may share a pair, as the pre-filter and high-pass ones do.
        const std::tuple<brivane::Brivane_ToggleButton*, juce::String, int> toggles[] {
            { &v.saturationModeToggle, "SaturationMode", 3 }, { &v.noisePostToggle, "NoiseNoisePost", 3 },
            { &v.preFilterToggle, "ResamplerPreFilter", 5 }, { &v.postFilterToggle, "ResamplerPostFilter", 7 },
            { &v.highPassToggle, "ResamplerHighPassFilter", 5 } };
        for (const auto& [toggle, id, offImage] : toggles)
        {
            for (const int on : { 0, 1 })
            {
                rig.hostSets (id, (float) on);
                EXPECT_EQ (differingPixels (snapshot (*toggle), stored (offImage + on)), 0) << id << " " << on;
            }
        }
    }

    TEST_F (Pictures, EveryOpeningStoresTheSameNineImages)
    {
        // Both tables are indexed by image id. Id 1 is the knob strip, id 0 the background at the
        // size of the view.
        const int widths[] { 978, 120, 300, 72, 72, 85, 85, 85, 85 };
        const int heights[] { 615, 12120, 30300, 63, 63, 93, 93, 93, 93 };
        std::vector<juce::ImagePixelData*> first;
        for (int id = 0; id < 9; ++id)
        {
            ASSERT_TRUE (stored (id).isValid()) << id;
            EXPECT_EQ (stored (id).getWidth(), widths[id]) << id;
            EXPECT_EQ (stored (id).getHeight(), heights[id]) << id;
            // Keeps the address of the pixel data, so the loop below can tell the same stored
            // image from an equal one loaded again.
            first.push_back (stored (id).getPixelData());
        }

        for (int opening = 0; opening < 2; ++opening)
        {
            rig.close();
            rig.open();
            for (int id = 0; id < 9; ++id)
                EXPECT_EQ (stored (id).getPixelData(), first[(size_t) id]) << id;
        }
    }

    TEST_F (Pictures, TheBackgroundFillsTheView)
    {
        // The points lie near the left, right and bottom edges. They are used unchanged in both
        // pictures, which needs the snapshot to have the background's own scale.
        const auto picture = snapshot (view());
        const auto& background = stored (0);
        // Where no control lies, the view is its background image.
        for (const auto& p : { juce::Point<int> (10, 300), juce::Point<int> (970, 300), juce::Point<int> (480, 600) })
            EXPECT_EQ (picture.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y)) << p.toString();
    }
}
}
