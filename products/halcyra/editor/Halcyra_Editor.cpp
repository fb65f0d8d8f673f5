/*
 * Builds the reverb's main view, dresses it in artwork and carries choices between its menus and
 * the parameters. The constructor places and binds the controls, stores the images in the core's
 * image manager, hands them out for the current mode and then starts to listen for mode changes. A
 * mode picked in the box is written to the parameter; the hop brings the change back, and that
 * return pass swaps the artwork and sets the box silently, which ends the circle. The size menu
 * doubles as a command menu, so each pass puts its selection back to the size in use.
 */
#include "Halcyra_Editor.h"

#include "Halcyra_Colours.h"

#include <HalcyraArtwork.h>
#include <platform/Launcher.h>
#include <platform/PlatformFolders.h>

#include <cmath>

namespace halcyra
{
namespace
{
    // The artwork files under their image keys, in key order (tools/artwork/halcyra).
    const struct
    {
        // The keys must agree with ImageKey in the header. A run of three files is ordered either
        // normal, pressed, mouse-over or green, red, purple, because setImages adds 1 and 2, or
        // the mode, to the first key: 25 + 2 gives 27, the purple large arc.
        int key;
        const char* fileName;
    } imageFiles[] = {
        { 0, "background.png" },
        { 1, "logo_normal.png" },        { 2, "logo_pressed.png" },        { 3, "logo_over.png" },
        { 4, "power_bypassed.png" },     { 5, "power_active.png" },
        { 7, "menu_normal.png" },        { 8, "menu_pressed.png" },        { 9, "menu_over.png" },
        { 10, "disk_normal.png" },       { 11, "disk_pressed.png" },       { 12, "disk_over.png" },
        { 16, "arrow_up_normal.png" },   { 17, "arrow_up_pressed.png" },   { 18, "arrow_up_over.png" },
        { 19, "arrow_down_normal.png" }, { 20, "arrow_down_pressed.png" }, { 21, "arrow_down_over.png" },
        { 22, "arc_drywet_green.png" },  { 23, "arc_drywet_red.png" },     { 24, "arc_drywet_purple.png" },
        { 25, "arc_large_green.png" },   { 26, "arc_large_red.png" },      { 27, "arc_large_purple.png" },
        { 28, "arc_small_green.png" },   { 29, "arc_small_red.png" },      { 30, "arc_small_purple.png" },
        { 31, "arc_centre_green.png" },  { 32, "arc_centre_red.png" },     { 33, "arc_centre_purple.png" },
        { 37, "glow_green.png" },        { 38, "glow_red.png" },           { 39, "glow_purple.png" },
        { 40, "glow_off.png" },
        { 47, "divider_green.png" },     { 48, "divider_red.png" },        { 49, "divider_purple.png" },
    };

    // The built-in image of that original file name, decoded through JUCE's image cache.
    juce::Image builtInImage (const char* fileName)
    {
        using namespace HalcyraArtwork;
        for (int i = 0; i < namedResourceListSize; ++i)
        {
            // The list holds C++ identifiers, which cannot contain the dot of a file name, so the
            // original name is looked up for each entry and compared with the table's.
            if (juce::String (fileName) == getNamedResourceOriginalFilename (namedResourceList[i]))
            {
                // The call fills in the size. The bytes are part of the program and are not freed
                // here; the cache knows them by their address, so a second editor can reuse a
                // picture that is still cached.
                int size = 0;
                const auto* data = getNamedResource (namedResourceList[i], size);
                return juce::ImageCache::getFromMemory (data, size);
            }
        }
        // Reached when the table names a file that is not built in. A debug build stops here; a
        // release build goes on with a null image, which storeImages puts under the key like any
        // other.
        jassertfalse;
        return {};
    }

    juce::Font face (float height)
    {
        // Both calls return a changed copy, so one height does not affect the next caller's font.
        return Halcyra_DefaultTypeface().withHeight (height).withStyle (juce::Font::plain);
    }

