/*
 * Builds the small processor the preset tests run on, and the helpers that write presets from it.
 * Parameter values reach a preset through the state tree, so savePreset flushes them into the tree
 * before asking for the XML.
 */
#include "QvtTestSupport.h"

namespace qvt::test
{
TestProcessor::TestProcessor()
    : QVTAudioProcessorBase (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    parameters.createAndAddParameter (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "paramMix", 1 }, "Mix", juce::NormalisableRange<float> (0.0f, 100.0f), 100.0f));
    parameters.createAndAddParameter (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "paramMode", 1 }, "Mode", juce::StringArray { "1.5X", "2X", "4X" }, 1));
    parameters.createAndAddParameter (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { "paramPower", 1 }, "Power", true));
    // Set after the parameters exist, because JUCE expects them to be created before the state
    // becomes a valid tree.
    parameters.state = juce::ValueTree (juce::Identifier (identifier));

    for (auto* id : { "paramMix", "paramMode", "paramPower" })
        parameters.addParameterListener (id, this);

    // Comes before the default path is taken, which should end in this extension.
    presetModel->extension = "brivane";
    presetModel->setCurrentPresetPath (presetModel->getDefaultPresetFile().getFullPathName());
}

std::unique_ptr<juce::XmlElement> TestProcessor::getPresetXml()
{
    // Lets a test act just before the content is built; an unset hook is skipped.
    if (beforePresetXml)
        beforePresetXml();
    return QVTAudioProcessorBase::getPresetXml();
}

// Gives the value in the parameter's own range: 0.2 normalised on paramMix reads as 20.
float TestProcessor::value (const juce::String& id) const
{
    return parameters.getRawParameterValue (id)->load();
}

void TestProcessor::setNormalised (const juce::String& id, float normalised)
{
    parameters.getParameter (id)->setValueNotifyingHost (normalised);
}

bool writePresetFile (const juce::XmlElement& preset, const juce::File& file)
{
    // Works on a copy, so the caller's XML keeps its type attribute.
    juce::XmlElement copy (preset);
    copy.removeAttribute ("type");
    file.getParentDirectory().createDirectory();
    return copy.writeTo (file);
}

juce::String readText (const juce::File& file)
{
    return file.loadFileAsString();
}

juce::File ProcessorFixture::savePreset (const juce::String& name, const juce::String& id, float normalised)
{
    auto& parameter = *processor->parameters.getParameter (id);
    const auto before = parameter.getValue();

    parameter.setValueNotifyingHost (normalised);
    processor->parameters.copyState(); // writes the values into the tree
    const auto file = presetFolder().getChildFile (name + ".brivane");
    EXPECT_TRUE (writePresetFile (*processor->getPresetXml(), file));

    parameter.setValueNotifyingHost (before);
    // Flushes again, so the tree also returns to the earlier value.
    processor->parameters.copyState();
    return file;
}
}
