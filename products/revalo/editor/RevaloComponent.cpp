/*
 * Builds the product's main view, lays out its children and links them to the parameters. The
 * constructor prepares the font, knob strip and looks, then creates the controls, and connects
 * them to the parameter state last. Positions come from one list of unscaled design rectangles
 * that resized() multiplies by componentScale. Loop and mode buttons write their index when
 * clicked and are set silently when the parameter changes, so the two directions do not trigger
 * each other. Mouse listening on the controls hides captions and drives a delayed hint line, while
 * audio blocks go on to the waveform display.
 */
#include "RevaloComponent.h"
#include "RevaloArtwork.h"
#include "RevaloLayout.h"

#include <framework/qvt/controls/QVTEditorFont.h>
#include <framework/qvt/controls/QVTImageLoader.h>
#include <platform/Launcher.h>
#include <products/revalo/RevaloParameterIds.h>

#include <cmath>

namespace
{
    // A design rectangle at scale s: the smallest integer rectangle holding it.
    juce::Rectangle<int> enclosing (juce::Rectangle<float> r, float s)
    {
        // The left and top edges go down and the right and bottom edges go up, so no part of the
        // scaled area is cut off. At scale 0.75, x 71 and width 20 span 53.25 to 68.25, which
        // gives x 53 and width 16.
        const auto left = std::floor (r.getX() * s), top = std::floor (r.getY() * s);
        const auto right = std::ceil (r.getWidth() * s + r.getX() * s);
        const auto bottom = std::ceil (r.getHeight() * s + r.getY() * s);
        return { (int) left, (int) top, (int) (right - left), (int) (bottom - top) };
    }

    // The same, each value rounded on its own (halves to even).
    juce::Rectangle<int> rounded (juce::Rectangle<float> r, float s)
    {
        // Position and size are rounded independently, so the right edge can land elsewhere than
        // with enclosing(). At scale 0.5, x 3 and width 3 both become 2 and the edge is at 4,
        // where enclosing() gives x 1, width 2 and an edge at 3.
        const auto round = [s] (float v) { return (int) std::nearbyint (v * s); };
        return { round (r.getX()), round (r.getY()), round (r.getWidth()), round (r.getHeight()) };
    }

    const juce::Colour captionColour { 0xFF2B2D34 };
    const juce::Colour clear { 0x00FFFFFF };

    // A caption's place in these lists is the plain parameter value its button stands for: entry 3
    // of the loop list, "1/4", writes loop value 3. Reordering the texts would change what a
    // button appears to select, and each list needs at least as many entries as its button array.
    const char* const loopCaptions[] { "1/16", "1/8T", "1/8", "1/4", "1/2", "1 Bar", "2 Bars", "4 Bars", "8 Bars" };
    const char* const modeCaptions[] { "1.5X", "2X", "4X" };

    // The knob strip is registered with the process's image loader once; later openings
    // find it there.
    void registerKnobStrip (const juce::String& name)
    {
        // The loader outlives a single view, so the entries are searched by name before adding;
        // without that, each new view would add the strip again.
        auto* loader = juce::QVTImageLoader::getInstance();
        if (loader == nullptr)
            return;
        for (const auto* entry : loader->entries)
            if (entry->name == name)
                return;
        const auto file = revalo::getArtworkFile (revalo::images::knobStrip);
        loader->addImage (name, file.data, file.size);
    }

    juce::Rectangle<float> sized (int x, int y, int w, int h)
    {
        return juce::Rectangle<int> (x, y, w, h).toFloat();
    }

    // A null image keeps its position but gets a size of 0 x 0, so missing artwork leaves an
    // invisible child rather than one of arbitrary size.
    juce::Rectangle<float> imageAt (juce::Point<int> position, const juce::Image& image)
    {
        return sized (position.x, position.y, image.isValid() ? image.getWidth() : 0, image.isValid() ? image.getHeight() : 0);
    }

    // Uses the size recorded in the button by setupChoiceButton() or setupToolbarButton(), so
    // those must have run before the layout asks for it.
    juce::Rectangle<float> storedImageAt (juce::Point<int> position, const juce::QVTImageButton& button)
    {
        return sized (position.x, position.y, button.imageWidth, button.imageHeight);
    }