    // The product word and the edition word: 29 pixels with a little extra spacing.
    juce::Font titleFont()
    {
        return face (29.0f).withExtraKerningFactor (0.12f);
    }

    void styleLabel (juce::Label& label, juce::Rectangle<int> bounds, const juce::String& text, const juce::Font& font)
    {
        label.setBounds (bounds);
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, Colours::text);
    }

    enum class KnobKind { large, small };

    // The bounds are relative to the knob's parent: the main view, or the EQ group for the six EQ
    // knobs. Small knobs are given an empty caption and share a separate label placed below them.
    void configureKnob (brivane::Brivane_SliderComposite& knob, juce::Rectangle<int> bounds, const juce::String& parameterId,
                        const juce::String& tooltip, const juce::String& caption, KnobKind kind)
    {
        knob.setBounds (bounds);
        knob.setParameterId (parameterId);
        knob.setTooltip (tooltip);
        knob.setLabelText (caption);
        // A large knob keeps the control's own label place here; Dry/Wet alone moves its label
        // afterwards.
        if (kind == KnobKind::small)
        {
            // The value shows in the row above the knob.
            knob.setLabelOffset (-10);
            knob.setLabelPosition (1);
        }
        knob.setColour (brivane::Brivane_SliderComposite::textColourId, Colours::text);
        knob.setFont (face (kind == KnobKind::small ? 18.0f : 24.0f));
    }

    void configureToggle (brivane::Brivane_ToggleButton& toggle, juce::Rectangle<int> bounds, const juce::String& parameterId,
                          const juce::String& tooltip)
    {
        toggle.setBounds (bounds);
        toggle.setParameterId (parameterId);
        // The bypass toggle passes an empty text, which leaves the control's own tooltip state as
        // it was.
        if (tooltip.isNotEmpty())
            toggle.setTooltip (tooltip);
    }
}

