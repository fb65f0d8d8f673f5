/*
 * Assembles the common skeleton of a plug-in editor and keeps it current from a timer. The
 * constructor hangs the hidden overlays in mainContainer, connects the controls to the processor
 * and starts the timer last. Each tick runs updateUI, then lets the timer rest if updateCanRest
 * agrees. A control's learn request arms the processor and wakes that timer, whose ticks then poll
 * the processor to raise and fill the MIDI-learn panel. A size choice goes from the combo box
 * through setGuiScale to setSize, and resized then lays out the container.
 */
#include "QVTAudioProcessorEditorBase.h"

#include <framework/qvt/QVTKeys.h>
#include <framework/qvt/controls/QVTParametrizable.h>
#include <platform/DefaultFont.h>
#include <platform/Dialogs.h>

namespace
{
    // Built once, when the plug-in is loaded.
    const std::regex presetFolderRegex (kPresetFolderPattern.toStdString(), std::regex::ECMAScript);
}

namespace qvt
{
    // The reference stays valid while the plug-in is loaded, so callers need not compile the
    // pattern again.
    const std::regex& presetFolderPattern()
    {
        return presetFolderRegex;
    }

    juce::String wrapperTypeName (int wrapperType)
    {
        static const char* const names[] { "Undefined", "VST", "VST3", "Audio Unit", "Audio Unit v3",
                                           "AAX", "Standalone", "Unity", "LV2" };
        // The value indexes the table directly, so its order must follow JUCE's WrapperType: 2
        // gives "VST3", while -1 and 9 fall outside the nine names.
        if (wrapperType < 0 || wrapperType >= (int) std::size (names))
            return "Unknown";
        return names[wrapperType];
    }
}

// The initialiser list already dereferences the processor and its presetModel, so both must exist
// before an editor is created.
QVTAudioProcessorEditorBase::QVTAudioProcessorEditorBase (QVTAudioProcessorBase* processorToUse,
                                                          juce::String makerName, juce::String productName,
                                                          juce::String version, juce::String buildId)
    : juce::AudioProcessorEditor (processorToUse),
      presetMenu (*processorToUse->presetModel, *processorToUse),
      aboutComponent (makerName, productName, version, buildId)
{
    presetMenu.addComponents();

    // The same text on every machine.
    brivane::platform::pinDefaultSansSerif();

    setOpaque (true);
    addAndMakeVisible (mainContainer);

    // The overlay panels lie hidden over the product's view.
    aboutComponent.wrapperTypeName = qvt::wrapperTypeName ((int) processor.wrapperType);
    mainContainer.addChildComponent (aboutComponent);
    if (auto* p = frameworkProcessor())
        midiMappingsComponent.grid.mappingsModel = p->midiMappingsModel.get();
    mainContainer.addChildComponent (midiMappingsComponent);
    midiLearnComponent.onCancel = [this]
    {
        if (auto* p = frameworkProcessor())
            p->cancelMidiLearn();
    };
    mainContainer.addChildComponent (midiLearnComponent);
    inputCalibrationComponent.listener = this;
    mainContainer.addChildComponent (inputCalibrationComponent);

    helpBubble.setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xFF000000));
    helpBubble.setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xFFFFFFFF));
    // The bubble sits beside its control, often over others: it takes no clicks from them.
    helpBubble.setInterceptsMouseClicks (false, false);
    // Added after the panels, so it lies in front of them.
    mainContainer.addChildComponent (helpBubble);

    tempoBox.setTooltip ("Host BPM Sync");
    tempoBox.tempoListener = this;

    controlSetup = std::make_unique<QVTControlSetup>();
    // setupQVTSlider is virtual, so a product's override also serves the sliders prepared through
    // controlSetup.
    controlSetup->setupSlider = [this] (juce::QVTSlider& slider, juce::Component* parent, juce::LookAndFeel* look,
                                        juce::Slider::SliderStyle style)
    {
        setupQVTSlider (slider, parent, look, style);
    };
    controlSetup->setupButton = [this] (juce::QVTSimpleImageButton& button, juce::Component* parent, juce::Image& normal,
                                        juce::Image& over, juce::Image& down)
    {
        setupQVTButton (button, parent, normal, over, down);
    };

    popupMenuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xDC2A2A2A));
    popupMenuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF464646));
    optionsMenu = std::make_unique<juce::PopupMenu>();
    optionsMenu->setLookAndFeel (&popupMenuLookAndFeel);
    // This runs before a derived constructor's body: a product that changes showPresetOptions
    // there has to call buildOptionsMenu again.
    buildOptionsMenu();

    guiSizeComboBox.setLookAndFeel (&popupMenuLookAndFeel);
    guiSizeComboBox.onChange = [this] { guiSizeChosen(); };

    // The window shows itself inside the editor when a tip is due.
    tooltipWindow.setMillisecondsBeforeTipAppears (100);
    tooltipWindow.setOpaque (false);
    addChildComponent (tooltipWindow);

    // Ticks come from the message loop, about 30 a second, so with the editor built on the message
    // thread none arrives before the derived constructor has finished.
    startTimer (33);
}