    // A knob is as large as one frame of its look's strip. The look therefore has to be assigned
    // before the layout runs; a knob with a look of another type gets no area at all.
    juce::Rectangle<float> knobAt (juce::Point<int> position, juce::QVTSlider& knob)
    {
        auto* look = dynamic_cast<juce::QVTLookAndFeel*> (&knob.getLookAndFeel());
        return sized (position.x, position.y, look != nullptr ? look->frameWidth : 0, look != nullptr ? look->frameHeight : 0);
    }
}

RevaloComponent::RevaloComponent (juce::AudioProcessorValueTreeState& state, QVTControlSetup& setup,
                                  QVTPluginSettings& settings)
    : parameterState (state),
      controlSetup (setup),
      pluginSettings (settings)
{
    powerButton.shape = revalo::getPowerIcon();
    // The captions, the hint line and the choice buttons take copies of this font at their own
    // heights during initComponents(), so it must be set before that call.
    viewFont = qvt::editorFont (juce::Font().getHeight());

    // The knob look created next refers to the strip by this name, so the strip is registered
    // first.
    registerKnobStrip (knobStripName);

    knobLookAndFeel = std::make_unique<RevaloLookAndFeel> (knobStripName, 101);
    bandSliderLookAndFeel = std::make_unique<TwoValueSliderLookAndFeel> (revalo::getArtworkImage (revalo::images::bandSlider));
    // The value bubbles show their text only.
    for (qvt::BubbleLook* look : { static_cast<qvt::BubbleLook*> (knobLookAndFeel.get()),
                                   static_cast<qvt::BubbleLook*> (bandSliderLookAndFeel.get()) })
    {
        look->bubbleOutlineColour = clear;
        look->bubbleFillColour = clear;
        look->bubbleFillOpacity = 0.0f;
        look->bubbleLineThickness = 0.0f;
        look->bubbleCornerSize = 10;
        look->popupFontHeight = 17.0f;
    }

    // Both looks must exist by now, because the slider set-up hands out raw pointers to them while
    // the unique_ptrs keep the ownership.
    initComponents();
    initializeToolbar();

    // The sliders already have their style, look and value suffix when they are attached to their
    // parameters.
    fadeInAttachment = std::make_unique<juce::QVTSlider::SliderAttachment> (state, kParamFadeIn, fadeInKnob);
    fadeOutAttachment = std::make_unique<juce::QVTSlider::SliderAttachment> (state, kParamFadeOut, fadeOutKnob);
    smoothAttachment = std::make_unique<juce::QVTSlider::SliderAttachment> (state, kParamSmooth, smoothKnob);
    mixAttachment = std::make_unique<juce::QVTSlider::SliderAttachment> (state, kParamMix, mixKnob);
    bandAttachment = std::make_unique<juce::TwoValueSliderAttachment> (state, kParamSplitLow, kParamSplitHigh, bandSlider);
    if (auto* p = state.getParameter (kParamBandSolo))
        bandSoloAttachment = std::make_unique<brivane::ButtonBinding> (*p, bandSoloButton);
    if (auto* p = state.getParameter (kParamPower))
        powerAttachment = std::make_unique<brivane::ButtonBinding> (*p, powerButton);

    // The groups show their parameters' values, now and whenever they change.
    const auto follow = [this] (const juce::String& id, juce::QVTImageButtonWithText* buttons, int numButtons)
    {
        // A parameter the state does not know gives an empty pointer, and the group then simply
        // follows nothing.
        auto* parameter = parameterState.getParameter (id);
        if (parameter == nullptr)
            return std::unique_ptr<brivane::platform::ParameterHop>();
        // Shows the present value at once, since the hop created below reports later changes.
        select (buttons, numButtons, parameter->convertFrom0to1 (parameter->getValue()));
        // The callback receives a normalised value, which is converted back to the plain index
        // before it can be compared with button positions. It keeps pointers to the parameter and
        // the button array, so the hop must not outlive either.
        return std::make_unique<brivane::platform::ParameterHop> (*parameter, [=] (float normalised)
        {
            select (buttons, numButtons, parameter->convertFrom0to1 (normalised));
        });
    };
    loopSelection = follow (kParamLoop, loopButtons.data(), (int) loopButtons.size());
    modeSelection = follow (kParamMode, modeButtons.data(), (int) modeButtons.size());

    setWantsKeyboardFocus (true);
}

