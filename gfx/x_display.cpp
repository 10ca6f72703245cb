// The display connection. When it is lost (the X server stopped, a remote
// connection dropped) Xlib's own handler exits through the library's exit,
// which cannot work without the display and hangs or aborts; ours hands over
// to the layer's ending, which keeps the unsaved work and ends the process.
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gfx/internal.h"

// errno tells why only when the connection itself failed; a connection the
// server closed leaves whatever an earlier call put there.
static bool connection_error(int error)
{
    switch (error) {
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EIO: return true;
    default: return false;
    }
}

static int display_lost_handler(Display* display)
{
    const int error = errno;
    const char* name = display ? DisplayString(display) : "";
    char reason[160];
    if (connection_error(error))
        std::snprintf(reason, sizeof reason, "%s: %s", name, std::strerror(error));
    else
        std::snprintf(reason, sizeof reason, "%s: the X server closed the connection", name);
    gx_display_lost(reason);
}

void gx_watch_display()
{
    XSetIOErrorHandler(display_lost_handler);
}
