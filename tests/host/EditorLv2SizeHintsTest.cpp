#include "PluginHost.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace brivane::test;

// An LV2 editor is a window in the host's window. A host embedding it through suil sizes its
// own window by the editor window's size hints: the natural size from the base size (without
// one, the size the editor opened at, for good) and the least size from the minimum size.
namespace
{
    struct Hints
    {
        long flags = 0;
        juce::Rectangle<int> size, base, minimum, maximum;
    };

    // The size hints of the deepest window under `top` that says its size (USSize) and has
    // the given size: the plug-in's own window, inside whatever the host put around it.
    std::optional<Hints> findSizedWindow (Display* display, Window top, juce::Rectangle<int> size)
    {
        std::optional<Hints> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, top, &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
                if (auto inner = findSizedWindow (display, children[i], size))
                    found = inner;
            if (children != nullptr)
                XFree (children);
        }
        if (found)
            return found;

        XSizeHints raw {};
        long supplied = 0;
        if (XGetWMNormalHints (display, top, &raw, &supplied) == 0 || (raw.flags & USSize) == 0)
            return {};
        Hints hints;
        hints.flags = raw.flags;
        hints.size = { raw.width, raw.height };
        hints.base = { raw.base_width, raw.base_height };
        hints.minimum = { raw.min_width, raw.min_height };
        hints.maximum = { raw.max_width, raw.max_height };
        if (hints.size != size)
            return {};
        return hints;
    }

    class Lv2EditorSizeHints : public HostedPluginTest
    {
    protected:
        void SetUp() override { BRIVANE_REQUIRE_DISPLAY(); }
    };
}

TEST_P (Lv2EditorSizeHints, TheEditorWindowSaysItsSizeAsBaseAndMinimum)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->setRateAndBufferSizeDetails (44100.0, 512);
    instance->prepareToPlay (44100.0, 512);

    const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
    ASSERT_NE (display, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        TestWindow window (*editor);
        ASSERT_NE (window.peer(), nullptr);
        const auto top = (Window) window.peer()->getNativeHandle();

        std::optional<Hints> hints;
        juce::Rectangle<int> size;
        dispatchUntil ([&]
        {
            XSync (display.get(), False);
            size = editor->getLocalBounds();
            hints = findSizedWindow (display.get(), top, size);
            return hints.has_value() && (hints->flags & PBaseSize) != 0;
        }, 5000);

        ASSERT_TRUE (hints.has_value()) << "no window of " << size.toString() << " under the editor";
        ASSERT_NE (hints->flags & PBaseSize, 0) << "flags " << hints->flags;
        ASSERT_NE (hints->flags & PMinSize, 0) << "flags " << hints->flags;
        EXPECT_EQ (hints->base, size);
        EXPECT_EQ (hints->minimum, size);
        if ((hints->flags & PMaxSize) != 0)
            EXPECT_EQ (hints->maximum, size);
    }
    editor.reset();
    dispatchPendingMessages();
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, Lv2EditorSizeHints, ::testing::ValuesIn (builtLv2Binaries()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (Lv2EditorSizeHints);