QVTAudioProcessorEditorBase::~QVTAudioProcessorEditorBase()
{
    // The derived part is already gone here, so no further tick may call the virtual updateUI.
    stopTimer();
    if (auto* p = frameworkProcessor())
        p->editorVisible.store (false);
    // Open menus may draw with popupMenuLookAndFeel, which is about to be destroyed. The call
    // closes all menus of this module, including those of another editor instance.
    juce::PopupMenu::dismissAllActiveMenus();
    // The look goes before the combo box that uses it.
    guiSizeComboBox.setLookAndFeel (nullptr);
}

QVTAudioProcessorBase* QVTAudioProcessorEditorBase::frameworkProcessor() const
{
    return dynamic_cast<QVTAudioProcessorBase*> (&processor);
}

//==============================================================================
void QVTAudioProcessorEditorBase::mouseDown (const juce::MouseEvent& e)
{
    // Testing for exactly 2 keeps a third quick click from firing again. A double click with
    // Control held fires three times, on both releases and on the second press, so overrides must
    // bear repeated calls.
    if (e.getNumberOfClicks() == 2)
        componentAltClicked (e.eventComponent);
}

void QVTAudioProcessorEditorBase::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown())
        componentAltClicked (e.eventComponent);
}

void QVTAudioProcessorEditorBase::visibilityChanged()
{
    if (auto* p = frameworkProcessor())
        p->editorVisible.store (isVisible());
}

void QVTAudioProcessorEditorBase::paint (juce::Graphics& g)
{
    // The editor is declared opaque, so it must cover its whole area itself; otherwise old pixels
    // could remain where no child draws.
    g.fillAll (juce::Colour (0xFF000000));
}

void QVTAudioProcessorEditorBase::resized()
{
    const auto s = guiScale;
    const auto& c = mainContainer;
    // Rounded here but truncated in setGuiScale, so the container can be a pixel larger than the
    // editor: a design width of 101 at scale 1.5 gives 152 here and 151 there.
    mainContainer.setBounds (0, 0, juce::roundToInt ((float) c.viewWidth * s),
                             juce::roundToInt ((float) (c.viewHeight + c.topHeight + c.bottomHeight) * s));
    midiMappingsComponent.setBounds (mainContainer.getBounds());
    aboutComponent.setBounds (mainContainer.getLocalBounds());
    popupMenuLookAndFeel.fontHeight = 25.0f * s;
}

int QVTAudioProcessorEditorBase::getControlParameterIndex (juce::Component& component)
{
    if (auto* control = dynamic_cast<juce::QVTParametrizable*> (&component))
        if (auto* parameter = control->getParameter())
            return parameter->getParameterIndex();
    return -1;
}

void QVTAudioProcessorEditorBase::timerCallback()
{
    updateUI();
    // Asked after the update, so whatever this tick had to show is on screen before the timer
    // pauses.
    if (updateCanRest())
        updateRest.rest();
}

void QVTAudioProcessorEditorBase::buttonClicked (juce::Button*) {}

void QVTAudioProcessorEditorBase::updateUI()
{
    updateMidiLearnDisplay();

    if (repaintOnUpdate)
        repaint();
}

void QVTAudioProcessorEditorBase::componentAltClicked (juce::Component*) {}

//==============================================================================
void QVTAudioProcessorEditorBase::setGuiScale (float scale, bool force)
{
    // With a transform guiScale stays 1, so resized lays everything out at design size and the
    // transform alone enlarges it. The force flag has no effect on this path.
    if (scaleWithTransform)
    {
        guiScale = 1.0f;
        mainContainer.setTransform (juce::AffineTransform::scale (scale));
    }
    else
    {
        // The initial guiScale of -1 lets the first real scale through. Force is for design sizes
        // that changed while the scale did not.
        if (scale == guiScale && ! force)
            return;
        guiScale = scale;

        // A forced call with an unchanged scale skips the rescaling of the components and only
        // works out the editor's size again.
        if (mainContainer.componentScale != scale)
        {
            mainContainer.componentScale = scale;
            mainContainer.scaleChanged (scale);
        }
    }

    // In single precision, then truncated: 870 x 0.9f is 783 here, 782 in double.
    const auto& c = mainContainer;
    const auto width = (float) c.viewWidth * scale;
    const auto height = (float) (c.topHeight + c.viewHeight + c.bottomHeight) * scale;
    // guiScale must be set by now, because setSize calls resized, which reads it. JUCE makes that
    // call only if the size really changes.
    setSize ((int) width, (int) height);
}

