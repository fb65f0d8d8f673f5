/*
 * Checks how a live set, a grid of ten groups with six scenes each, is saved as XML, loaded again
 * and used to select scenes. Each test starts with a preset file on disk and a new model whose
 * notifications go to a recording listener. The save and load tests compare the XML text or the
 * grid itself. The selection test compares the current and browse positions and the listener's
 * log, since a selection can change the first without adding to the second.
 */
#include "QvtTestSupport.h"

#include <framework/qvt/LiveModel.h>
#include <support/HostileInput.h>

using juce::LiveModel;

namespace
{
    struct SceneLog : LiveModel::Listener
    {
        // The entry puts the group before the scene, the reverse of the argument order, so scene 3
        // of group 2 is logged as "2:3", as in selection().
        void sceneSelected (int scene, int group) override { calls.add (juce::String (group) + ":" + juce::String (scene)); }
        void liveSetChanged() override {}
        juce::StringArray calls;
    };

    class LiveModelTest : public ::testing::Test
    {
    protected:
        LiveModelTest()
        {
            preset.replaceWithText ("<x/>");
            // A directory with a preset's extension lets the selection test show that an existing
            // path is not enough.
            folders.root().getChildFile ("folder.brivane").createDirectory();
            model.addListener (&log);
        }
        // The log is declared after the model and so is destroyed before it; it leaves the
        // listener list while both still exist.
        ~LiveModelTest() override { model.removeListener (&log); }

        juce::File write (const juce::String& name, const juce::String& text)
        {
            const auto file = folders.root().getChildFile (name);
            file.replaceWithText (text);
            return file;
        }

        juce::String selection() const
        {
            // One string covers all four positions, group before scene, with -1 for no scene. A
            // new model gives "0:-1 browse 0:-1".
            return juce::String (model.currentGroup.load()) + ":" + juce::String (model.currentScene.load()) + " browse "
                 + juce::String (model.browseGroup.load()) + ":" + juce::String (model.browseScene.load());
        }

        // Has to stay ahead of preset, which asks it for the root folder while the members are
        // being built in declaration order.
        brivane::test::ScopedXdgFolders folders;
        juce::File preset = folders.root().getChildFile ("scene.brivane");
        LiveModel model { "Brivane Revalo", "Brivane" };
        SceneLog log;
    };
}

TEST_F (LiveModelTest, FreshModelSavesTheFullGridToTheDefaultFile)
{
    // The model's second constructor argument names the outer folder and its first the inner one.
    const auto expected = folders.config().getChildFile ("Brivane/Brivane Revalo/Live/Default.qvtliveset");
    EXPECT_EQ (model.getDefaultFile(), expected);
    model.saveCurrent();
    ASSERT_TRUE (expected.existsAsFile());
    EXPECT_EQ (model.currentFile, expected);

    const auto text = qvt::test::readText (expected);
    // Compared as raw text, because a parsed document no longer shows the line endings or the
    // blank line after the declaration.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<live product=\"Brivane Revalo\">\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "live");
    const auto* groups = xml->getChildByName ("groups");
    ASSERT_NE (groups, nullptr);
    ASSERT_EQ (groups->getNumChildElements(), 10);

    for (int g = 0; g < 10; ++g)
    {
        const auto* group = groups->getChildElement (g);
        EXPECT_EQ (group->getTagName(), "group");
        // Looking attributes up by index also fixes their order, which a lookup by name would not
        // notice.
        EXPECT_EQ (group->getAttributeName (0), "id");
        EXPECT_EQ (group->getAttributeName (1), "description");
        // The fallback of -1 makes a missing id fail for group 0 too, where a fallback of 0 would
        // pass.
        EXPECT_EQ (group->getIntAttribute ("id", -1), g);
        EXPECT_EQ (group->getStringAttribute ("description"), "Untitled group");
        ASSERT_EQ (group->getNumChildElements(), 6);

        for (int s = 0; s < 6; ++s)
        {
            const auto* scene = group->getChildElement (s);
            EXPECT_EQ (scene->getTagName(), "scene");
            EXPECT_EQ (scene->getAttributeName (0), "id");
            EXPECT_EQ (scene->getAttributeName (1), "preset");
            EXPECT_EQ (scene->getIntAttribute ("id", -1), s);
            // Needed beside the next check, since a missing attribute also reads as an empty
            // string.
            EXPECT_TRUE (scene->hasAttribute ("preset"));
            EXPECT_EQ (scene->getStringAttribute ("preset"), "");
        }
    }
}

