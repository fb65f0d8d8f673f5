#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <support/MessageDispatch.h>
#include <support/TestFolders.h>

#include "StateEnvelope.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The built plug-in binaries, loaded through JUCE's own VST3, VST and LV2 hosting,
// and the checks every product's host-level test makes of them.
namespace brivane::test
{

    struct PluginBinary
    {
        const char* target;          // CMake target of the plug-in, e.g. "BrivaneFennrow"
        Format format;
        juce::String fileOrIdentifier; // VST3: the binary's folder inside the bundle; VST2: the library; LV2: the URI
        juce::String lv2Bundle;        // LV2: the bundle folder
    };

    // Every binary of that plug-in target that the build made.
    std::vector<PluginBinary> builtBinaries (const juce::String& target);
    // Every built binary of every plug-in, for tests over all of them.
    std::vector<PluginBinary> allBuiltBinaries();

    // JUCE's LV2 hosting that sees the system's LV2 folders and the bundles a test names,
    // never the user's own (~/.lv2): what the user installed cannot shadow what was built.
    std::unique_ptr<juce::LV2PluginFormat> makeLv2FormatForBuiltBundles();

    // Paths of the files of that name mapped into this process (each loaded copy of a library).
    juce::StringArray loadedCopiesOf (const juce::String& fileName);

    // Every VST3 binary the build made.
    std::vector<PluginBinary> builtVst3Binaries();

    // Every LV2 binary the build made, and the library in its bundle.
    std::vector<PluginBinary> builtLv2Binaries();
    juce::File lv2Library (const PluginBinary&);

    // Copies an LV2 bundle into `folder`, its plug-in named `newName` in place of `name`, as
    // an older install of it would differ from the build; false when nothing named it.
    bool plantRenamedCopy (const juce::File& bundle, const juce::File& folder, const juce::String& name,
                           const juce::String& newName);

    // A fresh instance, prepared for the rate and block size; nullptr with the reason on failure.
    std::unique_ptr<juce::AudioPluginInstance> createInstance (const PluginBinary&, double sampleRate, int blockSize,
                                                               juce::String* error = nullptr);

    juce::StringArray parameterNames (juce::AudioProcessor&);

    // Asks the plug-in to take the layout (it must not be prepared); true when accepted.
    bool acceptsLayout (juce::AudioProcessor&, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);

    juce::MemoryBlock saveState (juce::AudioProcessor&);

    // The parameter the host lists under that name; nullptr when there is none.
    juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor&, const juce::String& name);

    // Sets the named parameters (normalised values) on the source, hands its saved state to
    // the target as hosts do (a block on each side delivers changes) and returns the
    // target's values of those parameters, in order (-1 for a name the target lacks).
    std::vector<float> stateRoundTrip (juce::AudioPluginInstance& source, juce::AudioPluginInstance& target,
                                       const std::vector<std::pair<juce::String, float>>& values);

    // Prepares for `preparedBlockSize`, then processes a tone in blocks of `blockSize`;
    // returns the last block's output (empty when a block had a non-finite sample).
    juce::AudioBuffer<float> processLongerBlocks (juce::AudioPluginInstance&, double sampleRate, int preparedBlockSize,
                                                  int blockSize, int numBlocks);

    struct RunOptions
    {
        double sampleRate = 44100.0;
        int blockSize = 512;
        int numBlocks = 64;
        bool automateEveryParameter = false; // a new random value for every parameter each block
        // Whether the automation calls count with the block. JUCE's VST3 hosting also hands
        // each value to the plug-in's edit controller, which posts it to the plug-in's own
        // message thread: a queue lock a real host's audio thread never takes.
        bool countAutomationCalls = true;
        unsigned seed = 1;
        // Fills the input of block n (channels x samples already sized); defaults to a 440 Hz sine at -12 dB.
        std::function<void (juce::AudioBuffer<float>&, int blockIndex)> input;
    };

    struct RunResult
    {
        bool allFinite = true;
        std::size_t allocations = 0; // on the processing thread, after the first block
        std::size_t locks = 0;       // includes the format wrappers' own callback locks
        std::size_t lockWaits = 0;
        juce::AudioBuffer<float> output; // all blocks, concatenated
    };

    // Lock waits a run with host automation may show through a binary. The format
    // wrapper applies automation inside its process call through JUCE's parameter
    // notification, whose listener lock another JUCE thread can hold for a moment on a
    // loaded machine (seen in juce::AudioProcessorParameter::sendValueChangedMessageToListeners
    // under the VST3 wrapper's process). Our own processing is held to zero locks by the
    // processor-level tests; runs without automation are held to zero waits here.
    constexpr std::size_t automationLockWaitAllowance = 2;

    // Prepares the instance for the options' rate and block size (after which parameters
    // may be set: an LV2 host re-creates its instance on prepare), then processes.
    RunResult run (juce::AudioPluginInstance&, const RunOptions&,
                   const std::function<void (juce::AudioPluginInstance&)>& afterPrepare = {});

    // A test over every built binary of one plug-in; `load` fails the test when the
    // binary does not load.
    class HostedPluginTest : public ::testing::TestWithParam<PluginBinary>
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 44100.0, int blockSize = 512);
        bool isFormat (Format f) const { return GetParam().format == f; }
    };

    // "BrivaneFennrow VST3" in test output.
    void PrintTo (const PluginBinary&, std::ostream*);

    // Names the instantiations after their format ("VST3", "VST2", "LV2").
    std::string formatTestName (const ::testing::TestParamInfo<PluginBinary>&);
    // "BrivaneFennrow_VST3" and the like.
    std::string binaryTestName (const ::testing::TestParamInfo<PluginBinary>&);
}