// The core is held by reference and also supplies the parameter tree and product info to the
// controls, so it must outlive the editor. Within the body the order counts: a child added later
// lies above the earlier ones and gets the clicks where they overlap, and the title must be
// measured before setImages places the divider.
Halcyra_Editor::Halcyra_Editor (brivane::IPluginCore& c)
    : core (c),
      presetToolbar (c),
      editorInfo (1204.0f, 790.0f),
      aboutSplash (c.getProductInfo()),
      sizeMenu (c.getParameterTree()),
      modeSelector (c.getParameterTree()),
      dryWetKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      bypassToggle (c.getParameterTree(), brivane::CoreRevision::reverb),
      mixLockToggle (c.getParameterTree(), brivane::CoreRevision::reverb),
      decayKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      sizeKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      predelayKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      dampingKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      fxModeKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      fxDepthKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      fxRateKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      distortionKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      inKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      outKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      lowEqGainKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      lowEqFrequencyKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      midEqGainKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      midEqFrequencyKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      highEqGainKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      highEqFrequencyKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      hpKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      lpKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      widthKnob (c.getParameterTree(), brivane::CoreRevision::reverb),
      fxPreToggle (c.getParameterTree(), brivane::CoreRevision::reverb),
      fxPostToggle (c.getParameterTree(), brivane::CoreRevision::reverb),
      filterPreToggle (c.getParameterTree(), brivane::CoreRevision::reverb),
      filterPostToggle (c.getParameterTree(), brivane::CoreRevision::reverb)
{
    auto& tree = core.getParameterTree();

    // The position in this list is the value of the size parameter, and position + 1 is the menu
    // id, so reordering the entries would give stored values another meaning. At 0.75 the 1204 x
    // 790 design comes to 903 x 592.5.
    editorInfo.sizes = { { "Small", 0.75f }, { "Medium", 0.875f }, { "Large", 1.0f } };

    const auto lastSize = (int) editorInfo.sizes.size() - 1;
    // The parameter holds a plain index. A value outside the list is pulled to its nearest end,
    // for example 5 to 2 (Large), so that the later lookups by currentIndex stay inside the list.
    editorInfo.currentIndex = juce::jlimit (0, lastSize, (int) tree.getRawParameterValue (brivane::kParameter_GlobalUISize)->load());
    editorInfo.sendChangeMessage();

    // The controls, bottom first.
    background.setBounds (0, 0, 1204, 790);
    addAndMakeVisible (background);

    // The logo, the title, the bypass toggle and the size menu lie within these top 80 pixels.
    // They are added after the toolbar; otherwise it would lie over them.
    presetToolbar.setBounds (0, 0, 1204, 80);
    presetToolbar.presetMenu.setLookAndFeel (&comboLook);
    // The file menu has this look only until setImages gives it its own image look; the preset
    // menu keeps it.
    presetToolbar.fileMenu.setLookAndFeel (&comboLook);
    presetToolbar.presetMenu.setColour (juce::ComboBox::textColourId, Colours::text);
    presetToolbar.fileMenu.setColour (juce::ComboBox::textColourId, Colours::text);
    addAndMakeVisible (presetToolbar);

    logoButton.setBounds (25, 28, 25, 25);
    logoButton.addListener (this);
    addAndMakeVisible (logoButton);

    styleLabel (titleLabel, { 85, 31, 250, 25 }, "HALCYRA", titleFont());
    addAndMakeVisible (titleLabel);

    // The divider goes 10 pixels after the title's ink, the edition word 8 pixels after the
    // divider: at 29 pixels with extra spacing the title in our face is wider than the
    // artwork's place for the divider allowed.
    const auto titleInkStart = titleLabel.getX() + titleLabel.getBorderSize().getLeft();
    // The label draws its text inside its border, so the ink starts at the label's x plus the left
    // border. With a border of 5 and a text width of 150.3 this gives 90 + 151 + 10 = 251, and the
    // edition label then starts at 259. Rounding up keeps the gap from falling below 10 pixels.
    titleDividerX = titleInkStart + (int) std::ceil (titleFont().getStringWidthFloat (titleLabel.getText())) + 10;
    addAndMakeVisible (titleDivider);

    styleLabel (editionLabel, { titleDividerX + 8, 31, 150, 25 }, kReverbText, titleFont());
    addAndMakeVisible (editionLabel);

    configureToggle (bypassToggle, { 780, 26, 100, 30 }, brivane::kParameter_GlobalBypass, {});
    addAndMakeVisible (bypassToggle);

    // The bypass toggle spans x 780 to 880 and so runs under this menu at 826 to 851. Because the
    // menu is added later, a click there opens it instead of switching the bypass. Its size is
    // replaced by that of its image in setImages.
    sizeMenu.setBounds (826, 28, 25, 25);
    sizeMenu.addSectionHeading ("UI Size");
    // Ids start at 1 because a combo box uses 0 for no selection. The sizes take 1 to 3, and the
    // list must stay short of manualId, 100, for comboBoxChanged to tell sizes from commands.
    for (size_t i = 0; i < editorInfo.sizes.size(); ++i)
        sizeMenu.addItem (editorInfo.sizes[i].first, (int) i + 1);
    sizeMenu.addSeparator();
    sizeMenu.addItem ("Open Manual", manualId);
    sizeMenu.addItem ("v" + core.getProductInfo().version, versionId);
    // The notification arrives from the message loop, after the listener below has been added. So
    // comboBoxChanged runs once after construction and applies the starting size, which also
    // writes it to the preference and the parameter.
    sizeMenu.setSelectedId (editorInfo.currentIndex + 1, juce::sendNotificationAsync);
    sizeMenu.addListener (this);
    // A focused combo box steps through its items on the arrow keys, commands included: this
    // menu of sizes and commands takes no keyboard focus from the click that opens it.
    sizeMenu.setWantsKeyboardFocus (false);
    // The popup colours are set on the look itself, so they are ready before the menu first uses
    // it.
    Halcyra_SetPopupMenuColours (&imageComboLook);
    sizeMenu.setLookAndFeel (&imageComboLook);
    addAndMakeVisible (sizeMenu);

    modeSelector.setBounds (96, 424, 180, 30);
    // Item ids start at 1, but the mode is the item's index, starting at 0. The code for this box
    // therefore works with indexes and not with ids.
    modeSelector.addItemList (brivane::kHalcyraImpulses, 1);
    modeSelector.setTooltip (kTooltip_Mode);
    modeSelector.setJustificationType (juce::Justification::centred);
    modeSelector.setColour (juce::ComboBox::textColourId, Colours::text);
    modeSelector.setLookAndFeel (&comboLook);
    modeSelector.addListener (this);
    addAndMakeVisible (modeSelector);

    styleLabel (modeLabel, { 96, 478, 180, 30 }, "Mode", face (24.0f));
    addAndMakeVisible (modeLabel);

    configureKnob (dryWetKnob, { 90, 160, 193, 193 }, brivane::kParameter_GlobalMix, kTooltip_DryWet, "Dry/Wet", KnobKind::large);
    dryWetKnob.setLabelOffset (-9);
    addAndMakeVisible (dryWetKnob);

    // This small toggle lies inside the Dry/Wet knob's area, x 90 to 283 and y 160 to 353. It has
    // to be added after the knob to be seen and clicked there.
    configureToggle (mixLockToggle, { 226, 339, 10, 10 }, brivane::kParameter_GlobalMixLock, kTooltip_MixLock);
    for (auto id : { juce::ToggleButton::textColourId, juce::ToggleButton::tickColourId, juce::ToggleButton::tickDisabledColourId })
        mixLockToggle.setColour (id, Colours::text);
    addAndMakeVisible (mixLockToggle);

    // The rows hold references to the knobs and to the tooltip strings, which live in the header
    // as inline constants, so nothing is copied into the table.
    const struct
    {
        brivane::Brivane_SliderComposite& knob;
        int x, y;
        const char* parameterId;
        const juce::String& tooltip;
        const char* caption;
    } largeKnobs[] = {
        { decayKnob, 405, 157, "HalcyraImpulseDecay", kTooltip_Decay, "Decay" },
        { sizeKnob, 595, 157, "HalcyraSize", kTooltip_Size, "Size" },
        { predelayKnob, 786, 157, "HalcyraPredelay", kTooltip_Predelay, "Predelay" },
        { dampingKnob, 976, 157, "HalcyraDamping", kTooltip_Damping, "Damping" },
        { fxModeKnob, 405, 347, "HalcyraFXMode", kTooltip_FXMode, "FX Mode" },
        { fxDepthKnob, 595, 347, "HalcyraFXDepth", kTooltip_FXDepth, "FX Depth" },
        { fxRateKnob, 786, 347, "HalcyraFXRate", kTooltip_FXRate, "FX Rate" },
        { distortionKnob, 976, 347, "HalcyraDistortion", kTooltip_Distortion, "Distortion" },
    };
    for (const auto& k : largeKnobs)
    {
        configureKnob (k.knob, { k.x, k.y, 64, 94 }, k.parameterId, k.tooltip, k.caption, KnobKind::large);
        addAndMakeVisible (k.knob);
    }

    // Both FX toggles are bound to the same parameter. They act as a pair because setImages gives
    // the second one its two images in reverse: for one value of the parameter, one shows lit and
    // the other unlit. The filter toggles below work the same way.
    configureToggle (fxPreToggle, { 386, 471, 25, 25 }, "HalcyraFXPreReverb", kTooltip_FXPre);
    addAndMakeVisible (fxPreToggle);
    configureToggle (fxPostToggle, { 510, 471, 25, 25 }, "HalcyraFXPreReverb", kTooltip_FXPost);
    addAndMakeVisible (fxPostToggle);

    configureKnob (inKnob, { 137, 586, 40, 60 }, "InputGain", kTooltip_In, {}, KnobKind::small);
    addAndMakeVisible (inKnob);
    configureKnob (outKnob, { 215, 586, 40, 60 }, "OutputGain", kTooltip_Out, {}, KnobKind::small);
    addAndMakeVisible (outKnob);
    styleLabel (inOutLabel, { 146, 687, 118, 30 }, "In / Out", face (24.0f));
    addAndMakeVisible (inOutLabel);

    const struct
    {
        brivane::Brivane_AltComponent& group;
        brivane::Brivane_SliderComposite& gain;
        brivane::Brivane_SliderComposite& frequency;
        int x;
        const char* gainId;
        const juce::String& gainTooltip;
        const char* frequencyId;
        const juce::String& frequencyTooltip;
    } eqGroups[] = {
        { lowEqGroup, lowEqGainKnob, lowEqFrequencyKnob, 392, "EQGain1", kTooltip_LowEQGain, "EQFrequency1", kTooltip_LowEQFreq },
        { midEqGroup, midEqGainKnob, midEqFrequencyKnob, 470, "EQGain2", kTooltip_MidEQGain, "EQFrequency2", kTooltip_MidEQFreq },
        { highEqGroup, highEqGainKnob, highEqFrequencyKnob, 548, "EQGain3", kTooltip_HighEQGain, "EQFrequency3", kTooltip_HighEQFreq },
    };
    // Gain and frequency share the place at 0, 0 of their group. The gain knob is added visible
    // and the frequency knob hidden, so the view opens with the gains; the group gets pointers to
    // both, which are members of this editor and not owned by the group.
    for (const auto& eq : eqGroups)
    {
        configureKnob (eq.gain, { 0, 0, 40, 60 }, eq.gainId, eq.gainTooltip, {}, KnobKind::small);
        configureKnob (eq.frequency, { 0, 0, 40, 60 }, eq.frequencyId, eq.frequencyTooltip, {}, KnobKind::small);
        eq.group.addAndMakeVisible (eq.gain);
        eq.group.addChildComponent (eq.frequency);
        eq.group.primaryComponent = &eq.gain;
        eq.group.alternateComponent = &eq.frequency;
        eq.group.setBounds (eq.x, 586, 60, 80);
        addAndMakeVisible (eq.group);
    }
    styleLabel (eqLabel, { 400, 687, 217, 30 }, "EQ", face (24.0f));
    addAndMakeVisible (eqLabel);

    configureKnob (hpKnob, { 736, 586, 40, 60 }, "HalcyraHPF", kTooltip_HP, {}, KnobKind::small);
    addAndMakeVisible (hpKnob);
    configureKnob (lpKnob, { 814, 586, 40, 60 }, "HalcyraLPF", kTooltip_LP, {}, KnobKind::small);
    addAndMakeVisible (lpKnob);
    styleLabel (filterLabel, { 755, 687, 118, 30 }, "Filter", face (24.0f));
    addAndMakeVisible (filterLabel);

    configureKnob (widthKnob, { 1011, 586, 40, 60 }, "WidthAmount", kTooltip_Width, {}, KnobKind::small);
    addAndMakeVisible (widthKnob);
    styleLabel (widthLabel, { 1009, 687, 60, 30 }, "Width", face (24.0f));
    addAndMakeVisible (widthLabel);

    // These toggles start at y 679 and reach down to 704, into the Filter label, which begins at
    // 687. Added after the label, they lie above it.
    configureToggle (filterPreToggle, { 752, 679, 25, 25 }, "HalcyraFilterPreReverb", kTooltip_FilterPre);
    addAndMakeVisible (filterPreToggle);
    configureToggle (filterPostToggle, { 829, 679, 25, 25 }, "HalcyraFilterPreReverb", kTooltip_FilterPost);
    addAndMakeVisible (filterPostToggle);

    // The images must be stored first, since setImages fetches each one from the manager by its
    // key. Later mode changes call setImages alone and decode nothing again.
    storeImages();
    setImages();

    // The hop needs an existing parameter, so the tree must contain this id. The hop delivers a
    // normalised value, while parameterChanged expects the plain one, hence the conversion in the
    // callback.
    auto* mode = tree.getParameter ("HalcyraMode");
    modeHop = std::make_unique<brivane::platform::ParameterHop> (*mode, [this, mode] (float normalised)
    {
        parameterChanged ("HalcyraMode", mode->convertFrom0to1 (normalised));
    });
    // The box is brought in line with the parameter without a notification; otherwise
    // comboBoxChanged would write the same mode back to the parameter.
    modeSelector.setSelectedItemIndex (juce::jlimit (0, modeSelector.getNumItems() - 1, (int) tree.getRawParameterValue ("HalcyraMode")->load()),
                                       juce::dontSendNotification);

    // These four rebuild the impulse response: they write when released, while their number
    // boxes show the dragged value.
    for (auto* knob : { &decayKnob, &sizeKnob, &predelayKnob, &dampingKnob })
        knob->setLinkedDisplay (true);

    // The veil covers y 80 to 790 and leaves the toolbar free. It is added without being made
    // visible; comboBoxChanged shows it when the version item is chosen.
    aboutSplash.setBounds (0, 80, (int) editorInfo.width, (int) (editorInfo.height - 80.0f));
    addChildComponent (aboutSplash);

    // The line takes y 725 to 775. It is added last and so stays above the veil too.
    tooltipViewer.setBounds (0, (int) (editorInfo.height - 65.0f), (int) editorInfo.width, 50);
    tooltipViewer.font = face (24.0f);
    tooltipViewer.setColour (brivane::TooltipViewer::textColourId, Colours::tooltips);
    // With true the viewer also receives the mouse events of nested children, such as the knobs
    // inside the EQ groups, not just those of the main view itself.
    addMouseListener (&tooltipViewer, true);
    addAndMakeVisible (tooltipViewer);
}

