/*
 * Ties the parameter tree to host state, presets, live sets and MIDI mappings. One tree layout
 * serves host state and preset content; values that are not parameters sit in an extra child that
 * getAdditionalData finds or adds. Saving fills in a copy of the tree, while loading replaces the
 * live tree and then passes its extra child to loadAdditionalData or presetLoaded. Incoming MIDI
 * goes to an armed learn first, then to the mappings; parameters are set at once, preset loads and
 * scene selections are posted. Two atomic flags guard the pending mapping between the arming
 * thread and the MIDI thread.
 */
#include "QVTAudioProcessorBase.h"
#include "QVTFiles.h"
#include "QVTIdentity.h"

#include <platform/SafeXml.h>
#include "QVTKeys.h"

#include <thread>

namespace
{
    const juce::String& productDisplayName = qvt::productName;
    const juce::String& makerName          = qvt::makerName;
    const juce::String defaultPresetName  { "Default" };
    const juce::String presetVersionText  { "1.0.0" };
    const juce::Identifier idProperty     { "id" };

    // The properties only host state keeps; preset content never carries them.
    const juce::String* const hostStateOnlyKeys[] { &kPresetPath, &kPresetChanged, &kGuiLastView, &kInputMode,
                                                    &kParamSceneGroup, &kParamScene, &kLastLiveSetFile,
                                                    &kLastMidiMappingsFile };

    // A model that has taken no file yet holds a File without a name; the default path is stored
    // for it instead of an empty text.
    juce::String fileOrDefault (const juce::File& current, const juce::File& defaultFile)
    {
        return (current.getFileName().isEmpty() ? defaultFile : current).getFullPathName();
    }

    // A note-on (velocity above 0), controller change or program change on any channel;
    // signal 0 for every other message.
    struct ClassifiedMessage
    {
        int signal = 0;
        int number = 0;
        int value = 0;
    };

    ClassifiedMessage classify (const juce::uint8* data, int size) noexcept
    {
        // A program change has two bytes and the other two kinds have three, so one-byte messages
        // such as clock end here.
        if (size < 2)
            return {};

        // Dropping the low four bits removes the channel: 0x95 and 0x90 both give 0x90.
        const int status = data[0] & 0xf0;

        // Under the MIDI standard a note-on with velocity 0 means note-off, so it must not trigger
        // a mapping.
        if (status == 0x90 && size >= 3 && data[2] != 0)
            return { juce::QVTMidiMapping::noteOn, data[1], data[2] };
        if (status == 0xb0 && size >= 3)
            return { juce::QVTMidiMapping::controllerChange, data[1], data[2] };
        if (status == 0xc0)
            return { juce::QVTMidiMapping::programChange, data[1], 0 };
        return {};
    }
}

//==============================================================================
QVTAudioProcessorBase::QVTAudioProcessorBase (const BusesProperties& ioLayouts)
    : juce::AudioProcessor (ioLayouts),
      parameters (*this, nullptr)
{
    presetModel = std::make_unique<juce::PresetManagerModel> (*this, productDisplayName, makerName,
                                                              defaultPresetName, "qvtpreset");
    const auto defaultPath = presetModel->getDefaultPresetFile().getFullPathName();
    if (defaultPath.isNotEmpty())
        presetModel->setCurrentPresetPath (defaultPath);

    midiMappingsModel = std::make_unique<juce::QVTMidiMappingsModel> (productDisplayName, makerName);
    liveModel = std::make_unique<juce::LiveModel> (productDisplayName, makerName);

    if (! liveModel->hasListener (this))
        liveModel->addListener (this);
}

QVTAudioProcessorBase::~QVTAudioProcessorBase()
{
    // Posted calls capture this and use liveModel and presetModel, so they are cancelled before
    // the models go.
    postedCalls.cancelAll();
    liveModel->removeListener (this);
    liveModel.reset();
    midiMappingsModel.reset();
    presetModel.reset();
}

const juce::String QVTAudioProcessorBase::getName() const
{
    return productDisplayName;
}

void QVTAudioProcessorBase::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;
    blockSize = samplesPerBlock;
}

void QVTAudioProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int inputs = getTotalNumInputChannels();
    const int outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();

    // Outputs without a matching input can hold leftover samples. The channel count is capped by
    // the buffer's, so a smaller buffer is not indexed past its end.
    for (int channel = inputs; channel < outputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    // Mono in, stereo out: the loop above has just silenced channel 1, so the copy of channel 0
    // has to come after it.
    if (getTotalNumOutputChannels() == 2 && inputs == 1 && buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

// Accepts mono to mono, stereo to stereo and mono to stereo. Stereo to mono is refused, as is a
// layout with a disabled main input or output.
bool QVTAudioProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto output = layouts.getMainOutputChannelSet();
    const auto input = layouts.getMainInputChannelSet();

    if (output != mono && output != stereo)
        return false;
    if (output == input)
        return true;
    return input == mono && output == stereo;
}

//==============================================================================
juce::ValueTree QVTAudioProcessorBase::getAdditionalData (juce::ValueTree state)
{
    // Children are matched by their id property, not by their type. A ValueTree refers to shared
    // data, so changing the returned child changes the tree passed in.
    for (auto child : state)
        if (child.hasProperty (idProperty) && child.getProperty (idProperty).toString() == kAdditionalData)
            return child;

    juce::ValueTree extra ("PARAM");
    extra.setProperty (idProperty, kAdditionalData, nullptr);
    state.appendChild (extra, nullptr);
    return extra;
}

void QVTAudioProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    // A copy, so the properties set below stay out of the live tree. The preset path is not set
    // here: presetLoaded left it in the live tree and the copy carries it.
    auto state = parameters.copyState();
    auto extra = getAdditionalData (state);

    extra.setProperty (kParamScene, liveModel->currentScene.load(), nullptr);
    extra.setProperty (kParamSceneGroup, liveModel->currentGroup.load(), nullptr);
    extra.setProperty (kGuiLastView, guiLastView, nullptr);
    extra.setProperty (kInputMode, inputMode, nullptr);
    extra.setProperty (kPresetChanged, presetModel->changed.load() ? "changed" : "not_changed", nullptr);
    extra.setProperty (kLastLiveSetFile, fileOrDefault (liveModel->currentFile, liveModel->getDefaultFile()), nullptr);
    extra.setProperty (kLastMidiMappingsFile,
                       fileOrDefault (midiMappingsModel->currentFile, midiMappingsModel->getDefaultFile()), nullptr);

    // Comes after the base's own properties and before the XML is made, so an override can add to
    // them or replace them.
    saveExtraState (extra);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    if (liveSetsEnabled)
        liveModel->saveCurrent();
    // With no current mappings file this save chooses the default one, the same file whose path
    // was stored above.
    if (midiMappingsEnabled)
        midiMappingsModel->saveCurrent();
}

void QVTAudioProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = brivane::xml::parseBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // "nan" and "inf" read as numbers; such a value counts as missing (its default).
    if (xml->getTagName() == parameters.state.getType().toString())
        parameters.replaceState (brivane::xml::withoutNonFiniteValues (juce::ValueTree::fromXml (*xml)));

    // Read from the live tree after the replacement. A state without the extra child gets a new
    // one here, whose missing properties read as empty text and 0.
    loadAdditionalData (getAdditionalData (parameters.state));
}

// Paths here are outside input: they only name files that the models validate before
// reading, and a file named here is never written back to.
void QVTAudioProcessorBase::loadAdditionalData (juce::ValueTree additionalData)
{
    const auto text = [&additionalData] (const juce::String& key) { return additionalData.getProperty (key).toString(); };
    const auto number = [&additionalData] (const juce::String& key) { return (int) additionalData.getProperty (key); };

    // A text that names no file leaves the current preset path as it was.
    if (const auto presetFile = qvt::fileFromStoredPath (text (kPresetPath)); presetFile != juce::File())
        presetModel->setCurrentPresetPath (presetFile.getFullPathName());

    // While live sets or the mappings are off nothing uses them: their file is not read (a
    // large one held the host in every restore), only kept as the one the state names.
    const auto liveSetFile = qvt::fileFromStoredPath (text (kLastLiveSetFile));
    if (liveSetsEnabled)
        liveModel->loadFromFile (liveSetFile, true);
    else
        liveModel->takeFileNamedByHostState (liveSetFile);
    // Follows the handling of the live-set file, so that the group and scene numbers apply to the
    // set the state names.
    liveModel->selectScene (number (kParamSceneGroup), number (kParamScene), false, false);

    const auto mappingsFile = qvt::fileFromStoredPath (text (kLastMidiMappingsFile));
    // A mappings file that is missing or has another extension changes neither the current file
    // nor the list.
    if (midiMappingsEnabled)
        midiMappingsModel->loadFromFile (mappingsFile, true);
    else
        midiMappingsModel->takeFileNamedByHostState (mappingsFile);

    guiLastView = number (kGuiLastView);
    setInputMode (number (kInputMode));

    // Last, so that the flag ends as stored and not as the replaced parameters set it.
    presetModel->changed = text (kPresetChanged) == "changed";
}

