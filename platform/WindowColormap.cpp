// Looks up the X11 colormap behind a component's desktop window and frees it, either at once for
// the current window or later for the windows noted along the way. The class records colormap ids
// while the windows still exist, on construction and at each parent change, and frees them in its
// destructor, when the windows may be gone. Both ways share helpers that do nothing without a
// display.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "WindowColormap.h"

namespace brivane::platform
{
namespace
{
    ::Display* juceDisplay()
    {
        // Asking must not create the window system: when it is gone there is nothing left to free.
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    // The colormap JUCE made for the component's desktop window, or None.
    Colormap colormapOf (juce::Component& component)
    {
        auto* peer = component.getPeer();
        auto* display = juceDisplay();
        if (peer == nullptr || display == nullptr)
            return None;
        const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes {};
        // A window already gone reports nothing (JUCE's error handler takes the error).
        if (juce::X11Symbols::getInstance()->xGetWindowAttributes (display, window, &attributes) == 0
            || attributes.screen == nullptr || attributes.colormap == DefaultColormapOfScreen (attributes.screen))
            return None;
        return attributes.colormap;
    }

    void freeColormap (Colormap colormap)
    {
        auto* display = juceDisplay();
        if (colormap == None || display == nullptr)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xFreeColormap (display, colormap);
    }
}

void releaseWindowColormap (juce::Component& component)
{
    freeColormap (colormapOf (component));
}

WindowColormaps::WindowColormaps (juce::Component& c) : owner (c)
{
    owner.addComponentListener (this);
    // The component may already sit in a window, and then no hierarchy change would report it.
    note();
}

WindowColormaps::~WindowColormaps()
{
    owner.removeComponentListener (this);
    for (const auto colormap : colormaps)
        freeColormap ((Colormap) colormap);
}

void WindowColormaps::componentParentHierarchyChanged (juce::Component&)
{
    note();
}

void WindowColormaps::note()
{
    const auto colormap = colormapOf (owner);
    // One window can see several hierarchy changes; its id is kept once, so it is freed once.
    if (colormap != None && std::find (colormaps.begin(), colormaps.end(), colormap) == colormaps.end())
        colormaps.push_back (colormap);
}
}
