/*
 * Tests how a preset file goes from disk into the processor and back, using the fixture's
 * processor, its preset model and temporary preset files. The model checks a path first, passes a
 * valid file to the processor, and then records the path and clears its changed flag. Tests that
 * go through the model cover that whole route, while tests that call the processor's loadPreset
 * directly skip the model's check and look at the parsing alone. Most cases save a preset with one
 * parameter value, move the parameter elsewhere and load, so the value left at the end tells
 * whether the file was applied.
 */
#include "QvtTestSupport.h"

#include <framework/qvt/QVTKeys.h>
#include <support/CostComparison.h>
#include <support/HostileInput.h>
#include <support/SpecialFiles.h>


#include <thread>

using qvt::test::ProcessorFixture;
using qvt::test::TestProcessor;

namespace
{
    // Writes one line per notification into a log shared between listeners, so that their relative
    // order can be checked. It holds the model and the log by reference, so both must outlive it,
    // and the tests remove it from the model before it goes out of scope.
    struct RecordingListener : juce::PresetManagerModel::Listener
    {
        RecordingListener (juce::PresetManagerModel& m, juce::StringArray& log, juce::String n)
            : model (m), calls (log), name (std::move (n)) {}

        // Logs the announced file together with the path the model still reports during the call,
        // which shows whether listeners run before or after the model moves on.
        void presetChanged (const juce::String& path) override
        {
            calls.add (name + " " + juce::File (path).getFileName() + " was "
                       + juce::File (model.getCurrentPresetPath()).getFileName());
        }

        juce::PresetManagerModel& model;
        juce::StringArray& calls;
        juce::String name;
    };
}

class Presets : public ProcessorFixture {};

TEST_F (Presets, DefaultPresetIsTheProductsFileBelowTheSharedPresetFolder)
{
    const auto expected = folders.data().getChildFile ("Audio/Presets/Brivane/Brivane Revalo/Default.brivane");
    EXPECT_EQ (processor->presetModel->getDefaultPresetFile(), expected);
    EXPECT_EQ (processor->presetModel->getCurrentPresetPath(), expected.getFullPathName());
    // Setting the initial path in the constructor must not count as an edit.
    EXPECT_FALSE (processor->presetModel->changed);
}

TEST_F (Presets, OnlyFilesOfThisProductWithTheExtensionAreValid)
{
    // The parameter is put back after saving, so only the file holds 30. Its text is the valid
    // content that the cases below vary.
    const auto good = savePreset ("Good", "paramMix", 0.3f);
    const auto content = qvt::test::readText (good);
    const auto folder = presetFolder();

    const auto write = [&folder] (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    };
    // A directory with the right extension, to show that the name alone is not enough.
    folder.getChildFile ("Folder.brivane").createDirectory();

    // Each false case breaks one condition: the extension, the root tag, readable XML, being a
    // file at all, or existing. The extension is matched without regard to case, and a bare file
    // name is refused even though Good.brivane exists in the preset folder.
    const std::pair<juce::String, bool> cases[] {
        { good.getFullPathName(), true },
        { write ("Upper.BRIVANE", content).getFullPathName(), true },
        { write ("Other.qvtpreset", content).getFullPathName(), false },
        { write ("Foreign.brivane", content.replace ("brivane_qvttest", "brivane_other")).getFullPathName(), false },
        { write ("Text.brivane", "no xml here").getFullPathName(), false },
        { write ("Empty.brivane", "").getFullPathName(), false },
        { folder.getChildFile ("Folder.brivane").getFullPathName(), false },
        { folder.getChildFile ("Missing.brivane").getFullPathName(), false },
        { "Good.brivane", false },
        { "", false },
    };

    for (const auto& [path, valid] : cases)
        EXPECT_EQ (processor->presetModel->isValidPresetFile (path), valid) << path;

    // An invalid file is not loaded: nothing changes.
    processor->setNormalised ("paramMix", 0.9f);
    // The load is forced, so a skip for an already current preset cannot explain the result. The
    // foreign file carries 30, so a value still at 90 means that nothing was applied.
    processor->presetModel->loadPreset (folder.getChildFile ("Foreign.brivane").getFullPathName(), true);
    EXPECT_FLOAT_EQ (processor->value ("paramMix"), 90.0f);
    // The refusal comes before the processor is told that a preset is about to load.
    EXPECT_EQ (processor->presetsAboutToLoad, 0);
}