RevaloComponent::~RevaloComponent()
{
    // Raised before anything is torn down, so that pushAudioBuffer() can count blocks that still
    // arrive from here on.
    destroying.store (true);
    stopTimer();
}

//==============================================================================
void RevaloComponent::initComponents()
{
    // JUCE paints children in the order they were added. The background therefore comes first, the
    // overlay above it, and the controls and waveform created below end up on top of both.
    backgroundImage.setImage (revalo::getArtworkImage (revalo::images::background));
    overlayImage.setImage (revalo::getArtworkImage (revalo::images::displayOverlay));
    for (auto* image : { &backgroundImage, &overlayImage })
    {
        image->setImagePlacement (juce::RectanglePlacement::stretchToFit);
        image->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*image);
    }

    // The fade knobs get no suffix, and typing a value after a double click is switched off for
    // them further down.
    setupKnob (fadeInKnob, {}, "Sets the duration of the effect fading in upon engaging the Power button.");
    setupKnob (fadeOutKnob, {}, "Sets the duration of the effect fading out upon disengaging the Power button.");
    setupKnob (smoothKnob, "%", "Applies smoothing to remove clicks or pops due to pitch shifting.");
    setupKnob (mixKnob, "%", "Adjusts the blend between dry and pitched signals.");
    fadeInKnob.textEntryOnDoubleClick = false;
    fadeOutKnob.textEntryOnDoubleClick = false;

    setupBandSlider();

    visualiser.clear();
    // Non-opaque with a clear background, so the background picture and the overlay stay visible
    // behind the waveform.
    visualiser.setOpaque (false);
    visualiser.setColours (clear, juce::Colour (0xFF9A22B5), juce::Colour (0x649E1B1B));
    visualiser.setRingSize (512);
    // A 33 ms interval gives about 30 timer calls a second.
    visualiser.startTimer (33);
    visualiser.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (visualiser);

    powerButton.setClickingTogglesState (true);
    powerButton.setTriggeredOnMouseDown (true);
    listenForHelp (powerButton, "Engages and disengages the pitch shifting effect.");
    addAndMakeVisible (powerButton);

    // Entries 0 to 2 are the "on" pictures and 3 to 5 the "off" ones, each as normal, over and
    // down.
    for (size_t i = 0; i < bandSoloImages.size(); ++i)
        bandSoloImages[i].setImage (revalo::getArtworkImage (revalo::images::bandSolo[i]));
    auto& on = bandSoloImages;
    // The arguments are normal, over, down and disabled for the off state, then the same four for
    // the on state. There is no picture for disabled, so the normal one of each state is used
    // again.
    bandSoloButton.setImages (&on[3], &on[4], &on[5], &on[3], &on[0], &on[1], &on[2], &on[0]);
    bandSoloButton.setClickingTogglesState (true);
    bandSoloButton.setColour (juce::DrawableButton::backgroundColourId, clear);
    bandSoloButton.setColour (juce::DrawableButton::backgroundOnColourId, clear);
    listenForHelp (bandSoloButton, "Cuts the dry signal outside of the bandpass, leaving only the filtered sound.");
    addAndMakeVisible (bandSoloButton);

    setupCaption (fadeInCaption, "FADE IN", 18.0f);
    setupCaption (fadeInMinLabel, "INST", 13.0f);
    setupCaption (fadeInMaxLabel, "16 BARS", 13.0f);
    setupCaption (fadeOutCaption, "FADE OUT", 18.0f);
    setupCaption (fadeOutMinLabel, "INST", 13.0f);
    setupCaption (fadeOutMaxLabel, "16 BARS", 13.0f);
    setupCaption (loopCaption, "LOOP", 18.0f);
    setupCaption (modeCaption, "MODE", 18.0f);
    setupCaption (bandCaption, "BAND", 18.0f);
    setupCaption (lowCutLabel, "LOW CUT", 13.0f);
    setupCaption (highCutLabel, "HIGH CUT", 13.0f);
    setupCaption (smoothCaption, "SMOOTH", 18.0f);
    setupCaption (mixCaption, "MIX", 18.0f);

    initLoopComponents();
    initModeComponents();

    hintLabel.setFont (viewFont.withHeight (16.0f));
    hintLabel.setJustificationType (juce::Justification::centred);
    hintLabel.setColour (juce::Label::backgroundColourId, clear);
    hintLabel.setColour (juce::Label::textColourId, captionColour);
    hintLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (hintLabel);
}

