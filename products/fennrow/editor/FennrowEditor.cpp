#include "FennrowEditor.h"

#include "FennrowArtwork.h"
#include "FennrowColours.h"
#include "FennrowFonts.h"

#include <core/controls/Drawing.h>
#include <platform/Launcher.h>
#include <platform/PlatformFolders.h>

namespace fennrow
{
namespace
{
    const juce::String uiSizeId { "GlobalUISize" };
    const juce::String noiseSourceId { "NoiseNoiseSource" };

    // A drawing parsed anew; null when it is missing or does not parse, which the
    // controls take as no picture.
    std::unique_ptr<juce::XmlElement> parseDrawing (const juce::String& name)
    {
        const auto* text = getArtworkDrawing (name);
        return text != nullptr ? juce::parseXML (juce::String (text)) : nullptr;
    }

    // The three states of a push button or combo box, in the setters' order.
    struct ThreeStates
    {
        explicit ThreeStates (const juce::String& name)
            : normal (parseDrawing (name + "-normal")),
              pressed (parseDrawing (name + "-pressed")),
              over (parseDrawing (name + "-over"))
        {
        }

        std::unique_ptr<juce::XmlElement> normal, pressed, over;
    };

    // A caption replaces the parameter's name that binding gives the button.
    void setUpToggle (juce::Component& parent, brivane::Brivane_ToggleButton& toggle, juce::Rectangle<int> bounds,
                      const juce::String& parameterId, const juce::String& tooltip, const juce::String& caption = {},
                      juce::LookAndFeel* look = nullptr)
    {
        toggle.setBounds (bounds);
        toggle.setParameterId (parameterId);
        toggle.setTooltip (tooltip);
        if (caption.isNotEmpty())
            toggle.setButtonText (caption);
        if (look != nullptr)
            toggle.setLookAndFeel (look);
        parent.addAndMakeVisible (toggle);
    }

    // A knob unit with its caption row above (position 1) or below (0) the knob.
    void setUpKnobUnit (juce::Component& parent, brivane::Brivane_SliderComposite& knob, juce::Rectangle<int> bounds,
                        const juce::String& parameterId, const juce::String& caption, int labelHeight, int labelPosition,
                        const juce::String& tooltip)
    {
        knob.setBounds (bounds);
        knob.setParameterId (parameterId);
        knob.setLabelText (caption);
        knob.setLabelHeight (labelHeight);
        if (labelPosition != 0)
            knob.setLabelPosition (labelPosition);
        knob.setColour (brivane::Brivane_SliderComposite::textColourId, Colours::text);
        knob.setFont (regularAtPoints (14.0f));
        knob.setTooltip (tooltip);
        parent.addAndMakeVisible (knob);
    }

    void setUpLabel (juce::Component& parent, juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text,
                     juce::Font font)
    {
        label.setBounds (bounds);
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, Colours::text);
        parent.addAndMakeVisible (label);
    }
}

FennrowEditor::FennrowEditor (brivane::IPluginCore& c) : core (c)
{
    editorInfo.sizes = { { "Small", 0.75f }, { "Medium", 0.875f }, { "Large", 1.0f } };

    // The size in use comes from the parameter, so it travels with the host's project.
    const auto uiSize = core.getParameterTree().getRawParameterValue (uiSizeId)->load();
    editorInfo.currentIndex = juce::jlimit (0, (int) editorInfo.sizes.size() - 1, (int) uiSize);
    editorInfo.sendChangeMessage();

    settingsCombo.setBounds (725, 9, 27, 22);
    settingsCombo.addSectionHeading ("UI Size");
    for (size_t i = 0; i < editorInfo.sizes.size(); ++i)
        settingsCombo.addItem (editorInfo.sizes[i].first, firstSizeId + (int) i);
    settingsCombo.addSeparator();
    settingsCombo.addItem ("Open Manual", openManualId);
    settingsCombo.addItem ("v" + core.getProductInfo().version, versionId);
    // Delivered later, so the first settings pass runs once the view is in its window.
    settingsCombo.setSelectedItemIndex (editorInfo.currentIndex, juce::sendNotificationAsync);
    settingsCombo.addListener (this);
    // A focused combo box steps through its items on the arrow keys, commands included: this
    // menu of sizes and commands takes no keyboard focus from the click that opens it.
    settingsCombo.setWantsKeyboardFocus (false);
    addAndMakeVisible (settingsCombo);

    placeToolbarControls();
    SetPopupMenuColours (&settingsComboLookAndFeel);

    // Parsed once and given as both pictures; released when construction ends.
    const auto highPassMark = parseDrawing ("high-pass");
    placeControls (highPassMark.get());
    placeTooltipLine();

    storeImages();
    setImages();
}

