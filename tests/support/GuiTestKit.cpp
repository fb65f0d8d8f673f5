#include "GuiTestKit.h"

#include "MessageDispatch.h"

#include <cstdlib>

// In a file of its own: Xlib's macros clash with JUCE's names.
namespace brivane::test::xpointer
{
    void* open();
    void close (void* connection);
    // Moves the X pointer; false when it was there already.
    bool moveTo (void* connection, int x, int y);
    // Where the pointer is; false when the server could not say.
    bool position (void* connection, int& x, int& y);
    void screenSize (void* connection, int& width, int& height);
    // Paints the root window black, where no window covers it.
    void blackenScreen (void* connection);
    // Reads an area of the screen: how many pixels of a grid over it are not black (-1
    // when none could be read) and a hash of them.
    long long readScreen (void* connection, int x, int y, int width, int height, unsigned long long& hash);
}

namespace brivane::test
{
bool displayAvailable()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

bool runningInCi()
{
    const char* ci = std::getenv ("CI");
    return ci != nullptr && *ci != 0 && juce::String (ci) != "0" && juce::String (ci).equalsIgnoreCase ("false") == false;
}

//==============================================================================
namespace
{
    // The kit's own X connection for placing the pointer, one for the process: test windows
    // open and close by the hundred.
    void* pointerConnection()
    {
        static const std::unique_ptr<void, void (*) (void*)> connection (xpointer::open(), xpointer::close);
        return connection.get();
    }

    bool anyWindowContains (juce::Point<int> screenPoint)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isVisible() && c->getScreenBounds().contains (screenPoint))
                return true;
        return false;
    }

    // A corner of the screen that neither `area` nor any of the test's windows covers. The
    // top-left first: windows open some way from it and grow to the right and down, and on a
    // small screen (xvfb-run's own is 640 x 480) an editor covers the bottom-right.
    juce::Point<int> freeSpot (void* connection, juce::Rectangle<int> area)
    {
        int width = 1, height = 1;
        xpointer::screenSize (connection, width, height);
        const juce::Point<int> corners[] { { 0, 0 }, { width - 1, height - 1 }, { width - 1, 0 }, { 0, height - 1 } };
        for (const auto corner : corners)
            if (! area.contains (corner) && ! anyWindowContains (corner))
                return corner;
        return corners[0];
    }

    // Whether JUCE has delivered a mouse event to any component since it was made.
    struct MouseEventWatch : private juce::MouseListener
    {
        MouseEventWatch() { juce::Desktop::getInstance().addGlobalMouseListener (this); }
        ~MouseEventWatch() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

        bool seen = false;

    private:
        void mouseMove (const juce::MouseEvent&) override  { seen = true; }
        void mouseEnter (const juce::MouseEvent&) override { seen = true; }
        void mouseExit (const juce::MouseEvent&) override  { seen = true; }
        void mouseDrag (const juce::MouseEvent&) override  { seen = true; }
    };

    // Moves the X pointer through a connection other than JUCE's, so the events the move
    // causes reach JUCE's connection like real ones and run in the test's message loop. When
    // a window of the test lies under the old or the new place, waits (bounded) until JUCE
    // has seen the move: its enter or exit then never lands at a moment the scheduler picks.
    void placePointer (void* connection, juce::Point<int> to)
    {
        if (connection == nullptr)
            return;
        int x = 0, y = 0;
        const bool watched = ! xpointer::position (connection, x, y) || anyWindowContains ({ x, y }) || anyWindowContains (to);
        MouseEventWatch events;
        if (! xpointer::moveTo (connection, to.x, to.y))
            return;
        if (watched)
            dispatchUntil ([&events] { return events.seen; }, 250);
        dispatchPendingMessages();
    }

    // Out of the way of every test window.
    void parkAtFreeSpot (void* connection)
    {
        if (connection != nullptr)
            placePointer (connection, freeSpot (connection, {}));
    }

    // A window that opens or closes under the pointer hands the pointer's enter to itself or
    // to what lies beneath, with its hover looks and tooltips, at a moment the scheduler
    // picks: test windows open and close with the pointer out of their way.
    void keepPointerOutOf (juce::Rectangle<int> screenArea)
    {
        auto* connection = pointerConnection();
        int x = 0, y = 0;
        if (connection != nullptr && xpointer::position (connection, x, y) && screenArea.contains (x, y))
            placePointer (connection, freeSpot (connection, screenArea));
    }
}

