#include <products/fennrow/BrivaneFennrowAudioProcessor.h>

// The format wrappers' factory.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrivaneFennrowAudioProcessor();
}