FennrowEditor::~FennrowEditor()
{
    removeMouseListener (&tooltipViewer);
    settingsCombo.removeListener (this);
    noiseSourceDownButton.removeListener (this);
    noiseSourceUpButton.removeListener (this);
}

void FennrowEditor::placeToolbarControls()
{
    // The toolbar itself stays out of the view; it keeps handling its controls.
    auto& presetMenu = presetToolbar.presetMenu;
    presetMenu.setBounds (785, 5, 145, 30);
    presetMenu.setLookAndFeel (&comboLookAndFeel);
    presetMenu.setColour (juce::ComboBox::textColourId, brivane::Colours::menu_text);
    addAndMakeVisible (presetMenu);

    auto& fileMenu = presetToolbar.fileMenu;
    fileMenu.setBounds (755, 9, 21, 21);
    fileMenu.setLookAndFeel (&comboLookAndFeel);
    fileMenu.setColour (juce::ComboBox::textColourId, brivane::Colours::menu_text);
    addAndMakeVisible (fileMenu);

    presetToolbar.previousButton.setBounds (914, 8, 12, 7);
    addAndMakeVisible (presetToolbar.previousButton);
    presetToolbar.nextButton.setBounds (914, 23, 12, 7);
    addAndMakeVisible (presetToolbar.nextButton);
}