void RevaloComponent::listenForHelp (juce::Component& control, const juce::String& help)
{
    // The false leaves out events from the control's own children, such as a slider's text editor.
    // The description set here is also what mouseEnter() reads back as the hint text, so a control
    // without one shows no hint.
    control.addMouseListener (this, false);
    control.setDescription (help);
    if (auto* hinted = dynamic_cast<QVT::SettableHintClient*> (&control))
        hinted->setHint (help);
}

void RevaloComponent::setupKnob (juce::QVTSlider& knob, const juce::String& suffix, const juce::String& help)
{
    // The shared set-up runs first, so that the settings below are applied on top of it.
    controlSetup.setupSlider (knob, this, knobLookAndFeel.get(), juce::Slider::RotaryVerticalDrag);
    listenForHelp (knob, help);
    knob.setTextValueSuffix (suffix);

    // Both JUCE popup triggers, dragging and hovering, are off, because the value is shown by the
    // bubble that the popup fields below configure. Turning them on would bring in a second
    // display.
    knob.setPopupDisplayEnabled (false, false, nullptr, 2000);
    knob.popupEnabled = true;
    // The bubble belongs to the view instead of the knob, so it can be drawn outside the knob's
    // bounds.
    knob.parentForPopup = this;
    knob.popupOffset = { 0, -3 };
    knob.popupPlacement = juce::BubbleComponent::below;

    // The bubble's fill and outline are transparent in the constructor, so this dark text lies
    // directly on the view's background and must contrast with that.
    knob.setColour (juce::TooltipWindow::textColourId, captionColour);
    knob.normalDragSensitivity = 300.0f;
}

void RevaloComponent::setupBandSlider()
{
    controlSetup.setupSlider (bandSlider, this, bandSliderLookAndFeel.get(), juce::Slider::TwoValueHorizontal);
    // A click on the track does not make a thumb jump to the mouse; values move by dragging from
    // where they are.
    bandSlider.setSliderSnapsToMousePosition (false);
    bandSlider.normalDragSensitivity = 300.0f;
    bandSlider.setTextValueSuffix (" Hz");
    listenForHelp (bandSlider, "Sets the low and high cutoff values for the bandpass filter affecting the pitched sound.");

    bandSlider.setPopupDisplayEnabled (false, false, nullptr, 2000);
    bandSlider.popupEnabled = true;
    bandSlider.parentForPopup = this;
    bandSlider.popupOffset = { 0, 48 };
    bandSlider.popupPlacement = juce::BubbleComponent::below;

    // The text editor can be absent, hence the test. Its size is set after the shared set-up so
    // that 130 x 40 is the one that stays.
    if (auto& editor = bandSlider.textEditor; editor != nullptr)
    {
        editor->setSize (130, 40);
        editor->setFont (juce::Font (18.0f));
        editor->setJustification (juce::Justification::centred);
    }

    bandSlider.setColour (juce::Slider::thumbColourId, juce::Colour (0xFFFFFFFF));
    bandSlider.setColour (juce::Slider::trackColourId, juce::Colour (0xFF9ECBC7));
    bandSlider.setColour (juce::Slider::backgroundColourId, clear);
    bandSlider.setColour (juce::TooltipWindow::textColourId, captionColour);
}

void RevaloComponent::setupCaption (juce::QVTLabel& label, const juce::String& text, float height)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (viewFont.withHeight (height));
    label.setColour (juce::Label::textColourId, captionColour);
    // At a scale of 1 JUCE does not squeeze the letters to fit; a text too long for its label is
    // shortened with dots instead.
    label.setMinimumHorizontalScale (1.0f);
    // Captions let the mouse through, so one lying over a control does not block it or end its
    // hover.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

//==============================================================================
void RevaloComponent::initLoopComponents()
{
    for (int i = 0; i < (int) loopButtons.size(); ++i)
        setupChoiceButton (loopButtons[(size_t) i], i, loopCaptions[i], true);
}

