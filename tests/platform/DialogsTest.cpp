/*
 * Exercises platform::dialogs() in two ways: with the real service, whose JUCE windows open on a
 * display and are worked by key presses and clicks, and with ScriptedDialogs, which records
 * requests and answers when the test says so. A real dialog answers through a callback while
 * messages are dispatched, so the usual order is to clear the answer, show, wait for the modal
 * window, act on it and wait for the answer. Both ways must keep the same promises: a button is
 * answered by its index in the request, and an owner that has gone gets no answer.
 */
#include <platform/Dialogs.h>
#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/ScriptedDialogs.h>
#include <support/TestFolders.h>

#include <gtest/gtest.h>

#include <optional>

using namespace brivane;
using namespace brivane::test;
using platform::DialogAnswer;
using platform::DialogButton;
using platform::DialogKind;

// The real dialogs, in real windows: these need a display.
namespace
{
    class Owner : public juce::Component
    {
    public:
        Owner() { setSize (400, 300); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    };

    class RealDialogs : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            owner = std::make_unique<Owner>();
            window = std::make_unique<TestWindow> (*owner, juce::Point<int> (60, 60));
        }

        void TearDown() override
        {
            // Whatever a failed test left open goes with its owner.
            window.reset();
            owner.reset();
            // Lets what the closing windows left in the message queue run while the fixture still
            // exists, since record writes into it.
            dispatchPendingMessages();
        }

        // Looks at the modal component again on each pass, because the window appears only once
        // messages are dispatched. A modal component of another type counts as not found and gives
        // null, which callers must check before they use the result.
        template <typename Type>
        Type* waitForWindow()
        {
            Type* found = nullptr;
            dispatchUntil ([&] { found = dynamic_cast<Type*> (currentModal()); return found != nullptr && found->isShowing(); });
            return found;
        }

        bool waitForNoModal()
        {
            const bool none = dispatchUntil ([] { return currentModal() == nullptr; });
            // Names the component in the way, as a dialog left modal would otherwise show up as a
            // puzzling failure in a later wait.
            if (! none)
                ADD_FAILURE() << "still modal: " << typeid (*currentModal()).name() << " " << currentModal()->getName();
            return none;
        }

        std::unique_ptr<Owner> owner;
        std::unique_ptr<TestWindow> window;
        GuiDriver driver;
        std::optional<DialogAnswer> answer;
        // Copies the answer into an optional, so has_value tells a dialog that was answered from
        // one still open. A test that shows several dialogs resets it before each, or the wait
        // would end on the previous answer.
        platform::Dialogs::Callback record = [this] (const DialogAnswer& a) { answer = a; };
    };

    // Callers dereference the result at once, so the text must be exactly that of a button in the
    // window.
    juce::TextButton* buttonNamed (juce::Component& parent, const juce::String& text)
    {
        return findChild<juce::TextButton> (parent, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
    }

    platform::DialogRequest changeDefaultQuestion (juce::Component* owner)
    {
        platform::DialogRequest request;
        request.kind = DialogKind::question;
        request.owner = owner;
        request.title = "Brivane Fennrow";
        request.message = "Are you sure you want to change the default preset?";
        // The first flag marks the button that Escape and closing answer with, the second the one
        // that Return presses. Cancel has both here, so a hasty Return changes nothing.
        request.buttons = { { "Cancel", true, true }, { "Change" } };
        return request;
    }
}

