// A sheet of the QVT framework's controls in their states, drawn by their own looks: knobs
// from a film strip (drawn here with the artwork kit, and Revalo's own under its look),
// value bubbles, the band slider, image, text, glow and arrow buttons.
#include "SnapshotRegistry.h"

#include <framework/qvt/controls/GlowButton.h>
#include <framework/qvt/controls/QVTArrowButton.h>
#include <framework/qvt/controls/QVTEditorFont.h>
#include <framework/qvt/controls/QVTImageButton.h>
#include <framework/qvt/controls/QVTImageLoader.h>
#include <framework/qvt/controls/QVTLookAndFeel.h>
#include <framework/qvt/controls/QVTSlider.h>
#include <framework/qvt/controls/QVTTextButton.h>
#include <framework/qvt/controls/TwoValueSliderLookAndFeel.h>
#include <products/revalo/editor/RevaloArtwork.h>
#include <products/revalo/editor/RevaloColours.h>
#include <products/revalo/editor/RevaloLookAndFeel.h>
#include <tools/artwork/ArtworkKit.h>

namespace brivane::snapshots
{
namespace
{
    namespace kit = brivane::artwork;

    // The sheet's colours: Revalo's light panel, its dark text, its violet accent and the
    // band slider's teal.
    const juce::Colour page { 0xFFD3D7DE }, card { 0xFFECEEF2 }, cardEdge { 0xFFC3C8D0 }, ink { 0xFF2B2D34 },
        quiet { 0xFF6E7385 }, teal { 0xFF9ECBC7 }, violet { 0xFF9A22B5 }, violetLit { 0xFFC877E3 }, dark { 0xFF24252B };

    // 101 frames match the 101 values a knob on this sheet can take, 0 to 100 in steps of 1.
    constexpr int knobSize = 85, knobFrames = 101;

    // A knob strip: a dark domed cap with a pointer inside a value arc; `lit` is the strip
    // shown under the mouse.
    juce::Image knobStrip (bool lit)
    {
        // Angles in radians, about 135 degrees to either side of zero, which makes a sweep of
        // about 270 degrees.
        constexpr float start = -2.36f, end = 2.36f;
        return kit::filmstrip (knobFrames, knobSize, knobSize, [lit] (juce::Graphics& g, int frame)
        {
            // Half of knobSize in both directions; it has to change along with that constant, as
            // do the radii below.
            const juce::Point<float> centre (42.5f, 42.5f);
            // Dividing by knobFrames - 1 puts the last frame exactly on `end`. Frame 0 gives
            // -2.36, frame 50 gives 0 and frame 100 gives 2.36.
            const auto angle = start + (end - start) * (float) frame / (float) (knobFrames - 1);

            g.setColour (juce::Colour (0xFFC4C8CF));
            // The whole sweep is drawn first as a grey track, so the part beyond the value stays
            // visible once the coloured arc covers the rest.
            g.fillPath (kit::arc (centre, 37.0f, start, end, 3.0f));
            g.setColour (lit ? violetLit : violet);
            // In frame 0 the angle equals `start`, so the value arc would have no length and is
            // left out.
            if (frame > 0)
                g.fillPath (kit::arc (centre, 37.0f, start, angle, 3.0f));

            const auto cap = kit::circle (centre, 29.0f);
            // The shadow goes down before the cap, which then covers all of it but the offset rim.
            kit::drawShadow (g, cap, juce::Colour (0x66000000), 3.0f, { 1.5f, 2.5f });
            g.setGradientFill (kit::domeGradient (centre, 29.0f, juce::Colour (lit ? 0xFF5C616D : 0xFF4C505A),
                                                  juce::Colour (0xFF2F3239), juce::Colour (0xFF1C1E23)));
            g.fillPath (cap);
            kit::drawBevel (g, cap, 1.5f, 1.5f, juce::Colour (0x50FFFFFF), juce::Colour (0x60000000));

            g.setColour (juce::Colour (0xFFE9EBEF));
            // The pointer runs from radius 12 to 24, so it stays inside the cap's radius of 29.
            g.fillPath (kit::line (kit::onCircle (centre, 12.0f, angle), kit::onCircle (centre, 24.0f, angle), 3.5f));
        });
    }