Halcyra_Editor::~Halcyra_Editor()
{
    // The box lets go of comboLook here, while both still exist.
    modeSelector.setLookAndFeel (nullptr);
    // The viewer is a member and is destroyed before the component base that holds the listener
    // list, so it is taken off the list while it is still alive.
    removeMouseListener (&tooltipViewer);
    // The callback captures this and touches the controls. Ending the hop here means no mode
    // change can reach them once the members begin to be destroyed.
    modeHop.reset();
}

void Halcyra_Editor::paint (juce::Graphics& g)
{
    g.fillAll (brivane::Colours::background);
}

void Halcyra_Editor::storeImages()
{
    auto& images = core.getImageManager();
    for (const auto& file : imageFiles)
        images.setImage (file.key, builtInImage (file.fileName));
}

int Halcyra_Editor::currentMode()
{
    auto& mode = *core.getParameterTree().getParameter ("HalcyraMode");
    // The parameter's value is normalised and is turned into the plain mode first. The limit of 2
    // matches the three pictures per mode: a larger number added to an image key would run into
    // the next control's pictures, as 22 + 3 is already the green large arc.
    return juce::jlimit (0, 2, (int) mode.convertFrom0to1 (mode.getValue()));
}

// Can be called again at any time after storeImages, as parameterChanged does on each mode change.
// It reads the mode from the parameter itself and sets all the images, including those that do not
// depend on the mode.
void Halcyra_Editor::setImages()
{
    const auto m = currentMode();
    auto& images = core.getImageManager();
    auto image = [&images] (int key) -> juce::Image& { return images.getImage (key); };

    background.setImage (image (ImageKey::background));
    dryWetKnob.setImage (image (ImageKey::arcDryWet + m), 0);
    logoButton.setImages (image (ImageKey::logo), image (ImageKey::logo + 1), image (ImageKey::logo + 2));

    for (auto* knob : { &decayKnob, &sizeKnob, &predelayKnob, &dampingKnob, &fxModeKnob, &fxRateKnob, &fxDepthKnob, &distortionKnob })
        knob->setImage (image (ImageKey::arcLarge + m), 0);

    // The input, output and EQ gain knobs take the centre arcs; the EQ frequency, filter and width
    // knobs take the small ones.
    inKnob.setImage (image (ImageKey::arcCentre + m), 0);
    outKnob.setImage (image (ImageKey::arcCentre + m), 0);

    const struct
    {
        brivane::Brivane_AltComponent& group;
        brivane::Brivane_SliderComposite& gain;
        brivane::Brivane_SliderComposite& frequency;
    } groups[] { { lowEqGroup, lowEqGainKnob, lowEqFrequencyKnob },
                 { midEqGroup, midEqGainKnob, midEqFrequencyKnob },
                 { highEqGroup, highEqGainKnob, highEqFrequencyKnob } };
    for (const auto& eq : groups)
    {
        eq.gain.setImage (image (ImageKey::arcCentre + m), 10);
        eq.frequency.setImage (image (ImageKey::arcSmall + m), 10);
        // The group shrinks or grows to its gain knob, replacing the 60 x 80 of the constructor,
        // so its area matches the knob in it.
        eq.group.setSize (eq.gain.getWidth(), eq.gain.getHeight());
    }

    hpKnob.setImage (image (ImageKey::arcSmall + m), 10);
    lpKnob.setImage (image (ImageKey::arcSmall + m), 10);
    widthKnob.setImage (image (ImageKey::arcSmall + m), 0);

    // The lit picture has the colour of the mode, while the unlit one is shared by all modes. The
    // two post toggles take the pair in reverse order because they show the opposite state of the
    // parameter they share with the pre toggles.
    auto& lit = image (ImageKey::glow + m);
    auto& unlit = image (ImageKey::glowOff);
    mixLockToggle.setImages (unlit, lit);
    fxPreToggle.setImages (unlit, lit);
    fxPostToggle.setImages (lit, unlit);
    filterPreToggle.setImages (unlit, lit);
    filterPostToggle.setImages (lit, unlit);

    // Setting the image puts the drawable back at the origin.
    auto& divider = image (ImageKey::divider + m);
    titleDivider.setImage (divider);
    // The x comes from the measured title, so the constructor must have set titleDividerX before
    // the first call; the size is that of the picture.
    titleDivider.setBoundingBox (juce::Rectangle<float> ((float) titleDividerX, 26.0f, (float) divider.getWidth(), (float) divider.getHeight()));

    bypassToggle.setImages (image (ImageKey::powerActive), image (ImageKey::powerBypassed));

    imageComboLook.normalImage = image (ImageKey::menu);
    imageComboLook.downImage = image (ImageKey::menu + 1);
    imageComboLook.overImage = image (ImageKey::menu + 2);
    imageComboLook.useImages = true;
    sizeMenu.setSize (imageComboLook.normalImage.getWidth(), imageComboLook.normalImage.getHeight());

    auto& fileMenu = presetToolbar.fileMenu;
    fileMenu.lookAndFeel.normalImage = image (ImageKey::disk);
    fileMenu.lookAndFeel.downImage = image (ImageKey::disk + 1);
    fileMenu.lookAndFeel.overImage = image (ImageKey::disk + 2);
    fileMenu.lookAndFeel.useImages = true;
    // From here the file menu draws with the look it carries itself and no longer with comboLook,
    // which has no part in these three images.
    fileMenu.setLookAndFeel (&fileMenu.lookAndFeel);
    fileMenu.setSize (fileMenu.lookAndFeel.normalImage.getWidth(), fileMenu.lookAndFeel.normalImage.getHeight());
    Halcyra_SetPopupMenuColours (&fileMenu.lookAndFeel);

    presetToolbar.previousButton.setImages (image (ImageKey::arrowUp), image (ImageKey::arrowUp + 1), image (ImageKey::arrowUp + 2));
    presetToolbar.nextButton.setImages (image (ImageKey::arrowDown), image (ImageKey::arrowDown + 1), image (ImageKey::arrowDown + 2));
}