void RevaloComponent::initModeComponents()
{
    for (int i = 0; i < (int) modeButtons.size(); ++i)
        setupChoiceButton (modeButtons[(size_t) i], i, modeCaptions[i], false);
}

void RevaloComponent::setupChoiceButton (juce::QVTImageButtonWithText& button, int index, const juce::String& caption,
                                         bool loop)
{
    auto selected = revalo::getArtworkImage (loop ? revalo::images::intervalSelected : revalo::images::modeSelected);
    // A cleared picture with the size of the selected one, used for the normal and over states.
    // The minimum of 1 keeps the image valid when the artwork was not found and its width and
    // height are 0.
    juce::Image blank (juce::Image::ARGB, juce::jmax (1, selected.getWidth()), juce::jmax (1, selected.getHeight()), true);

    const juce::Colour none (0x00000000);
    // An image button paints its third picture both while pressed and while toggled on, so the
    // selected picture marks the chosen button and the others show just their caption. The
    // transparent overlay colours add no tint, and the alpha threshold of 0 stops see-through
    // pixels from being excluded from clicks.
    button.setImages (true, true, true, blank, 1.0f, none, blank, 1.0f, none, selected, 1.0f, none, 0.0f);
    button.imageWidth = blank.getWidth();
    button.imageHeight = blank.getHeight();
    addAndMakeVisible (button);

    // JUCE groups radio buttons among the children of one parent by this id. Both sets are
    // children of the view, so they need different ids; with a shared one, choosing a loop length
    // would clear the mode.
    button.setRadioGroupId (loop ? 1 : 2);
    button.setClickingTogglesState (true);
    button.setTriggeredOnMouseDown (true);

    const auto insets = loop ? revalo::layout::loopHitInsets : revalo::layout::modeHitInsets;
    // Clicks are limited by the layout's insets instead of the picture's full rectangle, which
    // includes whatever margin the artwork has around the visible button.
    button.customHitBox = true;
    button.hitBoxLeft = insets.left;
    button.hitBoxTop = insets.top;
    button.hitBoxRight = insets.right;
    button.hitBoxBottom = insets.bottom;

    listenForHelp (button, loop ? "Sets the length of the pitch-shifted intervals produced by the plugin."
                                : "Sets the amount of speed and pitch shift applied to the processed signal.");

    button.text = caption;
    button.textOffset = loop ? revalo::layout::loopCaptionOffset : revalo::layout::modeCaptionOffset;
    button.textFont = viewFont.withHeight (12.5f);
    button.textColourOff = juce::Colour (0xFF6E7385);
    button.textColourOn = juce::Colour (0xFF24252B);

    // Switching the others off notifies them too: only the button that ends up on writes,
    // and only a value the parameter does not have yet.
    const auto id = loop ? kParamLoop : kParamMode;
    // The button is captured by reference, which holds because the callback is stored in that same
    // button. The id and index are copied, as they are locals of this call.
    button.onClick = [this, &button, id, index]
    {
        auto* parameter = parameterState.getParameter (id);
        if (parameter == nullptr || ! button.getToggleState())
            return;
        // The index is the plain value, converted because the host works with normalised ones. If
        // the resulting change comes back through the group's hop, select() sets the buttons
        // without notification, so this callback does not run again.
        const auto normalised = parameter->convertTo0to1 ((float) index);
        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
    };
}

void RevaloComponent::select (juce::QVTImageButtonWithText* buttons, int numButtons, float plainValue)
{
    // Others are switched off before the match is switched on, so two buttons of a group are not
    // lit together. With plain value 1 and the three mode buttons, 0 and 2 go off and then "2X"
    // goes on. The comparison is exact: a value that is not a whole index in range, such as 1.5,
    // leaves the whole group off.
    for (int i = 0; i < numButtons; ++i)
        if (plainValue != (float) i)
            buttons[i].setToggleState (false, juce::dontSendNotification);
    for (int i = 0; i < numButtons; ++i)
        if (plainValue == (float) i)
            buttons[i].setToggleState (true, juce::dontSendNotification);
}