    // A strip registered once with the image loader, under its name.
    juce::String registered (const juce::String& name, bool lit)
    {
        // The bytes live in a static map, which outlasts each sheet. A std::map does not move its
        // elements when others are added, so the pointer handed to the loader stays valid as more
        // names are registered.
        static std::map<juce::String, juce::MemoryBlock> data;
        // The name alone is the key: SHEET_KNOB is asked for three times but drawn once, and a
        // second call with another `lit` would still get the first strip. Use a new name for a new
        // picture.
        if (data.count (name) == 0)
        {
            data[name] = kit::pngBytes (knobStrip (lit));
            juce::QVTImageLoader::getInstance()->addImage (name, data[name].getData(), (int) data[name].getSize());
        }
        return name;
    }

    // The selected-state picture of a captioned image button: a raised white key with a
    // violet mark under its caption.
    juce::Image selectedKey (int width, int height)
    {
        // The last argument clears the image to transparent, so the margin round the key shows
        // whatever lies behind the button.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        juce::Path key;
        // For a 96 by 52 image the key spans 4 to 92 across and 4 to 46 down. The larger margin at
        // the bottom leaves room for the shadow, which falls downwards.
        key.addRoundedRectangle (juce::Rectangle<float> (4.0f, 4.0f, (float) width - 8.0f, (float) height - 10.0f), 6.0f);
        kit::drawShadow (g, key, juce::Colour (0x40000000), 2.0f, { 0.0f, 1.5f });
        g.setGradientFill (kit::litGradient (key.getBounds(), juce::Colour (0xFFFCFCFD), juce::Colour (0xFFE6E8EC)));
        g.fillPath (key);
        g.setColour (violet);
        // At 96 by 52 the mark spans 39 to 57 across and 35 to 38 down, centred and within the
        // key. The corner radius is half its height, which rounds the ends fully.
        g.fillRoundedRectangle ((float) width * 0.5f - 9.0f, (float) height - 17.0f, 18.0f, 3.0f, 1.5f);
        return image;
    }

    // Gives a rounded rectangle with a gradient from top to bottom and a thin ink outline, on a
    // transparent ground.
    juce::Image roundedImage (int width, int height, juce::Colour from, juce::Colour to, float corner)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // The half-pixel inset puts the outline, one pixel wide and centred on the path, on whole
        // pixels inside the image instead of cutting it at the edge.
        const auto area = image.getBounds().toFloat().reduced (0.5f);
        g.setGradientFill (juce::ColourGradient (from, 0.0f, 0.0f, to, 0.0f, (float) height, false));
        g.fillRoundedRectangle (area, corner);
        g.setColour (ink.withAlpha (0.5f));
        g.drawRoundedRectangle (area, corner, 1.0f);
        return image;
    }

    // The constructor builds the controls once as children and notes the cards, wells and captions
    // that go with them. paint() draws just those notes, and the children then draw themselves on
    // top. Layout is in fixed sheet coordinates, so moving a card means moving its controls and
    // captions too.
    class Sheet : public juce::Component
    {
    public:
        Sheet()
        {
            setSize (980, 720);
            setLookAndFeel (&look);
            revalo::applyDefaultLookColours (look);

            // The order matters: buildBubbles uses stripLook, made by buildKnobs, and
            // buildImageButtons uses defaultBubbleLook, made by buildBubbles.
            buildKnobs();
            buildBubbles();
            buildBand();
            buildImageButtons();
            buildTextButtons();
            buildGlowButtons();
            buildArrowButtons();
        }

        ~Sheet() override
        {
            owned.clear(); // before the looks they use
            // `look` is a member and is destroyed before the Component base, so the sheet has to
            // let go of it here.
            setLookAndFeel (nullptr);
        }

