// The GUI test kit's own X connection, for moving the pointer (see GuiTestKit.cpp), and
// the process's X error handler.
#include <X11/Xlib.h>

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
}