//==============================================================================
void RevaloComponent::setupToolbarButton (juce::QVTImageButton& button, const std::array<const char*, 3>& names)
{
    const auto normal = revalo::getArtworkImage (names[0]);
    const auto over = revalo::getArtworkImage (names[1]);
    const auto down = revalo::getArtworkImage (names[2]);
    const juce::Colour none (0x00000000);
    button.setImages (true, true, true, normal, 1.0f, none, over, 1.0f, none, down, 1.0f, none, 0.0f);
    // The layout size comes from the normal picture alone, so the over and down pictures should
    // have the same dimensions. A missing normal picture gives a button of no size.
    button.imageWidth = normal.isValid() ? normal.getWidth() : 0;
    button.imageHeight = normal.isValid() ? normal.getHeight() : 0;
    addAndMakeVisible (button);
}

void RevaloComponent::initializeToolbar()
{
    setupToolbarButton (makerLogoButton, revalo::images::makerLogo);
    // This button is not passed to listenForHelp(), so it shows no hint.
    makerLogoButton.onClick = [] { brivane::platform::launcher().openUrl (juce::URL (makerAddress)); };

    productLogo.setImage (revalo::getArtworkImage (revalo::images::productLogo));
    productLogo.setImagePlacement (juce::RectanglePlacement::stretchToFit);
    productLogo.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (productLogo);

    setupToolbarButton (sizeButton, revalo::images::sizeButton);
    listenForHelp (sizeButton, "Resizes the plugin's GUI window.");
    sizeButton.onClick = [this]
    {
        // The owner's callback is looked up at the moment of the click, so it may be set after
        // construction, and until then the click does nothing.
        if (onSizeClicked != nullptr)
            onSizeClicked();
    };

    setupToolbarButton (manualButton, revalo::images::manualButton);
    listenForHelp (manualButton, "Access the plugin's manual.");
    manualButton.onClick = [this]
    {
        if (onHelpClicked != nullptr)
            onHelpClicked (&manualButton);
    };
}

//==============================================================================
std::vector<RevaloComponent::Placement> RevaloComponent::placements()
{
    namespace layout = revalo::layout;
    const auto fixed = [] (juce::Rectangle<int> r) { return r.toFloat(); };

    // Rectangles are in unscaled design units, and the last field picks the rounding in resized():
    // true rounds each value by itself, false takes the enclosing rectangle. Sizes of pictures
    // come from the loaded artwork, with just the position taken from the layout.
    std::vector<Placement> list {
        { &backgroundImage, sized (0, 0, getWidth(), getHeight()), true },
        { &makerLogoButton, storedImageAt (layout::makerLogo.getPosition(), makerLogoButton), false },
        { &productLogo, imageAt (layout::productLogo.getPosition(), productLogo.getImage()), false },
        { &overlayImage, imageAt (layout::overlay.getPosition(), overlayImage.getImage()), false },
        { &sizeButton, storedImageAt (layout::sizeButton.getPosition(), sizeButton), false },
        { &manualButton, storedImageAt (layout::manualButton.getPosition(), manualButton), false },
    };
    // The selector is supplied from outside and may not be there yet. Once it is set, it gets its
    // bounds at the next resized() call.
    if (sizeSelector != nullptr)
        list.push_back ({ sizeSelector, fixed (layout::sizeSelector), true });

    for (size_t i = 0; i < loopButtons.size(); ++i)
        list.push_back ({ &loopButtons[i], storedImageAt (layout::loopButton ((int) i).getPosition(), loopButtons[i]), false });
    for (size_t i = 0; i < modeButtons.size(); ++i)
        list.push_back ({ &modeButtons[i], storedImageAt (layout::modeButton ((int) i).getPosition(), modeButtons[i]), false });

    // Labels and sliders with a fixed layout rectangle use it whole, while the rotary knobs take
    // their size from the look. The hint line spans the current width of the view, which keeps its
    // centred text in the middle.
    const Placement rest[] {
        { &fadeInKnob, knobAt (layout::fadeInKnob.getPosition(), fadeInKnob), false },
        { &fadeInCaption, fixed (layout::fadeInCaption), false },
        { &fadeInMinLabel, fixed (layout::fadeInMinLabel), false },
        { &fadeInMaxLabel, fixed (layout::fadeInMaxLabel), false },
        { &fadeOutKnob, knobAt (layout::fadeOutKnob.getPosition(), fadeOutKnob), false },
        { &fadeOutCaption, fixed (layout::fadeOutCaption), false },
        { &fadeOutMinLabel, fixed (layout::fadeOutMinLabel), false },
        { &fadeOutMaxLabel, fixed (layout::fadeOutMaxLabel), false },
        { &smoothKnob, knobAt (layout::smoothKnob.getPosition(), smoothKnob), false },
        { &smoothCaption, fixed (layout::smoothCaption), false },
        { &mixKnob, knobAt (layout::mixKnob.getPosition(), mixKnob), false },
        { &mixCaption, fixed (layout::mixCaption), false },
        { &bandSlider, fixed (layout::bandSlider), false },
        { &bandCaption, fixed (layout::bandCaption), false },
        { &lowCutLabel, fixed (layout::lowCutLabel), false },
        { &highCutLabel, fixed (layout::highCutLabel), false },
        { &loopCaption, fixed (layout::loopCaption), false },
        { &modeCaption, fixed (layout::modeCaption), false },
        { &visualiser, fixed (layout::visualiser), false },
        { &powerButton, fixed (layout::powerButton), false },
        { &bandSoloButton, fixed (layout::bandSoloButton), false },
        { &hintLabel, sized (layout::hintLabel.getX(), layout::hintLabel.getY(), getWidth(), layout::hintLabel.getHeight()), false },
    };
    list.insert (list.end(), std::begin (rest), std::end (rest));
    return list;
}