QVTGuiSize QVTAudioProcessorEditorBase::guiSizeEntry (int id) const
{
    // An id without an entry reads as the default entry; the table is left as it is.
    return guiSizes[id];
}

void QVTAudioProcessorEditorBase::guiSizeChosen()
{
    // The entry's own id is stored, not the combo box's: a selection without a table entry applies
    // scale 1.0 and stores -1.
    const auto entry = guiSizeEntry (guiSizeComboBox.getSelectedId());
    setGuiScale (entry.scale, false);
    pluginSettings.setGuiSize (entry.id);
}

//==============================================================================
void QVTAudioProcessorEditorBase::setupQVTSlider (juce::QVTSlider& slider, juce::Component* parent,
                                                  juce::LookAndFeel* look, juce::Slider::SliderStyle style)
{
    // Without a parent the slider is only configured: the caller has to add it, and its
    // typed-value editor stays inside it.
    if (parent != nullptr)
        parent->addAndMakeVisible (slider);
    slider.setSliderStyle (style);
    slider.setPopupDisplayEnabled (true, true, parent, 2000);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setLookAndFeel (look);

    // The typed-value editor opens over the slider, in the parent, so it is not clipped
    // to the slider.
    if (auto& editor = slider.textEditor; editor != nullptr && parent != nullptr)
    {
        // Only the place in the component tree changes; slider.textEditor still holds the editor.
        // Adding it with addChildComponent does not make it visible.
        slider.removeChildComponent (editor.get());
        parent->addChildComponent (*editor);
        editor->setLookAndFeel (look);
    }

    // AAX hosts conventionally reset a control with an Alt-click.
    slider.resetWithAlt = processor.wrapperType == juce::AudioProcessor::wrapperType_AAX;
    // The flag is copied at this moment, so a product must set midiLearnEnabled before it prepares
    // its controls; a later change does not reach them.
    slider.midiLearnEnabled = midiLearnEnabled;
    slider.onMidiLearn = learnRequest();
    slider.learnItemEnabled = true;
}

void QVTAudioProcessorEditorBase::setupQVTButton (juce::QVTSimpleImageButton& button, juce::Component* parent,
                                                  juce::Image& normal, juce::Image& over, juce::Image& down)
{
    const juce::Colour clear (0x00000000);
    button.setImages (true, true, true, normal, 1.0f, clear, over, 1.0f, clear, down, 1.0f, clear, 0.0f);
    // Only the normal image sets the natural size, and an invalid one gives 0 x 0.
    button.imageWidth = normal.isValid() ? normal.getWidth() : 0;
    button.imageHeight = normal.isValid() ? normal.getHeight() : 0;

    if (parent != nullptr)
        parent->addAndMakeVisible (button);
    button.midiLearnEnabled = midiLearnEnabled;
    button.onMidiLearn = learnRequest();
    button.learnItemEnabled = true;
    button.helpManager = this;
}

// The returned function captures this editor, so a control must not call it after the editor is
// gone.
std::function<void (juce::QVTMidiMapping)> QVTAudioProcessorEditorBase::learnRequest()
{
    // The processor publishes the whole mapping before it starts listening.
    return [this] (juce::QVTMidiMapping mapping)
    {
        if (auto* p = frameworkProcessor())
            p->armMidiLearn (mapping);
        // The timer may be resting. Waking it after arming lets the next update find learning
        // active and raise the panel promptly.
        updateRest.wake();
    };
}

//==============================================================================
juce::String QVTAudioProcessorEditorBase::learnedKindText (const juce::QVTMidiMapping& mapping)
{
    switch (mapping.signal)
    {
        case juce::QVTMidiMapping::controllerChange: return "CC";
        case juce::QVTMidiMapping::programChange:    return "PC";
        case juce::QVTMidiMapping::noteOn:           return "Note";
        default:                                     return {};
    }
}

