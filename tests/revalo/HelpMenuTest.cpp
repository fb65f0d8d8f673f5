/*
 * Checks the menu behind the manual button, the maker logo's link and the about panel, all through
 * a real editor. A simulated click is posted as a message, so each test pumps the message queue
 * before it looks at the result. What the editor asks for then waits in dialogs, where a test
 * reads it and answers it, and whatever would be opened outside the program is read from launcher.
 * Manual files live below the fixture's data folder, and a test puts them there before it opens
 * the editor that should find them.
 */
#include "EditorHarness.h"

#include <support/BuiltManuals.h>
#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/RecordingLauncher.h>
#include <support/ScriptedDialogs.h>

#include <gtest/gtest.h>

using namespace revalo::test;
using brivane::platform::DialogKind;
using brivane::test::RecordingLauncher;
using brivane::test::ScriptedDialogs;

namespace
{
    // A flat copy of one menu item, with equality and printing, so that a whole menu can be
    // compared with an expected list in one EXPECT_EQ.
    struct MenuLine
    {
        juce::String text;
        int id = 0;
        bool enabled = false, separator = false;
        juce::Colour colour;

        // Colour counts too: an item without a colour of its own equals a default juce::Colour,
        // which is how the table of expected lines writes it.
        bool operator== (const MenuLine& o) const
        {
            return text == o.text && id == o.id && enabled == o.enabled && separator == o.separator && colour == o.colour;
        }
    };

    // Walks the top level of the menu without entering submenus. Separators come out as lines of
    // their own, so their position is compared as well.
    std::vector<MenuLine> linesOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuLine> lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.push_back ({ item.text, item.itemID, item.isEnabled, item.isSeparator, item.colour });
        }
        return lines;
    }

    // It stands in MenuLine's namespace, where gtest finds it by argument-dependent lookup, so a
    // failed comparison prints readable lines instead of raw bytes.
    std::ostream& operator<< (std::ostream& os, const MenuLine& line)
    {
        return os << "'" << line.text << "' " << line.id << (line.enabled ? " enabled" : "") << (line.separator ? " separator" : "")
                  << " " << line.colour.toDisplayString (true);
    }

    // The wrapper type JUCE gives the processors made on this thread while this lives.
    struct ScopedWrapperType
    {
        // The cast lets a test pass a number the enum has no name for, such as 9.
        explicit ScopedWrapperType (int type) { juce::AudioProcessor::setTypeOfNextNewPlugin ((juce::AudioProcessor::WrapperType) type); }
        // Puts the undefined type back, so processors made later on this thread do not inherit the
        // one under test.
        ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    };

    class HelpMenu : public EditorFixture
    {
    protected:
        juce::File manual() const
        {
            // The tests hold this path equal to the about panel's helpFilePath and to the place
            // installBuiltManual reports, so all three have to change together.
            return folders.data().getChildFile ("doc/Brivane/Brivane Revalo/Brivane Revalo Manual.pdf");
        }

        // Deletes first, because a folder may stand at the path, and create() also makes the
        // missing parent folders. The chain stops at the first step that fails and returns false.
        bool installManual() const
        {
            return manual().deleteRecursively() && manual().create() && manual().replaceWithText ("%PDF-1.4");
        }

        // Clicks the manual button and returns the menu it asked for.
        const juce::PopupMenu& openMenu (Editor& editor)
        {
            // triggerClick() posts the click, so without the pumping below no menu would be
            // pending yet.
            editor.mainView.manualButton.triggerClick();
            brivane::test::dispatchPendingMessages();
            // The menu belongs to the pending request, so read it before the request is dismissed
            // or answered.
            return dialogs.pending().menu;
        }

        ScriptedDialogs dialogs;
        RecordingLauncher launcher;
    };
}

