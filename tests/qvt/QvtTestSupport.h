#pragma once

#include <framework/qvt/QVTAudioProcessorBase.h>
#include <support/MessageDispatch.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace qvt::test
{
    // A small product on the base: three parameters, its own state type, presets ending
    // in ".brivane". It hands each block's MIDI to the base.
    class TestProcessor : public QVTAudioProcessorBase
    {
    public:
        static inline const juce::String identifier { "brivane_qvttest" };

        TestProcessor();

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override { handleMidiEvents (midi); }
        void releaseResources() override {}
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        juce::String getProductIdentifier() const override { return identifier; }

        void presetAboutToLoad (juce::ValueTree) override { ++presetsAboutToLoad; }
        // Runs beforePresetXml first, when set (a test's way into the moment of writing).
        std::unique_ptr<juce::XmlElement> getPresetXml() override;

        // Plain parameter values.
        float value (const juce::String& id) const;
        // Sets a parameter as a host would, through its normalised value.
        void setNormalised (const juce::String& id, float normalised);

        int presetsAboutToLoad = 0;
        std::function<void()> beforePresetXml;
    };

    // Writes preset content as the editor side does: without the root's "type", in the
    // default XML text form.
    bool writePresetFile (const juce::XmlElement& preset, const juce::File& file);

    juce::String readText (const juce::File& file);

    // Temporary XDG folders first, then a processor that sees them.
    class ProcessorFixture : public ::testing::Test
    {
    protected:
        brivane::test::ScopedXdgFolders folders;
        std::unique_ptr<TestProcessor> processor = std::make_unique<TestProcessor>();

        juce::File presetFolder() const { return processor->presetModel->getPresetFolder(); }

        // A preset of the current state with one parameter changed first; the state is then
        // set back, so loading the file makes a visible difference.
        juce::File savePreset (const juce::String& name, const juce::String& id, float normalised);
    };
}
