#include <products/halcyra/plugin/FactoryPresets.h>

#include <juce_events/juce_events.h>

#include <iostream>

// Run by the install command: puts the factory presets into the user's preset folder.
int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;
    if (! halcyra::writeFactoryPresets (error))
    {
        std::cerr << "Brivane Halcyra Velk factory presets: " << error << std::endl;
        return 1;
    }
    return 0;
}
