/*
 * Exercises the list that QVTMidiMappingsModel keeps and its .qvtmidi files: the exact text
 * written, what reading accepts, which inputs leave the list alone, and how listeners and a reader
 * on another thread see changes. The fixture gives each test its own folders and an empty model.
 * Most tests write a small file as text, load it and compare the resulting list with expected
 * values. Notifications are queued rather than sent directly, so a test that counts them must
 * dispatch the pending messages before it looks.
 */
#include "QvtTestSupport.h"

#include <framework/qvt/QVTMidiMappingsModel.h>
#include <support/HostileInput.h>

#include <atomic>
#include <thread>

using juce::QVTMidiMapping;
using juce::QVTMidiMappingsModel;

namespace
{
    // A plain int is enough for the counter, as the calls arrive while the test itself dispatches
    // messages on its own thread.
    struct CountingListener : QVTMidiMappingsModel::Listener
    {
        void mappingsChanged() override { ++calls; }
        int calls = 0;
    };

    class MidiMappingsModel : public ::testing::Test
    {
    protected:
        // Declared before the model so that the folders are in place when the model is built and
        // are still there when it is destroyed; the model's default file lies under
        // folders.config().
        brivane::test::ScopedXdgFolders folders;
        QVTMidiMappingsModel model { "Brivane Revalo", "Brivane" };

        juce::File write (const juce::String& name, const juce::String& text)
        {
            const auto file = folders.root().getChildFile (name);
            file.replaceWithText (text);
            return file;
        }

        // Puts number before custom_value, as the file does, while the braces that build a mapping
        // take custom_value first: { 1, 1, "paramMix", -1, 7, 12 } gives "1,1,paramMix,7,-1,12".
        static juce::String describe (const QVTMidiMapping& m)
        {
            return juce::StringArray { juce::String (m.type), juce::String (m.signal), m.data1, juce::String (m.number),
                                       juce::String (m.custom_value), juce::String (m.lastValue) }
                .joinIntoString (",");
        }

        // Joins the mappings in list order, so one comparison covers their count, order and
        // fields; an empty list gives an empty string.
        juce::String describeAll() const
        {
            juce::StringArray all;
            for (const auto& m : model.getMappings())
                all.add (describe (m));
            return all.joinIntoString ("|");
        }
    };
}

TEST_F (MidiMappingsModel, FileHoldsTheMappingsInOrderWithTheirFiveAttributes)
{
    // The 12 is a lastValue, set here to show that it does not survive the file: the mapping reads
    // back with -1.
    model.addMapping ({ 1, 1, "paramMix", -1, 7, 12 });
    model.addMapping ({ 3, 3, "/presets/a b.brivane", 2, 60, -1 });
    // The test makes neither "new" nor "folders", so saving has to create the missing parent
    // folders.
    const auto file = folders.root().getChildFile ("new/folders/set.qvtmidi");
    ASSERT_TRUE (model.saveToFile (file));

    const auto text = qvt::test::readText (file);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // With the CR LF pairs taken out, a newline still found would be a bare LF, so this holds
    // every line to the same ending.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "midi");
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("product"), "Brivane Revalo");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* list = xml->getChildByName ("mappings");
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getNumChildElements(), 2);

    const auto* second = list->getChildElement (1);
    EXPECT_EQ (second->getTagName(), "mapping");
    juce::StringArray names, values;
    // Reads the attributes by index because their order in the file is part of what is checked,
    // which a lookup by name would not show.
    for (int i = 0; i < second->getNumAttributes(); ++i)
    {
        names.add (second->getAttributeName (i));
        values.add (second->getAttributeValue (i));
    }
    EXPECT_EQ (names.joinIntoString (","), "type,signal,data1,number,custom_value");
    EXPECT_EQ (values.joinIntoString (","), "3,3,/presets/a b.brivane,60,2");

    // Read back, lastValue is -1 again.
    QVTMidiMappingsModel other ("Brivane Revalo", "Brivane");
    other.loadFromFile (file);
    EXPECT_EQ (other.getNumMappings(), 2);
    EXPECT_EQ (describe (other.getMapping (0)), "1,1,paramMix,7,-1,-1");
    EXPECT_EQ (other.currentFile, file);
}

