/*
 * Checks that the GUI test kit's simulated input, windows, snapshots and screen watcher behave as
 * the control tests need. Recorder turns its mouse and key callbacks into short strings in one
 * log, so a test can compare order, modifiers and click counts with a single expected line.
 * GuiDriver sends the input to components held by a TestWindow, and the message loop is run
 * wherever an effect may come late. The snapshot test renders its component directly, with no
 * window and no display check.
 */
#include <support/GuiTestKit.h>
#include <support/MessageDispatch.h>

#include <gtest/gtest.h>

using namespace brivane::test;

// The GUI test kit's mouse and keyboard must reach components as real input does, or the
// control tests built on them prove nothing.
namespace
{
    // Drag and wheel callbacks go to fields instead of the log, so the expected log does not
    // depend on how many steps the driver splits a gesture into.
    class Recorder : public juce::Component
    {
    public:
        // Without the focus wish, grabKeyboardFocus() on this component would do nothing.
        Recorder() { setSize (200, 100); setWantsKeyboardFocus (true); }

        void mouseEnter (const juce::MouseEvent&) override { log.add ("enter"); }
        void mouseExit (const juce::MouseEvent&) override  { log.add ("exit"); }
        void mouseDown (const juce::MouseEvent& e) override
        {
            // The parts come in a fixed order: shift, alt, right, then the click count. A shift
            // click gives "down+shift 1" and the second press of a double click "down 2".
            log.add (juce::String ("down") + (e.mods.isShiftDown() ? "+shift" : "") + (e.mods.isAltDown() ? "+alt" : "")
                     + (e.mods.isRightButtonDown() ? "+right" : "") + " " + juce::String (e.getNumberOfClicks()));
        }
        void mouseDrag (const juce::MouseEvent& e) override { lastDrag = e.getOffsetFromDragStart(); }
        void mouseUp (const juce::MouseEvent&) override { log.add ("up"); }
        void mouseDoubleClick (const juce::MouseEvent&) override { log.add ("double"); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { wheel += w.deltaY; }
        // Returning true consumes the key, so JUCE does not offer it to the parent components.
        bool keyPressed (const juce::KeyPress& k) override { log.add ("key " + k.getTextDescription()); return true; }

        juce::StringArray log;
        juce::Point<int> lastDrag;
        float wheel = 0.0f;
    };

    // Attached to a parent with nested events on, it hears presses on the children too;
    // eventComponent is then the child that was pressed, not the parent.
    struct ListenerLog : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent& e) override { downs.add (e.eventComponent->getName()); }
        juce::StringArray downs;
    };
}

