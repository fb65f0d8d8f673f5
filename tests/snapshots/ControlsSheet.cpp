/*
 * Lays out the plug-in's controls on one component, each in a fixed state, so that either core
 * revision can be looked at as a whole. The artwork is made in code: SVG text for the vintage
 * revision, images for the reverb one, and knob filmstrips for both. The constructor binds
 * controls to parameters of the core's tree, hands them their artwork and looks, and places them
 * at fixed coordinates. Painting adds the background and the headings, whose positions must be
 * kept in step with the constructor by hand. The destructor detaches the looks before the controls
 * that own them go.
 */
#include "ControlsSheet.h"

namespace brivane::test
{
namespace
{
    // switchIcon spells this same orange out as SVG text, so a change here has to be made there
    // too.
    const auto accent = juce::Colour (0xFFD9822B);
    const auto reverbGreen = juce::Colour (0xFF4FC08D);
    const auto reverbPanel = juce::Colour (0xFF24262A);
    const auto reverbText = juce::Colour (0xFFB8BCC2);

    // The viewBox has the same size as the picture, so coordinates in body are plain pixels. The
    // body must be well-formed XML, because parseXML returns null for text it cannot parse. The
    // caller owns the result.
    std::unique_ptr<juce::XmlElement> svg (int w, int h, const juce::String& body)
    {
        return juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + juce::String (w) + "\" height=\""
                               + juce::String (h) + "\" viewBox=\"0 0 " + juce::String (w) + " " + juce::String (h) + "\">"
                               + body + "</svg>");
    }

    // A round "next" button: a ring and an arrow head.
    std::unique_ptr<juce::XmlElement> arrowIcon (juce::Colour colour)
    {
        // Passing false leaves the alpha out and gives the six hex digits SVG expects: 0xFF7F8488
        // becomes #7F8488. A translucent colour would therefore come out opaque.
        const auto c = "#" + colour.toDisplayString (false);
        return svg (28, 28, "<circle cx=\"14\" cy=\"14\" r=\"12\" fill=\"none\" stroke=\"" + c + "\" stroke-width=\"2\"/>"
                            "<path d=\"M11 8 L18 14 L11 20 Z\" fill=\"" + c + "\"/>");
    }

    // A menu icon: three bars in a rounded frame.
    std::unique_ptr<juce::XmlElement> menuIcon (juce::Colour colour)
    {
        const auto c = "#" + colour.toDisplayString (false);
        // The bars are 2 high and start at 8, 13 and 18, so the middle one is centred on 14, half
        // of the 28-pixel canvas.
        return svg (28, 28, "<rect x=\"1\" y=\"1\" width=\"26\" height=\"26\" rx=\"5\" fill=\"none\" stroke=\"" + c + "\" stroke-width=\"1.5\"/>"
                            "<rect x=\"7\" y=\"8\" width=\"14\" height=\"2\" fill=\"" + c + "\"/>"
                            "<rect x=\"7\" y=\"13\" width=\"14\" height=\"2\" fill=\"" + c + "\"/>"
                            "<rect x=\"7\" y=\"18\" width=\"14\" height=\"2\" fill=\"" + c + "\"/>");
    }

    // A switch picture: a pill with its knob left (off) or right (on).
    std::unique_ptr<juce::XmlElement> switchIcon (bool on)
    {
        // The first piece has to be a juce::String, since two character pointers cannot be joined
        // with +. Knob centres 12 and 32 lie equally far from the middle at 22; with radius 8 the
        // knob stays 3 pixels inside the pill at either end.
        return svg (44, 24, juce::String ("<rect x=\"1\" y=\"1\" width=\"42\" height=\"22\" rx=\"11\" fill=\"")
                                + (on ? "#D9822B" : "#E1E1E1") + "\"/><circle cx=\"" + (on ? "32" : "12")
                                + "\" cy=\"12\" r=\"8\" fill=\"#FFFFFF\"/>");
    }