// In the order of adding, which is also the stacking order where controls overlap.
void FennrowEditor::placeControls (juce::XmlElement* highPassMark)
{
    bypassToggle.setBounds (50, 8, 22, 23);
    bypassToggle.setParameterId ("GlobalBypass");
    addAndMakeVisible (bypassToggle);

    logoButton.setBounds (78, 9, 41, 22);
    logoButton.onClick = [] { brivane::platform::launcher().openUrl (makerWebsite()); };
    addAndMakeVisible (logoButton);

    auto title = regularAtPoints (30.0f);
    title.setExtraKerningFactor (0.05f);
    setUpLabel (*this, titleLabel, { 389, 65, 200, 30 }, "FENNROW", title);
    setUpLabel (*this, subtitleLabel, { 389, 90, 200, 30 }, "VINTAGE PLUGIN", regularAtPoints (13.0f));

    setUpKnobUnit (*this, saturationDepthKnob, { 132, 132, 64, 94 }, "SaturationDepth", "Saturation", 18, 1,
                   kTooltip_SaturationDepth);
    setUpToggle (*this, saturationModeToggle, { 156, 251, 150, 25 }, "SaturationMode", kTooltip_SaturationMode);
    setUpKnobUnit (*this, movementDepthKnob, { 132, 328, 64, 94 }, "MovementDepth", "Movement", 18, 1,
                   kTooltip_MovementDepth);
    setUpToggle (*this, movementModeToggle, { 156, 447, 150, 25 }, "MovementMode", kTooltip_MovementMode);

    artworkViewer.setBounds (284, 142, 408, 319);
    addAndMakeVisible (artworkViewer);

    setUpKnobUnit (*this, resampleRateKnob, { 339, 157, 64, 94 }, "ResamplerSampleRate", "Resample Freq", 52, 0,
                   kTooltip_Resample);

    // Each filter has a key drawn from images and a caption toggle on it, bound to the same parameter.
    setUpToggle (*this, preFilterToggle, { 387, 499, 100, 25 }, "ResamplerPreFilter", kTooltip_PreFilter);
    setUpToggle (*this, preFilterTextToggle, { 387, 522, 85, 25 }, "ResamplerPreFilter", kTooltip_PreFilter, "PRE",
                 &textToggleLookAndFeel);
    setUpToggle (*this, postFilterToggle, { 447, 499, 100, 25 }, "ResamplerPostFilter", kTooltip_PostFilter);
    setUpToggle (*this, postFilterTextToggle, { 447, 522, 85, 25 }, "ResamplerPostFilter", kTooltip_PostFilter, "POST",
                 &textToggleLookAndFeel);
    setUpToggle (*this, highPassToggle, { 506, 499, 50, 30 }, "ResamplerHighPassFilter", kTooltip_HighPassFilter);
    // The mark looks the same in both states.
    highPassIndicator.setSVGs (highPassMark, highPassMark);
    setUpToggle (*this, highPassIndicator, { 539, 529, 17, 9 }, "ResamplerHighPassFilter", kTooltip_HighPassFilter);

    // A bare knob has no rotary style of its own; without it the filmstrip never draws.
    noiseLevelKnob.setBounds (726, 150, 64, 94);
    noiseLevelKnob.setParameterId ("NoiseNoiseLevel");
    noiseLevelKnob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    noiseLevelKnob.setRotaryParameters (3.3300884f, 9.2362823f, true);
    noiseLevelKnob.setColour (juce::Slider::backgroundColourId, brivane::Colours::background);
    noiseLevelKnob.setColour (juce::Slider::trackColourId, brivane::Colours::component_fill);
    noiseLevelKnob.setColour (juce::Slider::thumbColourId, brivane::Colours::transparent);
    noiseLevelKnob.setColour (juce::Slider::rotarySliderFillColourId, brivane::Colours::component_value);
    noiseLevelKnob.setColour (juce::Slider::rotarySliderOutlineColourId, brivane::Colours::component_fill);
    noiseLevelKnob.setTooltip (kTooltip_NoiseLevel);
    addAndMakeVisible (noiseLevelKnob);

    noiseSourceCombo.setBounds (730, 129, 115, 25);
    noiseSourceCombo.setParameterId (noiseSourceId);
    noiseSourceCombo.setTooltip (kTooltip_NoiseSource);
    noiseSourceCombo.setJustificationType (juce::Justification::centred);
    noiseSourceCombo.setLookAndFeel (&noiseComboLookAndFeel);
    addAndMakeVisible (noiseSourceCombo);

    noiseSourceDownButton.setBounds (722, 136, 6, 11);
    noiseSourceDownButton.addListener (this);
    addAndMakeVisible (noiseSourceDownButton);
    noiseSourceUpButton.setBounds (843, 136, 6, 11);
    noiseSourceUpButton.addListener (this);
    addAndMakeVisible (noiseSourceUpButton);

    setUpToggle (*this, noisePostToggle, { 750, 251, 150, 25 }, "NoiseNoisePost", kTooltip_NoiseMode);
    setUpKnobUnit (*this, chorusDepthKnob, { 726, 328, 64, 94 }, "ChorusDepth", "Chorus", 18, 1, kTooltip_ChorusDepth);
    setUpToggle (*this, chorusModeToggle, { 750, 447, 150, 25 }, "ChorusMode", kTooltip_ChorusMode);
}

void FennrowEditor::placeTooltipLine()
{
    tooltipViewer.setBounds (0, (int) (editorInfo.height - 55.0f), (int) editorInfo.width, 50);
    tooltipViewer.font = regularAtPoints (14.0f);
    tooltipViewer.setColour (brivane::TooltipViewer::textColourId, Colours::tooltips);
    addMouseListener (&tooltipViewer, true);
    addAndMakeVisible (tooltipViewer);
}

// Decoded through JUCE's image cache, keyed by the data's address: an editor opened again
// finds the images the core's image manager still holds and decodes nothing.
void FennrowEditor::storeImages()
{
    auto& images = core.getImageManager();
    for (int id = 0; id < 9; ++id)
    {
        const auto file = getArtworkImage (id);
        images.setImage (id, juce::ImageCache::getFromMemory (file.data, file.size));
    }
}