TEST (GuiDriver, MouseAndKeysActAsRealInput)
{
    BRIVANE_REQUIRE_DISPLAY();
    juce::Component parent;
    parent.setSize (300, 200);
    Recorder recorder;
    recorder.setName ("recorder");
    parent.addAndMakeVisible (recorder);
    recorder.setTopLeftPosition (50, 50);
    ListenerLog listener;
    parent.addMouseListener (&listener, true);
    TestWindow window (parent);
    GuiDriver driver;

    driver.move (recorder, { 10, 10 });
    EXPECT_TRUE (recorder.isMouseOver());
    driver.click (recorder, { 20, 20 }, juce::ModifierKeys::shiftModifier);
    driver.click (recorder, { 20, 20 }, juce::ModifierKeys::altModifier);
    driver.doubleClick (recorder, { 30, 30 });
    driver.rightClick (recorder, { 30, 30 });
    driver.drag (recorder, { 10, 10 }, { 106, 10 });
    driver.wheel (recorder, { 30, 30 }, 0.5f);
    recorder.grabKeyboardFocus();
    // The window system may grant focus later, so the loop runs until it arrives or 1000 ms have
    // passed.
    dispatchUntil ([&] { return recorder.hasKeyboardFocus (false); }, 1000);
    driver.pressKey (recorder, juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'));
    driver.leave();

    // One "enter" and one "exit" frame the whole run, since the pointer stays inside between
    // actions. The right click counts as 1 although it follows a double click on the same spot.
    EXPECT_EQ (recorder.log.joinIntoString (", "),
               "enter, down+shift 1, up, down+alt 1, up, down 1, up, down 2, up, double, down+right 1, up, down 1, up, "
               "key ctrl + A, exit");
    // The last drag event carries the full offset from the press: 106 - 10 = 96.
    EXPECT_EQ (recorder.lastDrag, juce::Point<int> (96, 0));
    EXPECT_FLOAT_EQ (recorder.wheel, 0.5f);
    EXPECT_FALSE (recorder.isMouseOver());
    // One press each for the shift, alt and right clicks and the drag, and two for the double
    // click, make 6.
    EXPECT_EQ (listener.downs.size(), 6);
    // The parent keeps a plain pointer, and the listener, declared after it, is destroyed first.
    parent.removeMouseListener (&listener);
}

// The same click on the window behind is made during and after the modal state, so its arrival the
// second time shows that the modal state, not the position, stopped the first.
TEST (GuiDriver, AModalComponentBlocksClicksElsewhere)
{
    BRIVANE_REQUIRE_DISPLAY();
    Recorder behind, modal;
    TestWindow first (behind, { 40, 40 });
    TestWindow second (modal, { 400, 40 });
    GuiDriver driver;

    modal.enterModalState (false);
    driver.click (behind, { 10, 10 });
    EXPECT_FALSE (behind.log.contains ("down 1"));
    driver.click (modal, { 10, 10 });
    EXPECT_TRUE (modal.log.contains ("down 1"));
    modal.exitModalState (0);
    // JUCE finishes ending a modal state in a posted message, which must run before the next
    // click.
    dispatchPendingMessages();
    driver.click (behind, { 10, 10 });
    EXPECT_TRUE (behind.log.contains ("down 1")) << behind.log.joinIntoString (", ");
}

// A window that opened or closed under the pointer would get, or hand to the window beneath,
// an enter that no test made, at a moment the scheduler picks (a hover look, a tooltip).
TEST (GuiTestKit, WindowsOpenAndCloseWithThePointerOutside)
{
    BRIVANE_REQUIRE_DISPLAY();
    Recorder below, above;
    TestWindow first (below);
    GuiDriver driver;
    driver.move (below, { 100, 50 });
    ASSERT_EQ (below.log, juce::StringArray ("enter"));

    {
        TestWindow second (above); // opens over the first, where the pointer lies
        // An unwanted enter would come late, so the loop runs for a while before its absence is
        // checked.
        dispatchMessagesFor (150);
        EXPECT_EQ (below.log.joinIntoString (", "), "enter, exit");
        EXPECT_TRUE (above.log.isEmpty()) << above.log.joinIntoString (", ");

        driver.move (above, { 100, 50 });
        ASSERT_EQ (above.log, juce::StringArray ("enter"));
    }
    dispatchMessagesFor (150);
    // The first window lies under the pointer's last position again, yet its log must not gain a
    // second enter.
    EXPECT_EQ (below.log.joinIntoString (", "), "enter, exit");
    EXPECT_EQ (above.log.joinIntoString (", "), "enter, exit");
    EXPECT_FALSE (below.isMouseOver());
}

TEST (GuiTestKit, SnapshotsAndPixels)
{
    struct Box : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::red);
            g.fillRect (10, 10, 20, 5);
        }
    } box;
    box.setSize (40, 30);

    const auto image = snapshot (box, 2.0f);
    EXPECT_EQ (image.getWidth(), 80);
    EXPECT_EQ (image.getHeight(), 60);
    // At scale 2 the 20 by 5 rectangle covers 40 by 10 pixels, and its corner moves from (10, 10)
    // to (20, 20), the area averaged next.
    EXPECT_EQ (countPixels (image, [] (juce::Colour c) { return sameColour (c, juce::Colours::red); }), 40 * 10);
    EXPECT_TRUE (sameColour (averageColour (image, { 20, 20, 40, 10 }), juce::Colours::red));
    EXPECT_TRUE (sameColour (image.getPixelAt (0, 0), juce::Colours::white));
}

// A window counts as drawn only once something in it is not black: a window shown but not
// yet painted, over a blackened screen, is not.
TEST (GuiTestKit, ScreenWatcherWaitsForTheFirstDrawing)
{
    BRIVANE_REQUIRE_DISPLAY();
    struct Late : juce::Component
    {
        // Until ready is set, even a finished paint is black and looks the same as the blackened
        // screen.
        void paint (juce::Graphics& g) override { g.fillAll (ready ? juce::Colours::orange : juce::Colours::black); }
        bool ready = false;
    } late;
    late.setSize (300, 200);

    ScreenWatcher screen;
    screen.blacken();
    TestWindow window (late);
    dispatchMessagesFor (100);
    // This wait is expected to run out, so it is short; the later one ends at the first drawing
    // and can afford a long limit.
    EXPECT_FALSE (screen.waitUntilDrawn (late.getScreenBounds(), 300));

    late.ready = true;
    // Setting the flag alone invalidates nothing; the repaint makes the new colour reach the
    // screen.
    late.repaint();
    EXPECT_TRUE (screen.waitUntilDrawn (late.getScreenBounds(), 5000));
}
