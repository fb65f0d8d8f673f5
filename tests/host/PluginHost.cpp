/*
 * Finds the plug-in binaries the build made, hosts them through JUCE's VST3, VST and LV2 formats,
 * and drives the instances for the host tests. A table compiled in from an include lists the
 * binaries, and the lookup functions return filtered copies of it. One format manager, shared by
 * the whole process and created before the first test, turns a table entry into an instance in
 * createInstance. The remaining helpers work on such an instance: they read names and state, or
 * prepare it, feed it a tone block by block, and release it. The main processing loop also counts
 * allocations and locks around each block.
 */
#include "PluginHost.h"

#include <support/RealtimeCheck.h>

#include <cmath>
#include <cstdlib>
#include <random>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #include <dlfcn.h>
#endif

namespace brivane::test
{
namespace
{
    const PluginBinary allBuilt[] {
#include "BuiltPlugins.inc"
    };

    juce::AudioPluginFormatManager& formats()
    {
        // A function-local static runs the lambda once, on the first call; later calls get the
        // same manager. The manager owns the formats added to it, which is why the LV2 format is
        // released from its unique_ptr.
        static auto manager = []
        {
            auto m = std::make_unique<juce::AudioPluginFormatManager>();
            m->addFormat (new juce::VST3PluginFormat());
            m->addFormat (new juce::VSTPluginFormat());
            m->addFormat (makeLv2FormatForBuiltBundles().release());
            return m;
        }();
        return *manager;
    }

    // Made before the first test, while the main thread is the process's only user of the
    // environment (makeLv2FormatForBuiltBundles points HOME elsewhere for a moment).
    struct FormatsFirst : ::testing::Environment
    {
        // Calling formats() is enough: its static is filled here and every later call reuses it.
        void SetUp() override { formats(); }
    };
    // Initialising this constant registers the environment before main runs the tests. GoogleTest
    // takes ownership of the object, so nothing here deletes it.
    const auto* const madeBeforeTests = ::testing::AddGlobalTestEnvironment (new FormatsFirst());

    juce::AudioPluginFormat* formatFor (Format f)
    {
        // These are the names JUCE's format classes report, so VST2 is looked up as "VST". A
        // format that was not added gives nullptr, which createInstance reports as an error.
        const juce::String name = f == Format::vst3 ? "VST3" : f == Format::vst2 ? "VST" : "LV2";
        for (int i = 0; i < formats().getNumFormats(); ++i)
            if (formats().getFormat (i)->getName() == name)
                return formats().getFormat (i);
        return nullptr;
    }

