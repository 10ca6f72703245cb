// The X pointer at start-up. Placing the library's pointer puts its X11 driver
// into a warped mode for a couple of hundred of its input turns: motions are
// then read as relative steps, and when the mode ends the X pointer is warped
// to wherever the library's pointer is. A program that is slow to get its
// turns (a loaded machine) can lose the user's first motion to that warp, so
// the mode is ended here at once, with the X pointer put where the layer
// placed its own.
#include <allegro.h>

#include "gfx/internal.h"

#if defined(ALLEGRO_UNIX) && defined(ALLEGRO_WITH_XWINDOWS)
#include <allegro/platform/aintunix.h>
#include <xalleg.h>

void gx_settle_x_pointer(int x, int y)
{
    if (!system_driver || system_driver->id != SYSTEM_XWINDOWS)
        return;
    XLOCK();
    if (_xwin.display && _xwin.window) {
        _xwin.mouse_warped = 0;
        XWarpPointer(_xwin.display, _xwin.window, _xwin.window, 0, 0, _xwin.window_width, _xwin.window_height, x, y);
        XSync(_xwin.display, False);
    }
    XUNLOCK();
}
#else
void gx_settle_x_pointer(int, int) {}
#endif
