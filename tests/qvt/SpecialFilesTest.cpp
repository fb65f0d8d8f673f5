// Every reader of the framework's outside files meets a named pipe, a link to the zero
// device and a real file of its kind grown past the size of any: each is refused at once
// (nothing blocks or reads without end), and the file stays as it was.
#include "QvtTestSupport.h"

#include <framework/qvt/LiveModel.h>
#include <framework/qvt/QVTMidiMappingsModel.h>
#include <framework/qvt/editor/PresetMenuShared.h>
#include <framework/qvt/editor/QVTPluginSettings.h>
#include <platform/SafeFile.h>
#include <support/SpecialFiles.h>

using brivane::platform::OutsideFile;

namespace
{
    // Builds the table of readers that the test walks through. The lambdas in it hold this fixture
    // and its preset model by reference, so a row must not outlive the test.
    class SpecialFiles : public qvt::test::ProcessorFixture
    {
    protected:
        // One way into the framework for one kind of file. Two rows may share a path, as the
        // preset rows do, because the test deletes the file after each use.
        struct Reader
        {
            const char* what;
            juce::File file;
            OutsideFile kind;
            juce::String validText;               // what a real file of the kind holds
            // True only when content of the file came through, so false stands for a refusal. The
            // settings row ignores its argument and reads the default file, which is why its path
            // must be defaultFile().
            std::function<bool (const juce::File&)> accepts;
        };

        std::vector<Reader> readers()
        {
            auto& model = *processor->presetModel;
            // Only Special is replaced by the special files; Saved just supplies the valid text
            // for both preset rows.
            const auto presetFile = presetFolder().getChildFile ("User/Special." + model.extension);
            const auto savedPreset = presetFolder().getChildFile ("User/Saved." + model.extension);
            processor->setNormalised ("paramMix", 0.25f);
            savePresetTo (savedPreset);

            QVTPluginSettings settings;
            settings.setGuiSize (3);
            const auto settingsText = settings.settings.toXmlString();

            juce::QVTMidiMappingsModel mappings { "Brivane Revalo", "Brivane" };
            mappings.addMapping ({ 1, 1, "paramMix", -1, 7, 12 });
            const auto mappingsFile = folders.root().getChildFile ("Special.qvtmidi");
            const auto liveFile = folders.root().getChildFile ("Special.qvtliveset");

            return {
                { "plugin.settings", QVTPluginSettings::defaultFile(), OutsideFile::settings, settingsText,
                  [] (const juce::File&) { return QVTPluginSettings().getGuiSize (-1) == 3; } },
                { "preset loaded", presetFile, OutsideFile::preset, savedPreset.loadFileAsString(),
                  [this] (const juce::File& f) { return processor->loadPreset (f.getFullPathName(), false); } },
                { "preset listed or sorted", presetFile, OutsideFile::preset, savedPreset.loadFileAsString(),
                  [this, &model] (const juce::File& f)
                  {
                      // The order is not checked. The call is here so that a comparison that hangs
                      // on the file counts against the time limit.
                      juce::PresetFileComparator order;
                      order.compareElements (f, f.getSiblingFile ("Other." + model.extension));
                      // A real preset may stop at the first check; a refused file has to fail
                      // both.
                      return model.isValidPresetFile (f.getFullPathName()) || juce::isFactoryPreset (model, f.getFullPathName());
                  } },
                { "MIDI mappings", mappingsFile, OutsideFile::midiMappings, mappings.toValueTree().toXmlString(),
                  [] (const juce::File& f)
                  {
                      juce::QVTMidiMappingsModel loaded { "Brivane Revalo", "Brivane" };
                      loaded.loadFromFile (f);
                      return loaded.getNumMappings() > 0;
                  } },
                { "live set", liveFile, OutsideFile::liveSet,
                  "<live product=\"Brivane Revalo\"><groups><group id=\"0\" description=\"kept\"/></groups></live>",
                  [] (const juce::File& f)
                  {
                      juce::LiveModel loaded { "Brivane Revalo", "Brivane" };
                      loaded.loadFromFile (f);
                      // Group 0 is read after a refused load too, so a new model must already have
                      // it. Only the text above gives it the description "kept".
                      return loaded.groups[0].description == "kept";
                  } },
            };
        }

        // Kept apart from readers() because ASSERT_TRUE returns without a value, which a function
        // returning a vector cannot do.
        void savePresetTo (const juce::File& file)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (qvt::test::writePresetFile (*processor->getPresetXml(), file));
        }
    };
}

TEST_F (SpecialFiles, EveryReaderRefusesThemAtOnceAndLeavesThemAsTheyAre)
{
    for (const auto& reader : readers())
    {
        // A real file of the kind reads.
        ASSERT_TRUE (reader.file.getParentDirectory().createDirectory());
        ASSERT_TRUE (reader.file.replaceWithText (reader.validText)) << reader.what;
        // Without this check a reader that refuses everything would pass the test.
        ASSERT_TRUE (reader.accepts (reader.file)) << reader.what;
        ASSERT_TRUE (reader.file.deleteFile());

        for (const auto kind : brivane::test::allSpecialFiles)
        {
            // One byte over the limit for this kind is the smallest size that must be refused.
            ASSERT_TRUE (brivane::test::makeSpecialFile (kind, reader.file, reader.validText,
                                                         brivane::platform::sizeLimit (reader.kind) + 1));
            const auto size = reader.file.getSize();
            // Acceptance gives 1 and refusal 0. The comparison is with an optional holding 0, so a
            // run that yields no status fails as well.
            const auto refused = brivane::test::exitStatusWithin (5000, [&reader] { return reader.accepts (reader.file) ? 1 : 0; });
            EXPECT_EQ (refused, std::optional<int> (0)) << reader.what << ", " << brivane::test::describe (kind);
            EXPECT_EQ (reader.file.getSize(), size) << reader.what << ", " << brivane::test::describe (kind);
            // Frees the path for the next kind and the next row. The checks before it are EXPECTs,
            // so a failed one still gets here.
            ASSERT_TRUE (reader.file.deleteFile());
        }
    }
}
