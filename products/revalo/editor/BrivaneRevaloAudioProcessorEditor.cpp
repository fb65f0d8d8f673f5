#include "BrivaneRevaloAudioProcessorEditor.h"
#include "RevaloBuildId.h"
#include "RevaloColours.h"

#include <platform/DefaultFont.h>
#include <platform/Dialogs.h>
#include <platform/PlatformFolders.h>
#include <products/revalo/BrivaneRevaloAudioProcessor.h>

namespace
{
    const QVTGuiSize guiSizeTable[] { { 1, "Small", 0.8f }, { 2, "Medium", 0.9f }, { 3, "Large", 1.0f } };
    constexpr int defaultGuiSize = 2;

    // Every open editor uses the same default look: one editor closing must not take the
    // colours away from the others. It is the process default from the first opening to
    // the last closing. The object itself is made once: giving the face to a new look
    // clears JUCE's typeface cache, which would refill (and grow) at every first opening.
    // Message thread only.
    std::shared_ptr<DefaultLookAndFeel> sharedDefaultLook()
    {
        static std::unique_ptr<DefaultLookAndFeel> look;
        static std::weak_ptr<DefaultLookAndFeel> users;
        if (auto existing = users.lock())
            return existing;

        if (look == nullptr)
        {
            look = std::make_unique<DefaultLookAndFeel>();
            revalo::applyDefaultLookColours (*look);
        }

        // The last user's handle stops the look being the default; it does not delete it.
        std::shared_ptr<DefaultLookAndFeel> handle (look.get(), [] (DefaultLookAndFeel* l)
        {
            if (&juce::LookAndFeel::getDefaultLookAndFeel() == l)
                brivane::platform::setDefaultLookAndFeel (nullptr);
        });
        users = handle;
        return handle;
    }

    // The transparency byte juce::Component::setAlpha keeps for an alpha, and the one a
    // component holds. Comparing these, a level between two steps settles instead of
    // repainting at every update.
    int transparencyFor (float alpha) { return 255 - juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0)); }
    int transparencyOf (const juce::Component& c) { return juce::roundToInt ((1.0f - c.getAlpha()) * 255.0f); }

    // Halves the distance to the target at each update; settles where halving rounds back.
    float nextOverlayOpacity (float opacity, float level)
    {
        return (float) (0.5 * (double) opacity + 0.5 * (1.0 - (double) level));
    }

    // setAlpha repaints the component when its stored byte changes.
    void followOpacity (juce::Component& component, float alpha)
    {
        if (transparencyFor (alpha) != transparencyOf (component))
            component.setAlpha (alpha);
    }
}

BrivaneRevaloAudioProcessorEditor::BrivaneRevaloAudioProcessorEditor (BrivaneRevaloAudioProcessor& processor,
                                                                      juce::AudioProcessorValueTreeState& parameterState)
    : QVTAudioProcessorEditorBase (&processor, "Brivane", "Brivane Revalo", "1.0.0", revalo::buildId()),
      audioProcessor (processor),
      mainView (parameterState, *controlSetup, pluginSettings),
      productPresetMenu (*processor.presetModel)
{
    repaintOnUpdate = false;
    scaleWithTransform = true;

    for (const auto& size : guiSizeTable)
    {
        guiSizes.set (size.id, size);
        guiSizeComboBox.addItem (size.name, size.id);
    }

    midiLearnEnabled = false;
    mainContainer.viewWidth = designWidth;
    mainContainer.viewHeight = designHeight;

    mainContainer.topComponent.setVisible (false);
    mainContainer.bottomBar.setVisible (false);

    defaultLookAndFeel = sharedDefaultLook();

    initializeComponents();

    // No manual ships: the about panel's button stays hidden and the menu entry warns.
    const auto manual = manualFile (processor.getName());
    aboutComponent.helpFilePath = manual.getFullPathName();
    aboutComponent.helpButton.setVisible (manual.existsAsFile());

    // The stored size; the asynchronous change notice applies the same size once more. An id
    // without a size (a damaged or foreign file) opens at the default, which is then stored.
    auto size = pluginSettings.getGuiSize (defaultGuiSize);
    if (! guiSizes.contains (size))
        size = defaultGuiSize;
    guiSizeComboBox.setSelectedId (size, juce::sendNotificationAsync);
    const auto entry = guiSizeEntry (size);
    setGuiScale (entry.scale, false);
    pluginSettings.setGuiSize (entry.id);

    recreateHelpPopupMenu();

    brivane::platform::setDefaultLookAndFeel (defaultLookAndFeel.get());

    audioProcessor.visualiser.store (&mainView);

    tooltipWindow.setMillisecondsBeforeTipAppears (2000);
}