    // Hosting unloads a binary when its last instance goes; a sanitizer report made later
    // (a leak at exit, a race seen on a later access) could then not name the binary's
    // frames. Sanitizer builds keep every hosted library loaded until the process ends.
    void keepLoaded ([[maybe_unused]] const PluginBinary& binary)
    {
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
        // A VST2 entry names the library itself, while VST3 and LV2 entries name a folder whose
        // .so files are listed without descending into subfolders.
        juce::Array<juce::File> libraries;
        if (binary.format == Format::vst2)
            libraries.add (juce::File (binary.fileOrIdentifier));
        else
            libraries = juce::File (binary.format == Format::vst3 ? binary.fileOrIdentifier : binary.lv2Bundle)
                            .findChildFiles (juce::File::findFiles, false, "*.so");
        // RTLD_NODELETE keeps the library mapped even after the host closes its own handle, so the
        // handle returned here need not be stored.
        for (const auto& library : libraries)
            dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
#endif
    }
}

std::unique_ptr<juce::LV2PluginFormat> makeLv2FormatForBuiltBundles()
{
    // JUCE's LV2 hosting loads ~/.lv2 and the system folders as it starts, whatever
    // LV2_PATH says, and lilv keeps the first bundle it meets for a URI: a copy the user
    // installed would shadow the one just built. Its "~" is the HOME lilv reads then.
    const TemporaryFolder emptyHome;
    // Declared after the folder, so it is destroyed first: HOME is restored before the temporary
    // folder's own destructor runs. The format is constructed in the return expression, while both
    // are still alive.
    const ScopedEnvironmentVariable home ("HOME", emptyHome.get().getFullPathName());
    return std::make_unique<juce::LV2PluginFormat>();
}

namespace
{
    std::vector<PluginBinary> builtBinariesOf (Format format)
    {
        std::vector<PluginBinary> result;
        for (const auto& b : allBuilt)
            if (b.format == format)
                result.push_back (b);
        return result;
    }
}

std::vector<PluginBinary> builtLv2Binaries()  { return builtBinariesOf (Format::lv2); }
std::vector<PluginBinary> builtVst3Binaries() { return builtBinariesOf (Format::vst3); }

juce::File lv2Library (const PluginBinary& binary)
{
    // Only a bundle with exactly one .so at its top level has an answer; none, or two, gives an
    // empty File.
    const auto libraries = juce::File (binary.lv2Bundle).findChildFiles (juce::File::findFiles, false, "*.so");
    return libraries.size() == 1 ? libraries[0] : juce::File();
}

bool plantRenamedCopy (const juce::File& bundle, const juce::File& folder, const juce::String& name, const juce::String& newName)
{
    // The copy keeps the bundle's folder name, so `folder` can serve as an LV2 search folder with
    // the bundle directly inside it.
    const auto copy = folder.getChildFile (bundle.getFileName());
    if (! copy.createDirectory() || ! bundle.copyDirectoryTo (copy))
        return false;
    bool renamed = false;
    // The quotes are part of the search text, so only a whole literal matches: replacing "Foo"
    // leaves "Foo Bar" alone.
    const auto quoted = "\"" + name + "\"";
    for (const auto& ttl : copy.findChildFiles (juce::File::findFiles, false, "*.ttl"))
    {
        // The write stands left of the ||, so each matching file is rewritten even after an
        // earlier success, and one successful write is enough for true.
        const auto text = ttl.loadFileAsString();
        if (text.contains (quoted))
            renamed = ttl.replaceWithText (text.replace (quoted, "\"" + newName + "\"")) || renamed;
    }
    return renamed;
}

juce::StringArray loadedCopiesOf (const juce::String& fileName)
{
    juce::StringArray paths;
    // "address perms offset dev inode path": the path may hold spaces.
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/maps").loadFileAsString()))
    {
        // Cutting at the first slash drops the address columns and keeps spaces in the path: "...
        // 08:01 42 /a b/x.so" gives "/a b/x.so". Lines without a slash, such as [heap], give an
        // empty string and are skipped. A library is mapped in several segments, hence the
        // duplicate check.
        const auto path = line.fromFirstOccurrenceOf ("/", true, false);
        if (path.startsWithChar ('/') && juce::File (path).getFileName() == fileName)
            paths.addIfNotAlreadyThere (path);
    }
    return paths;
}


std::vector<PluginBinary> builtBinaries (const juce::String& target)
{
    // A target the build did not make gives an empty list, which leaves a test suite over it
    // without instances.
    std::vector<PluginBinary> result;
    for (const auto& b : allBuilt)
        if (target == b.target)
            result.push_back (b);
    return result;
}

std::vector<PluginBinary> allBuiltBinaries()
{
    return { std::begin (allBuilt), std::end (allBuilt) };
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (const PluginBinary& binary, double sampleRate, int blockSize,
                                                           juce::String* error)
{
    auto* format = formatFor (binary.format);
    if (format == nullptr)
    {
        if (error != nullptr) *error = "format missing";
        return {};
    }

    // Must come before the host opens the binary, so that the library is already pinned when its
    // last instance goes.
    keepLoaded (binary);
    auto fileOrIdentifier = binary.fileOrIdentifier;
    // The table holds the folder of the binary, but the host wants the bundle: from
    // "X.vst3/Contents/<arch>" two steps up lead to "X.vst3".
    if (binary.format == Format::vst3)
        fileOrIdentifier = juce::File (fileOrIdentifier).getParentDirectory().getParentDirectory().getFullPathName();
    // A URI can be resolved only once its bundle is known to the LV2 format, so the folder holding
    // the bundle is searched first. The search is not recursive.
    if (binary.format == Format::lv2)
        format->searchPathsForPlugins (juce::FileSearchPath (juce::File (binary.lv2Bundle).getParentDirectory().getFullPathName()),
                                       false, false);

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, fileOrIdentifier);
    if (descriptions.isEmpty())
    {
        if (error != nullptr) *error = "no plug-in found in " + binary.fileOrIdentifier;
        return {};
    }

    juce::String message;
    // Only the first description is used, so a binary holding several plug-ins is represented by
    // its first.
    auto instance = formats().createPluginInstance (*descriptions[0], sampleRate, blockSize, message);

    // An LV2 host finds a plug-in by its URI: the binary in memory must be the build's.
    if (instance != nullptr && binary.format == Format::lv2)
    {
        // The check runs while the instance is alive, so its library is still mapped. Any mapped
        // file with the same name but another path rejects the instance, even when the built
        // library is mapped as well.
        const auto library = lv2Library (binary);
        for (const auto& loaded : loadedCopiesOf (library.getFileName()))
            if (juce::File (loaded) != library)
            {
                message = "the host loaded " + loaded + ", not the built " + library.getFullPathName();
                instance.reset();
            }
    }

    // Written on success too, so a text left in the caller's string by an earlier call does not
    // survive.
    if (error != nullptr)
        *error = message;
    return instance;
}

juce::StringArray parameterNames (juce::AudioProcessor& processor)
{
    juce::StringArray names;
    // The generous length limit keeps names from being shortened, since parameterNamed compares
    // them whole.
    for (auto* p : processor.getParameters())
        names.add (p->getName (1024));
    return names;
}

bool acceptsLayout (juce::AudioProcessor& processor, const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    // This changes the processor as well as asking it: after true, the layout is in force. The
    // layout is set only when the support check passes.
    return processor.checkBusesLayoutSupported (layout) && processor.setBusesLayout (layout);
}

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    // The names are gathered in parameter order, so an index into them is also an index into the
    // parameters. With duplicate names the first one wins.
    const auto index = parameterNames (processor).indexOf (name);
    return index >= 0 ? processor.getParameters()[index] : nullptr;
}

