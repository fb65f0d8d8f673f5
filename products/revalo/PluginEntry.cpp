#include <products/revalo/BrivaneRevaloAudioProcessor.h>

// The format wrappers' factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrivaneRevaloAudioProcessor();
}
