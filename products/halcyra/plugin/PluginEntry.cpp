#include <products/halcyra/plugin/BrivaneHalcyraVelkAudioProcessor.h>

// The format wrappers' factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrivaneHalcyraVelkAudioProcessor();
}