TEST_F (HelpMenu, OffersTheManualAndAGreyFormatLine)
{
    // The type is a plain int so that the last row can use a value outside the enum and reach the
    // "Unknown" text.
    const struct { int type; const char* line; } cases[] {
        { juce::AudioProcessor::wrapperType_VST3, "VST3 64-bit v1.0.0" },
        { juce::AudioProcessor::wrapperType_LV2, "LV2 64-bit v1.0.0" },
        { 9, "Unknown 64-bit v1.0.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // Declared before the editor, so it is destroyed after it.
        std::unique_ptr<BrivaneRevaloAudioProcessor> p;
        {
            // The type needs to be set just while the processor is constructed. The editor opens
            // after it has been put back and still has to show the processor's own type.
            ScopedWrapperType type (c.type);
            p = makeProcessor();
        }
        auto editor = open (*p);

        // The middle row holds what JUCE gives a bare separator: no text, id 0 and enabled.
        const std::vector<MenuLine> expected {
            { "Open manual", Editor::openManualItemId, true, false, {} },
            { {}, 0, true, true, {} },
            { c.line, -1, false, false, juce::Colour (0xFF808080) },
        };
        // Opening twice shows the same three lines.
        for (int opening = 0; opening < 2; ++opening)
        {
            const auto& menu = openMenu (*editor);
            EXPECT_EQ (dialogs.pending().kind, DialogKind::menu);
            EXPECT_EQ (dialogs.pending().owner, &editor->mainView.manualButton);
            EXPECT_EQ (linesOf (menu), expected);
            // Ends the pending request, so the second round sees a menu asked for by its own
            // click.
            dialogs.dismiss();
        }
        EXPECT_TRUE (launcher.calls.empty());
        EXPECT_FALSE (editor->aboutComponent.isVisible());
    }
}

TEST_F (HelpMenu, OpenManualWarnsWithoutAManualFileAndOpensOneThatExists)
{
    {
        // This editor closes at the end of the block, before the manual is installed. The second
        // one opens afterwards, as its about panel is expected to show the button from the start.
        auto editor = open();
        EXPECT_FALSE (editor->aboutComponent.helpButton.isVisible());
        EXPECT_EQ (editor->aboutComponent.helpFilePath, manual().getFullPathName());

        // The first pass has nothing at the path, the second a folder with the manual's name. The
        // folder exists but is no document, so a bare existence test would not be enough.
        for (const bool folder : { false, true })
        {
            if (folder)
                ASSERT_TRUE (manual().createDirectory());
            openMenu (*editor);
            dialogs.chooseMenuItem (Editor::openManualItemId);
            // Choosing the item answers the menu, and the warning then takes its place as the
            // pending request. The assertion stops the test before pending() is read without one.
            ASSERT_TRUE (dialogs.hasPending());
            EXPECT_EQ (dialogs.pending().kind, DialogKind::message);
            EXPECT_EQ (dialogs.pending().icon, brivane::platform::DialogIcon::warning);
            EXPECT_EQ (dialogs.pending().title, "Warning");
            EXPECT_EQ (dialogs.pending().message, "Help file does not exist!");
            dialogs.press ("OK");
        }
        EXPECT_TRUE (launcher.calls.empty());
    }

    // The manual the build set, in place as the install command puts it: the about panel
    // offers it and the menu opens it as a document.
    ASSERT_EQ (brivane::test::installBuiltManual ("Brivane Revalo"), manual());
    auto editor = open();
    EXPECT_TRUE (editor->aboutComponent.helpButton.isVisible());
    openMenu (*editor);
    dialogs.chooseMenuItem (Editor::openManualItemId);
    EXPECT_FALSE (dialogs.hasPending());
    ASSERT_EQ (launcher.calls.size(), 1u);
    EXPECT_EQ (launcher.calls[0].action, RecordingLauncher::Action::openDocument);
    EXPECT_EQ (launcher.calls[0].target, manual().getFullPathName());
    EXPECT_TRUE (manual().hasIdenticalContentTo (brivane::test::builtManual ("Brivane Revalo")));
}

TEST_F (HelpMenu, TheMakerLogoOpensTheMakersPageOncePerClick)
{
    auto editor = open();
    // The exact count after each click also catches a click that opens the page twice.
    for (int click = 1; click <= 2; ++click)
    {
        editor->mainView.makerLogoButton.triggerClick();
        brivane::test::dispatchPendingMessages();
        ASSERT_EQ (launcher.calls.size(), (size_t) click);
        EXPECT_EQ (launcher.calls.back().action, RecordingLauncher::Action::openUrl);
        EXPECT_EQ (launcher.calls.back().target, "https://brivane.example");
    }

    // The size and manual buttons do nothing before the editor sets their callables.
    editor->mainView.onSizeClicked = nullptr;
    editor->mainView.onHelpClicked = nullptr;
    editor->mainView.sizeButton.triggerClick();
    editor->mainView.manualButton.triggerClick();
    // Lets both posted clicks run before the checks. The count of 2 is left from the logo clicks
    // above.
    brivane::test::dispatchPendingMessages();
    EXPECT_FALSE (dialogs.hasPending());
    EXPECT_EQ (launcher.calls.size(), 2u);
}

TEST_F (HelpMenu, AboutPanelLaysOutItsLinesAndButtonAndHidesOnAClickBeside)
{
    BRIVANE_REQUIRE_DISPLAY();
    // The manual has to be there before the editor opens, or the help button would be hidden and
    // could not be clicked.
    ASSERT_TRUE (installManual());
    {
        QVTPluginSettings settings;
        settings.setGuiSize (3);
        settings.writeToFile();
    }
    auto editor = open();
    auto& about = editor->aboutComponent;
    brivane::test::TestWindow window (*editor);

    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 870, 615));
    // The line boxes are 80 apart and 61 high, which leaves 19 pixels between them. lineBox()
    // counts from 1, hence the k - 1.
    const int tops[] { 79, 159, 239, 319 };
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ (about.lineBox (k), juce::Rectangle<int> (0, tops[k - 1], 870, 61)) << k;
    // The build id is read from the panel because it differs between builds. "Undefined" is the
    // name for a processor made without a ScopedWrapperType.
    const juce::String lines[] { "Brivane Revalo", "Orvellan Audio", "1.0.0 (" + about.buildId + ")", "Undefined 64-bit" };
    EXPECT_EQ (about.lines(), juce::StringArray (lines, 4));
    // Centred across the panel: (870 - 87) / 2 = 391.5, which becomes 392.
    EXPECT_EQ (about.helpButton.getBounds(), juce::Rectangle<int> (392, 447, 87, 43));

    about.setVisible (true);
    // Brings the panel above the main view without taking the keyboard focus, so that the mouse
    // meets it first.
    about.toFront (false);
    brivane::test::GuiDriver mouse;
    mouse.click (about.helpButton);
    EXPECT_TRUE (about.isVisible());
    ASSERT_EQ (launcher.calls.size(), 1u);
    EXPECT_EQ (launcher.calls[0].target, manual().getFullPathName());

    // This point is left of the button, which starts at x 392, and below the last line, which ends
    // at 319 + 61 = 380.
    mouse.click (about, { 100.0f, 500.0f });
    EXPECT_FALSE (about.isVisible());
}
