/*
 * Drives the real alert box that guards changing the default preset, using keys, a click and a
 * window close. Each test opens the box through the preset menu, answers it, waits for it to leave
 * the desktop and then reads the stored preference. Opening and closing both need the message loop
 * to run, so the helpers dispatch messages until the state they wait for is reached.
 */
#include "ControlsTestSupport.h"

#include <support/TestFolders.h>

#include <gtest/gtest.h>

namespace brivane::test
{
namespace
{
    // The "Set Current Preset As Default" box as the real dialogs service shows it.
    class DefaultPresetBox : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            BRIVANE_REQUIRE_DISPLAY();
            core.presets().loadPreset (core.writePreset ("User/Mine.brv"));
            toolbar.setBounds (0, 0, 1204, 80);
            window = std::make_unique<TestWindow> (toolbar);
            // The first listing is handed over on the message thread; landing between the
            // choice below and its delivery, it would clear the choice first.
            ASSERT_TRUE (dispatchUntil ([this] { return ! toolbar.walkPending(); }));
        }

        void TearDown() override
        {
            // A test that stopped early may leave its box open. Ending it and running the loop
            // delivers the answer while the toolbar and core still exist.
            if (auto* box = findOnDesktop<juce::AlertWindow>())
                box->exitModalState (0);
            dispatchPendingMessages();
        }

        juce::AlertWindow* openBox()
        {
            toolbar.presetMenu.setSelectedId (PresetManagerToolbar::setDefaultId); // as the list's choice does
            juce::AlertWindow* box = nullptr;
            // The predicate stores what it finds in box, so after a timeout the result is null if
            // no box ever appeared.
            EXPECT_TRUE (dispatchUntil ([&box] { return (box = findOnDesktop<juce::AlertWindow>()) != nullptr && box->isShowing(); }));
            return box;
        }

        bool boxClosed()
        {
            return dispatchUntil ([] { return findOnDesktop<juce::AlertWindow>() == nullptr; });
        }

        // "none" is the fallback for an unset preference, so reading it back shows that nothing
        // was stored.
        juce::String defaultPreset() { return core.core.getPreferenceManager().getPreference ("DefaultPreset", "none"); }

        // Declared before the core, so the redirected folders are in place when it is built and
        // outlast it.
        ScopedXdgFolders folders;
        TestCore core;
        PresetManagerToolbar toolbar { core.pluginCore() };
        std::unique_ptr<TestWindow> window;
        GuiDriver input;
    };

    TEST_F (DefaultPresetBox, EscapeReturnAndClosingAnswerCancel)
    {
        // All three ways share one toolbar, so the later passes also show that the command works
        // again after a cancel.
        for (int way = 0; way < 3; ++way)
        {
            auto* box = openBox();
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box->getName(), "Brivane Testrow");
            if (way == 0)
                input.pressKey (*box, juce::KeyPress (juce::KeyPress::escapeKey));
            else if (way == 1)
                input.pressKey (*box, juce::KeyPress (juce::KeyPress::returnKey));
            else
                box->getPeer()->handleUserClosingWindow();

            EXPECT_TRUE (boxClosed()) << way;
            EXPECT_EQ (defaultPreset(), "none") << way;
        }
    }

    TEST_F (DefaultPresetBox, ChangeMakesTheCurrentPresetTheDefault)
    {
        auto* box = openBox();
        ASSERT_NE (box, nullptr);
        auto* change = findChild<juce::TextButton> (*box, [] (juce::TextButton& b) { return b.getButtonText() == "Change"; });
        ASSERT_NE (change, nullptr);
        input.click (*change);
        EXPECT_TRUE (boxClosed());
        EXPECT_EQ (defaultPreset(), core.presets().getPresetPath());
    }
}
}