TEST_F (Presets, LoadAppliesTheStateAndRecordsThePath)
{
    const auto file = savePreset ("Quiet", "paramMix", 0.2f);
    processor->setNormalised ("paramMix", 0.7f);
    // Confirms that the edit set the flag; otherwise the check for a cleared flag after the load
    // would prove nothing.
    ASSERT_TRUE (processor->presetModel->changed);

    processor->presetModel->loadPreset (file.getFullPathName(), false);

    // The file was saved at 0.2 on a 0 to 100 range, hence 20, not the 70 set just before.
    EXPECT_FLOAT_EQ (processor->value ("paramMix"), 20.0f);
    EXPECT_EQ (processor->presetsAboutToLoad, 1);
    EXPECT_EQ (processor->presetModel->getCurrentPresetPath(), file.getFullPathName());
    EXPECT_FALSE (processor->presetModel->changed);
    // Loading leaves no undo step, so undo cannot lead back into the values from before the
    // preset.
    EXPECT_FALSE (processor->undoManager.canUndo());

    const auto extra = processor->getAdditionalData (processor->parameters.state);
    // The path and the flag are also kept in the state tree, where the flag is the text
    // "not_changed" rather than a boolean.
    EXPECT_EQ (extra.getProperty (kPresetPath).toString(), file.getFullPathName());
    EXPECT_EQ (extra.getProperty (kPresetChanged).toString(), "not_changed");

    // A parameter change afterwards marks the preset changed, on whatever thread it happens.
    std::thread host ([this] { processor->setNormalised ("paramPower", 0.0f); });
    // Joining first orders the other thread's write before the read of the flag below.
    host.join();
    EXPECT_TRUE (processor->presetModel->changed);
}

TEST_F (Presets, CurrentPresetReloadsOnlyWhenForced)
{
    const auto file = savePreset ("Again", "paramMix", 0.2f);
    juce::StringArray calls;
    RecordingListener listener (*processor->presetModel, calls, "bar");
    processor->presetModel->addListener (&listener);

    processor->presetModel->loadPreset (file.getFullPathName(), false);
    // An unsaved edit to 60, which a plain load of the same path must not overwrite.
    processor->setNormalised ("paramMix", 0.6f);

    processor->presetModel->loadPreset (file.getFullPathName(), false);
    EXPECT_FLOAT_EQ (processor->value ("paramMix"), 60.0f);
    EXPECT_TRUE (processor->presetModel->changed);
    // Still the one call from the first load: a skipped load does not notify listeners either.
    EXPECT_EQ (calls.size(), 1);

    // Forcing discards the edit, returning 60 to the saved 20, and announces the preset again even
    // though the path is the same.
    processor->presetModel->loadPreset (file.getFullPathName(), true);
    EXPECT_FLOAT_EQ (processor->value ("paramMix"), 20.0f);
    EXPECT_FALSE (processor->presetModel->changed);
    EXPECT_EQ (calls.size(), 2);

    processor->presetModel->removeListener (&listener);
}

TEST_F (Presets, ListenersLastAddedFirstAndSeeTheOldPath)
{
    const auto file = savePreset ("Next", "paramMix", 0.2f);
    juce::StringArray calls;
    RecordingListener first (*processor->presetModel, calls, "first"), second (*processor->presetModel, calls, "second");
    processor->presetModel->addListener (&first);
    processor->presetModel->addListener (&second);

    processor->presetModel->loadPreset (file.getFullPathName(), false);

    // Both entries say "was Default", so the current path is replaced only after the last listener
    // has returned. A listener may therefore compare the old preset with the new one.
    EXPECT_EQ (calls.joinIntoString ("|"), "second Next.brivane was Default.brivane|first Next.brivane was Default.brivane");
    processor->presetModel->removeListener (&first);
    processor->presetModel->removeListener (&second);
}