//==============================================================================
class TestWindow::Holder : public juce::Component, private juce::ComponentListener
{
public:
    Holder (juce::Component& c, juce::Point<int> position) : content (&c)
    {
        setOpaque (true);
        addAndMakeVisible (c);
        c.setTopLeftPosition (0, 0);
        c.addComponentListener (this);
        setBounds (juce::Rectangle<int> (position.x, position.y, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight())));
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
    }

    ~Holder() override
    {
        if (auto* c = content.getComponent())
        {
            c->removeComponentListener (this);
            removeChildComponent (c);
        }
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized)
            setSize (juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()));
    }

    // A test may delete the content while the window is up (its owner going away).
    juce::Component::SafePointer<juce::Component> content;
};

TestWindow::TestWindow (juce::Component& content, juce::Point<int> screenPosition)
{
    keepPointerOutOf ({ screenPosition.x, screenPosition.y, juce::jmax (1, content.getWidth()), juce::jmax (1, content.getHeight()) });
    holder = std::make_unique<Holder> (content, screenPosition);
    dispatchUntil ([this] { return holder->isShowing() && holder->getPeer() != nullptr; }, 2000);
    dispatchPendingMessages();
}

juce::Component& TestWindow::window() { return *holder; }
juce::ComponentPeer* TestWindow::peer() const { return holder->getPeer(); }

TestWindow::~TestWindow()
{
    keepPointerOutOf (holder->getScreenBounds());
    holder->removeFromDesktop();
    holder.reset();
    dispatchPendingMessages();
}

//==============================================================================
ScreenWatcher::ScreenWatcher() : connection (xpointer::open()) {}

ScreenWatcher::~ScreenWatcher() { xpointer::close (connection); }

void ScreenWatcher::blacken()
{
    if (connection != nullptr)
        xpointer::blackenScreen (connection);
}

void ScreenWatcher::parkPointer()
{
    parkAtFreeSpot (connection);
}

bool ScreenWatcher::waitUntilDrawn (juce::Rectangle<int> screenArea, int timeoutMs)
{
    if (connection == nullptr)
        return false;

    unsigned long long hash = 0;
    int looks = 0;
    const auto look = [&]
    {
        ++looks;
        return xpointer::readScreen (connection, screenArea.getX(), screenArea.getY(),
                                     screenArea.getWidth(), screenArea.getHeight(), hash) > 0;
    };

    double lastLook = 0.0;
    const auto drawn = dispatchUntil ([&]
    {
        // A look reads the area from the server: not at every turn of the loop, which
        // runs the drawing too when the plug-in's editor shares the host's thread.
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastLook < 5.0)
            return false;
        lastLook = now;
        return look();
    }, timeoutMs);

    // Drawing seen arriving may be one piece of a paint that takes several: wait for two
    // looks that agree (a window whose content keeps moving, as with automation or a
    // meter, gets two).
    for (int settling = 0; drawn && looks > 1 && settling < 2; ++settling)
    {
        const auto before = hash;
        dispatchMessagesFor (15);
        look();
        if (hash == before)
            break;
    }
    return drawn;
}

//==============================================================================
GuiDriver::GuiDriver() : clock (juce::Time::currentTimeMillis())
{
}

GuiDriver::~GuiDriver()
{
    juce::ModifierKeys::currentModifiers = {};
}

juce::int64 GuiDriver::tick()
{
    clock = juce::jmax (clock + 1, juce::Time::currentTimeMillis());
    return clock;
}