TEST_F (RealDialogs, EscapeClosingAndReturnAnswerCancelWhereverItStands)
{
    struct Case
    {
        const char* what;
        std::vector<DialogButton> buttons;
        std::function<void (GuiDriver&, juce::AlertWindow&)> act;
        int expected;
    };
    const std::vector<DialogButton> cancelFirst { { "Cancel", true, true }, { "Change" } };
    // With Cancel at index 2, a fixed 0 for Escape or closing, which the first list would let
    // through, fails. Return must give 0 here for another reason: Yes carries the second flag.
    const std::vector<DialogButton> cancelLast { { "Yes", false, true }, { "No" }, { "Cancel", true } };
    const auto escape = [] (GuiDriver& d, juce::AlertWindow& w) { d.pressKey (w, juce::KeyPress (juce::KeyPress::escapeKey)); };
    const auto enter = [] (GuiDriver& d, juce::AlertWindow& w) { d.pressKey (w, juce::KeyPress (juce::KeyPress::returnKey)); };
    // Goes through the window's peer, the way a click on the title bar's close button arrives, and
    // not through a button of the dialog.
    const auto close = [] (GuiDriver&, juce::AlertWindow& w) { w.getPeer()->handleUserClosingWindow(); };
    const auto clickOn = [] (const char* text)
    {
        return [text] (GuiDriver& d, juce::AlertWindow& w) { d.click (*buttonNamed (w, text)); };
    };

    const Case cases[] {
        { "Escape, Cancel first", cancelFirst, escape, 0 },
        { "closing, Cancel first", cancelFirst, close, 0 },
        { "Return on the first button", cancelFirst, enter, 0 },
        { "clicking Change", cancelFirst, clickOn ("Change"), 1 },
        { "Escape, Cancel last", cancelLast, escape, 2 },
        { "closing, Cancel last", cancelLast, close, 2 },
        { "Return on Yes", cancelLast, enter, 0 },
        { "clicking No", cancelLast, clickOn ("No"), 1 },
    };

    for (const auto& c : cases)
    {
        answer.reset();
        auto request = changeDefaultQuestion (owner.get());
        request.buttons = c.buttons;
        platform::dialogs().show (request, record);
        auto* alert = waitForWindow<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr) << c.what;
        c.act (driver, *alert);
        ASSERT_TRUE (dispatchUntil ([&] { return answer.has_value(); })) << c.what;
        EXPECT_EQ (answer->button, c.expected) << c.what;
        // The next case waits for a modal AlertWindow and could pick up this one if it were still
        // open.
        EXPECT_TRUE (waitForNoModal()) << c.what;
    }
}

TEST_F (RealDialogs, CentredOnTheOwnerWithItsLookAndFeel)
{
    juce::LookAndFeel_V4 look (juce::LookAndFeel_V4::getLightColourScheme());
    owner->setLookAndFeel (&look);
    platform::dialogs().showMessage (owner.get(), platform::DialogIcon::warning, "Brivane Fennrow.", "Unable to save preset.");
    auto* alert = waitForWindow<juce::AlertWindow>();
    ASSERT_NE (alert, nullptr);

    EXPECT_EQ (&alert->getLookAndFeel(), &look);
    const auto centre = alert->getScreenBounds().getCentre(), ownerCentre = owner->getScreenBounds().getCentre();
    // Whole-number centres drop a half: a width of 301 starting at 10 has its centre at 160, not
    // 160.5. One pixel of difference is therefore allowed.
    EXPECT_LE (std::abs (centre.x - ownerCentre.x), 1);
    EXPECT_LE (std::abs (centre.y - ownerCentre.y), 1);

    driver.click (*buttonNamed (*alert, "OK"));
    EXPECT_TRUE (waitForNoModal());
    // The look is a local of this test while the owner lives on until TearDown, so it must be
    // detached before it is destroyed.
    owner->setLookAndFeel (nullptr);
}

TEST_F (RealDialogs, TheOwnerGoingClosesItsDialogsAndDropsTheirAnswers)
{
    int answers = 0;
    platform::dialogs().show (changeDefaultQuestion (owner.get()), [&] (const DialogAnswer&) { ++answers; });
    ASSERT_NE (waitForWindow<juce::AlertWindow>(), nullptr);
    platform::dialogs().showMenu (owner.get(), [] { juce::PopupMenu m; m.addItem (1, "One"); return m; }(),
                                  [&] (int) { ++answers; });
    // Waits until the question is still on the desktop but no longer the modal component: the menu
    // then lies on top, and the owner goes with two dialogs open.
    dispatchUntil ([] { return findOnDesktop<juce::AlertWindow>() != nullptr && currentModal() != findOnDesktop<juce::AlertWindow>(); });

    owner.reset();
    EXPECT_TRUE (waitForNoModal());
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);
    // Gives an answer that was merely delayed the time to arrive; without it the count could be 0
    // just because nothing had been dispatched yet.
    dispatchMessagesFor (50);
    EXPECT_EQ (answers, 0);
}