void FennrowEditor::setImages()
{
    auto& images = core.getImageManager();

    artworkViewer.drawable = brivane::drawableFromSVG (parseDrawing ("illustration").get());
    artworkViewer.repaint();

    {
        ThreeStates logo ("logo");
        logoButton.setSVGs (logo.normal.get(), logo.pressed.get(), logo.over.get());
    }
    {
        const auto off = parseDrawing ("power-off"), on = parseDrawing ("power-on");
        bypassToggle.setSVGs (off.get(), on.get());
    }
    {
        ThreeStates bars ("bars");
        settingsComboLookAndFeel.setSVGs (bars.normal.get(), bars.pressed.get(), bars.over.get());
        settingsCombo.setLookAndFeel (&settingsComboLookAndFeel);
    }
    {
        // The File menu leaves the toolbar look for its own, drawn from the file symbol.
        auto& fileMenu = presetToolbar.fileMenu;
        ThreeStates file ("file");
        fileMenu.lookAndFeel.setSVGs (file.normal.get(), file.pressed.get(), file.over.get());
        fileMenu.setLookAndFeel (&fileMenu.lookAndFeel);
        fileMenu.repaint();
        SetPopupMenuColours (&fileMenu.getLookAndFeel());
    }
    {
        ThreeStates up ("chevron-up"), down ("chevron-down");
        presetToolbar.previousButton.setSVGs (up.normal.get(), up.pressed.get(), up.over.get());
        presetToolbar.nextButton.setSVGs (down.normal.get(), down.pressed.get(), down.over.get());
    }
    {
        ThreeStates left ("arrow-left"), right ("arrow-right");
        noiseSourceDownButton.setSVGs (left.normal.get(), left.pressed.get(), left.over.get());
        noiseSourceUpButton.setSVGs (right.normal.get(), right.pressed.get(), right.over.get());
    }

    saturationDepthKnob.setImage (images.getImage (1));
    movementDepthKnob.setImage (images.getImage (1));
    resampleRateKnob.setImage (images.getImage (2));
    noiseLevelKnob.setImage (images.getImage (1));
    chorusDepthKnob.setImage (images.getImage (1));

    for (auto* toggle : { &saturationModeToggle, &movementModeToggle, &noisePostToggle, &chorusModeToggle })
        toggle->setImages (images.getImage (3), images.getImage (4));
    preFilterToggle.setImages (images.getImage (5), images.getImage (6));
    postFilterToggle.setImages (images.getImage (7), images.getImage (8));
    highPassToggle.setImages (images.getImage (5), images.getImage (6));
}

void FennrowEditor::paint (juce::Graphics& g)
{
    g.drawImage (core.getImageManager().getImage (0), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void FennrowEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &settingsCombo)
        return;

    const auto id = settingsCombo.getSelectedId();
    const auto numSizes = (int) editorInfo.sizes.size();

    if (id >= firstSizeId && id < firstSizeId + numSizes)
    {
        const auto index = id - firstSizeId;
        editorInfo.currentIndex = index;
        editorInfo.sendChangeMessage();

        // Kept for every later use of the plug-in, and in the host's project.
        core.getPreferenceManager().setPreference (uiSizeId, editorInfo.sizes[(size_t) index].first);
        if (auto* parameter = core.getParameterTree().getParameter (uiSizeId))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
    }
    else if (id == openManualId)
    {
        const auto manual = manualFile (core.getProductInfo());
        if (manual.existsAsFile())
            brivane::platform::launcher().reveal (manual);
        else if (manual.getParentDirectory().isDirectory())
            brivane::platform::launcher().reveal (manual.getParentDirectory());
    }

    // The menu shows the size in use again; after a size choice this changes nothing, after
    // the other items it brings one more pass with the same size.
    settingsCombo.setSelectedItemIndex (editorInfo.currentIndex, juce::sendNotificationAsync);
}

void FennrowEditor::buttonClicked (juce::Button* button)
{
    float step = 0.0f;
    if (button == &noiseSourceDownButton)
        step = -1.0f;
    else if (button == &noiseSourceUpButton)
        step = 1.0f;
    else
        return;

    // The range clamps to the first and last source; the host hears the value either way.
    if (auto* parameter = core.getParameterTree().getParameter (noiseSourceId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (parameter->convertFrom0to1 (parameter->getValue()) + step));
}

juce::File FennrowEditor::manualFile (const brivane::ProductInfo& info)
{
    return brivane::platform::applicationsFolder()
        .getChildFile (info.company)
        .getChildFile (info.product)
        .getChildFile (info.product + " Manual.pdf");
}

juce::URL FennrowEditor::makerWebsite()
{
    return juce::URL (BRIVANE_COMPANY_WEBSITE);
}
}