std::vector<float> stateRoundTrip (juce::AudioPluginInstance& source, juce::AudioPluginInstance& target,
                                   const std::vector<std::pair<juce::String, float>>& values)
{
    // Names the source lacks are skipped without an error.
    for (const auto& [name, value] : values)
        if (auto* p = parameterNamed (source, name))
            p->setValueNotifyingHost (value);

    // Hosts deliver parameter changes with a block.
    juce::AudioBuffer<float> buffer (juce::jmax (2, source.getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;
    buffer.clear();
    source.processBlock (buffer, midi);

    // Saved only after the block above, so the state includes the values just set.
    const auto state = saveState (source);
    target.setStateInformation (state.getData(), (int) state.getSize());
    // An LV2 host learns the plug-in's values from its output during a block.
    buffer.clear();
    target.processBlock (buffer, midi);

    std::vector<float> restored;
    for (const auto& entry : values)
    {
        // One entry is added per requested name, so callers can index both lists alike. The -1
        // lies outside the normalised range of 0 to 1 and cannot pass for a real value.
        auto* p = parameterNamed (target, entry.first);
        restored.push_back (p != nullptr ? p->getValue() : -1.0f);
    }
    return restored;
}

juce::AudioBuffer<float> processLongerBlocks (juce::AudioPluginInstance& instance, double sampleRate, int preparedBlockSize,
                                              int blockSize, int numBlocks)
{
    instance.setRateAndBufferSizeDetails (sampleRate, preparedBlockSize);
    instance.prepareToPlay (sampleRate, preparedBlockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    bool finite = true;
    for (int block = 0; block < numBlocks; ++block)
    {
        // The input is rewritten for each block because processing happens in place. The phase
        // follows the absolute sample index, so with blocks of 2048 the second starts at sample
        // 2048 and the tone has no jump.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0
                                                                  * (double) (block * blockSize + i) / sampleRate));
        instance.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));
    }
    instance.releaseResources();
    return finite ? buffer : juce::AudioBuffer<float>();
}

