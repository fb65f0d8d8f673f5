#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What editor and control tests need beyond the message loop (MessageDispatch.h):
// windows, a mouse and keyboard that act through the window's peer as real input does,
// and pictures.
//
// Paint offscreen where a picture is all a test needs (`snapshot`); a native window needs
// a display (Xvfb under tools/test.sh): start such a test with BRIVANE_REQUIRE_DISPLAY().
namespace brivane::test
{
    bool displayAvailable();

    // True when the CI variable is set (tools/test.sh sets it): then a test that needs a
    // display fails without one instead of skipping.
    bool runningInCi();

    // Places a component in a native window of its own, as a host places an editor: the
    // window follows the component's size. Removes the window when it goes. The window opens
    // and closes with the X pointer outside it (moved to a free corner of the screen if it
    // lay there), so no window gets an enter that a test did not make.
    class TestWindow
    {
    public:
        explicit TestWindow (juce::Component& content, juce::Point<int> screenPosition = { 40, 40 });
        ~TestWindow();

        TestWindow (const TestWindow&) = delete;
        TestWindow& operator= (const TestWindow&) = delete;

        juce::Component& window();
        juce::ComponentPeer* peer() const;

    private:
        class Holder;
        std::unique_ptr<Holder> holder;
    };

    // What another X client draws, such as a plug-in's editor painted by its own copy of
    // JUCE from a thread of its own, is not seen by the test's JUCE: this looks at the screen.
    class ScreenWatcher
    {
    public:
        ScreenWatcher();
        ~ScreenWatcher();

        ScreenWatcher (const ScreenWatcher&) = delete;
        ScreenWatcher& operator= (const ScreenWatcher&) = delete;

        // Paints the screen black where no window covers it. A window opened next shows
        // black until something draws into it: TestWindow's own background is black too.
        void blacken();

        // Moves the pointer of the shared display to a corner of the screen that no test
        // window covers, so that windows opened next get no mouse events from where an
        // earlier test left it.
        void parkPointer();

        // Runs the message loop until some pixel of the area is not black, then until the
        // drawing has settled; false when nothing was drawn in time.
        bool waitUntilDrawn (juce::Rectangle<int> screenArea, int timeoutMs = 10000);

    private:
        void* connection;
    };

    // A mouse and a keyboard. Events go to the window's peer (ComponentPeer::handleMouseEvent,
    // handleMouseWheel, handleKeyPress), so enter and exit, mouse listeners, modifiers,
    // double clicks and modal blocking behave as with real input. While no button is held
    // the X pointer is moved along as well, so JUCE's own look at where the mouse is
    // (hover states, isMouseOver) agrees. Points are in the target component's own
    // coordinates; the component must be showing in a window.
    class GuiDriver
    {
    public:
        GuiDriver();
        ~GuiDriver();

        void move (juce::Component&, juce::Point<float>, juce::ModifierKeys keys = {});
        void press (juce::Component&, juce::Point<float>, juce::ModifierKeys keys = {},
                    juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
        void dragTo (juce::Component&, juce::Point<float>, juce::ModifierKeys keys = {});
        void release (juce::Component&, juce::Point<float>, juce::ModifierKeys keys = {});

        // Press, `steps` moves along the line and release, with the keys held throughout.
        void drag (juce::Component&, juce::Point<float> from, juce::Point<float> to,
                   juce::ModifierKeys keys = {}, int steps = 8);

        // A click comes long enough after any earlier one not to be part of a double click.
        void click (juce::Component&, juce::ModifierKeys keys = {});
        void click (juce::Component&, juce::Point<float>, juce::ModifierKeys keys = {},
                    juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier);
        void doubleClick (juce::Component&, juce::Point<float>, juce::ModifierKeys keys = {});
        void rightClick (juce::Component& c, juce::Point<float> p) { click (c, p, {}, juce::ModifierKeys::rightButtonModifier); }

        void wheel (juce::Component&, juce::Point<float>, float deltaY, juce::ModifierKeys keys = {});

        // Moves the mouse out of every window (the components under it get their exit).
        void leave();

        // Sends a key to the window of the component; JUCE gives it to the focused
        // component (or the modal one). Returns whether something used it.
        bool pressKey (juce::Component&, const juce::KeyPress&);

        // Lets time pass for the mouse's clock (double-click and long-press timing) only.
        void pause (int milliseconds) { clock += milliseconds; }

    private:
        void send (juce::Component&, juce::Point<float>, juce::ModifierKeys mods);
        void movePointer (juce::Component&, juce::Point<float>);
        juce::int64 tick();

        juce::int64 clock;
        juce::ModifierKeys::Flags held = juce::ModifierKeys::noModifiers;
        juce::ComponentPeer* lastPeer = nullptr;
    };

    // The topmost modal component, or a window of that type on the desktop; nullptr if none.
    juce::Component* currentModal();
    template <typename Type>
    Type* findOnDesktop()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = dynamic_cast<Type*> (desktop.getComponent (i)))
                return c;
        return nullptr;
    }

    // The first child, at any depth, of that type that satisfies the predicate.
    template <typename Type>
    Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& predicate = {})
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child))
                if (! predicate || predicate (*typed))
                    return typed;
            if (auto* found = findChild<Type> (*child, predicate))
                return found;
        }
        return nullptr;
    }

    // The component painted offscreen with its children, at `scale` pixels per unit.
    juce::Image snapshot (juce::Component&, float scale = 1.0f);

    bool writePng (const juce::Image&, const juce::File&);

    // True when each channel differs by at most `tolerance`.
    bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 0);

    // Pixels of the area (the whole image when empty) for which `test` holds.
    int countPixels (const juce::Image&, const std::function<bool (juce::Colour)>& test, juce::Rectangle<int> area = {});

    // The mean colour of an area.
    juce::Colour averageColour (const juce::Image&, juce::Rectangle<int> area);

    // Where snapshot PNGs go: "<build>/snapshots".
    juce::File snapshotFolder();

    // Counts the repaints a component asks for, window or not: installed as the component's
    // cached image (setCachedComponentImage, which repaints once), it is told of each one.
    struct RepaintCounter : juce::CachedComponentImage
    {
        explicit RepaintCounter (int& counter) : count (counter) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}
        int& count;
    };
}

// Starts a test that needs a native window: without a display it fails when CI is set
// and is skipped otherwise.
#define BRIVANE_REQUIRE_DISPLAY()                                                       \
    do                                                                                  \
    {                                                                                   \
        if (! ::brivane::test::displayAvailable())                                      \
        {                                                                               \
            if (::brivane::test::runningInCi())                                         \
                FAIL() << "this test needs a display (run it under xvfb-run)";          \
            GTEST_SKIP() << "no display";                                               \
        }                                                                               \
    } while (false)
