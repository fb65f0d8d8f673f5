/*
 * Paints buttons into images and checks single pixels and counts of opaque pixels: the colours
 * tell which picture was drawn, the counts tell its size and whether anything was drawn around it.
 * The text button picks its picture by mouse state, the toggle button by its toggle state alone.
 * The toggle tests also cover binding to a parameter, binding again to another one, and what the
 * host is told.
 */
#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    const auto red = juce::Colours::red, lime = juce::Colours::lime, blue = juce::Colours::blue;

    // The button painted in a state, as the framework paints it for hover and press.
    juce::Image paintedIn (juce::Button& button, juce::Button::ButtonState state)
    {
        // Sets the state directly, without mouse events, and leaves the button in the normal state
        // whatever it was in before.
        button.setState (state);
        auto picture = snapshot (button);
        button.setState (juce::Button::buttonNormal);
        return picture;
    }

    int opaquePixels (const juce::Image& image, juce::Rectangle<int> area = {})
    {
        // Any alpha above zero counts, so half-transparent edge pixels would raise the number;
        // pictures aligned to whole pixels give exact counts.
        return countPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0; }, area);
    }

    TEST (Brivane_TextButton, ShowsItsNameUntilTheOwnerGivesText)
    {
        Brivane_TextButton button;
        EXPECT_EQ (button.getButtonText(), "Brivane_TextButton");
    }

    TEST (Brivane_TextButton, PicturesShowTheStatePressedFirstAndNeverTheText)
    {
        Brivane_TextButton svgButton;
        auto normal = svgRect (20, 20, red);
        auto down = svgRect (20, 20, lime);
        auto over = svgRect (20, 20, blue);
        svgButton.setBounds (0, 0, 40, 30);
        // The order is normal, down, over, both here and in setImages.
        svgButton.setSVGs (normal.get(), down.get(), over.get());
        svgButton.setButtonText ("TEXT");
        EXPECT_EQ (svgButton.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));

        Brivane_TextButton imageButton;
        imageButton.setBounds (3, 4, 100, 100);
        auto first = solidImage (41, 22, red), second = solidImage (41, 22, lime), third = solidImage (41, 22, blue);
        imageButton.setImages (first, second, third, false);
        // Images resize the button to their own size and leave its position at 3, 4, whereas the
        // drawings above left the bounds alone.
        EXPECT_EQ (imageButton.getBounds(), juce::Rectangle<int> (3, 4, 41, 22));

        const struct { juce::Button::ButtonState state; juce::Colour colour; } cases[] = {
            { juce::Button::buttonNormal, red }, { juce::Button::buttonOver, blue }, { juce::Button::buttonDown, lime }
        };
        for (const auto& c : cases)
        {
            // Drawings at their own size, centred: 20 x 20 in the middle of 40 x 30.
            auto picture = paintedIn (svgButton, c.state);
            // The margins are (40 - 20) / 2 = 10 and (30 - 20) / 2 = 5, so the drawing covers x 10
            // to 29 and y 5 to 24.
            EXPECT_COLOUR (pixel (picture, 10, 5), c.colour);
            EXPECT_COLOUR (pixel (picture, 29, 24), c.colour);
            // Exactly 400 opaque pixels means that nothing was drawn around the picture, neither
            // text nor a button background.
            EXPECT_EQ (opaquePixels (picture), 20 * 20);

            picture = paintedIn (imageButton, c.state);
            EXPECT_EQ (opaquePixels (picture), 41 * 22);
            EXPECT_COLOUR (pixel (picture, 40, 21), c.colour);
        }

        // A disabled button shows the same pictures.
        svgButton.setEnabled (false);
        EXPECT_COLOUR (pixel (paintedIn (svgButton, juce::Button::buttonNormal), 20, 15), red);
    }

    TEST (Brivane_TextButton, DrawingsLargerThanTheButtonAreCentredAndClipped)
    {
        Brivane_TextButton button;
        auto big = juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60\" height=\"60\" viewBox=\"0 0 60 60\">"
                                   "<rect x=\"0\" y=\"0\" width=\"30\" height=\"60\" fill=\"#ff0000\"/>"
                                   "<rect x=\"30\" y=\"0\" width=\"30\" height=\"60\" fill=\"#0000ff\"/></svg>");
        button.setBounds (0, 0, 20, 20);
        button.setSVGs (big.get(), big.get(), big.get());
        const auto picture = snapshot (button);
        // The drawing starts at (20 - 60) / 2 = -20, so its columns 20 to 39 are visible and the
        // colour seam at 30 falls between x 9 and 10.
        EXPECT_COLOUR (pixel (picture, 0, 0), red);
        EXPECT_COLOUR (pixel (picture, 9, 19), red);
        EXPECT_COLOUR (pixel (picture, 10, 0), blue);
        EXPECT_COLOUR (pixel (picture, 19, 19), blue);
    }

    TEST (Brivane_TextButtonLAF, ImageModeDrawsAToggleFromTheFirstAndSecondImages)
    {
        Brivane_TextButtonLAF look;
        look.useImages = true;
        look.normalImage = solidImage (10, 10, red);
        look.downImage = solidImage (10, 10, lime);
        look.overImage = solidImage (10, 10, blue);
        juce::ToggleButton toggle;
        toggle.setLookAndFeel (&look);
        toggle.setBounds (0, 0, 20, 20);

        // The blue hover image is not used for a toggle: each mouse state gives red when off and
        // lime when on. The pixel at 19, 19 is coloured only if the 10 x 10 image is stretched
        // over the button.
        for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
        {
            toggle.setToggleState (false, juce::dontSendNotification);
            EXPECT_COLOUR (pixel (paintedIn (toggle, state), 19, 19), red);
            toggle.setToggleState (true, juce::dontSendNotification);
            EXPECT_COLOUR (pixel (paintedIn (toggle, state), 19, 19), lime);
        }
        toggle.setLookAndFeel (nullptr);
    }

    TEST (Brivane_ToggleButton, BindsToASwitchByNameAndClicksAreWholeGestures)
    {
        TestCore core;
        Brivane_ToggleButton toggle (core.tree());
        toggle.setParameterId ("ControlsSwitch");
        EXPECT_EQ (toggle.getButtonText(), "Switch");
        EXPECT_FALSE (toggle.getToggleState());

        hostSets (core, "ControlsSwitch", 1.0f);
        EXPECT_TRUE (toggle.getToggleState());

        HostRecorder host (core, core.parameter ("ControlsSwitch"));
        toggle.setToggleState (false, juce::sendNotificationSync); // as a click does
        // The change has to lie between begin and end for the host to see it as one gesture.
        EXPECT_EQ (host.events, juce::StringArray ({ "begin", "change", "end" }));
        EXPECT_EQ (core.plain ("ControlsSwitch"), 0.0f);
    }

    TEST (Brivane_ToggleButton, ASecondBindingReplacesTheFirstWithoutWritingIt)
    {
        TestCore core;
        Brivane_ToggleButton toggle (core.tree());
        toggle.setParameterId ("ControlsSwitch");
        // Mode is on before the second binding, so the toggle must turn on when bound; the
        // recorder on Switch shows that this does not write to the parameter it leaves.
        hostSets (core, "ControlsMode", 1.0f);
        HostRecorder host (core, core.parameter ("ControlsSwitch"));

        toggle.setParameterId ("ControlsMode");
        EXPECT_TRUE (toggle.getToggleState());
        EXPECT_TRUE (host.events.isEmpty());

        hostSets (core, "ControlsSwitch", 1.0f);
        hostSets (core, "ControlsMode", 0.0f);
        // Following Switch instead of Mode would leave the toggle on here.
        EXPECT_FALSE (toggle.getToggleState());

        toggle.setParameterId ("NoSuchParameter");
        // An unknown id ends the binding but keeps the last caption and state: Mode turning on no
        // longer reaches the toggle.
        EXPECT_EQ (toggle.getButtonText(), "Mode");
        hostSets (core, "ControlsMode", 1.0f);
        EXPECT_FALSE (toggle.getToggleState());
    }

    TEST (Brivane_ToggleButton, ImagesSizeTheToggleAndShowTheStateInEachRevisionsWay)
    {
        TestCore core;
        auto off = solidImage (72, 63, red), on = solidImage (72, 63, lime);

        for (auto revision : { CoreRevision::vintage, CoreRevision::reverb })
        {
            Brivane_ToggleButton toggle (core.tree(), revision);
            toggle.setBounds (5, 6, 10, 10);
            toggle.setImages (off, on, false);
            EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (5, 6, 72, 63));

            // Hover and press change nothing; only the toggle state does.
            for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
            {
                toggle.setToggleState (false, juce::dontSendNotification);
                EXPECT_COLOUR (pixel (paintedIn (toggle, state), 71, 62), red);
                toggle.setToggleState (true, juce::dontSendNotification);
                EXPECT_COLOUR (pixel (paintedIn (toggle, state), 71, 62), lime);
            }

            // Made larger: the vintage revision draws the picture unscaled from the top-left,
            // the reverb revision stretches it over the bounds.
            toggle.setSize (144, 126);
            const auto picture = snapshot (toggle);
            // Unscaled, the picture covers 72 * 63 = 4536 pixels; stretched to twice the width and
            // height, 144 * 126 = 18144.
            EXPECT_EQ (opaquePixels (picture), revision == CoreRevision::vintage ? 72 * 63 : 144 * 126);
        }
    }

    TEST (Brivane_ToggleButton, DrawingsKeepTheSizeAndSitAtTheTopLeft)
    {
        TestCore core;
        Brivane_ToggleButton toggle (core.tree());
        toggle.setBounds (0, 0, 50, 40);
        auto off = svgRect (20, 10, red), on = svgRect (20, 10, lime);
        toggle.setSVGs (off.get(), on.get());
        EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (0, 0, 50, 40));
        const auto picture = snapshot (toggle);
        EXPECT_COLOUR (pixel (picture, 0, 0), red);
        EXPECT_EQ (opaquePixels (picture), 20 * 10);
        // The same 200 pixels are counted in the whole button and in its top-left 20 x 10, so none
        // lie elsewhere.
        EXPECT_EQ (opaquePixels (picture, { 0, 0, 20, 10 }), 20 * 10);
    }

    TEST (Brivane_ToggleButtonLAF, ImagesDrawAPlainTextButtonAsAMomentaryTwoImageButton)
    {
        TestCore core;
        Brivane_ToggleButton toggle (core.tree(), CoreRevision::reverb);
        auto off = solidImage (10, 10, red), on = solidImage (10, 10, lime);
        toggle.setImages (off, on, false);

        juce::TextButton button ("never shown");
        // Borrows the look that the toggle owns, so the toggle must outlive this use. The button's
        // own toggle state stays off, so the second image shows only while it is pressed.
        button.setLookAndFeel (&toggle.lookAndFeel);
        button.setBounds (0, 0, 30, 20);
        EXPECT_COLOUR (pixel (paintedIn (button, juce::Button::buttonNormal), 29, 19), red);
        EXPECT_COLOUR (pixel (paintedIn (button, juce::Button::buttonOver), 29, 19), red);
        EXPECT_COLOUR (pixel (paintedIn (button, juce::Button::buttonDown), 29, 19), lime);
        // All 30 * 20 = 600 pixels are opaque, so the 10 x 10 image is stretched over the whole
        // button.
        EXPECT_EQ (opaquePixels (paintedIn (button, juce::Button::buttonNormal)), 30 * 20);
        button.setLookAndFeel (nullptr);
    }
}
}