        // JUCE paints a parent before its children, so the cards and wells drawn here end up
        // behind the controls.
        void paint (juce::Graphics& g) override
        {
            g.fillAll (page);

            g.setColour (ink);
            g.fillRect (0, 0, getWidth(), 56);
            g.setColour (juce::Colour (0xFFE9EBEF));
            g.setFont (qvt::editorFont (22.0f));
            g.drawText ("QVT controls", 24, 0, 400, 56, juce::Justification::centredLeft);
            g.setColour (juce::Colour (0xFF9CA2B3));
            g.setFont (qvt::editorFont (13.0f));
            g.drawText ("framework looks and their states", 0, 0, getWidth() - 24, 56, juce::Justification::centredRight);

            for (const auto& c : cards)
            {
                g.setColour (card);
                g.fillRoundedRectangle (c.area.toFloat(), 8.0f);
                g.setColour (cardEdge);
                g.drawRoundedRectangle (c.area.toFloat().reduced (0.5f), 8.0f, 1.0f);
                g.setColour (quiet);
                g.setFont (qvt::editorFont (12.0f));
                g.drawText (c.title, c.area.getX() + 16, c.area.getY() + 10, c.area.getWidth() - 32, 16,
                            juce::Justification::centredLeft);
            }

            // The dark wells of the product's power switch and band.
            g.setColour (dark);
            // The wells are drawn after the cards they sit on and before the captions, some of
            // which lie inside them.
            g.fillRoundedRectangle (glowWell.toFloat(), 10.0f);
            g.fillRoundedRectangle (bandWell.toFloat(), 10.0f);

            g.setFont (qvt::editorFont (11.0f));
            for (const auto& caption : captions)
            {
                g.setColour (caption.colour);
                // Up to two lines are allowed, and the minimum horizontal scale of 1 keeps the
                // letters from being squeezed together to fit.
                g.drawFittedText (caption.text, caption.area,
                                  caption.left ? juce::Justification::centredLeft : juce::Justification::centredTop, 2, 1.0f);
            }

            // Where the invisible slider takes its drags.
            g.setColour (quiet);
            // Dashes of 4 pixels with gaps of 3. createDashedStroke turns the outline into a shape
            // of its own, which is why the result is filled and not stroked.
            const float dashes[] { 4.0f, 3.0f };
            juce::Path outline;
            // Relies on buildBand having set `invisible` in the constructor, before the first
            // paint.
            outline.addRoundedRectangle (invisible->getBounds().toFloat().reduced (0.5f), 4.0f);
            juce::Path dashed;
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
            g.fillPath (dashed);
        }

    private:
        struct Card { juce::String title; juce::Rectangle<int> area; };
        struct Caption { juce::String text; juce::Rectangle<int> area; juce::Colour colour; bool left = false; };

        // Queues a caption 120 wide, centred 6 pixels below `under` and two lines of `height`
        // tall. A knob at 40, 100 of size 85 has its centre at x 82, so its caption starts at 22,
        // 191. Captions beside a control are pushed to the list directly instead.
        void caption (const juce::String& text, juce::Rectangle<int> under, int height = 14, juce::Colour colour = ink)
        {
            captions.push_back ({ text, { under.getCentreX() - 60, under.getBottom() + 6, 120, height * 2 }, colour });
        }

        template <typename ComponentType>
        ComponentType& add (std::unique_ptr<ComponentType> component, juce::Rectangle<int> bounds)
        {
            // The reference is taken before the pointer is moved from. It stays valid as `owned`
            // grows, because the vector moves the pointers and not the components they own.
            auto& c = *component;
            addAndMakeVisible (c);
            c.setBounds (bounds);
            owned.push_back (std::move (component));
            return c;
        }

        // The look is kept by reference, so it must outlive the knob; the callers pass looks held
        // as members. `captionGap` lowers the caption without changing the knob.
        juce::QVTSlider& knob (juce::LookAndFeel& knobLook, int x, int y, double value, const juce::String& text,
                               int size = knobSize, int captionGap = 0)
        {
            auto& k = add (std::make_unique<juce::QVTSlider>(), { x, y, size, size });
            // The range comes before the value, since a slider limits its value to the range it
            // has at that moment.
            k.setRange (0.0, 100.0, 1.0);
            k.setValue (value, juce::dontSendNotification);
            k.setLookAndFeel (&knobLook);
            caption (text, k.getBounds().withBottom (k.getBottom() + captionGap));
            return k;
        }