TEST_F (MidiMappingsModel, EmptyListIsAnEmptyMappingsElement)
{
    const auto file = folders.root().getChildFile ("empty.qvtmidi");
    ASSERT_TRUE (model.saveToFile (file));
    EXPECT_EQ (qvt::test::readText (file),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<midi product=\"Brivane Revalo\">\r\n"
               "  <mappings/>\r\n</midi>\r\n");

    // The list must hold something before the load, or the count of 0 would also pass if the empty
    // file had been ignored.
    model.addMapping ({ 1, 1, "paramMix", -1, 7, -1 });
    model.loadFromFile (file);
    EXPECT_EQ (model.getNumMappings(), 0);
}

TEST_F (MidiMappingsModel, ReadingIsLenient)
{
    // Any child of "mappings" is a mapping; a missing attribute reads as 0 or empty; the
    // root's name and product are not examined.
    const auto file = write ("lenient.qvtmidi",
                             "<whatever product=\"Other\"><mappings>"
                             "<mapping type=\"1\" signal=\"1\" data1=\"paramMix\" number=\"7\"/>"
                             "<other type=\"2\" signal=\"2\" data1=\"liveScene\" number=\"4\" custom_value=\"3\"/>"
                             "</mappings></whatever>");
    model.loadFromFile (file);
    // Loading the same file twice shows that a load replaces the list: appending would leave four
    // mappings instead of two.
    model.loadFromFile (file);
    EXPECT_EQ (describeAll(), "1,1,paramMix,7,0,-1|2,2,liveScene,4,3,-1");

    // Well-formed XML without a "mappings" element empties the list, unlike malformed XML, which
    // leaves it as it was.
    model.loadFromFile (write ("nomappings.qvtmidi", "<midi><list/></midi>"));
    EXPECT_EQ (model.getNumMappings(), 0);
}

TEST_F (MidiMappingsModel, UnusableFilesAreIgnored)
{
    // The one mapping, with data1 "a", is what has to survive each of the loads below.
    const auto good = write ("good.qvtmidi", "<midi><mappings><mapping type=\"1\" signal=\"1\" data1=\"a\" number=\"1\"/></mappings></midi>");
    model.loadFromFile (good);
    folders.root().getChildFile ("folder.qvtmidi").createDirectory();

    // Not loadable at all: neither the list nor the current file changes.
    for (const auto& file : { juce::File(), folders.root().getChildFile ("missing.qvtmidi"),
                              folders.root().getChildFile ("folder.qvtmidi"),
                              write ("wrong.xml", qvt::test::readText (good)) })
    {
        model.loadFromFile (file);
        EXPECT_EQ (model.getNumMappings(), 1) << file.getFullPathName();
        EXPECT_EQ (model.currentFile, good);
    }

    // Malformed: it becomes the current file, the list stays.
    const auto malformed = write ("bad.qvtmidi", "<midi><mappings>");
    model.loadFromFile (malformed);
    EXPECT_EQ (model.getNumMappings(), 1);
    EXPECT_EQ (model.currentFile, malformed);

    // With a document type: like a malformed file, the list stays.
    for (const auto& typed : brivane::test::withDocumentTypes (qvt::test::readText (write ("other.qvtmidi",
             "<midi><mappings><mapping type=\"1\" signal=\"1\" data1=\"b\" number=\"2\"/>"
             "<mapping type=\"1\" signal=\"1\" data1=\"c\" number=\"3\"/></mappings></midi>"))))
    {
        // Each variant carries the mappings "b" and "c", so a list that still reads "a" alone
        // shows that nothing was taken from it.
        model.loadFromFile (write ("typed.qvtmidi", typed.text));
        EXPECT_EQ (describeAll(), "1,1,a,1,0,-1") << typed.what;
    }

    // Capitals in the extension are fine.
    model.loadFromFile (write ("UPPER.QVTMIDI", "<midi><mappings/></midi>"));
    EXPECT_EQ (model.getNumMappings(), 0);
}

TEST_F (MidiMappingsModel, SaveCurrentChoosesTheDefaultFileInTheMidiFolder)
{
    const auto expected = folders.config().getChildFile ("Brivane/Brivane Revalo/MIDI/Default.qvtmidi");
    EXPECT_EQ (model.getDefaultFile(), expected);
    EXPECT_FALSE (expected.exists());

    // No file has been loaded or saved yet, so there is no current file and the default is used,
    // its folders being made on the way.
    model.saveCurrent();
    EXPECT_TRUE (expected.existsAsFile());
    EXPECT_EQ (model.currentFile, expected);

    // A current file of another extension is not written.
    model.currentFile = folders.root().getChildFile ("other.txt");
    model.saveCurrent();
    EXPECT_FALSE (model.currentFile.exists());
}