BrivaneRevaloAudioProcessorEditor::~BrivaneRevaloAudioProcessorEditor()
{
    // The audio thread must not reach the view once it starts to go.
    audioProcessor.detachVisualiser();
    pluginSettings.writeToFile();
}

void BrivaneRevaloAudioProcessorEditor::initializeComponents()
{
    // The menu opens asynchronously; its answer acts only while the button (and so this
    // editor) exists.
    mainView.onHelpClicked = [this] (juce::QVTImageButton* button)
    {
        recreateHelpPopupMenu();
        brivane::platform::dialogs().showMenu (button, helpPopupMenu, [this] (int item)
        {
            if (item == openManualItemId)
                aboutComponent.openHelpFile();
        });
    };

    mainView.onSizeClicked = [this]
    {
        if (guiSizeComboBox.isPopupActive())
            guiSizeComboBox.hidePopup();
        else
            guiSizeComboBox.showPopup();
    };

    // Only the combo box's popup is ever seen, drawn by the default look.
    mainView.sizeSelector = &guiSizeComboBox;
    guiSizeComboBox.setLookAndFeel (nullptr);
    mainView.addChildComponent (guiSizeComboBox);
    mainView.resized();

    // Double clicks and Control-clicks anywhere in the view reach componentAltClicked.
    mainView.addMouseListener (this, true);

    mainContainer.viewContainer.addAndMakeVisible (mainView);
    mainContainer.viewContainer.addAndMakeVisible (productPresetMenu);
}

void BrivaneRevaloAudioProcessorEditor::resized()
{
    QVTAudioProcessorEditorBase::resized();

    const auto s = guiScale;
    productPresetMenu.setBounds (presetBarBounds.toFloat().transformedBy (juce::AffineTransform::scale (s))
                                     .getSmallestIntegerContainer());
    mainView.setBounds (juce::Rectangle<float> (0.0f, 0.0f, (float) designWidth * s, (float) designHeight * s)
                            .getSmallestIntegerContainer());
}

void BrivaneRevaloAudioProcessorEditor::updateUI()
{
    QVTAudioProcessorEditorBase::updateUI();

    const auto level = audioProcessor.powerLevel.load (std::memory_order_relaxed);

    mainView.overlayOpacity = nextOverlayOpacity (mainView.overlayOpacity, level);

    followOpacity (mainView.overlayImage, mainView.overlayOpacity);
    followOpacity (mainView.visualiser, level);
}

bool BrivaneRevaloAudioProcessorEditor::updateCanRest()
{
    const auto level = audioProcessor.powerLevel.load (std::memory_order_relaxed);
    auto& overlay = mainView.overlayOpacity;
    if (! baseUpdateCanRest() || transparencyFor (level) != transparencyOf (mainView.visualiser)
        || transparencyFor (nextOverlayOpacity (overlay, level)) != transparencyOf (mainView.overlayImage))
        return false;

    // Halving towards 0 takes some 150 updates below what the alpha shows: the overlay takes
    // the value its halving settles on now.
    for (int i = 0; i < 2000; ++i)
    {
        const auto next = nextOverlayOpacity (overlay, level);
        if (next == overlay)
            break;
        overlay = next;
    }
    followOpacity (mainView.overlayImage, overlay);
    return true;
}

void BrivaneRevaloAudioProcessorEditor::setupQVTSlider (juce::QVTSlider& slider, juce::Component* parent,
                                                        juce::LookAndFeel* look, juce::Slider::SliderStyle style)
{
    QVTAudioProcessorEditorBase::setupQVTSlider (slider, parent, look, style);

    auto& editor = *slider.textEditor;
    editor.setSize (80, 40);
    editor.setFont (juce::Font (18.0f));
    editor.setJustification (juce::Justification::centred);
}

void BrivaneRevaloAudioProcessorEditor::recreateHelpPopupMenu()
{
    helpPopupMenu.clear();
    helpPopupMenu.addItem (openManualItemId, "Open manual");
    helpPopupMenu.addSeparator();
    helpPopupMenu.addColouredItem (formatLineItemId,
                                   qvt::wrapperTypeName ((int) processor.wrapperType) + " " + "64-bit" + " v" + "1.0.0",
                                   juce::Colour (0xFF808080), false, false);
}

juce::File BrivaneRevaloAudioProcessorEditor::manualFile (const juce::String& name)
{
    // Where the maker's documents go on this platform (the fonts' licences lie there too).
    return brivane::platform::userDataFolder().getChildFile ("doc").getChildFile ("Brivane").getChildFile (name)
        .getChildFile (name + " Manual.pdf");
}