        void buildKnobs()
        {
            // The card ends at y 222. Knobs at y 100 end at 185 and their captions run from 191 to
            // 219, so both fit.
            cards.push_back ({ "KNOBS  film strip of 101 frames", { 20, 72, 640, 150 } });
            stripLook = std::make_unique<juce::QVTLookAndFeel> (registered ("SHEET_KNOB", false), knobFrames);
            litLook = std::make_unique<juce::QVTLookAndFeel> (registered ("SHEET_KNOB_LIT", true), knobFrames);
            // Inversion is a flag on the look and would affect each knob that uses it, so this
            // knob gets its own look over the same strip.
            invertedLook = std::make_unique<juce::QVTLookAndFeel> (registered ("SHEET_KNOB", false), knobFrames);
            invertedLook->invertedStrip = true;
            vectorLook = std::make_unique<juce::QVTLookAndFeel> ("", 0);

            const int y = 100;
            knob (*stripLook, 40, y, 0.0, "minimum");
            knob (*stripLook, 130, y, 50.0, "middle");
            knob (*stripLook, 220, y, 100.0, "maximum");
            knob (*litLook, 310, y, 64.0, "under the mouse");
            knob (*stripLook, 400, y, 64.0, "greyed out").greyedOut = true;
            knob (*invertedLook, 490, y, 25.0, "inverted strip");
            // At 75 pixels and 5 lower than the others, this knob shares their centre line at y
            // 142.
            auto& vector = knob (*vectorLook, 570, y + 5, 64.0, "no strip", 75);
            vector.setColour (juce::Slider::rotarySliderFillColourId, violet);
            vector.setColour (juce::Slider::rotarySliderOutlineColourId, ink.withAlpha (0.6f));
        }

        void buildBubbles()
        {
            cards.push_back ({ "VALUE BUBBLES AND TYPED ENTRY", { 680, 72, 280, 330 } });
            defaultBubbleLook = std::make_unique<juce::QVTLookAndFeel> (registered ("SHEET_KNOB", false), knobFrames);
            // Revalo's own knob strip, registered under the name its main view uses.
            const auto strip = revalo::getArtworkFile (revalo::images::knobStrip);
            // The strip is registered before the look that refers to it by name is made.
            juce::QVTImageLoader::getInstance()->addImage ("KNOB_STRIP_RES", strip.data, strip.size);
            productBubbleLook = std::make_unique<RevaloLookAndFeel> ("KNOB_STRIP_RES", knobFrames);
            // The bubble's fill and outline are fully transparent and its line has no thickness,
            // so the value's text stands on the card without a frame.
            productBubbleLook->bubbleOutlineColour = productBubbleLook->bubbleFillColour = juce::Colour (0x00FFFFFF);
            productBubbleLook->bubbleFillOpacity = 0.0f;
            productBubbleLook->bubbleLineThickness = 0.0f;
            productBubbleLook->bubbleCornerSize = 10;
            productBubbleLook->popupFontHeight = 17.0f;

            // The popup fields are set first and the bubble is then opened by a direct call, as no
            // mouse moves over the knob in a snapshot.
            auto& plain = knob (*defaultBubbleLook, 712, 146, 72.0, "framework bubble");
            plain.setTextValueSuffix (" %");
            plain.popupEnabled = true;
            plain.parentForPopup = this;
            plain.showPopupDisplay();

            // The gap of 28 moves the caption down to y 265, leaving room between knob and caption
            // for the bubble, which is placed below here.
            auto& product = knob (*productBubbleLook, 842, 146, 35.0, "Revalo's look", knobSize, 28);
            product.setTextValueSuffix (" %");
            product.setColour (juce::TooltipWindow::textColourId, ink);
            product.popupEnabled = true;
            product.parentForPopup = this;
            product.popupPlacement = juce::BubbleComponent::below;
            product.popupOffset = { 0, -3 };
            product.showPopupDisplay();

            auto& typed = knob (*stripLook, 777, 290, 45.0, "typed value");
            // The entry field moves from the slider to the sheet, while the slider still owns it.
            // The knob's getBounds() is in sheet coordinates, so the centring below is right only
            // with the sheet as the field's parent.
            typed.removeChildComponent (typed.textEditor.get());
            addChildComponent (*typed.textEditor);
            typed.textEditor->setCentrePosition (typed.getBounds().getCentre());
            typed.textEditor->setJustification (juce::Justification::centred);
            // The font is set before the text because a TextEditor applies setFont to text added
            // afterwards.
            typed.textEditor->setFont (qvt::editorFont (16.0f));
            typed.textEditor->setText ("45", false);
            typed.textEditor->setVisible (true);
        }