void RevaloComponent::resized()
{
    const auto s = componentScale;
    // The list is built anew on each call, so a changed picture size or a newly set size selector
    // is taken into account. A child missing from the list would keep its old bounds, so a new
    // control has to be added there too.
    for (const auto& placement : placements())
        placement.child->setBounds (placement.roundEach ? rounded (placement.design, s) : enclosing (placement.design, s));
}

//==============================================================================
std::vector<juce::Component*> RevaloComponent::hiddenWhileOver (const juce::Component& control)
{
    // Controls are recognised by address. mouseEnter() and mouseExit() both use this list, so
    // whatever is hidden on entering is shown again on leaving. The band slider also hides the
    // solo button, and a control not named here hides nothing.
    if (&control == &fadeInKnob)   return { &fadeInCaption };
    if (&control == &fadeOutKnob)  return { &fadeOutCaption };
    if (&control == &smoothKnob)   return { &smoothCaption };
    if (&control == &mixKnob)      return { &mixCaption };
    if (&control == &bandSlider)   return { &bandCaption, &bandSoloButton };
    return {};
}

void RevaloComponent::mouseEnter (const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;
    if (source == nullptr)
        return;

    // The value bubble takes the caption's place.
    for (auto* caption : hiddenWhileOver (*source))
        caption->setVisible (false);

    // The text is held back until the pointer has rested for hintDelayMs. Crossing from one knob
    // to the next sooner stops the timer in mouseExit() and starts it afresh here, so the first
    // knob's hint does not appear.
    pendingHint = source->getDescription();
    if (pendingHint.isNotEmpty())
        startTimer (hintDelayMs);
}

void RevaloComponent::mouseExit (const juce::MouseEvent& e)
{
    if (auto* source = e.eventComponent)
        for (auto* caption : hiddenWhileOver (*source))
            caption->setVisible (true);

    // Clears a hint already shown, and stopping the timer cancels one still waiting.
    hintLabel.setText ({}, juce::dontSendNotification);
    stopTimer();
}

void RevaloComponent::timerCallback()
{
    hintLabel.setText (pendingHint, juce::dontSendNotification);
    pendingHint.clear();
    // JUCE timers repeat, so it is stopped after one call; another tick would write the now empty
    // pendingHint over the hint on display.
    stopTimer();
}

//==============================================================================
void RevaloComponent::pushAudioBuffer (const juce::AudioBuffer<float>& block, int samplesPerLevel)
{
    // Counts the blocks that arrive once the destructor has begun. The flag is used for counting
    // and does not hold the block back, so the owner must withdraw the view from the processor
    // before destroying it.
    if (destroying.load())
        pushesDuringDestruction.fetch_add (1);
    // Relaxed ordering is enough for a plain running total, as no other data is published through
    // it.
    pushes.fetch_add (1, std::memory_order_relaxed);
    visualiser.pushBuffer (block, samplesPerLevel);
}