    // Runs draw at once on a fresh image, so a callback may capture its caller's locals by
    // reference.
    juce::Image drawnImage (int w, int h, const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& draw)
    {
        // The last argument clears the pixels, so whatever the callback leaves untouched is
        // transparent.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g, image.getBounds().toFloat());
        return image;
    }

    // The reverb revision's state images: a glyph in grey, lighter while pressed, between
    // while under the pointer.
    juce::Image stateImage (int w, int h, int state, const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& glyph)
    {
        // The order is normal, pressed, pointer over, the same order in which the callers pass
        // their three images on. state indexes this array directly, so it must be 0 to 2.
        const juce::Colour colours[] { reverbText.darker (0.3f), reverbText.brighter (0.6f), reverbText };
        return drawnImage (w, h, [&] (juce::Graphics& g, juce::Rectangle<float> r) {
            g.setColour (colours[state]);
            glyph (g, r);
        });
    }

    // The insets and the 7-pixel circle are absolute while the rest scales with the box, so the
    // proportions suit the 34-pixel images it is used for.
    void diskGlyph (juce::Graphics& g, juce::Rectangle<float> r)
    {
        const auto box = r.reduced (5.0f);
        g.drawRoundedRectangle (box, 3.0f, 2.0f);
        // Trimming a quarter from each side leaves the middle half: on a 34-pixel image the box is
        // 24 wide from x 5, and this bar covers x 11 to 23 and is 8.4 high.
        g.fillRect (box.withTrimmedLeft (box.getWidth() * 0.25f).withTrimmedRight (box.getWidth() * 0.25f).withHeight (box.getHeight() * 0.35f));
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ box.getCentreX(), box.getBottom() - box.getHeight() * 0.3f }));
    }

    // The tip is centred on one edge and the base lies along the opposite one, both a pixel inside
    // r. An area of 11 by 8 thus gives a triangle 9 wide and 6 high.
    void arrowGlyph (juce::Graphics& g, juce::Rectangle<float> r, bool up)
    {
        juce::Path p;
        if (up)
            p.addTriangle (r.getX() + 1.0f, r.getBottom() - 1.0f, r.getCentreX(), r.getY() + 1.0f, r.getRight() - 1.0f, r.getBottom() - 1.0f);
        else
            p.addTriangle (r.getX() + 1.0f, r.getY() + 1.0f, r.getCentreX(), r.getBottom() - 1.0f, r.getRight() - 1.0f, r.getY() + 1.0f);
        g.fillPath (p);
    }

    juce::Image glowImage (juce::Colour colour, bool lit)
    {
        return drawnImage (44, 45, [&] (juce::Graphics& g, juce::Rectangle<float> r) {
            const auto centre = r.getCentre();
            if (lit)
            {
                // The final true makes the gradient radial, so the second point only sets its
                // radius of 20. The ellipse below is 40 by 41, which means the glow has faded out
                // by the time it reaches the rim.
                g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.85f), centre, colour.withAlpha (0.0f), centre + juce::Point<float> (20.0f, 0.0f), true));
                g.fillEllipse (r.reduced (2.0f));
            }
            g.setColour (lit ? colour.brighter (0.5f) : reverbText.darker (0.6f));
            g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre));
        });
    }
}