TEST_F (RealDialogs, FormAnswersWithItsTexts)
{
    platform::DialogRequest request;
    request.kind = DialogKind::form;
    request.owner = owner.get();
    request.title = "New preset";
    // The bank has a list of choices and becomes a combo box, while the preset has none and
    // becomes a text editor. The texts are later read and answered under the first string of each
    // field.
    request.fields = { { "bank_name", "Bank", "Bank 1", true, { "Bank 1", "Bank 2" } },
                       { "preset_name", "Preset", "New Preset" } };
    request.buttons = { { "Cancel", true }, { "Save", false, true } };

    for (const bool save : { true, false })
    {
        answer.reset();
        platform::dialogs().show (request, record);
        auto* alert = waitForWindow<juce::AlertWindow>();
        ASSERT_NE (alert, nullptr);
        ASSERT_NE (alert->getComboBoxComponent ("bank_name"), nullptr);
        EXPECT_TRUE (alert->getComboBoxComponent ("bank_name")->isTextEditable());
        // "My Bank" is not among the choices, which is why the box has to be editable.
        alert->getComboBoxComponent ("bank_name")->setText ("My Bank", juce::dontSendNotification);
        alert->getTextEditor ("preset_name")->setText ("Warm", false);
        driver.pressKey (*alert, juce::KeyPress (save ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        ASSERT_TRUE (dispatchUntil ([&] { return answer.has_value(); }));
        EXPECT_EQ (answer->button, save ? 1 : 0);
        // The texts come with the answer on Cancel too, so a caller must look at the button before
        // using them.
        EXPECT_EQ (answer->texts["bank_name"], "My Bank");
        EXPECT_EQ (answer->texts["preset_name"], "Warm");
    }
}

TEST_F (RealDialogs, FileChoosersFilterAskBeforeReplacingAndCancelOnEscape)
{
    ScopedXdgFolders folders;
    const auto folder = folders.root().getChildFile ("presets");
    folder.createDirectory();
    const auto preset = folder.getChildFile ("a.brv");
    preset.replaceWithText ("<Brivane/>");
    folder.getChildFile ("notes.txt").replaceWithText ("x");

    // Open: only matching files are offered; Escape chooses nothing.
    platform::dialogs().chooseFiles (owner.get(), DialogKind::openFile, "Load Preset", preset, "*.brv",
                                     [this] (const juce::Array<juce::File>& files) { answer = DialogAnswer {}; answer->files = files; });
    auto* chooser = waitForWindow<juce::FileChooserDialogBox>();
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->getName(), "Load Preset");
    auto* browser = findChild<juce::FileBrowserComponent> (*chooser);
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isFileSuitable (preset));
    EXPECT_FALSE (browser->isFileSuitable (folder.getChildFile ("notes.txt")));
    driver.pressKey (*chooser, juce::KeyPress (juce::KeyPress::escapeKey));
    // The callback stores an empty answer before it sets the files, so a cancelled chooser counts
    // as answered, with an empty list, and differs from one still open.
    ASSERT_TRUE (dispatchUntil ([&] { return answer.has_value(); }));
    EXPECT_TRUE (answer->files.isEmpty());

    // Save over an existing file: JUCE's own question first, whose Escape keeps the chooser.
    answer.reset();
    platform::dialogs().chooseFiles (owner.get(), DialogKind::saveFile, "Save Preset", preset, "*.brv", 
                                     [this] (const juce::Array<juce::File>& files) { answer = DialogAnswer {}; answer->files = files; });
    chooser = waitForWindow<juce::FileChooserDialogBox>();
    ASSERT_NE (chooser, nullptr);
    browser = findChild<juce::FileBrowserComponent> (*chooser);
    browser->setFileName ("a.brv");
    driver.click (*buttonNamed (*chooser, "Save"));
    // The question about replacing opens over the chooser, so there are two modal windows and the
    // wait finds the upper one.
    auto* replace = waitForWindow<juce::AlertWindow>();
    ASSERT_NE (replace, nullptr);
    driver.pressKey (*replace, juce::KeyPress (juce::KeyPress::escapeKey));
    // Escape ends just the question: the chooser is modal again and the caller has heard nothing
    // yet, so the same chooser can be used for the second attempt.
    ASSERT_TRUE (dispatchUntil ([&] { return currentModal() == chooser; }));
    EXPECT_FALSE (answer.has_value());

    driver.click (*buttonNamed (*chooser, "Save"));
    replace = waitForWindow<juce::AlertWindow>();
    ASSERT_NE (replace, nullptr);
    driver.click (*buttonNamed (*replace, "Overwrite"));
    ASSERT_TRUE (dispatchUntil ([&] { return answer.has_value(); }));
    EXPECT_EQ (answer->files, juce::Array<juce::File> { preset });
    EXPECT_TRUE (waitForNoModal());
}