TEST_F (Presets, PresetContentLeavesOutHostStateKeys)
{
    // A fresh state gains the extra element, which carries only its id and the version.
    auto xml = processor->getPresetXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), TestProcessor::identifier);
    const auto* extra = xml->getChildByAttribute ("id", kAdditionalData);
    ASSERT_NE (extra, nullptr);
    EXPECT_EQ (extra, xml->getChildElement (xml->getNumChildElements() - 1));
    EXPECT_EQ (extra->getNumAttributes(), 2);
    EXPECT_EQ (extra->getStringAttribute (kPresetVersion), "1.0.0");
    // Asking for the preset content also adds the element to the live state, not just to the
    // returned XML.
    EXPECT_TRUE (processor->parameters.state.getChildWithProperty ("id", kAdditionalData).isValid());

    // A loaded preset keeps its root attributes and its own extra properties in place;
    // the host state keeps the path and changed flag, the preset content does not.
    const auto file = presetFolder().getChildFile ("Ordered.brivane");
    xml->setAttribute ("order", 3);
    xml->getChildByAttribute ("id", kAdditionalData)->setAttribute ("product_note", "kept");
    ASSERT_TRUE (qvt::test::writePresetFile (*xml, file));
    processor->presetModel->loadPreset (file.getFullPathName(), false);
    // A host-only key set after the load. The count of three attributes below (id, version,
    // product_note) shows that it stays out of the preset content.
    processor->getAdditionalData (processor->parameters.state).setProperty (kGuiLastView, 2, nullptr);

    const auto again = processor->getPresetXml();
    EXPECT_EQ (again->getStringAttribute ("order"), "3");
    const auto* againExtra = again->getChildByAttribute ("id", kAdditionalData);
    // Attributes are checked by position, since the order in the file is meant to survive a load
    // and save.
    EXPECT_EQ (againExtra->getAttributeName (1), kPresetVersion);
    EXPECT_EQ (againExtra->getAttributeName (2), "product_note");
    EXPECT_EQ (againExtra->getNumAttributes(), 3);

    juce::MemoryBlock block;
    // The host state is the counterpart: here the path and flag must be present.
    processor->getStateInformation (block);
    const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    const auto* stateExtra = state->getChildByAttribute ("id", kAdditionalData);
    EXPECT_EQ (stateExtra->getStringAttribute (kPresetPath), file.getFullPathName());
    EXPECT_EQ (stateExtra->getStringAttribute (kPresetChanged), "not_changed");
    EXPECT_EQ (stateExtra->getAttributeName (1), kPresetVersion);
}

TEST_F (Presets, FileThatNoLongerReadsLeavesTheStateAlone)
{
    const auto file = savePreset ("Broken", "paramMix", 0.2f);
    // The root element is never closed, so the text does not parse. A value of 5 would show if any
    // part of it had been applied.
    file.replaceWithText ("<brivane_qvttest><PARAM id=\"paramMix\" value=\"5\"/>");
    processor->setNormalised ("paramMix", 0.6f);

    EXPECT_FALSE (processor->loadPreset (file.getFullPathName(), false));
    EXPECT_FLOAT_EQ (processor->value ("paramMix"), 60.0f);
    EXPECT_TRUE (processor->presetModel->changed);
    // A failed load must not leave its path in the state, or a saved session would name a preset
    // that was never applied.
    EXPECT_FALSE (processor->getAdditionalData (processor->parameters.state).hasProperty (kPresetPath));

    // The same for a preset that would read but for its document type.
    const auto good = savePreset ("Typed", "paramMix", 0.3f);
    const auto goodText = qvt::test::readText (good);
    for (const auto& typed : brivane::test::withDocumentTypes (goodText))
    {
        good.replaceWithText (typed.text);
        EXPECT_FALSE (processor->loadPreset (good.getFullPathName(), false)) << typed.what;
        EXPECT_FLOAT_EQ (processor->value ("paramMix"), 60.0f) << typed.what;
    }

    // The same for content of another product that slipped past validation.
    file.replaceWithText ("<brivane_other><PARAM id=\"paramMix\" value=\"5\"/></brivane_other>");
    EXPECT_FALSE (processor->loadPreset (file.getFullPathName(), false));
    // Accepting the other root would have changed the type of the state tree itself.
    EXPECT_EQ (processor->parameters.state.getType().toString(), TestProcessor::identifier);
}