// Stacks the frames downwards in one transparent image, frame k starting at y = k * size; 101
// frames of 90 pixels make a strip 90 by 9090. There must be at least two frames, because the
// angle is divided by frames - 1.
juce::Image drawKnobStrip (int size, int frames, juce::Colour colour, bool arcOnly)
{
    juce::Image strip (juce::Image::ARGB, size, size * frames, true);
    juce::Graphics g (strip);
    // Radians clockwise from the top. 1.06 pi is 190.8 degrees, just left of the bottom; 2.94 pi
    // is a full turn beyond 169.2 degrees, just right of it. Keeping end above start makes the
    // sweep run clockwise over the top and leaves a 21.6 degree gap below.
    const auto start = juce::MathConstants<float>::pi * 1.06f, end = juce::MathConstants<float>::pi * 2.94f;

    for (int k = 0; k < frames; ++k)
    {
        const auto frame = juce::Rectangle<float> (0.0f, (float) (k * size), (float) size, (float) size);
        const auto centre = frame.getCentre();
        // The 3-pixel margin keeps a frame's strokes away from the frames above and below it in
        // the strip.
        const auto radius = (float) size * 0.5f - 3.0f;
        // Frame 0 lands on start and the last frame on end. With 101 frames, frame 50 gives 1.06
        // pi + 0.94 pi = 2 pi, which points straight up.
        const auto angle = start + (end - start) * (float) k / (float) (frames - 1);
        const auto line = juce::jmax (2.0f, (float) size * 0.06f);

        juce::Path track, value;
        track.addCentredArc (centre.x, centre.y, radius - line * 0.5f, radius - line * 0.5f, 0.0f, start, end, true);
        value.addCentredArc (centre.x, centre.y, radius - line * 0.5f, radius - line * 0.5f, 0.0f, start, angle, true);
        const juce::PathStrokeType stroke (line, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        if (! arcOnly)
        {
            // The body's diameter is 1.45 times the radius, so it stays clear of the ring: at size
            // 90 it reaches 30.45 from the centre, while the ring's inner edge is at 36.6.
            const auto body = frame.withSizeKeepingCentre (radius * 1.45f, radius * 1.45f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4A4D52), body.getTopLeft(), juce::Colour (0xFF1C1D20), body.getBottomRight(), false));
            g.fillEllipse (body);
            g.setColour (juce::Colour (0xFF0E0F10));
            g.drawEllipse (body, 1.0f);
            g.setColour (juce::Colour (0xFFE1E1E1));
            g.strokePath (track, stroke);
            // Uses the same clockwise-from-top angle as the arcs, so the pointer lines up with the
            // end of the value arc.
            const auto tip = centre.getPointOnCircumference (radius * 0.62f, angle);
            g.setColour (juce::Colours::white);
            g.drawLine ({ centre.getPointOnCircumference (radius * 0.2f, angle), tip }, 2.5f);
        }
        else
        {
            g.setColour (colour.withAlpha (0.18f));
            g.strokePath (track, stroke);
        }

        // In frame 0 the angle equals start, so there is no value arc to stroke and the track
        // shows alone.
        if (k > 0)
        {
            g.setColour (colour);
            g.strokePath (value, stroke);
        }
    }
    return strip;
}

// Holds the controls and their artwork behind the sheet's pointer, so this definition is needed
// only here.
struct ControlsSheet::Parts
{
    Parts (IPluginCore& core, CoreRevision r)
        : revision (r),
          tree (core.getParameterTree()),
          level (tree, r), freq (tree, r), lowest (tree, r), hovered (tree, r),
          arc (tree), arcDisabled (tree),
          levelBox (tree), freqBox (tree), filledBox (tree), disabledBox (tree),
          sourceCombo (tree), modeCombo (tree), pictureCombo (tree),
          switchToggle (tree, r), pictureOff (tree, r), pictureOn (tree, r),
          toolbar (core)
    {
    }

    CoreRevision revision;
    // Must stay declared above the controls: members are initialised in declaration order, and the
    // controls that are bound to parameters receive this reference in their constructors. The tree
    // belongs to the core, which has to outlive the sheet.
    juce::AudioProcessorValueTreeState& tree;
    juce::Image knobStrip, bigStrip;

    Brivane_SliderComposite level, freq, lowest, hovered;
    Brivane_Slider arc, arcDisabled;
    Brivane_NumberBox levelBox, freqBox, filledBox, disabledBox;
    Brivane_ComboBox sourceCombo, modeCombo, pictureCombo;
    Brivane_TextButton textButton, pictureNormal, pictureOver, pictureDown;
    Brivane_ToggleButton switchToggle, pictureOff, pictureOn;
    Brivane_Label caption;
    TooltipViewer tooltip;
    PresetManagerToolbar toolbar;
    std::vector<juce::Image> images; // kept alive for the looks that refer to them
};