void Halcyra_Editor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &modeSelector)
    {
        // The index is -1 when no item is selected; that is not a mode and is not written.
        if (const auto index = modeSelector.getSelectedItemIndex(); index >= 0)
            setParameter ("HalcyraMode", (float) index);
        return;
    }

    if (box != &sizeMenu)
        return;

    // An id of 0, for no selection, matches none of the branches and just leads to the restore at
    // the end. A size id is one more than its index: 2 applies index 1, Medium.
    const auto id = sizeMenu.getSelectedId();
    if (id >= 1 && id <= (int) editorInfo.sizes.size())
        applyInterfaceSize (id - 1);
    else if (id == manualId)
        brivane::platform::launcher().reveal (manualFile());
    else if (id == versionId)
        aboutSplash.setVisible (true);

    // The menu always shows the size in use; after the manual or the version this brings one
    // more pass, which applies the current size again.
    sizeMenu.setSelectedId (editorInfo.currentIndex + 1, juce::sendNotificationAsync);
}

// The index must lie within the list, as it is not limited here; comboBoxChanged checks the id
// first. For index 1 the change message goes out with currentIndex 1, the preference receives the
// name "Medium" and the parameter receives 1. Name and index come from the same entry, so the two
// records agree.
void Halcyra_Editor::applyInterfaceSize (int index)
{
    editorInfo.currentIndex = index;
    editorInfo.sendChangeMessage();
    core.getPreferenceManager().setPreference (brivane::kParameter_GlobalUISize, editorInfo.sizes[(size_t) index].first);
    setParameter (brivane::kParameter_GlobalUISize, (float) index);
}