TEST_F (RealDialogs, MenusAnswerTheChosenItemOrNothing)
{
    juce::PopupMenu menu;
    menu.addItem (7, "Seven");
    menu.addItem (8, "Eight");

    for (const bool choose : { true, false })
    {
        answer.reset();
        platform::dialogs().showMenu (owner.get(), menu, [this] (int id) { answer = DialogAnswer {}; answer->menuItem = id; });
        juce::Component* menuWindow = nullptr;
        // JUCE keeps the class of its menu window to itself, so whichever component is modal and
        // showing is taken.
        ASSERT_TRUE (dispatchUntil ([&] { menuWindow = currentModal(); return menuWindow != nullptr && menuWindow->isShowing(); }));
        if (choose)
        {
            // The first press highlights Seven and the second moves on to Eight, so Return chooses
            // id 8.
            driver.pressKey (*menuWindow, juce::KeyPress (juce::KeyPress::downKey));
            driver.pressKey (*menuWindow, juce::KeyPress (juce::KeyPress::downKey));
            driver.pressKey (*menuWindow, juce::KeyPress (juce::KeyPress::returnKey));
        }
        else
        {
            driver.pressKey (*menuWindow, juce::KeyPress (juce::KeyPress::escapeKey));
        }
        ASSERT_TRUE (dispatchUntil ([&] { return answer.has_value(); }));
        // JUCE reports 0 for a menu closed without a choice, so 0 cannot serve as the id of an
        // item.
        EXPECT_EQ (answer->menuItem, choose ? 8 : 0);
    }
}

// The double the control tests use.
TEST (ScriptedDialogs, RecordsRequestsAndAnswersWhenTold)
{
    ScriptedDialogs scripted;
    // Constructing the double is enough to put it in the service's place; code that calls
    // platform::dialogs() needs no change.
    EXPECT_EQ (&platform::dialogs(), &scripted);

    // No button has index -2, so the check before dismiss shows that the callback has not run yet.
    int chosen = -2;
    platform::dialogs().ask (nullptr, platform::DialogIcon::none, "Brivane Fennrow", "Are you sure?",
                             { { "Cancel", true, true }, { "Change" } }, [&] (int b) { chosen = b; });
    ASSERT_TRUE (scripted.hasPending());
    EXPECT_EQ (scripted.pending().kind, DialogKind::question);
    EXPECT_EQ (scripted.pending().buttons[1].text, "Change");
    EXPECT_EQ (chosen, -2);
    // Dismissing answers with the button marked as cancel, which is index 0 in this request.
    scripted.dismiss();
    EXPECT_EQ (chosen, 0);

    // Starts with one file, so the list found empty later shows that the callback ran and replaced
    // it.
    juce::Array<juce::File> files { juce::File ("/x") };
    platform::dialogs().chooseFiles (nullptr, DialogKind::saveFile, "Save Preset", juce::File ("/p/a.brv"), "*.brv",
                                     [&] (const juce::Array<juce::File>& f) { files = f; });
    EXPECT_EQ (scripted.last().startFile, juce::File ("/p/a.brv"));
    EXPECT_EQ (scripted.last().patterns, "*.brv");
    scripted.choose ({});
    EXPECT_TRUE (files.isEmpty());
    EXPECT_FALSE (scripted.hasPending());

    juce::PopupMenu sub;
    sub.addItem (10000, "a");
    juce::PopupMenu menu;
    menu.addSubMenu ("Factory.d", sub);
    menu.addItem (4, "Show");
    // An item of a submenu is listed under the submenu's name and a slash, and menuItemId looks it
    // up by the same path.
    EXPECT_EQ (ScriptedDialogs::menuItemTexts (menu), (juce::StringArray { "Factory.d/a", "Show" }));
    EXPECT_EQ (ScriptedDialogs::menuItemId (menu, "Factory.d/a"), 10000);
}

TEST (ScriptedDialogs, AnAnswerAfterTheOwnerHasGoneIsDropped)
{
    ScriptedDialogs scripted;
    int answers = 0;
    {
        juce::Component owner;
        platform::dialogs().showMessage (&owner, platform::DialogIcon::information, "t", "m", [&] { ++answers; });
    }
    // The press itself succeeds, as the request is still pending after its owner was destroyed at
    // the end of the block; what is dropped is the answer.
    EXPECT_TRUE (scripted.press ("OK"));
    EXPECT_EQ (answers, 0);

    // A null owner means that there was none from the start, not one that has gone, so this answer
    // is delivered.
    platform::dialogs().showMessage (nullptr, platform::DialogIcon::information, "t", "m", [&] { ++answers; });
    scripted.press ("OK");
    EXPECT_EQ (answers, 1);
}

TEST (ScriptedDialogs, PutsTheRealServiceBackWhenItGoes)
{
    auto* real = &platform::dialogs();
    {
        ScriptedDialogs outer;
        {
            ScriptedDialogs inner;
            EXPECT_EQ (&platform::dialogs(), &inner);
        }
        // The inner double must put back the service it found, the outer double, and not the real
        // one. That works because the two are destroyed in the reverse order of their
        // construction.
        EXPECT_EQ (&platform::dialogs(), &outer);
    }
    EXPECT_EQ (&platform::dialogs(), real);
}