ControlsSheet::ControlsSheet (IPluginCore& core, CoreRevision r)
    : parts (std::make_unique<Parts> (core, r)), revision (r)
{
    auto& p = *parts;
    const auto reverb = revision == CoreRevision::reverb;
    setSize (width, height);

    // Filmstrip knobs: bound to a parameter each, one unbound at its lowest, and one with
    // the pointer over it (its number box showing).
    p.knobStrip = reverb ? drawKnobStrip (55, 91, reverbGreen, true) : drawKnobStrip (90, 101, accent, false);
    // In the vintage revision this is a second handle on the same pixels, as juce::Image is
    // reference counted. Only the reverb branch below reads it.
    p.bigStrip = reverb ? drawKnobStrip (130, 91, reverbGreen, true) : p.knobStrip;
    // The third knob gets no parameter, so its range and value are set by hand after the loop. The
    // first and last share one parameter and so differ only in how they are shown.
    const juce::String ids[] { "ControlsLevel", "ControlsFreq", {}, "ControlsLevel" };
    Brivane_SliderComposite* units[] { &p.level, &p.freq, &p.lowest, &p.hovered };
    for (int i = 0; i < 4; ++i)
    {
        auto& unit = *units[i];
        if (reverb)
        {
            unit.setColour (Brivane_SliderComposite::textColourId, reverbText);
            unit.setLabelPosition (i == 3 ? 0 : 1);
            unit.setImage (i == 3 ? p.bigStrip : p.knobStrip, i == 3 ? 0 : 10, false, 0);
        }
        else
        {
            unit.setImage (p.knobStrip);
        }
        // A step of 120 puts the knobs at x 24, 144, 264 and 384. The last one can be 130 wide in
        // the reverb revision and still ends well before the arcs at 640.
        unit.setTopLeftPosition (24 + i * 120, 74);
        if (ids[i].isNotEmpty())
            unit.setParameterId (ids[i]);
        addAndMakeVisible (unit);
    }
    p.lowest.slider.setRange (0.0, 1.0);
    p.lowest.slider.setValue (0.0);
    p.lowest.setLabelText ("Lowest");
    if (reverb)
    {
        p.level.setLabelText ("Level");
        p.freq.setLabelText ("Freq");
        p.hovered.setLabelText ("Dry/Wet");
    }
    // No pointer is involved: the hovered state is set up directly by showing the number box and
    // hiding the label.
    p.hovered.numberBox.setVisible (true);
    p.hovered.label.setVisible (false);

    // The look without a filmstrip.
    for (auto* arc : { &p.arc, &p.arcDisabled })
    {
        arc->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        // These are the end angles drawKnobStrip uses, so the drawn arcs and the filmstrips sweep
        // alike; change both together.
        arc->setRotaryParameters (juce::MathConstants<float>::pi * 1.06f, juce::MathConstants<float>::pi * 2.94f, true);
        arc->setColour (juce::Slider::rotarySliderFillColourId, reverb ? reverbGreen : Colours::component_value);
        arc->setColour (juce::Slider::rotarySliderOutlineColourId, reverb ? reverbText.darker (0.7f) : Colours::component_fill);
        arc->setRange (0.0, 1.0);
        // The look is a member of the slider it is set on, so the destructor has to detach it.
        arc->setLookAndFeel (&arc->lookAndFeel);
        addAndMakeVisible (*arc);
    }
    // Set after the range, as the value is held within it. 0.35 of the 1.88 pi sweep puts the
    // arc's end at about 1.72 pi, or 309 degrees.
    p.arc.setValue (0.35);
    p.arcDisabled.setValue (0.8);
    p.arcDisabled.setEnabled (false);
    p.arc.setBounds (640, 74, 84, 84);
    p.arcDisabled.setBounds (744, 74, 84, 84);

    // Number boxes.
    Brivane_NumberBox* boxes[] { &p.levelBox, &p.freqBox, &p.filledBox, &p.disabledBox };
    // Two parameters serve four boxes: the filled box repeats the frequency and the disabled one
    // the level, so each can be compared with a plain box bound to the same parameter.
    const juce::String boxIds[] { "ControlsLevel", "ControlsFreq", "ControlsFreq", "ControlsLevel" };
    for (int i = 0; i < 4; ++i)
    {
        boxes[i]->setParameterId (boxIds[i]);
        boxes[i]->setBounds (24 + i * 120, 266, 110, 26);
        if (reverb)
            boxes[i]->setColour (Brivane_NumberBox::textColourId, reverbText);
        addAndMakeVisible (*boxes[i]);
    }
    p.filledBox.setColour (Brivane_NumberBox::backgroundColourId, reverb ? reverbText.darker (0.8f) : Colours::component_fill);
    p.disabledBox.setEnabled (false);

    // Combo boxes: the outline look bound to choices, and the picture look.
    for (auto* combo : { &p.sourceCombo, &p.modeCombo })
    {
        // Each combo uses the look it owns, and the destructor must clear it again.
        combo->setLookAndFeel (&combo->lookAndFeel);
        if (reverb)
            for (auto id : { juce::ComboBox::textColourId, juce::ComboBox::arrowColourId })
                combo->setColour (id, reverbText);
        addAndMakeVisible (*combo);
    }
    p.sourceCombo.setParameterId ("ControlsSource");
    p.modeCombo.setParameterId ("ControlsMode");
    p.sourceCombo.setBounds (640, 266, 115, 25);
    p.modeCombo.setBounds (775, 266, 115, 25);

    if (reverb)
    {
        // The image list is still empty here, so indices 0 to 2 are these three. Adding images
        // earlier would break that; later blocks count back from the end of the list instead.
        for (int state = 0; state < 3; ++state)
            p.images.push_back (stateImage (34, 34, state, diskGlyph));
        p.pictureCombo.lookAndFeel.normalImage = p.images[0];
        p.pictureCombo.lookAndFeel.downImage = p.images[1];
        p.pictureCombo.lookAndFeel.overImage = p.images[2];
        p.pictureCombo.lookAndFeel.useImages = true;
        p.pictureCombo.setBounds (910, 262, 34, 34);
    }
    else
    {
        auto normal = menuIcon (juce::Colour (0xFF7F8488)), down = menuIcon (juce::Colour (0xFF202122)),
             over = menuIcon (juce::Colour (0xFF404142));
        // The locals own the XML and free it at the end of this branch, so the pointers passed
        // here are valid only until then. The order is normal, down, over.
        p.pictureCombo.lookAndFeel.setSVGs (normal.get(), down.get(), over.get());
        p.pictureCombo.setBounds (910, 264, 28, 28);
    }
    p.pictureCombo.addItem ("Small", 1);
    // The item has to exist before it can be selected, and its id starts at 1 because a ComboBox
    // uses 0 for no selection.
    p.pictureCombo.setSelectedId (1, juce::dontSendNotification);
    p.pictureCombo.setLookAndFeel (&p.pictureCombo.lookAndFeel);
    addAndMakeVisible (p.pictureCombo);

    // Buttons: a plain text button, a picture button in its three states, a plain toggle
    // bound to a switch, and a picture toggle off and on.
    p.textButton.setButtonText ("Apply");
    p.textButton.setBounds (24, 350, 90, 26);
    if (reverb)
        p.textButton.setColour (juce::TextButton::textColourOffId, reverbText);
    addAndMakeVisible (p.textButton);

    Brivane_TextButton* pictures[] { &p.pictureNormal, &p.pictureOver, &p.pictureDown };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = *pictures[i];
        button.setTopLeftPosition (140 + i * 50, 349);
        if (reverb)
        {
            for (int state = 0; state < 3; ++state)
                p.images.push_back (stateImage (41, 22, state, [] (juce::Graphics& g, juce::Rectangle<float> r) {
                    g.drawRoundedRectangle (r.reduced (1.5f), 4.0f, 1.5f);
                    arrowGlyph (g, r.reduced (15.0f, 7.0f), false);
                }));
            // The three images just added are the last in the list, so this is the index of the
            // normal one. After the combo's three images the buttons get 3, 6 and 9.
            const auto base = p.images.size() - 3;
            button.setImages (p.images[base], p.images[base + 1], p.images[base + 2], false);
        }
        else
        {
            auto normal = arrowIcon (juce::Colour (0xFF7F8488)), down = arrowIcon (juce::Colour (0xFF202122)),
                 over = arrowIcon (juce::Colour (0xFF404142));
            button.setSize (28, 28);
            button.setSVGs (normal.get(), down.get(), over.get());
        }
        addAndMakeVisible (button);
    }
    // Done after the loop because a JUCE button works its state out from the mouse again when its
    // visibility changes, which would undo a state set before addAndMakeVisible.
    p.pictureOver.setState (juce::Button::buttonOver);
    p.pictureDown.setState (juce::Button::buttonDown);

    p.switchToggle.setParameterId ("ControlsSwitch");
    p.switchToggle.setBounds (320, 350, 110, 26);
    if (reverb)
        for (auto id : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId })
            p.switchToggle.setColour (id, reverbText);
    addAndMakeVisible (p.switchToggle);

    for (int i = 0; i < 2; ++i)
    {
        auto& toggle = i == 0 ? p.pictureOff : p.pictureOn;
        toggle.setTopLeftPosition (450 + i * 60, 346);
        if (reverb)
        {
            // Off is added before on, so the off image is second from the end and the lit one last
            // when they are handed over.
            p.images.push_back (glowImage (reverbGreen, false));
            p.images.push_back (glowImage (reverbGreen, true));
            toggle.setImages (p.images[p.images.size() - 2], p.images.back(), false);
        }
        else
        {
            auto off = switchIcon (false), on = switchIcon (true);
            // Matches the canvas size in switchIcon, so the picture is shown at its own scale.
            toggle.setSize (44, 24);
            toggle.setSVGs (off.get(), on.get());
        }
        toggle.setToggleState (i == 1, juce::dontSendNotification);
        addAndMakeVisible (toggle);
    }

    p.caption.setText ("Brivane_Label", juce::dontSendNotification);
    p.caption.setBounds (640, 350, 140, 26);
    if (reverb)
        p.caption.setColour (juce::Label::textColourId, reverbText);
    addAndMakeVisible (p.caption);

    // The tooltip line.
    p.tooltip.font = Brivane_DefaultTypeface().withHeight (14.0f);
    p.tooltip.setColour (TooltipViewer::textColourId, reverb ? reverbText : juce::Colour (0xFF7F8488));
    // The text is given directly, so the line shows without a pointer resting on a control.
    p.tooltip.text = "Sets the level of the effect. Double-click returns it to its default.";
    p.tooltip.setBounds (24, 422, 700, 24);
    addAndMakeVisible (p.tooltip);

    // The toolbar strip along the bottom, over the core's preset tree.
    auto& toolbar = p.toolbar;
    if (reverb)
    {
        // The heading in paint stands 24 pixels above this strip, at height - 104, and has to move
        // with it; the vintage strip of 54 goes with height - 78.
        toolbar.setBounds (0, height - 80, width, 80);
        for (auto* menu : { &toolbar.fileMenu, &toolbar.presetMenu })
            menu->setColour (juce::ComboBox::textColourId, reverbText);
        toolbar.presetMenu.setLookAndFeel (&toolbar.presetMenu.lookAndFeel);
        for (int state = 0; state < 3; ++state)
            p.images.push_back (stateImage (34, 34, state, diskGlyph));
        // Counted from the end, because the buttons and toggles have added their images since the
        // first disk set.
        const auto disk = p.images.size() - 3;
        toolbar.fileMenu.lookAndFeel.normalImage = p.images[disk];
        toolbar.fileMenu.lookAndFeel.downImage = p.images[disk + 1];
        toolbar.fileMenu.lookAndFeel.overImage = p.images[disk + 2];
        toolbar.fileMenu.lookAndFeel.useImages = true;
        toolbar.fileMenu.setLookAndFeel (&toolbar.fileMenu.lookAndFeel);
        toolbar.fileMenu.setSize (34, 34);
        for (int arrow = 0; arrow < 2; ++arrow)
        {
            // The first pass draws upward arrows for the previous button, the second downward ones
            // for the next button. Each pass adds its three images and then hands over those last
            // three.
            for (int state = 0; state < 3; ++state)
                p.images.push_back (stateImage (15, 9, state, [arrow] (juce::Graphics& g, juce::Rectangle<float> r) { arrowGlyph (g, r, arrow == 0); }));
            const auto base = p.images.size() - 3;
            auto& button = arrow == 0 ? toolbar.previousButton : toolbar.nextButton;
            button.setImages (p.images[base], p.images[base + 1], p.images[base + 2], false);
        }
    }
    else
    {
        toolbar.setBounds (0, height - 54, width, 54);
        for (auto* menu : { &toolbar.fileMenu, &toolbar.presetMenu })
            menu->setLookAndFeel (&menu->lookAndFeel);
        for (auto* button : { &toolbar.previousButton, &toolbar.nextButton })
            button->setColour (juce::ComboBox::outlineColourId, Colours::component_fill);
    }
    addAndMakeVisible (toolbar);
}

