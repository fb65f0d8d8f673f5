/*
 * Hosts the view in the plug-in window and keeps the two in step. A change broadcast by the view's
 * EditorInfo arrives in changeListenerCallback, which runs applyScale to resize the window and
 * rescale the view.
 */
#include "PluginEditor.h"

#include <platform/DefaultFont.h>
#include <products/fennrow/BrivaneFennrowAudioProcessor.h>

BrivaneFennrowAudioProcessorEditor::BrivaneFennrowAudioProcessorEditor (BrivaneFennrowAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p), content (p.getPluginCore())
{
    brivane::platform::pinDefaultSansSerif();

    setResizable (true, false);
    setOpaque (true);
    content.editorInfo.addChangeListener (this);
    // Gives the window its first size; the listener only reacts to later changes.
    applyScale();
    addAndMakeVisible (content);
}

BrivaneFennrowAudioProcessorEditor::~BrivaneFennrowAudioProcessorEditor()
{
    // Members outlive the destructor body, so the broadcaster still exists here.
    content.editorInfo.removeChangeListener (this);
}

void BrivaneFennrowAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void BrivaneFennrowAudioProcessorEditor::resized()
{
}

void BrivaneFennrowAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &content.editorInfo)
        applyScale();
}

// The window takes the scaled size where it stands; the view keeps its base bounds and
// is scaled about its top-left corner, so nothing inside moves.
void BrivaneFennrowAudioProcessorEditor::applyScale()
{
    const auto& info = content.editorInfo;
    const auto scale = info.sizes.at ((size_t) info.currentIndex).second;
    // Fractions are cut off: at a scale of 1.5, 978 x 615 becomes 1467 x 922.
    setSize ((int) (info.width * scale), (int) (scale * info.height));
    content.setBounds (0, 0, (int) info.width, (int) info.height);
    content.setTransform (juce::AffineTransform::scale (scale));
}