void GuiDriver::movePointer (juce::Component& c, juce::Point<float> p)
{
    if (held == juce::ModifierKeys::noModifiers)
        placePointer (pointerConnection(), c.localPointToGlobal (p).roundToInt());
}

void GuiDriver::send (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods)
{
    auto* peer = c.getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not in a window";
    lastPeer = peer;
    juce::ModifierKeys::currentModifiers = mods;
    const auto inPeer = peer->getComponent().getLocalPoint (&c, p);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, tick());
}

void GuiDriver::move (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys)
{
    movePointer (c, p);
    send (c, p, keys.withFlags (held));
}

void GuiDriver::press (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys, juce::ModifierKeys::Flags button)
{
    movePointer (c, p);
    send (c, p, keys.withFlags (held)); // the move that comes before every press
    held = (juce::ModifierKeys::Flags) (held | button);
    send (c, p, keys.withFlags (held));
}

void GuiDriver::dragTo (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys)
{
    send (c, p, keys.withFlags (held));
}

void GuiDriver::release (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys)
{
    send (c, p, keys.withFlags (held));
    held = juce::ModifierKeys::noModifiers;
    send (c, p, keys);
    movePointer (c, p);
}

void GuiDriver::drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys keys, int steps)
{
    press (c, from, keys);
    for (int i = 1; i <= steps; ++i)
        dragTo (c, from + (to - from) * ((float) i / (float) steps), keys);
    release (c, to, keys);
}

void GuiDriver::click (juce::Component& c, juce::ModifierKeys keys)
{
    click (c, c.getLocalBounds().toFloat().getCentre(), keys);
}

void GuiDriver::click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys, juce::ModifierKeys::Flags button)
{
    pause (juce::MouseEvent::getDoubleClickTimeout() * 3);
    press (c, p, keys, button);
    release (c, p, keys);
}

void GuiDriver::doubleClick (juce::Component& c, juce::Point<float> p, juce::ModifierKeys keys)
{
    click (c, p, keys);
    pause (50);
    press (c, p, keys);
    release (c, p, keys);
}

void GuiDriver::wheel (juce::Component& c, juce::Point<float> p, float deltaY, juce::ModifierKeys keys)
{
    move (c, p, keys);
    auto* peer = c.getPeer();
    ASSERT_NE (peer, nullptr) << "the component is not in a window";
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    juce::ModifierKeys::currentModifiers = keys;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, peer->getComponent().getLocalPoint (&c, p),
                            tick(), details);
}

void GuiDriver::leave()
{
    parkAtFreeSpot (pointerConnection());
    if (lastPeer != nullptr && juce::ComponentPeer::isValidPeer (lastPeer))
    {
        juce::ModifierKeys::currentModifiers = {};
        lastPeer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                    { -10000.0f, -10000.0f }, {}, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, tick());
    }
}

bool GuiDriver::pressKey (juce::Component& c, const juce::KeyPress& key)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
    {
        ADD_FAILURE() << "the component is not in a window";
        return false;
    }
    juce::ModifierKeys::currentModifiers = key.getModifiers().withFlags (held);
    const bool used = peer->handleKeyPress (key);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (held);
    return used;
}

//==============================================================================
juce::Component* currentModal()
{
    return juce::Component::getCurrentlyModalComponent();
}

juce::Image snapshot (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

bool sameColour (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
        && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
}

int countPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& test, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        area = image.getBounds();
    area = area.getIntersection (image.getBounds());
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (data.getPixelColour (x, y)))
                ++count;
    return count;
}

juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return {};
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            r += c.getRed(); g += c.getGreen(); b += c.getBlue(); a += c.getAlpha();
        }
    }
    const double n = (double) area.getWidth() * area.getHeight();
    return juce::Colour ((juce::uint8) juce::roundToInt (r / n), (juce::uint8) juce::roundToInt (g / n),
                         (juce::uint8) juce::roundToInt (b / n), (juce::uint8) juce::roundToInt (a / n));
}

juce::File snapshotFolder()
{
    return juce::File (BRIVANE_SNAPSHOT_FOLDER);
}
}
