// The display connection. When it is lost (the X server stopped, a remote
// connection dropped) Xlib's own handler exits through the library's exit,
// which cannot work without the display and hangs or aborts; ours hands over
// to the layer's ending, which keeps the unsaved work and ends the process.
// An X protocol error, which Xlib's default handler ends the program on
// without a word to anyone, ends the session the same way, for as long as
// the program runs (a part that expects an error traps it for that while).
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

// The core protocol's error names; an extension's errors are named by number.
static const char* error_name(int code)
{
    static constexpr const char* names[] = {"Success",   "BadRequest", "BadValue",         "BadWindow", "BadPixmap",
                                            "BadAtom",   "BadCursor",  "BadFont",          "BadMatch",  "BadDrawable",
                                            "BadAccess", "BadAlloc",   "BadColor",         "BadGC",     "BadIDChoice",
                                            "BadName",   "BadLength",  "BadImplementation"};
    return code >= 0 && code < static_cast<int>(sizeof names / sizeof names[0]) ? names[code] : nullptr;
}

// Called by Xlib with the display locked: it makes no request and reads no
// event, and only formats the line before the ending takes over.
static int protocol_error_handler(Display*, XErrorEvent* error)
{
    char line[160];
    const char* name = error_name(error->error_code);
    if (name)
        std::snprintf(line, sizeof line, "X protocol error (%s, request %d.%d)", name, error->request_code,
                      error->minor_code);
    else
        std::snprintf(line, sizeof line, "X protocol error (error %d, request %d.%d)", error->error_code,
                      error->request_code, error->minor_code);
    gx_note_session_failed(line);
    return 0;
}

void gx_watch_display()
{
    XSetIOErrorHandler(display_lost_handler);
    XSetErrorHandler(protocol_error_handler);
}