void QVTAudioProcessorBase::parameterChanged (const juce::String&, float)
{
    // The model is null until the constructor body creates it. Relaxed order is enough because the
    // flag publishes no other data.
    if (presetModel != nullptr)
        presetModel->changed.store (true, std::memory_order_relaxed);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> QVTAudioProcessorBase::getPresetXml()
{
    // Called for its side effect: the extra child must exist before the XML is made, or the preset
    // would carry no version.
    getAdditionalData (parameters.state);

    auto xml = parameters.state.createXml();
    if (xml == nullptr)
        return {};

    for (auto* child : xml->getChildIterator())
    {
        if (child->getStringAttribute (idProperty) == kAdditionalData)
        {
            // The keys are removed from the XML alone, so the live tree keeps its preset path and
            // the rest for the next host save.
            for (const auto* key : hostStateOnlyKeys)
                child->removeAttribute (*key);
            child->setAttribute (kPresetVersion, presetVersionText);
            break;
        }
    }
    return xml;
}

bool QVTAudioProcessorBase::loadPreset (const juce::String& path, bool alreadyApplied)
{
    if (! alreadyApplied)
    {
        // Read once; a file that no longer reads as this product's state changes nothing.
        const auto xml = brivane::xml::parse (qvt::fileFromStoredPath (path), brivane::platform::OutsideFile::preset);
        if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
            return false;

        const auto newState = brivane::xml::withoutNonFiniteValues (juce::ValueTree::fromXml (*xml));
        // The hook gets the new tree while the old state is still in place, and is not called for
        // a file that was refused above.
        presetAboutToLoad (newState);
        parameters.replaceState (newState);
    }

    // Runs after the replacement, so that parameter changes reported during it do not leave the
    // preset marked as changed.
    presetLoaded (path, getAdditionalData (parameters.state));
    return true;
}

void QVTAudioProcessorBase::presetLoaded (const juce::String& path, juce::ValueTree additionalData)
{
    additionalData.setProperty (kPresetPath, path, nullptr);
    additionalData.setProperty (kPresetChanged, "not_changed", nullptr);
    presetModel->changed = false;
}

void QVTAudioProcessorBase::sceneSelected (int scene, int group)
{
    // The scene comes first here, while selectScene takes the group first. Out-of-range indices,
    // such as the -1 that stands for no scene, are dropped before they reach the arrays.
    if (! juce::isPositiveAndBelow (group, juce::LiveModel::numGroups)
        || ! juce::isPositiveAndBelow (scene, juce::LiveModel::numScenes))
        return;

    const auto path = liveModel->groups[(size_t) group].scenes[(size_t) scene].preset.getFullPathName();
    presetModel->loadPreset (path, false);
}

//==============================================================================
void QVTAudioProcessorBase::armMidiLearn (const juce::QVTMidiMapping& pending)
{
    // This store and the load below, like the store and load that open learnFrom, need the default
    // sequentially consistent order. With a weaker one both threads could miss each other's flag
    // and use midiLearnMapping at once.
    midiLearnActive.store (false);

    // A learn the MIDI thread is completing right now finishes first; it takes microseconds.
    while (midiLearnCompleting.load())
        std::this_thread::yield();

    midiLearnMapping = pending;
    midiLearnActive.store (true, std::memory_order_release);
}

void QVTAudioProcessorBase::cancelMidiLearn()
{
    // Does not wait: a learn already past its check still adds its mapping, and isMidiLearnActive
    // stays true until it is done.
    midiLearnActive.store (false);
}

bool QVTAudioProcessorBase::isMidiLearnActive() const
{
    // A completing learn lowers midiLearnActive first and midiLearnCompleting last, so reading
    // them in this order leaves no gap between the two.
    return midiLearnActive.load (std::memory_order_acquire) || midiLearnCompleting.load (std::memory_order_acquire);
}

// True when the message was taken by learning (completing it, or skipped while armed).
bool QVTAudioProcessorBase::learnFrom (int signal, int number)
{
    // Announce the completion before confirming the flag, so that arming or cancelling on
    // the message thread either stops this learn or waits for it.
    midiLearnCompleting.store (true);
    // Checked again because the learn may have been cancelled since the caller looked; the message
    // then goes on to normal dispatch.
    if (! midiLearnActive.load())
    {
        midiLearnCompleting.store (false, std::memory_order_release);
        return false;
    }

    // A program change carries no value and dispatch uses it for live actions alone. For other
    // types it is swallowed and the learn stays armed.
    if (signal == juce::QVTMidiMapping::programChange && midiLearnMapping.type != juce::QVTMidiMapping::liveAction)
    {
        midiLearnCompleting.store (false, std::memory_order_release);
        return true;
    }

    midiLearnMapping.signal = signal;
    midiLearnMapping.number = number;
    // The mapping is published before the flags drop, so whoever sees the learn finished also
    // finds it in the list.
    midiMappingsModel->addMapping (midiLearnMapping);

    midiLearnActive.store (false, std::memory_order_release);
    midiLearnCompleting.store (false, std::memory_order_release);
    return true;
}

void QVTAudioProcessorBase::handleMidiEvents (juce::MidiBuffer& midi)
{
    // Held for the whole block: a list replaced meanwhile is retired but not freed while a reader
    // is inside a scope.
    const juce::QVTMidiMappingsModel::ReadScope scope (*midiMappingsModel);

    for (const auto metadata : midi)
    {
        const auto message = classify (metadata.data, metadata.numBytes);
        if (message.signal == 0)
            continue;

        if (midiLearnActive.load (std::memory_order_acquire) && learnFrom (message.signal, message.number))
            continue;

        // The last matching mapping wins; a mapping learned above is already in the list.
        const auto& mappings = scope.mappings();
        for (auto it = mappings.rbegin(); it != mappings.rend(); ++it)
        {
            if (it->signal == message.signal && it->number == message.number)
            {
                dispatch (*it, message.signal, message.value);
                break;
            }
        }
    }
}

void QVTAudioProcessorBase::dispatch (const juce::QVTMidiMapping& mapping, int signal, int midiValue)
{
    switch (mapping.type)
    {
        case juce::QVTMidiMapping::setParameter:
        {
            // Its value is 0 and would pull the parameter to the bottom of its range.
            if (signal == juce::QVTMidiMapping::programChange)
                return;

            // 126 and 127 both give the top of the range; nothing outside 0..1 reaches the host.
            const float value = mapping.custom_value != -1 ? (float) mapping.custom_value
                                                           : (float) midiValue / 126.0f;
            // A controller at 63 gives 63 / 126 = 0.5; 127 gives about 1.008 and is limited to 1.
            // An unknown parameter id finds nothing and is ignored.
            if (auto* parameter = parameters.getParameter (mapping.data1))
                parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
            return;
        }

        case juce::QVTMidiMapping::liveAction:
        {
            if (mapping.data1 == kLiveScene)
            {
                // The scene number is copied, but the browsed group is read when the call runs, so
                // a group step made in between counts.
                postedCalls.post ([this, scene = mapping.custom_value]
                {
                    liveModel->selectScene (liveModel->browseGroup.load(), scene, true, false);
                });
                return;
            }

            const int step = mapping.data1 == kLivePrevGroup ? -1 : mapping.data1 == kLiveNextGroup ? 1 : 0;
            if (step == 0)
                return;

            auto& live = *liveModel;
            // Stops at the ends instead of wrapping: a step back from group 0 stays at 0.
            const int group = juce::jlimit (0, juce::LiveModel::numGroups - 1, live.browseGroup.load() + step);
            live.browseGroup = group;
            // Stepping only browses, and the current group stays. Back on that group its current
            // scene shows again; elsewhere -1 means none.
            live.browseScene = group == live.currentGroup.load() ? live.currentScene.load() : -1;
            return;
        }

        case juce::QVTMidiMapping::loadPreset:
        {
            // A moving controller sends a stream of values, and each would load the preset again.
            if (signal != juce::QVTMidiMapping::noteOn)
                return;

            // The path is copied because the mapping belongs to a list that may be freed before
            // the call runs.
            postedCalls.post ([this, path = mapping.data1]
            {
                presetModel->loadPreset (qvt::fileFromStoredPath (path).getFullPathName(), false);
            });
            return;
        }

        // Types read from a mappings file are plain numbers, 0 when missing, so unknown ones can
        // arrive and do nothing.
        default:
            return;
    }
}
