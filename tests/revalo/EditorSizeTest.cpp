/*
 * Checks how the editor picks its window size, how the size menu changes it and how the choice
 * survives in the settings file, plus the build id derived from a date and time. The fixture
 * writes a settings file before an editor opens and parses it after the editor closes, because
 * closing is what saves. Sizes are chosen through the combo box directly or through its popup,
 * which the free helpers find and read by accessibility role. The build id test stands apart and
 * changes the process's time zone while it runs.
 */
#include "EditorHarness.h"

#include <products/revalo/editor/RevaloBuildId.h>
#include <platform/SafeXml.h>
#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace revalo::test;

namespace
{
    // The rectangle starts at the origin, so comparing it with size() ignores where the component
    // lies.
    juce::Rectangle<int> sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }
    juce::Rectangle<int> size (int w, int h) { return { w, h }; }

    // The open popup menu window on the desktop, if any.
    juce::Component* openPopupMenu()
    {
        // The popup's window class is private to JUCE, so the window is recognised by its
        // accessibility role among the visible desktop components. Null means that no menu is
        // showing, which the tests also use to wait for one to close.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isVisible())
                if (auto* handler = c->getAccessibilityHandler(); handler != nullptr
                                                                  && handler->getRole() == juce::AccessibilityRole::popupMenu)
                    return c;
        return nullptr;
    }

    // One entry of an open menu, as accessibility reports it. The component belongs to the menu,
    // so the pointer is good only while that menu exists.
    struct MenuItem
    {
        juce::Component* component;
        juce::String text;
        bool ticked;
    };

    // Collects the entries at any depth below the menu window, parents before children and
    // siblings in child order, so the texts can be compared as one ordered list.
    std::vector<MenuItem> itemsOf (juce::Component& menu)
    {
        std::vector<MenuItem> items;
        // A std::function, because the lambda has to call itself by name.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr
                                                                      && handler->getRole() == juce::AccessibilityRole::menuItem)
                    items.push_back ({ child, handler->getTitle(), handler->getCurrentState().isChecked() });
                walk (*child);
            }
        };
        walk (menu);
        return items;
    }

    class RevaloEditor : public EditorFixture
    {
    protected:
        // Useful only once the editor has closed, as the file is written then. The tests check the
        // result for null before they use it.
        std::unique_ptr<juce::XmlElement> writtenSettings() const { return brivane::xml::parse (settingsFile(), brivane::platform::OutsideFile::settings); }

        // Creates the parent folders first, since a fresh temporary tree has none. Call it before
        // open(), so that the editor finds the text.
        void writeSettings (const juce::String& text) const
        {
            ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
            ASSERT_TRUE (settingsFile().replaceWithText (text));
        }
    };
}

TEST_F (RevaloEditor, OpensAtMediumWithoutASettingsFileAndWritesItOnClose)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    brivane::test::dispatchPendingMessages(); // the combo box's change notice applies the same size again

    // Medium is nine tenths of the 870 x 615 design: 783 wide, and 553.5 high cut to 553. The
    // container and the view keep the design size inside it.
    EXPECT_EQ (sizeOf (*editor), size (783, 553));
    EXPECT_EQ (editor->guiSizeComboBox.getSelectedId(), 2);
    EXPECT_EQ (editor->mainContainer.getBounds(), juce::Rectangle<int> (0, 0, 870, 615));
    EXPECT_EQ (editor->mainView.getBounds(), juce::Rectangle<int> (0, 0, 870, 615));
    EXPECT_EQ (editor->mainView.backgroundImage.getBounds(), juce::Rectangle<int> (0, 0, 870, 615));
    EXPECT_EQ (brivane::test::findChild<juce::GenericAudioProcessorEditor> (*editor), nullptr);
    EXPECT_FALSE (editor->mainContainer.topComponent.isVisible());
    EXPECT_FALSE (editor->mainContainer.bottomBar.isVisible());
    EXPECT_FALSE (editor->guiSizeComboBox.isVisible());
    EXPECT_EQ (editor->guiSizeComboBox.getParentComponent(), &editor->mainView);
    EXPECT_EQ (&editor->guiSizeComboBox.getLookAndFeel(), editor->defaultLookAndFeel.get());
    EXPECT_FALSE (settingsFile().exists()); // nothing is written while the editor is open

    editor.reset();
    const auto written = writtenSettings();
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()),
               "<settings><gui size=\"2\"/></settings>");
}