// Each look is a member of the control it is set on and is destroyed before that control's
// Component base, so it must be detached while both still exist. A control given a look in the
// constructor also belongs in this list, whichever revision sets it.
ControlsSheet::~ControlsSheet()
{
    auto& p = *parts;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &p.arc, &p.arcDisabled, &p.sourceCombo, &p.modeCombo,
                                                                         &p.pictureCombo, &p.toolbar.fileMenu, &p.toolbar.presetMenu })
        c->setLookAndFeel (nullptr);
}

// Paints only what lies behind the controls; as child components they draw themselves on top
// afterwards.
void ControlsSheet::paint (juce::Graphics& g)
{
    const auto reverb = revision == CoreRevision::reverb;
    g.fillAll (reverb ? reverbPanel : Colours::background);

    g.setColour (reverb ? reverbText : Colours::text);
    g.setFont (Brivane_DefaultTypeface().withHeight (18.0f).boldened());
    g.drawText (juce::String ("Core controls, ") + (reverb ? "reverb" : "vintage") + " revision", 24, 12, 600, 24,
                juce::Justification::centredLeft);

    g.setFont (Brivane_DefaultTypeface().withHeight (13.0f));
    g.setColour ((reverb ? reverbText : Colours::text).withAlpha (0.55f));
    // Each heading stands 24 pixels above the row it names, such as 50 for the knobs at 74, except
    // the tooltip's, which is 20 above. The toolbar's depends on the revision because the strip's
    // height does.
    const struct { const char* text; int x, y; } headings[] = {
        { "Filmstrip knobs (bound, bound, lowest, pointer over)", 24, 50 }, { "Arc look (enabled, disabled)", 640, 50 },
        { "Number boxes (level, frequency, filled, disabled)", 24, 242 }, { "Combo boxes (outline, picture)", 640, 242 },
        { "Buttons (text, picture normal / over / pressed, toggle, picture toggle off / on)", 24, 326 },
        { "Label", 640, 326 }, { "Tooltip line", 24, 402 }, { "Preset toolbar", 24, height - (reverb ? 104 : 78) }
    };
    // With a width of 600, text starting at x 24 ends by 624, short of the right-hand column at
    // 640.
    for (const auto& h : headings)
        g.drawText (h.text, h.x, h.y, 600, 18, juce::Justification::centredLeft);
}
}
