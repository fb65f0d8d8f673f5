#include "EditorHarness.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>
#include <support/WalkProbe.h>

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

using namespace revalo::test;

namespace
{
    class RevaloPresetBar : public EditorFixture
    {
    };

    struct PressListener : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };
}

// The product bar's own layout at its design size: its buttons have no images here, so
// they keep their places at no size.
TEST_F (RevaloPresetBar, TheBarPlacesItsNameAndButtons)
{
    BrivaneRevaloPresetMenuComponent bar (*processor->presetModel);
    bar.setSize (329, 41);

    EXPECT_EQ (bar.nameLabel.getBounds(), juce::Rectangle<int> (71, 8, 220, 29));
    EXPECT_FLOAT_EQ (bar.nameLabel.getFont().getHeight(), 16.45f);
    const struct { juce::QVTImageButton* button; juce::Rectangle<int> bounds; } places[] {
        { bar.loadButton.get(), { 0, 9, 0, 0 } },
        { bar.saveButton.get(), { 40, 9, 0, 0 } },
        { bar.previousButton.get(), { 294, 11, 0, 0 } },
        { bar.nextButton.get(), { 294, 25, 0, 0 } },
    };
    for (const auto& place : places)
    {
        EXPECT_EQ (place.button->getParentComponent(), &bar);
        EXPECT_EQ (place.button->getBounds(), place.bounds) << place.button->getName();
    }
}

// In the editor the bar lies to the right of the view at every size, out of the window,
// and takes no press from it; it still follows the preset model.
TEST_F (RevaloPresetBar, TheBarLiesBesideTheViewAtEverySizeAndFollowsTheModel)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = open();
    brivane::test::TestWindow window (*editor);
    auto& bar = editor->productPresetMenu;
    EXPECT_EQ (bar.getParentComponent(), &editor->mainContainer.viewContainer);

    PressListener view;
    editor->mainView.addMouseListener (&view, true);
    brivane::test::GuiDriver mouse;
    for (const int id : { 2, 1, 3, 2 })
    {
        editor->guiSizeComboBox.setSelectedId (id, juce::sendNotificationSync);
        brivane::test::dispatchPendingMessages();
        EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (971, 0, 329, 41)) << id;
        EXPECT_TRUE (bar.isVisible());

        const auto before = view.presses;
        mouse.click (*editor, { 500.0f, 300.0f });
        EXPECT_EQ (view.presses, before + 1) << id;
    }
    editor->mainView.removeMouseListener (&view);

    EXPECT_EQ (bar.nameLabel.getText(), "Default");
    const auto preset = processor->presetModel->getPresetFolder().getChildFile ("User/Warm." + processor->presetModel->extension);
    ASSERT_TRUE (preset.getParentDirectory().createDirectory());
    ASSERT_TRUE (processor->getPresetXml()->writeTo (preset));
    processor->presetModel->loadPreset (preset.getFullPathName(), false);
    EXPECT_EQ (bar.nameLabel.getText(), "Warm");
}

// Nothing of the bar is seen, so the Tab key never takes the focus there: from the view, Tab
// and Shift-Tab go round the editor's focusable components without reaching the bar.
TEST_F (RevaloPresetBar, TabNeverTakesTheFocusIntoTheUnseenBar)
{
    BRIVANE_REQUIRE_DISPLAY();
    auto editor = open();
    brivane::test::TestWindow window (*editor);
    auto& bar = editor->productPresetMenu;
    brivane::test::GuiDriver keys;

    for (const auto modifiers : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier) })
    {
        editor->mainView.grabKeyboardFocus();
        ASSERT_TRUE (editor->mainView.hasKeyboardFocus (false));

        std::set<juce::Component*> reached;
        for (int i = 0; i < 100; ++i) // more presses than the editor has components that take the focus
        {
            keys.pressKey (*editor, juce::KeyPress (juce::KeyPress::tabKey, modifiers, 0));
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_NE (focused, nullptr);
            reached.insert (focused);
            EXPECT_FALSE (focused == &bar || bar.isParentOf (focused))
                << "reached " << typeid (*focused).name() << " at " << focused->getBounds().toString();
        }
        EXPECT_GT (reached.size(), 1u); // the key does move the focus
    }
}

// Closing the editor while both bars read a preset tree (the framework bar and this one each
// read it on a worker of their own): each reading ends where it is held, among the folders
// of a bank, and nothing below the preset folder is read once the editor has gone.
TEST_F (RevaloPresetBar, ClosingTheEditorEndsBothBarsReadingsWhereTheyAre)
{
    auto& model = *processor->presetModel;
    const auto content = processor->getPresetXml()->toString();
    const auto preset = [&] (const juce::String& relative)
    {
        const auto file = model.getPresetFolder().getChildFile (relative + "." + model.extension);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && out.writeText (content, false, false, nullptr));
    };
    preset ("Factory/F1");
    for (const auto* bank : { "Bank A", "Bank B" })
    {
        for (int i = 1; i <= 20; ++i)
            for (const auto* name : { "a", "b", "c" })
                preset (juce::String ("User/") + bank + "/F" + juce::String (i).paddedLeft ('0', 2) + "/" + name);
        for (int i = 1; i <= 20; ++i)
            preset (juce::String ("User/") + bank + "/p" + juce::String (i));
    }

    brivane::test::WalkProbe probe;
    brivane::test::WalkProbe::holdAt = "F01";
    brivane::test::WalkProbe::hold = true;
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (brivane::test::dispatchUntil ([] { return brivane::test::WalkProbe::holding == 2; }));

    brivane::test::TreeReads reads (model.getPresetFolder());
    ASSERT_TRUE (reads.watching());
    editor.reset();
    EXPECT_EQ (reads.foldersListed(), 0);
    EXPECT_EQ (reads.filesOpened(), 0);
}