std::unique_ptr<juce::AudioPluginInstance> HostedPluginTest::load (double sampleRate, int blockSize)
{
    juce::String error;
    // EXPECT_NE records the failure but does not end the test, so callers still have to check for
    // nullptr before using the instance.
    auto instance = createInstance (GetParam(), sampleRate, blockSize, &error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

void PrintTo (const PluginBinary& binary, std::ostream* out)
{
    *out << binary.target << " " << formatName (binary.format);
}

// Test names must be unique within a suite, so this suits suites over a single target;
// binaryTestName adds the target for suites that span several.
std::string formatTestName (const ::testing::TestParamInfo<PluginBinary>& info)
{
    return formatName (info.param.format);
}

std::string binaryTestName (const ::testing::TestParamInfo<PluginBinary>& info)
{
    return std::string (info.param.target) + "_" + formatName (info.param.format);
}

RunResult run (juce::AudioPluginInstance& instance, const RunOptions& options,
               const std::function<void (juce::AudioPluginInstance&)>& afterPrepare)
{
    instance.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    instance.prepareToPlay (options.sampleRate, options.blockSize);
    if (afterPrepare)
        afterPrepare (instance);

    // Input and output share one buffer, so it needs the larger count: one input and two outputs
    // take two channels.
    const int channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, options.blockSize);
    juce::MidiBuffer midi;
    // A fixed seed gives the same automation values on every run with the same options.
    std::mt19937 random (options.seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    RunResult result;
    result.output.setSize (instance.getTotalNumOutputChannels(), options.blockSize * options.numBlocks);
    result.output.clear();

    const auto& parameters = instance.getParameters();
    std::vector<float> values ((size_t) parameters.size());

    for (int block = 0; block < options.numBlocks; ++block)
    {
        // The buffer still holds the previous block's output; clearing it also leaves channels
        // beyond the inputs silent.
        buffer.clear();
        if (options.input)
        {
            options.input (buffer, block);
        }
        else
        {
            for (int ch = 0; ch < instance.getTotalNumInputChannels(); ++ch)
                for (int i = 0; i < options.blockSize; ++i)
                    buffer.setSample (ch, i, 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0
                                                                       * (double) (block * options.blockSize + i) / options.sampleRate));
        }

        // Values are drawn outside the counted scope; the setter runs inside it, as a host's automation would.
        if (options.automateEveryParameter)
            for (auto& v : values)
                v = unit (random);

        // Declared outside the scope so the counts outlive it.
        std::size_t allocations = 0, locks = 0, lockWaits = 0;
        // A lambda, so the same setter calls can run either before the counted scope or inside it,
        // as countAutomationCalls chooses.
        const auto automate = [&]
        {
            if (options.automateEveryParameter)
                for (int p = 0; p < parameters.size(); ++p)
                    parameters[p]->setValue (values[(size_t) p]);
        };
        if (! options.countAutomationCalls)
            automate();
        {
            RealtimeScope scope;
            if (options.countAutomationCalls)
                automate();
            instance.processBlock (buffer, midi);
            // Read while the scope is still open and straight after processing, so the bookkeeping
            // below is not counted.
            allocations = scope.allocations();
            locks = scope.locks();
            lockWaits = scope.lockWaits();
        }

        // The first block may still do one-time work, so its counts are dropped: 64 blocks report
        // the sum of 63, and a run of one block reports zero.
        if (block > 0)
        {
            result.allocations += allocations;
            result.locks += locks;
            result.lockWaits += lockWaits;
        }

        for (int ch = 0; ch < result.output.getNumChannels(); ++ch)
        {
            // Unlike the counts, the finite check and the recording include the first block. Block
            // 3 of 512 samples lands at offset 1536 of the output.
            const auto* data = buffer.getReadPointer (ch);
            for (int i = 0; i < options.blockSize; ++i)
                if (! std::isfinite (data[i]))
                    result.allFinite = false;
            result.output.copyFrom (ch, block * options.blockSize, buffer, ch, 0, options.blockSize);
        }
    }

    // Each run prepares at its start and releases at its end, so one instance can be run again
    // with another rate or block size.
    instance.releaseResources();
    return result;
}
}
