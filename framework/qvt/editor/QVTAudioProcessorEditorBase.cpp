#include "QVTAudioProcessorEditorBase.h"

#include <framework/qvt/controls/QVTParametrizable.h>
#include <platform/DefaultFont.h>

namespace qvt
{
    juce::String wrapperTypeName (int wrapperType)
    {
        static const char* const names[] { "Undefined", "VST", "VST3", "Audio Unit", "Audio Unit v3",
                                           "AAX", "Standalone", "Unity", "LV2" };
        if (wrapperType < 0 || wrapperType >= (int) std::size (names))
            return "Unknown";
        return names[wrapperType];
    }
}

QVTAudioProcessorEditorBase::QVTAudioProcessorEditorBase (QVTAudioProcessorBase* processorToUse,
                                                          juce::String makerName, juce::String productName,
                                                          juce::String version, juce::String buildId)
    : juce::AudioProcessorEditor (processorToUse)
{
    // The identity texts are for the about panel.
    juce::ignoreUnused (makerName, productName, version, buildId);

    // The same text on every machine.
    brivane::platform::pinDefaultSansSerif();

    setOpaque (true);
    addAndMakeVisible (mainContainer);

    popupMenuLookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xDC2A2A2A));
    popupMenuLookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF464646));

    guiSizeComboBox.setLookAndFeel (&popupMenuLookAndFeel);
    guiSizeComboBox.onChange = [this] { guiSizeChosen(); };

    // The window shows itself inside the editor when a tip is due.
    tooltipWindow.setMillisecondsBeforeTipAppears (100);
    tooltipWindow.setOpaque (false);
    addChildComponent (tooltipWindow);

    startTimer (33);
}

QVTAudioProcessorEditorBase::~QVTAudioProcessorEditorBase()
{
    stopTimer();
    if (auto* p = frameworkProcessor())
        p->editorVisible.store (false);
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
    g.fillAll (juce::Colour (0xFF000000));
}

void QVTAudioProcessorEditorBase::resized()
{
    const auto s = guiScale;
    const auto& c = mainContainer;
    mainContainer.setBounds (0, 0, juce::roundToInt ((float) c.viewWidth * s),
                             juce::roundToInt ((float) (c.viewHeight + c.topHeight + c.bottomHeight) * s));
    popupMenuLookAndFeel.fontHeight = 25.0f * s;
}

int QVTAudioProcessorEditorBase::getControlParameterIndex (juce::Component& component)
{
    if (auto* control = dynamic_cast<juce::QVTParametrizable*> (&component))
        if (auto* parameter = control->getParameter())
            return parameter->getParameterIndex();
    return -1;
}

void QVTAudioProcessorEditorBase::showHelpBubble (juce::Component*, const juce::String&) {}

void QVTAudioProcessorEditorBase::timerCallback()
{
    updateUI();
}

void QVTAudioProcessorEditorBase::buttonClicked (juce::Button*) {}

void QVTAudioProcessorEditorBase::updateUI()
{
    if (repaintOnUpdate)
        repaint();
}

void QVTAudioProcessorEditorBase::componentAltClicked (juce::Component*) {}

//==============================================================================
void QVTAudioProcessorEditorBase::setGuiScale (float scale, bool force)
{
    if (scaleWithTransform)
    {
        guiScale = 1.0f;
        mainContainer.setTransform (juce::AffineTransform::scale (scale));
    }
    else
    {
        if (scale == guiScale && ! force)
            return;
        guiScale = scale;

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
    setSize ((int) width, (int) height);
}

QVTGuiSize QVTAudioProcessorEditorBase::guiSizeEntry (int id)
{
    return guiSizes.getReference (id);
}

void QVTAudioProcessorEditorBase::guiSizeChosen()
{
    const auto entry = guiSizeEntry (guiSizeComboBox.getSelectedId());
    setGuiScale (entry.scale, false);
    pluginSettings.setGuiSize (entry.id);
}
