// Straight Xlib calls for what the library's X11 driver does not do itself.
//
// The X pointer at start-up. Placing the library's pointer puts its X11 driver
// into a warped mode for a couple of hundred of its input turns: motions are
// then read as relative steps, and when the mode ends the X pointer is warped
// to wherever the library's pointer is. A program that is slow to get its
// turns (a loaded machine) can lose the user's first motion to that warp, so
// the mode is ended here at once, with the X pointer put where the layer
// placed its own.
//
// A full screen without a mode switch: the driver's own full-screen mode
// changes the monitor's video mode, so the layer opens a window of the
// desktop's size instead and asks the window manager to show it as a full
// screen window, above panels and without a frame.
#include <allegro.h>

#include "gfx/internal.h"

#if defined(ALLEGRO_UNIX) && defined(ALLEGRO_WITH_XWINDOWS)
#include <allegro/platform/aintunix.h>
#include <xalleg.h>

static bool on_x_window()
{
    return system_driver && system_driver->id == SYSTEM_XWINDOWS;
}

void gx_settle_x_pointer(int x, int y)
{
    if (!on_x_window())
        return;
    XLOCK();
    if (_xwin.display && _xwin.window) {
        _xwin.mouse_warped = 0;
        XWarpPointer(_xwin.display, _xwin.window, _xwin.window, 0, 0, _xwin.window_width, _xwin.window_height, x, y);
        XSync(_xwin.display, False);
    }
    XUNLOCK();
}

void gx_cover_desktop()
{
    if (!on_x_window())
        return;
    XLOCK();
    if (_xwin.display && _xwin.window) {
        Display* display = _xwin.display;
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = _xwin.window;
        event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // add
        event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
        event.xclient.data.l[3] = 1;  // asked for by an application
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XMoveWindow(display, _xwin.window, 0, 0);
        XSync(display, False);
    }
    XUNLOCK();
}
#else
void gx_settle_x_pointer(int, int) {}
void gx_cover_desktop() {}
#endif
