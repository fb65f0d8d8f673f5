/*
 * Hosts the main view in the plug-in window and keeps the window's size in step with the chosen
 * interface scale. The main view's editorInfo announces a change, changeListenerCallback picks it
 * up, and rescale applies the new size.
 */
#include "PluginEditor.h"

#include <platform/DefaultFont.h>
#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

namespace
{
    // The process's default look, with the same default face on every machine, before the
    // main view makes any text.
    BrivaneHalcyraVelkAudioProcessor& pinningTheDefaultFace (BrivaneHalcyraVelkAudioProcessor& processor)
    {
        brivane::platform::pinDefaultSansSerif();
        return processor;
    }
}

BrivaneHalcyraVelkAudioProcessorEditor::BrivaneHalcyraVelkAudioProcessorEditor (BrivaneHalcyraVelkAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (pinningTheDefaultFace (p)),
      mainView (p.getPluginCore())
{
    brivane::platform::setDefaultLookAndFeel (&lookAndFeel);
    mainView.editorInfo.addChangeListener (this);
    rescale();
    addAndMakeVisible (mainView);
    setOpaque (true);
}

BrivaneHalcyraVelkAudioProcessorEditor::~BrivaneHalcyraVelkAudioProcessorEditor()
{
    // Runs while mainView still exists, since members are destroyed after this body.
    mainView.editorInfo.removeChangeListener (this);
}

void BrivaneHalcyraVelkAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (brivane::Colours::background);
}

void BrivaneHalcyraVelkAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &mainView.editorInfo)
        rescale();
}

void BrivaneHalcyraVelkAudioProcessorEditor::rescale()
{
    const auto& info = mainView.editorInfo;
    const auto scale = info.sizes[(size_t) info.currentIndex].second;
    setSize ((int) (info.width * scale), (int) (scale * info.height));
    // The main view keeps its unscaled bounds and only the transform shrinks it. At 0.75 the
    // window is 903 x 592, as 592.5 is cut to a whole pixel.
    mainView.setBounds (0, 0, (int) info.width, (int) info.height);
    mainView.setTransform (juce::AffineTransform::scale (scale));
}
