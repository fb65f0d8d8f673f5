#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// What each product tells the manual's fact program (ManualFacts.cpp): how to make its
// processor and open its editor at each interface size, which controls the manual's
// picture names, and the folders and files it uses. One file per product beside this one.
namespace brivane
{
    class IPluginCore;
}

namespace brivane::manual
{
    // A control of the picture: its key in the manual's text and the components it covers.
    // Its numbered mark goes at `anchor` across and down their union (the centre unless
    // said otherwise), moved by `offset` pixels, or on each component when `eachPart`.
    struct NamedControl
    {
        juce::String key;
        std::vector<juce::Component*> components;
        juce::Point<float> anchor { 0.5f, 0.5f };
        juce::Point<float> offset {};
        bool eachPart = false;
    };

    struct ProductFacts
    {
        std::function<std::unique_ptr<juce::AudioProcessor>()> create;
        juce::StringArray sizeNames;                                     // smallest first
        std::function<void (juce::AudioProcessor&, int sizeIndex)> chooseSize; // before the editor opens
        std::function<std::vector<NamedControl> (juce::AudioProcessorEditor&)> controls;
        // Version, folders and files, as "name" -> value (paths with the XDG folders as made here).
        std::function<juce::StringPairArray (juce::AudioProcessor&, juce::AudioProcessorEditor&)> values;
        // Brings the editor to what it shows once its opening has passed, whatever its timers
        // did meanwhile, so that the picture is the same however fast the machine (optional).
        std::function<void (juce::AudioProcessorEditor&)> settle;
    };

    // What the core library's products share: the size set through "GlobalUISize", and
    // version, preset folders and settings file.
    void chooseCoreSize (IPluginCore&, int sizeIndex);
    juce::StringPairArray coreValues (IPluginCore&);

    ProductFacts fennrowFacts();
    ProductFacts halcyraFacts();
    ProductFacts revaloFacts();
}