// Goes down, up and down again, so the last choice, 1, differs from the default 2 and a restored
// size can't be mistaken for the default. Small is eight tenths of the design: 696 x 492.
TEST_F (RevaloEditor, AChosenSizeIsAppliedWrittenAndRestored)
{
    auto editor = open();
    const struct { int id; int width, height; } choices[] { { 1, 696, 492 }, { 3, 870, 615 }, { 1, 696, 492 } };
    for (const auto& choice : choices)
    {
        // The synchronous notification resizes the editor before the call returns, so the checks
        // need no message dispatch.
        editor->guiSizeComboBox.setSelectedId (choice.id, juce::sendNotificationSync);
        EXPECT_EQ (sizeOf (*editor), size (choice.width, choice.height)) << choice.id;
        EXPECT_EQ (editor->mainContainer.getBounds(), juce::Rectangle<int> (0, 0, 870, 615));
    }
    editor.reset();

    // Compared as raw text, unlike the other tests, which fixes the header, the indentation and
    // the CRLF line ends too.
    const auto text = settingsFile().loadFileAsString();
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<settings>\r\n  <gui size=\"1\"/>\r\n</settings>\r\n");

    editor = open();
    brivane::test::dispatchPendingMessages();
    EXPECT_EQ (sizeOf (*editor), size (696, 492));
    EXPECT_EQ (editor->guiSizeComboBox.getSelectedId(), 1);
}

TEST_F (RevaloEditor, TheSizeMenuShowsTheSizesWithTheCurrentOneTickedAndClosesOnASecondCall)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = open();
    brivane::test::TestWindow window (*editor);
    auto& combo = editor->guiSizeComboBox;

    editor->mainView.onSizeClicked();
    juce::Component* menu = nullptr;
    // The popup appears only as messages are dispatched. The condition also stores the window it
    // found, so menu is valid once this passes.
    ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return (menu = openPopupMenu()) != nullptr; }));
    EXPECT_TRUE (combo.isPopupActive());

    auto items = itemsOf (*menu);
    juce::StringArray texts, ticked;
    for (const auto& item : items)
    {
        texts.add (item.text);
        if (item.ticked)
            ticked.add (item.text);
    }
    EXPECT_EQ (texts.joinIntoString (", "), "Small, Medium, Large");
    EXPECT_EQ (ticked.joinIntoString (", "), "Medium");

    // The combo box reports the popup closed at once, but its window may go later, hence the wait
    // that follows.
    editor->mainView.onSizeClicked();
    EXPECT_FALSE (combo.isPopupActive());
    EXPECT_TRUE (brivane::test::dispatchUntil ([] { return openPopupMenu() == nullptr; }));

    // Opened again, "Small" chosen with the keys (the current size is highlighted first)
    // resizes the window.
    editor->mainView.onSizeClicked();
    // The earlier pointer referred to the closed menu, so the new window has to be looked up
    // again.
    ASSERT_TRUE (brivane::test::dispatchUntil ([&] { return (menu = openPopupMenu()) != nullptr; }));
    brivane::test::GuiDriver keys;
    // Medium is highlighted, so one step up reaches Small and Return picks it.
    keys.pressKey (*menu, juce::KeyPress (juce::KeyPress::upKey));
    keys.pressKey (*menu, juce::KeyPress (juce::KeyPress::returnKey));
    // The menu delivers its result through the message loop, so the new width is awaited before
    // the rest is checked.
    EXPECT_TRUE (brivane::test::dispatchUntil ([&] { return editor->getWidth() == 696; }));
    EXPECT_EQ (sizeOf (window.window()), size (696, 492));
    EXPECT_EQ (combo.getSelectedId(), 1);
    EXPECT_FALSE (combo.isPopupActive());
}