TEST_F (Presets, ModelReportsNothingWhenTheProcessorRefusesTheFile)
{
    // Turns down each load, so a valid file passes the model's own check and fails only at the
    // processor.
    struct Refusing : juce::PreseteableProcessor
    {
        bool loadPreset (const juce::String&, bool) override { return false; }
        std::unique_ptr<juce::XmlElement> getPresetXml() override { return {}; }
        juce::String getProductIdentifier() const override { return TestProcessor::identifier; }
    } refusing;

    const auto file = savePreset ("Valid", "paramMix", 0.2f);
    juce::PresetManagerModel model (refusing, "Brivane Revalo", "Brivane", "Default", "brivane");
    // Path and flag start at values that a successful load would replace, which makes an unwanted
    // update visible.
    model.setCurrentPresetPath ("before");
    model.changed = true;
    juce::StringArray calls;
    RecordingListener listener (model, calls, "bar");
    model.addListener (&listener);

    model.loadPreset (file.getFullPathName(), false);

    EXPECT_TRUE (calls.isEmpty());
    EXPECT_EQ (model.getCurrentPresetPath(), "before");
    EXPECT_TRUE (model.changed);
    model.removeListener (&listener);
}

// Presets whose bytes decided the loader's work (nesting behind a stray quote in a tag or far
// past the reader's limit, tens of thousands of unknown attributes and elements, a long tag of
// many attributes, base64 counts of gigabytes): each is loaded, or refused whole, at a cost in
// proportion to its size (against the same shape ten times smaller), and a preset saved after a
// loaded one keeps what it carried, in proportion to its size.
TEST_F (Presets, CostlyPresetsLoadOrAreRefusedWholeAndSaveAgainInProportion)
{
    const auto content = qvt::test::readText (savePreset ("Good", "paramMix", 0.3f));
    const auto costly = presetFolder().getChildFile ("Costly.brivane"), again = presetFolder().getChildFile ("Again.brivane");

    // Lives until the test ends, so it covers each shape in the loop.
    brivane::test::ScopedAddressSpaceLimit limit;
    for (const auto& shape : brivane::test::costlyShapes (content))
    {
        // Loaded and, where read, saved again; the file written first is not counted.
        const auto cost = [&] (const juce::String& text)
        {
            // Starts each run at 90, so the value afterwards tells a refused preset (90) from a
            // loaded one (30).
            processor->setNormalised ("paramMix", 0.9f);
            EXPECT_TRUE (costly.replaceWithText (text)) << shape.what;
            return brivane::test::processorSecondsOf ([&]
            {
                // The same path is reused for each shape, so without forcing, a load after the
                // first successful one would be skipped as already current.
                processor->presetModel->loadPreset (costly.getFullPathName(), true);
                if (shape.readable)
                    EXPECT_TRUE (qvt::test::writePresetFile (*processor->getPresetXml(), again)) << shape.what;
            });
        };
        // A shape without a smaller twin has nothing to be compared with, so it runs once and only
        // its outcome is checked.
        if (shape.smaller.isEmpty())
            cost (shape.text);
        else
            EXPECT_TRUE (brivane::test::costsInProportion ([&] (bool larger) { return cost (larger ? shape.text : shape.smaller); }))
                << shape.what;

        EXPECT_FLOAT_EQ (processor->value ("paramMix"), shape.readable ? 30.0f : 90.0f) << shape.what;
        // Only readable shapes were saved again; for others the file could be left from an earlier
        // shape. The bound is 4,194,304 bytes.
        if (shape.readable)
            EXPECT_LT (again.getSize(), 4 * 1024 * 1024) << shape.what;
    }
}
