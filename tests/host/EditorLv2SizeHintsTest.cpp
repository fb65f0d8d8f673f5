#include "PluginHost.h"

#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <optional>

using namespace brivane::test;

// An LV2 editor is a window in the host's window. A host embedding it through suil sizes its
// own window by the editor window's size hints: the natural size from the base size (without
// one, the size the editor opened at, for good) and the least size from the minimum size.
// JUCE rewrites a window's hints whenever it writes its bounds: at the first paint, when it
// makes a back buffer anew after three seconds without painting, at each resize. The hints
// must say the editor's size through all of it, whenever one looks.
namespace
{
    struct Hints
    {
        long flags = 0;
        juce::Rectangle<int> size, base, minimum, maximum;
    };

    std::optional<Hints> hintsOf (Display* display, Window window)
    {
        XSizeHints raw {};
        long supplied = 0;
        if (XGetWMNormalHints (display, window, &raw, &supplied) == 0)
            return {};
        Hints hints;
        hints.flags = raw.flags;
        hints.size = { raw.width, raw.height };
        hints.base = { raw.base_width, raw.base_height };
        hints.minimum = { raw.min_width, raw.min_height };
        hints.maximum = { raw.max_width, raw.max_height };
        return hints;
    }

    // The deepest window under `top` whose hints say it has the given size: the plug-in's own
    // window, inside whatever the host put around it.
    std::optional<Window> findSizedWindow (Display* display, Window top, juce::Rectangle<int> size)
    {
        std::optional<Window> found;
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

        const auto hints = hintsOf (display, top);
        if (hints && (hints->flags & USSize) != 0 && hints->size == size)
            return top;
        return {};
    }

    class Lv2EditorSizeHints : public HostedPluginTest
    {
    protected:
        void SetUp() override { BRIVANE_REQUIRE_DISPLAY(); }

        // The plug-in's window of the editor's present size, once its hints say that size.
        std::optional<Window> sizedWindow (juce::Component& editor, Window top)
        {
            std::optional<Window> window;
            dispatchUntil ([&]
            {
                XSync (display.get(), False);
                window = findSizedWindow (display.get(), top, editor.getLocalBounds());
                return window.has_value();
            });
            return window;
        }

        // Each write of the window's hints since the last look (its property events), and the
        // hints as they stand now: each must say the editor's size as base and minimum.
        void expectSizeHints (Window window, juce::Rectangle<int> size, const char* when)
        {
            XSync (display.get(), False);
            XEvent event;
            while (XCheckTypedWindowEvent (display.get(), window, PropertyNotify, &event))
                if (event.xproperty.atom == XA_WM_NORMAL_HINTS)
                    ++writes;

            const auto hints = hintsOf (display.get(), window);
            ASSERT_TRUE (hints.has_value()) << when;
            ASSERT_NE (hints->flags & PBaseSize, 0) << when << ": flags " << hints->flags;
            ASSERT_NE (hints->flags & PMinSize, 0) << when << ": flags " << hints->flags;
            EXPECT_EQ (hints->base, size) << when;
            EXPECT_EQ (hints->minimum, size) << when;
            if ((hints->flags & PMaxSize) != 0)
                EXPECT_EQ (hints->maximum, size) << when;
        }

        const std::unique_ptr<Display, int (*) (Display*)> display { XOpenDisplay (nullptr), XCloseDisplay };
        int writes = 0;
    };
}

TEST_P (Lv2EditorSizeHints, TheEditorWindowSaysItsSizeAsBaseAndMinimumAsItPaintsAndResizes)
{
    ASSERT_NE (display, nullptr);
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    instance->setRateAndBufferSizeDetails (44100.0, 512);
    instance->prepareToPlay (44100.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        ScreenWatcher screen;
        screen.blacken();
        TestWindow window (*editor);
        ASSERT_NE (window.peer(), nullptr);
        const auto top = (Window) window.peer()->getNativeHandle();

        const auto size = editor->getLocalBounds();
        const auto plugin = sizedWindow (*editor, top);
        ASSERT_TRUE (plugin.has_value()) << "no window of " << size.toString() << " under the editor";
        XSelectInput (display.get(), *plugin, PropertyChangeMask);

        // Painted: the first paint makes the back buffer and writes the window's bounds.
        ASSERT_TRUE (screen.waitUntilDrawn (window.window().getScreenBounds()));
        expectSizeHints (*plugin, size, "after the first paint");

        // Painted again after three seconds without painting, when the back buffer has gone.
        dispatchMessagesFor (4500);
        XClearArea (display.get(), *plugin, 0, 0, 0, 0, True);
        XFlush (display.get());
        dispatchMessagesFor (500);
        expectSizeHints (*plugin, size, "after a paint without a back buffer");

        // A resize the editor makes: to the scale the host gives it, as the host asks.
        editor->setScaleFactor (1.25f);
        ASSERT_TRUE (dispatchUntil ([&] { return editor->getLocalBounds() != size; }))
            << "the editor kept " << size.toString() << " at a scale of 1.25";
        const auto scaled = sizedWindow (*editor, top);
        ASSERT_TRUE (scaled.has_value()) << "no window of " << editor->getLocalBounds().toString() << " under the editor";
        XSelectInput (display.get(), *scaled, PropertyChangeMask);
        XClearArea (display.get(), *scaled, 0, 0, 0, 0, True);
        XFlush (display.get());
        dispatchMessagesFor (500);
        expectSizeHints (*scaled, editor->getLocalBounds(), "after a resize");

        // JUCE wrote the hints again at least once (the first paint) after the test began to look.
        EXPECT_GT (writes, 0);
    }
    editor.reset();
    dispatchPendingMessages();
    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Built, Lv2EditorSizeHints, ::testing::ValuesIn (builtLv2Binaries()), binaryTestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST (Lv2EditorSizeHints);