TEST_F (RevaloEditor, StoredSettingsOfEveryKind)
{
    // What is stored before opening, the size and id expected once open, and the XML expected
    // after closing. The text pointers are borrowed, so what they point to must outlive the loop
    // over the cases.
    struct Case
    {
        juce::String what;
        const char* content;  // nullptr: a folder with a file in it stands where the file should be
        int width, height, selectedId;
        const char* writtenBack; // nullptr: the file (or folder) is left as it was
    };
    std::vector<Case> cases {
        { "Large", "<settings><gui size=\"3\"/></settings>", 870, 615, 3, "<settings><gui size=\"3\"/></settings>" },
        { "no size attribute", "<settings><gui/></settings>", 783, 553, 2, "<settings><gui size=\"2\"/></settings>" },
        { "a foreign root with more content", "<prefs colour=\"blue\"><extra a=\"1\"><deep/></extra><gui size=\"1\" other=\"x\"/></prefs>",
          696, 492, 1, "<prefs colour=\"blue\"><extra a=\"1\"><deep/></extra><gui size=\"1\" other=\"x\"/></prefs>" },
        // Unreadable: what the editor would write is not all the file held.
        { "not XML", "size=1", 783, 553, 2, nullptr },
        { "cut short", "<settings>\n<gui size=\"1\"/>\n<mine keep=\"user data\"/>\n", 783, 553, 2, nullptr },
        // Refused like text that is not XML: an entity that refers to itself, and a small size
        // behind a document type.
        { "a self-referring entity", "<!DOCTYPE s [<!ENTITY x \"&&x;\">]><settings><gui size=\"&x;\"/></settings>",
          783, 553, 2, nullptr },
        { "a document type", "<!DOCTYPE settings><settings><gui size=\"1\"/></settings>", 783, 553, 2, nullptr },
        { "a folder", nullptr, 783, 553, 2, nullptr },
    };
    // An id without a size opens at the default, which replaces it; the rest stays.
    std::vector<std::string> unknownSizes;
    // Unassigned, negative, zero and non-numeric ids, and 2147483648, one more than a 32-bit int
    // can hold.
    for (const char* id : { "7", "99", "-1", "0", "abc", "2147483648" })
        unknownSizes.push_back ("<settings><gui size=\"" + std::string (id) + "\"/><mine keep=\"user data\"/></settings>");
    // Runs only after unknownSizes is complete: each case keeps a c_str() pointer, and a growing
    // vector could move its strings and leave those pointers dangling.
    for (const auto& content : unknownSizes)
        cases.push_back ({ "an id without a size: " + juce::String (content), content.c_str(), 783, 553, 2,
                           "<settings><gui size=\"2\"/><mine keep=\"user data\"/></settings>" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The previous case may have left a file or a folder with content here, and either must go
        // before the next one is set up.
        settingsFile().deleteRecursively();
        if (c.content != nullptr)
            writeSettings (c.content);
        else
            ASSERT_TRUE (settingsFile().createDirectory() && settingsFile().getChildFile ("keep.txt").replaceWithText ("kept"));
        // Taken before the editor opens, to show later that an unreadable file kept its text.
        const auto stored = settingsFile().loadFileAsString();

        auto editor = open();
        brivane::test::dispatchPendingMessages();
        EXPECT_EQ (sizeOf (*editor), size (c.width, c.height));
        EXPECT_EQ (editor->guiSizeComboBox.getSelectedId(), c.selectedId);
        // Chooses another size and then the expected one again, going through 3 when that is 1 and
        // through 1 otherwise. An unreadable file must therefore survive a real change of size,
        // not just an open and close.
        editor->guiSizeComboBox.setSelectedId (c.selectedId == 1 ? 3 : 1, juce::sendNotificationSync);
        editor->guiSizeComboBox.setSelectedId (c.selectedId, juce::sendNotificationSync);
        editor.reset();

        if (c.writtenBack != nullptr)
        {
            const auto written = writtenSettings();
            ASSERT_NE (written, nullptr);
            // Compared on a single line without the header, so only elements and attributes count,
            // not the layout of the file.
            EXPECT_EQ (written->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()), c.writtenBack);
        }
        else if (c.content != nullptr)
            EXPECT_EQ (settingsFile().loadFileAsString(), stored);
        else
            EXPECT_EQ (settingsFile().getChildFile ("keep.txt").loadFileAsString(), "kept");
    }
}

// 17:17 on 2 October 2023 in UTC is minute 28271117, which is 1af620d in hexadecimal; the seconds
// are dropped. One hour further east the same clock time comes 60 minutes earlier, giving 1af61d1.
TEST (RevaloBuildId, MinutesSince1970InTheLocalTimeZone)
{
    const auto* previous = std::getenv ("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";

    // POSIX zone names count hours west of UTC: "UTC-1" is one hour east.
    const struct { const char* zone; const char* id; } cases[] { { "UTC", "1af620d" }, { "UTC-1", "1af61d1" } };
    for (const auto& c : cases)
    {
        setenv ("TZ", c.zone, 1);
        // Makes the C library take up the changed TZ before the local time is converted.
        tzset();
        // The two spaces match the form of __DATE__, which pads a one-digit day with a space.
        EXPECT_EQ (revalo::buildIdFrom ("Oct  2 2023", "17:17:23"), c.id) << c.zone;
    }

    // A month name that is too long or a missing year gives an empty id.
    EXPECT_EQ (revalo::buildIdFrom ("Octobre 2 2023", "17:17:23"), "");
    EXPECT_EQ (revalo::buildIdFrom ("Oct 2", "17:17:23"), "");

    // An unset TZ is not the same as an empty one, so it is removed again rather than set to the
    // empty copy. Later tests in this process then see the zone they started with.
    if (previous != nullptr)
        setenv ("TZ", saved.c_str(), 1);
    else
        unsetenv ("TZ");
    tzset();
}