// Once for a file however many mappings it holds: a notification for each, on a file of
// hundreds of thousands, kept JUCE's message queue busy for hours (it takes each message from
// the front of its array).
TEST_F (MidiMappingsModel, ListenersHearOnTheMessageThreadOncePerFileAndPerLearnedMapping)
{
    CountingListener listener;
    model.addListener (&listener);
    model.loadFromFile (write ("three.qvtmidi", "<midi><mappings><a/><b/><c/></mappings></midi>"));
    // Still 0 because loading only queues the notification; it arrives when the messages are
    // dispatched.
    EXPECT_EQ (listener.calls, 0);
    brivane::test::dispatchPendingMessages();
    EXPECT_EQ (listener.calls, 1);

    model.loadFromFile (write ("many.qvtmidi", "<midi><mappings>" + juce::String::repeatedString ("<m/>", 500000) + "</mappings></midi>"));
    EXPECT_EQ (model.getNumMappings(), 500000);
    brivane::test::dispatchPendingMessages();
    EXPECT_EQ (listener.calls, 2);

    model.addMapping ({ 1, 1, "paramMix", -1, 7, -1 });
    model.addMapping ({ 1, 1, "paramMix", -1, 8, -1 });
    brivane::test::dispatchPendingMessages();
    // Two added mappings give two calls, from 2 to 4; they are not merged even though both were
    // waiting in the queue together.
    EXPECT_EQ (listener.calls, 4);
    model.removeListener (&listener);

    // A notification whose model is gone does nothing.
    auto shortLived = std::make_unique<QVTMidiMappingsModel> ("Brivane Revalo", "Brivane");
    shortLived->addListener (&listener);
    shortLived->addMapping ({ 1, 1, "paramMix", -1, 7, -1 });
    // Destroyed while its notification is still queued and the listener still registered, so the
    // dispatch below delivers a message whose model no longer exists.
    shortLived.reset();
    brivane::test::dispatchPendingMessages();
    EXPECT_EQ (listener.calls, 4);
}

// A reader scanning the list while another thread replaces and extends it only ever sees
// whole lists, and every list it saw stays intact while it looks.
TEST_F (MidiMappingsModel, ReadersSeeWholeListsWhileFilesLoad)
{
    // Each mapping's number equals the size of its own list, 2 or 5, which lets the reader
    // recognise a mixed list without knowing which file was loaded last.
    const auto two = write ("two.qvtmidi", "<midi><mappings><m number=\"2\"/><m number=\"2\"/></mappings></midi>");
    const auto five = write ("five.qvtmidi", "<midi><mappings><m number=\"5\"/><m number=\"5\"/><m number=\"5\"/>"
                                             "<m number=\"5\"/><m number=\"5\"/></mappings></midi>");
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 }, reads { 0 };

    std::thread reader ([&]
    {
        while (! done)
        {
            // The scope has to outlive the use of the list reference, so it is opened anew on each
            // pass and spans the whole scan.
            const QVTMidiMappingsModel::ReadScope scope (model);
            const auto& list = scope.mappings();
            // A list of two passes only if both numbers are 2; three mappings numbered 5 would add
            // 3 to torn. The empty list before the first load has nothing to compare and passes.
            for (const auto& m : list)
                if (m.number != (int) list.size() % 100)
                    ++torn;
            ++reads;
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        model.loadFromFile (i % 2 == 0 ? two : five);
        if (i % 50 == 0)
            brivane::test::dispatchPendingMessages();
    }
    // Waits for at least 100 scans, so that torn being 0 cannot come from a reader that hardly
    // ran.
    while (reads < 100)
        std::this_thread::yield();
    // Must come before the join, since the reader loops until it sees the flag.
    done = true;
    reader.join();
    brivane::test::dispatchPendingMessages();

    EXPECT_EQ (torn, 0);
    // The last pass has i = 299, an odd number, so the file with five mappings is the one that
    // stays.
    EXPECT_EQ (model.getNumMappings(), 5);
}