juce::String QVTAudioProcessorEditorBase::learnedTargetText (const juce::QVTMidiMapping& mapping)
{
    // The range check also protects the table index below. Note 61 gives 61 % 12 = 1 and 61 / 12 -
    // 2 = 3, so "(C#3)"; 127 gives "(G8)".
    if (mapping.signal != juce::QVTMidiMapping::noteOn || ! juce::isPositiveAndNotGreaterThan (mapping.number, 127))
        return {};

    static const char* const pitchClasses[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Note 0 is C-2, 60 is C3.
    return "(" + juce::String (pitchClasses[mapping.number % 12]) + juce::String (mapping.number / 12 - 2) + ")";
}

bool QVTAudioProcessorEditorBase::baseUpdateCanRest()
{
    // repaintOnUpdate starts out true, so a product that wants its timer to rest must clear it as
    // well as override updateCanRest.
    if (repaintOnUpdate)
        return false;
    auto* p = frameworkProcessor();
    if (p == nullptr)
        return true;
    // Learning is polled for its end; a learned mapping not yet shown waits for the update.
    const auto& panel = midiLearnComponent;
    // A visible panel whose timer is stopped still has a result to show, so resting then would
    // delay it. Once its timer runs, the detection is up and this display needs no more updates.
    return ! p->isMidiLearnActive() && (! panel.isVisible() || panel.isTimerRunning());
}

void QVTAudioProcessorEditorBase::updateMidiLearnDisplay()
{
    auto* p = frameworkProcessor();
    if (p == nullptr)
        return;

    auto& panel = midiLearnComponent;
    // The state is read afresh on each tick from two sources, the processor's listening flag and
    // the panel's visibility and timer; no separate state is kept. While learning is active, a
    // panel already up is left alone.
    if (p->isMidiLearnActive())
    {
        if (panel.isVisible())
            return;

        // resized does not place this panel, so it takes the container's current size each time it
        // is raised.
        panel.setBounds (mainContainer.getLocalBounds());
        panel.toFront (true);
        panel.setVisible (true);
        panel.detected = false;
        panel.repaint();
        return;
    }

    // Learning has finished while the panel listened: show what was learned, once (the
    // panel's timer runs while the detection is up). The MIDI thread is done with the
    // mapping once the processor no longer listens.
    if (! panel.isVisible() || panel.isTimerRunning())
        return;

    const auto learned = p->midiLearnMapping;
    panel.kindText = learnedKindText (learned);
    panel.number = learned.number;
    panel.targetText = learnedTargetText (learned);
    panel.detected = true;
    panel.repaint();
    // The running timer also marks the result as shown: the next update sees it and returns before
    // filling the panel again.
    panel.startTimer (1500);
}

//==============================================================================
void QVTAudioProcessorEditorBase::showHelpBubble (juce::Component* target, const juce::String& text)
{
    if (text.isEmpty() || target == nullptr)
        return;

    juce::AttributedString attributed;
    // The text height is 1.5 % of the container's width, 13.05 at 870, and the limits keep it
    // above zero for a container not yet sized.
    attributed.append (text, juce::Font (juce::jlimit (0.1f, 10000.0f, (float) mainContainer.getWidth() * 0.015f)),
                       juce::Colour (0xFFFFFFFF));
    QVT::layoutWithBalancedLines (helpBubble.textLayout, attributed, 512.0f);

    // The control's bounds, where its hit area lies for a QVT slider, in the container's
    // coordinates (the control may sit deep inside the view).
    auto area = target->getBounds();
    if (auto* slider = dynamic_cast<juce::QVTSlider*> (target))
    {
        area.setTop (area.getY() + slider->hitBoxTop); // the bottom stays; the height not below 0
        area.setRight (area.getRight() + slider->hitBoxRight);
    }
    if (auto* parent = target->getParentComponent())
        area = mainContainer.getLocalArea (parent, area);

    // A fade still running from the last hint would hide the bubble again when it ends.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&helpBubble, false);

    // The text layout has to be finished by now, because JUCE's setPosition asks the bubble for
    // its content size to choose its bounds.
    helpBubble.setPosition (area, 15, 10);
    helpBubble.setAlpha (1.0f);
    helpBubble.setVisible (true);
    // The bubble is a member of this editor and must not delete itself when it hides.
    helpBubble.deleteAfterUse = false;
    // Each call sets a new deadline, so repeated hints keep the bubble up: shown at 10000 it
    // expires at 10500, and another call at 10300 moves that to 10800.
    helpBubble.expiryTime = (juce::int64) juce::Time::getMillisecondCounter() + helpBubbleMs;
    helpBubble.mouseClickCounter = juce::Desktop::getInstance().getMouseButtonClickCounter() + 0xFFFFF;
    helpBubble.startTimer (77);
    helpBubble.repaint();
}

void QVTAudioProcessorEditorBase::tempoChanged (float bpm)
{
    if (auto* p = frameworkProcessor())
        p->setTempo ((double) bpm);
}

// Arrives through inputCalibrationComponent.listener, which the constructor points at this editor;
// with a processor of another kind the request is dropped.
void QVTAudioProcessorEditorBase::inputCalibrationRequested()
{
    if (auto* p = frameworkProcessor())
        p->startInputCalibration();
}