void Halcyra_Editor::buttonClicked (juce::Button* button)
{
    if (button == &logoButton)
        brivane::platform::launcher().openUrl (juce::URL (kMakerPage));
}

void Halcyra_Editor::parameterChanged (const juce::String& parameterId, float value)
{
    if (parameterId != "HalcyraMode")
        return;

    // The artwork follows the parameter's present value, while the box takes the value passed in.
    // Setting the box without a notification keeps this from starting another write through
    // comboBoxChanged.
    setImages();
    modeSelector.setSelectedItemIndex (juce::jlimit (0, modeSelector.getNumItems() - 1, (int) value), juce::dontSendNotification);
}

void Halcyra_Editor::setParameter (const juce::String& id, float plainValue)
{
    // An id that the tree does not know is passed over without effect.
    if (auto* parameter = core.getParameterTree().getParameter (id))
    {
        // Parameters store values from 0 to 1. On a linear range of 0 to 2, for example, index 1
        // becomes 0.5. setValue by itself informs no listener, so the second call is what lets the
        // rest, the mode hop included, learn of the change.
        const auto normalised = parameter->convertTo0to1 (plainValue);
        parameter->setValue (normalised);
        parameter->sendValueChangedMessageToListeners (normalised);
    }
}

juce::File Halcyra_Editor::manualFile() const
{
    const auto& info = core.getProductInfo();
    const auto name = info.fullProductName();
    // The path is only put together here; whether the file exists is not checked. The full product
    // name serves twice, as the folder and as the start of the file name.
    return brivane::platform::applicationsFolder().getChildFile (info.company).getChildFile (name).getChildFile (name + " Manual.pdf");
}
}