        void buildBand()
        {
            cards.push_back ({ "BAND SLIDER  two values, logarithmic", { 20, 238, 640, 164 } });
            bandWell = { 36, 266, 470, 122 };
            // A cleared, fully transparent image, so it adds nothing visible to the band.
            bandLook = std::make_unique<TwoValueSliderLookAndFeel> (juce::Image (juce::Image::ARGB, 304, 9, true));
            bandLook->bubbleOutlineColour = bandLook->bubbleFillColour = juce::Colour (0x00FFFFFF);
            bandLook->bubbleFillOpacity = 0.0f;
            bandLook->bubbleLineThickness = 0.0f;
            bandLook->bubbleCornerSize = 10;
            bandLook->popupFontHeight = 17.0f;

            // The product's band at its size and colours (no track), then taller with its
            // track shown.
            const struct { int y, height; double low, high; bool track, bubble; const char* text; } bands[] {
                { 318, 9,  120.0, 6000.0, false, true,  "edge bubble" },
                { 346, 9,  640.0, 640.0,  false, false, "edges equal" },
                { 364, 16, 80.0,  2500.0, true,  false, "track shown" },
            };
            // The first two rows have the same height and a transparent track, and the third is
            // taller with a grey one. The middle row puts both edges on 640 to show them meeting.
            for (const auto& b : bands)
            {
                auto& band = add (std::make_unique<juce::QVTSlider>(), { 196, b.y, 294, b.height });
                // The style has to be set before the values, as JUCE accepts a minimum and maximum
                // value only on a slider with two or three values.
                band.setSliderStyle (juce::Slider::TwoValueHorizontal);
                // Equal distances stand for equal ratios: position 0 is 20, 0.5 is about 632.5 and
                // 1 is 20000. The second function is the inverse, so 640 lies at about 0.502, and
                // the third rounds to a tenth. The functions ignore the limits passed to them, so
                // 20 and the ratio 1000 must be changed together with the range.
                juce::NormalisableRange<double> hertz { 20.0, 20000.0,
                                                        [] (double, double, double x) { return 20.0 * std::pow (1000.0, x); },
                                                        [] (double, double, double v) { return std::log (v / 20.0) / std::log (1000.0); },
                                                        [] (double, double, double v) { return std::round (v * 10.0) / 10.0; } };
                // Set before the range is handed over, since JUCE works out from the interval how
                // many decimals a slider shows, here one.
                hertz.interval = 0.1;
                band.setNormalisableRange (hertz);
                band.setMinAndMaxValues (b.low, b.high, juce::dontSendNotification);
                band.setColour (juce::Slider::thumbColourId, juce::Colour (0xFFFFFFFF));
                band.setColour (juce::Slider::trackColourId, teal);
                band.setColour (juce::Slider::backgroundColourId, b.track ? juce::Colour (0xFF5A5F6B) : juce::Colour (0x00FFFFFF));
                band.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xFFE9EBEF));
                band.setTextValueSuffix (" Hz");
                band.setLookAndFeel (bandLook.get());
                // Centres the label on its band: the row at y 318 with height 9 gets a label from
                // 315 to 329. It is left-aligned at the start of the well.
                captions.push_back ({ b.text, { 52, b.y + b.height / 2 - 7, 130, 14 }, juce::Colour (0xFF9CA2B3), true });
                if (! b.bubble)
                    continue;
                band.popupEnabled = true;
                band.parentForPopup = this;
                // In JUCE's numbering of thumbs 2 is the maximum one, which agrees with the high
                // value given as the bubble's text below.
                band.draggedThumb = 2;
                band.showPopupDisplay();
                // `popup` is used after showPopupDisplay, and its position is worked out again
                // once the placement is limited to above the band.
                band.popup->setAllowedPlacement (juce::BubbleComponent::above);
                band.popup->updatePosition (band.getTextFromValue (b.high));
            }