TEST_F (LiveModelTest, SavedGridReadsBack)
{
    model.groups[4].description = "Verses";
    model.groups[4].scenes[5].preset = preset;
    const auto file = folders.root().getChildFile ("set.qvtliveset");
    ASSERT_TRUE (model.saveToFile (file));

    LiveModel other ("Brivane Revalo", "Brivane");
    other.loadFromFile (file);
    // The second load runs over a grid that is already filled and must leave the same result.
    other.loadFromFile (file);
    EXPECT_EQ (other.groups[4].description, "Verses");
    EXPECT_EQ (other.groups[4].scenes[5].preset, preset);
    EXPECT_EQ (other.groups[3].scenes[5].preset, juce::File());
    EXPECT_EQ (other.currentFile, file);
}

TEST_F (LiveModelTest, LoadingChangesOnlyWhatTheFileMentions)
{
    model.groups[1].description = "kept";
    model.groups[3].scenes[1].preset = preset;
    model.currentScene = 2;

    // The upper-case extension is accepted. Scene ids 6 and -1 and group ids 10 and -1 lie just
    // outside 0 to 5 and 0 to 9 and are skipped without stopping the load.
    model.loadFromFile (write ("part.QVTLIVESET",
        "<live><groups>"
        "<group id=\"3\" description=\"Chorus\"><scene id=\"2\" preset=\"" + preset.getFullPathName() + "\"/>"
        "<scene id=\"6\" preset=\"/x.brivane\"/><scene id=\"-1\" preset=\"/x.brivane\"/></group>"
        "<group id=\"10\" description=\"no\"/><group id=\"-1\" description=\"no\"/>"
        "</groups></live>"));

    EXPECT_EQ (model.groups[3].description, "Chorus");
    EXPECT_EQ (model.groups[3].scenes[2].preset, preset);
    // Scene 1 is absent from the file's group 3, so it keeps its preset even though that group was
    // loaded.
    EXPECT_EQ (model.groups[3].scenes[1].preset, preset);
    EXPECT_EQ (model.groups[1].description, "kept");
    for (int g : { 0, 2, 4, 9 })
        EXPECT_EQ (model.groups[(size_t) g].description, "Untitled group");
    EXPECT_EQ (model.currentScene.load(), 2);
}

TEST_F (LiveModelTest, UnusableFilesAreIgnored)
{
    const auto malformed = write ("bad.qvtliveset", "<live><groups><group id=\"0\" description=\"x\">");
    model.loadFromFile (malformed);
    // The extension is right, so the file becomes the current one although its content cannot be
    // parsed.
    EXPECT_EQ (model.currentFile, malformed);
    EXPECT_EQ (model.groups[0].description, "Untitled group");

    // Neither of these replaces the current file. The second holds a well-formed set that would
    // rename group 0, so its extension alone keeps it out.
    for (const auto& file : { folders.root().getChildFile ("missing.qvtliveset"),
                              write ("wrong.xml", "<live><groups><group id=\"0\" description=\"x\"/></groups></live>") })
    {
        model.loadFromFile (file);
        EXPECT_EQ (model.currentFile, malformed);
        EXPECT_EQ (model.groups[0].description, "Untitled group");
    }

    // With a document type: like a malformed file, the groups stay.
    for (const auto& typed : brivane::test::withDocumentTypes (
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<live product=\"Brivane Revalo\">\r\n"
             "  <groups>\r\n    <group id=\"0\" description=\"x\"/>\r\n  </groups>\r\n</live>\r\n"))
    {
        model.loadFromFile (write ("typed.qvtliveset", typed.text));
        EXPECT_EQ (model.groups[0].description, "Untitled group") << typed.what;
    }
}

TEST_F (LiveModelTest, SelectingNeedsAnExistingPresetAndAChangeOrForce)
{
    model.groups[2].scenes[3].preset = preset;
    model.groups[2].scenes[4].preset = folders.root().getChildFile ("folder.brivane");
    model.groups[2].scenes[5].preset = folders.root().getChildFile ("missing.brivane");

    // The first five lie outside the grid. In group 2, scene 0 has no preset, scene 4 points to a
    // directory and scene 5 to a missing file. Both flags are true in the calls, so forcing does
    // not get past these checks.
    const std::pair<int, int> refused[] { { 10, 0 }, { -2, 0 }, { -1, 3 }, { 2, 6 }, { 2, -1 },
                                          { 2, 0 }, { 2, 4 }, { 2, 5 } };
    for (const auto& [group, scene] : refused)
        model.selectScene (group, scene, true, true);
    EXPECT_EQ (selection(), "0:-1 browse 0:-1");
    EXPECT_TRUE (log.calls.isEmpty());

    model.selectScene (2, 3, false, false);
    EXPECT_EQ (selection(), "2:3 browse 2:3");
    EXPECT_TRUE (log.calls.isEmpty());

    // The third argument asks for a notification and the fourth forces one. Scene 2:3 is already
    // selected, so without force the listener hears nothing.
    model.selectScene (2, 3, true, false);
    EXPECT_TRUE (log.calls.isEmpty());
    model.selectScene (2, 3, true, true);
    EXPECT_EQ (log.calls.joinIntoString (","), "2:3");
}
