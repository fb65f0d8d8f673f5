#include "RevaloComponent.h"

#include <cmath>

namespace
{
    // A design rectangle at scale s: the smallest integer rectangle holding it.
    juce::Rectangle<int> enclosing (float x, float y, float w, float h, float s)
    {
        const auto left = std::floor (x * s), top = std::floor (y * s);
        const auto right = std::ceil (w * s + x * s), bottom = std::ceil (h * s + y * s);
        return { (int) left, (int) top, (int) (right - left), (int) (bottom - top) };
    }

    // The same, each value rounded on its own (halves to even).
    juce::Rectangle<int> rounded (float x, float y, float w, float h, float s)
    {
        const auto r = [s] (float v) { return (int) std::nearbyint (v * s); };
        return { r (x), r (y), r (w), r (h) };
    }
}

RevaloComponent::RevaloComponent (juce::AudioProcessorValueTreeState& state, QVTPluginSettings& settings)
    : parameterState (state),
      pluginSettings (settings),
      parameterEditor (state.processor)
{
    // Behind the parameter editor for now; the editor drives their opacities all the same.
    addAndMakeVisible (overlayImage);
    addAndMakeVisible (visualiser);
    addAndMakeVisible (parameterEditor);
    setWantsKeyboardFocus (true);
}

RevaloComponent::~RevaloComponent()
{
    destroying.store (true);
}

void RevaloComponent::resized()
{
    const auto s = componentScale;
    overlayImage.setBounds (enclosing (209.0f, 204.0f, 452.0f, 172.0f, s));
    visualiser.setBounds (enclosing (210.0f, 210.0f, 450.0f, 165.0f, s));
    if (sizeSelector != nullptr)
        sizeSelector->setBounds (rounded (800.0f, 13.0f, 200.0f, 24.0f, s));
    parameterEditor.setBounds (getLocalBounds());
}

void RevaloComponent::pushAudioBuffer (const juce::AudioBuffer<float>&, int)
{
    if (destroying.load())
        pushesDuringDestruction.fetch_add (1);
    pushes.fetch_add (1, std::memory_order_relaxed);
}
