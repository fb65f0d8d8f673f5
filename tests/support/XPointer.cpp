// The GUI test kit's own X connection, for moving the pointer and reading the screen (see
// GuiTestKit.cpp), and the process's X error handler.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace brivane::test::xpointer
{
namespace
{
    int ignoreError (Display*, XErrorEvent*) { return 0; }
}

void ignoreErrors()
{
    // JUCE installs its forgiving handler only in stand-alone applications; without it
    // Xlib ends the process on the first failed request (JUCE asks Xvfb, which runs no
    // window manager, for window-manager atoms that do not exist there).
    XSetErrorHandler (ignoreError);
}

void* open()
{
    return XOpenDisplay (nullptr);
}

void close (void* connection)
{
    if (connection != nullptr)
        XCloseDisplay (static_cast<Display*> (connection));
}

bool moveTo (void* connection, int x, int y)
{
    auto* display = static_cast<Display*> (connection);
    const auto root = DefaultRootWindow (display);
    Window rootReturn, childReturn;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer (display, root, &rootReturn, &childReturn, &rootX, &rootY, &windowX, &windowY, &mask);
    if (rootX == x && rootY == y)
        return false;
    XWarpPointer (display, None, root, 0, 0, 0, 0, x, y);
    // The server has made the move, and sent its events to the other clients, once this returns.
    XSync (display, False);
    return true;
}

void moveToFarCorner (void* connection)
{
    auto* display = static_cast<Display*> (connection);
    const auto screen = DefaultScreen (display);
    moveTo (connection, DisplayWidth (display, screen) - 1, DisplayHeight (display, screen) - 1);
}

bool position (void* connection, int& x, int& y)
{
    auto* display = static_cast<Display*> (connection);
    Window rootReturn, childReturn;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    return XQueryPointer (display, DefaultRootWindow (display), &rootReturn, &childReturn, &x, &y, &windowX, &windowY, &mask) != 0;
}

void screenSize (void* connection, int& width, int& height)
{
    auto* display = static_cast<Display*> (connection);
    const auto screen = DefaultScreen (display);
    width = DisplayWidth (display, screen);
    height = DisplayHeight (display, screen);
}

void blackenScreen (void* connection)
{
    auto* display = static_cast<Display*> (connection);
    const auto root = DefaultRootWindow (display);
    const auto screen = DefaultScreen (display);
    auto gc = XCreateGC (display, root, 0, nullptr);
    XSetForeground (display, gc, BlackPixel (display, screen));
    // The root's own drawing is clipped by the windows above it.
    XFillRectangle (display, root, gc, 0, 0, (unsigned) DisplayWidth (display, screen), (unsigned) DisplayHeight (display, screen));
    XFreeGC (display, gc);
    XSync (display, False);
}

long long readScreen (void* connection, int x, int y, int width, int height, unsigned long long& hash)
{
    auto* display = static_cast<Display*> (connection);
    const auto screen = DefaultScreen (display);
    // Only the part on the screen can be read.
    const int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
    const int right = x + width > DisplayWidth (display, screen) ? DisplayWidth (display, screen) : x + width;
    const int bottom = y + height > DisplayHeight (display, screen) ? DisplayHeight (display, screen) : y + height;
    if (right <= left || bottom <= top)
        return -1;

    // A request with a reply: the server has drawn all it was asked before it answers.
    auto* image = XGetImage (display, DefaultRootWindow (display), left, top, (unsigned) (right - left), (unsigned) (bottom - top), AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;

    // Every fourth pixel each way: drawing covers more than that, and a sanitizer's checks
    // on every read would make each look slow.
    constexpr int step = 4;
    long long notBlack = 0;
    hash = 1469598103934665603ull;
    const bool direct = image->bits_per_pixel == 32;
    for (int row = 0; row < bottom - top; row += step)
    {
        const auto* line = reinterpret_cast<const std::uint32_t*> (image->data + (long) row * image->bytes_per_line);
        for (int column = 0; column < right - left; column += step)
        {
            const auto pixel = (direct ? (unsigned long) line[column] : XGetPixel (image, column, row)) & 0xffffffUL;
            notBlack += pixel != 0 ? 1 : 0;
            hash = (hash ^ pixel) * 1099511628211ull;
        }
    }
    XDestroyImage (image);
    return notBlack;
}
}