            // The pointer is kept because paint() draws a dashed outline at these bounds; the
            // slider itself stays in `owned`. Its label is centred inside it, both at y 328.
            invisible = &add (std::make_unique<juce::InvisibleSlider>(), { 524, 278, 116, 100 });
            captions.push_back ({ "invisible slider", { 522, 314, 120, 28 }, quiet });
        }

        void buildImageButtons()
        {
            cards.push_back ({ "IMAGE BUTTONS  captions, hit areas, state bubble", { 20, 418, 460, 170 } });
            const auto blank = juce::Image (juce::Image::ARGB, 96, 52, true);
            const auto selected = selectedKey (96, 52);
            const char* names[] { "1/4", "1/2", "1 Bar", "2 Bars" };
            for (int i = 0; i < 4; ++i)
            {
                auto& button = add (std::make_unique<juce::QVTImageButtonWithText>(), { 40 + 104 * i, 456, 96, 52 });
                // A JUCE ImageButton also draws its down image while it is toggled on, so the
                // chosen key shows `selected` without being pressed. The first argument fits the
                // button to the image, which has the same 96 by 52 size as the bounds.
                button.setImages (true, true, true, blank, 1.0f, {}, blank, 1.0f, {}, selected, 1.0f, {});
                button.imageWidth = 96;
                button.imageHeight = 52;
                // In a radio group, turning one button on turns off the others with the same
                // parent. Only index 1, "1/2", starts on, as the caption under the row says.
                button.setRadioGroupId (1);
                button.setClickingTogglesState (true);
                button.text = names[i];
                button.textFont = qvt::editorFont (14.0f);
                button.textOffset = { 0, -2 };
                button.textColourOff = quiet;
                button.textColourOn = dark;
                button.setToggleState (i == 1, juce::dontSendNotification);
            }
            captions.push_back ({ "off, on (selected image), off, off", { 40, 514, 410, 14 }, quiet });

            auto& withBubble = add (std::make_unique<juce::QVTImageButton>(), { 210, 540, 40, 26 });
            // One picture serves all the states, so the bubble alone tells that the button is on.
            const auto on = roundedImage (40, 26, teal.brighter (0.2f), teal.darker (0.2f), 6.0f);
            withBubble.setImages (true, true, true, on, 1.0f, {}, on, 1.0f, {}, on, 1.0f, {});
            withBubble.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xFFFFFFFF));
            withBubble.popupEnabled = true;
            withBubble.parentForPopup = this;
            withBubble.popupTextOn = "Solo on";
            withBubble.popupTextOff = "Solo off";
            withBubble.setToggleState (true, juce::dontSendNotification);
            withBubble.setLookAndFeel (defaultBubbleLook.get());
            // The bubble is built by hand after the texts, colour and look are in place. It is
            // then given its parent, held to the right side, positioned for the "on" text to match
            // the toggle state, and shown.
            withBubble.popup = std::make_unique<juce::QVTImageButton::PopupDisplayComponent> (withBubble);
            withBubble.popup->place (this);
            withBubble.popup->setAllowedPlacement (juce::BubbleComponent::right);
            withBubble.popup->updatePosition (withBubble.popupTextOn);
            withBubble.popup->setVisible (true);
            captions.push_back ({ "state bubble", { 150, 548, 56, 28 }, quiet });
        }

        void buildTextButtons()
        {
            cards.push_back ({ "TEXT BUTTONS  caption half the height", { 500, 418, 460, 170 } });
            // The notes state the caption height to look for: half of 40 is 20 and half of 60 is
            // 30, while the third row asks for 12 whatever its height.
            const struct { const char* text; juce::Rectangle<int> bounds; float fixed; const char* note; } buttons[] {
                { "Open Manual", { 520, 452, 170, 40 }, -1.0f, "40 high: 20" },
                { "Cancel", { 710, 452, 120, 60 }, -1.0f, "60 high: 30" },
                { "Fixed", { 850, 452, 90, 40 }, 12.0f, "fixed 12" },
            };
            for (const auto& b : buttons)
            {
                auto& button = add (std::make_unique<juce::QVTTextButton> (b.text), b.bounds);
                button.fixedFontHeight = b.fixed;
                // Each button has a look of its own, so the colours given to the sheet's look are
                // applied again here.
                revalo::applyDefaultLookColours (button.buttonLookAndFeel);
                // The height is evened out to 60, so that the notes under buttons 40 and 60 high
                // share one row at y 518.
                caption (b.note, b.bounds.withHeight (60), 14, quiet);
            }
            auto& toggled = add (std::make_unique<juce::QVTTextButton> ("On"), { 520, 540, 80, 30 });
            revalo::applyDefaultLookColours (toggled.buttonLookAndFeel);
            toggled.setClickingTogglesState (true);
            toggled.setToggleState (true, juce::dontSendNotification);
            captions.push_back ({ "toggled on", { 606, 548, 90, 14 }, quiet });
        }

        void buildGlowButtons()
        {
            cards.push_back ({ "GLOW BUTTON  power switch", { 20, 604, 460, 100 } });
            // The well spans y 632 to 684 and the buttons 634 to 682, which leaves 2 pixels above
            // and below. paint() draws it dark under them.
            glowWell = { 40, 632, 420, 52 };
            const struct { bool on; juce::Button::ButtonState state; const char* text; } states[] {
                { false, juce::Button::buttonNormal, "off" },
                { true, juce::Button::buttonNormal, "on" },
                { true, juce::Button::buttonOver, "under the mouse" },
                { true, juce::Button::buttonDown, "pressed" },
            };
            for (int i = 0; i < 4; ++i)
            {
                auto& button = add (std::make_unique<GlowButton>(), { 52 + 104 * i, 634, 48, 48 });
                button.shape = revalo::getPowerIcon();
                // add() has already set the bounds, at a time when the button had no shape, so the
                // layout is run again now that it has one.
                button.resized();
                button.setToggleState (states[i].on, juce::dontSendNotification);
                // Forces the hover or pressed look, which would otherwise need a real mouse.
                button.setState (states[i].state);
                captions.push_back ({ states[i].text, { 100 + 104 * i, 650, 52, 28 }, juce::Colour (0xFF9CA2B3) });
            }
        }

        void buildArrowButtons()
        {
            cards.push_back ({ "ARROW BUTTONS  preset selection", { 500, 604, 460, 100 } });
            const struct { float direction; int style; juce::Button::ButtonState state; bool enabled; const char* text; } arrows[] {
                { 0.0f, 0, juce::Button::buttonNormal, true, "previous" },
                { 0.5f, 0, juce::Button::buttonNormal, true, "next" },
                { 0.5f, 0, juce::Button::buttonOver, true, "highlighted" },
                { 0.5f, 0, juce::Button::buttonDown, true, "pressed" },
                { 0.25f, 1, juce::Button::buttonNormal, true, "filled" },
                { 0.5f, 0, juce::Button::buttonNormal, false, "disabled" },
            };
            // The count must match the rows of the table. At steps of 72 the last button ends at x
            // 916, inside the card's right edge at 960.
            for (int i = 0; i < 6; ++i)
            {
                const auto& a = arrows[i];
                auto& button = add (std::make_unique<juce::QVTArrowButton> (a.text, a.direction, juce::Colour (0xFFFFFFFF)),
                                    { 526 + 72 * i, 632, 30, 42 });
                button.arrowStyle = a.style;
                button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFF3A3D46));
                button.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF17191A));
                button.setState (a.state);
                // Enabling a component that is already enabled changes nothing in JUCE, so the
                // state forced above survives in the first five rows.
                button.setEnabled (a.enabled);
                // A height of 38 instead of the button's 42 lifts the caption so that its two
                // lines end at y 704, the bottom of the card.
                caption (a.text, button.getBounds().withHeight (38), 14, quiet);
            }
        }

        // The looks are declared before `owned`. Members are destroyed in reverse order, so the
        // controls go before the looks they point to even without the explicit clear.
        juce::LookAndFeel_V4 look;
        std::unique_ptr<juce::QVTLookAndFeel> stripLook, litLook, invertedLook, vectorLook, defaultBubbleLook;
        std::unique_ptr<RevaloLookAndFeel> productBubbleLook;
        std::unique_ptr<TwoValueSliderLookAndFeel> bandLook;
        std::vector<std::unique_ptr<juce::Component>> owned;
        // Points into `owned` and does not own the slider.
        juce::Component* invisible = nullptr;
        juce::Rectangle<int> glowWell, bandWell;
        std::vector<Card> cards;
        std::vector<Caption> captions;
    };

    // The sheet is itself the component to photograph, at the size its constructor sets, so the
    // accessor just returns it.
    const Registration controls { { "qvt-controls", { "Default" }, { "states" },
                                    [] (const Shot&) { return componentOf<Sheet> (std::make_unique<Sheet>(), [] (Sheet& s) -> juce::Component& { return s; }); } } };
}
}
