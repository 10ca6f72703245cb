// The window on an X display, on a connection of the layer's own. The
// graphics library only draws the screen in memory; the window holds an image
// of its own size (shared with the server where the display is local), follows
// every size the window manager gives, and reads every key, press, release
// and motion in order. Nothing of it runs but the poll: the program sleeps on
// the connection between two polls.
//
// The window's identity (class, process, icon, name, the full-screen state)
// is set before it is mapped, as window managers and task bars read it then.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "gfx/icon.h"
#include "gfx/internal.h"

namespace {

constexpr int ICON_SIZES[] = {16, 32, 48, 128};

// The atoms the window uses, asked for in one round trip.
enum AtomName {
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    UTF8_STRING,
    NET_WM_NAME,
    NET_WM_ICON_NAME,
    NET_WM_PID,
    NET_WM_ICON,
    NET_WM_STATE,
    NET_WM_STATE_FULLSCREEN,
    NET_SUPPORTING_WM_CHECK,
    ATOM_COUNT
};
const char* ATOM_NAMES[ATOM_COUNT] = {"WM_PROTOCOLS",
                                      "WM_DELETE_WINDOW",
                                      "UTF8_STRING",
                                      "_NET_WM_NAME",
                                      "_NET_WM_ICON_NAME",
                                      "_NET_WM_PID",
                                      "_NET_WM_ICON",
                                      "_NET_WM_STATE",
                                      "_NET_WM_STATE_FULLSCREEN",
                                      "_NET_SUPPORTING_WM_CHECK"};

struct PictureWindow {
    ::Display* connection;    // ours, used on the main thread only
    Atom atoms[ATOM_COUNT];   // by AtomName
    ::Window picture;         // the window, the one the window manager manages
    Visual* visual;           // the screen's own
    int depth;                // of that visual
    GC gc;                    // for the copies to the picture
    XImage* image;            // of the picture's size
    XShmSegmentInfo shared;   // the image's memory when it is shared
    bool image_shared;        // the image lies in memory shared with the server
    Pixmap pixmap;            // the shared image as the server's pixmap, when it can have one; else 0
    bool copy_pending;        // copies from the shared pixmap sent since the last put that reports its end
    int puts_pending;         // shared puts the server has not said it is done with
    int completion;           // the event type that says it is
    int width, height;        // of the picture window and its image
    int buttons;              // held, as the events told: bit 0 left, bit 1 right
    bool quiet;               // the last rest ended with nothing to read: no need to ask the connection
    bool unflushed;           // puts sent since the last flush (a flush also reads the connection)
    bool input_method_tried;  // the input method is opened at the first key, not at the start
    XIM input_method;         // composes the characters of dead keys and compose sequences; null without one
    XIC input_context;        // of the window, with that input method
};
PictureWindow window;

Atom atom(AtomName name)
{
    return window.atoms[name];
}

// ---------------------------------------------------------------------------
// Identity

void set_cardinals(::Window frame, AtomName name, const std::vector<long>& values)
{
    XChangeProperty(window.connection, frame, atom(name), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

void set_utf8(::Window frame, AtomName name, const char* text)
{
    XChangeProperty(window.connection, frame, atom(name), atom(UTF8_STRING), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
}

// _NET_WM_ICON: for each size its width, height and rows of 0xAARRGGBB.
std::vector<long> icon_cardinals()
{
    std::vector<long> values;
    for (int size : ICON_SIZES) {
        values.push_back(size);
        values.push_back(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                values.push_back(static_cast<long>(gx_icon_pixel(size, x, y)));
    }
    return values;
}

// The older names are plain text when the title is ASCII and UTF-8 otherwise,
// as window managers read them, without loading Xlib's locale tables.
void set_name(::Window frame, const char* title)
{
    bool ascii = true;
    for (const char* c = title; *c; ++c)
        ascii = ascii && static_cast<unsigned char>(*c) < 0x80;
    const Atom type = ascii ? XA_STRING : atom(UTF8_STRING);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title);
    const int length = static_cast<int>(std::strlen(title));
    XChangeProperty(window.connection, frame, XA_WM_NAME, type, 8, PropModeReplace, bytes, length);
    XChangeProperty(window.connection, frame, XA_WM_ICON_NAME, type, 8, PropModeReplace, bytes, length);
    set_utf8(frame, NET_WM_NAME, title);
    set_utf8(frame, NET_WM_ICON_NAME, title);
}

void set_identity(::Window frame)
{
    XClassHint hint = {const_cast<char*>("morvek"), const_cast<char*>("Morvek")};
    XSetClassHint(window.connection, frame, &hint);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine = {};
        char* list[] = {host};
        if (XStringListToTextProperty(list, 1, &machine)) {
            XSetWMClientMachine(window.connection, frame, &machine);
            XFree(machine.value);
        }
    }
    set_cardinals(frame, NET_WM_PID, {static_cast<long>(getpid())});
    set_cardinals(frame, NET_WM_ICON, icon_cardinals());
    set_name(frame, "Morvek");
}

bool window_manager_running()
{
    const ::Window root = DefaultRootWindow(window.connection);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(window.connection, root, atom(NET_SUPPORTING_WM_CHECK), 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    const bool running = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return running;
}

void ask_fullscreen(::Window frame)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = frame;
    event.xclient.message_type = atom(NET_WM_STATE);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // add
    event.xclient.data.l[1] = static_cast<long>(atom(NET_WM_STATE_FULLSCREEN));
    event.xclient.data.l[3] = 1;  // asked for by an application
    XSendEvent(window.connection, DefaultRootWindow(window.connection), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// The library's hints hold the window at one size; any size from the screen's up is ours to show.
void allow_resizing(::Window frame, int width, int height)
{
    XSizeHints* hints = XAllocSizeHints();
    if (!hints)
        return;
    hints->flags = PMinSize | PBaseSize;
    hints->min_width = hints->base_width = width;
    hints->min_height = hints->base_height = height;
    XSetWMNormalHints(window.connection, frame, hints);
    XFree(hints);
}

// ---------------------------------------------------------------------------
// The image

int trapped_error = 0;
int trap_error(::Display*, XErrorEvent* error)
{
    trapped_error = error->error_code;
    return 0;
}

bool supported(const XImage* image)
{
    return image->bits_per_pixel == 16 || image->bits_per_pixel == 24 || image->bits_per_pixel == 32;
}

// A copy from a pixmap goes through the server's fastest copy; a put of an
// image does not. A server that refuses the pixmap (out of memory, say) does
// so with an error, trapped here: the image is then put as it is.
Pixmap make_shared_pixmap(int width, int height)
{
    if (XShmPixmapFormat(window.connection) != ZPixmap)
        return 0;
    XSync(window.connection, False);
    trapped_error = 0;
    XErrorHandler previous = XSetErrorHandler(trap_error);
    const Pixmap pixmap = XShmCreatePixmap(window.connection, window.picture, window.shared.shmaddr, &window.shared,
                                           static_cast<unsigned>(width), static_cast<unsigned>(height),
                                           static_cast<unsigned>(window.depth));
    XSync(window.connection, False);
    XSetErrorHandler(previous);
    return trapped_error == 0 ? pixmap : 0;
}

bool make_shared_image(int width, int height)
{
    if (!XShmQueryExtension(window.connection))
        return false;
    XImage* image = XShmCreateImage(window.connection, window.visual, window.depth, ZPixmap, nullptr, &window.shared,
                                    width, height);
    if (!image)
        return false;
    if (!supported(image)) {
        XDestroyImage(image);
        return false;
    }
    window.shared.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (window.shared.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    window.shared.shmaddr = image->data = static_cast<char*>(shmat(window.shared.shmid, nullptr, 0));
    window.shared.readOnly = False;
    bool attached = false;
    if (image->data != reinterpret_cast<char*>(-1)) {
        // a display that is not local refuses the segment with an error, not a result
        XSync(window.connection, False);
        trapped_error = 0;
        XErrorHandler previous = XSetErrorHandler(trap_error);
        attached = XShmAttach(window.connection, &window.shared) && (XSync(window.connection, False), true) &&
                   trapped_error == 0;
        XSetErrorHandler(previous);
    }
    shmctl(window.shared.shmid, IPC_RMID, nullptr);  // gone once both sides let go of it
    if (!attached) {
        if (image->data != reinterpret_cast<char*>(-1))
            shmdt(window.shared.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    window.image = image;
    window.image_shared = true;
    window.completion = XShmGetEventBase(window.connection) + ShmCompletion;
    window.pixmap = make_shared_pixmap(width, height);
    return true;
}

bool make_plain_image(int width, int height)
{
    XImage* image = XCreateImage(window.connection, window.visual, static_cast<unsigned>(window.depth), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image)
        return false;
    if (!supported(image)) {
        XDestroyImage(image);
        return false;
    }
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), height));
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    image->byte_order = LSBFirst;  // the layer writes pixels in the machine's order; Xlib turns them for the server
    window.image = image;
    window.image_shared = false;
    return true;
}

void drop_image()
{
    if (!window.image)
        return;
    gx_window_begin_drawing();
    if (window.pixmap) {
        XFreePixmap(window.connection, window.pixmap);
        window.pixmap = 0;
    }
    if (window.image_shared) {
        XShmDetach(window.connection, &window.shared);
        XSync(window.connection, False);
        shmdt(window.shared.shmaddr);
        window.image->data = nullptr;
    }
    XDestroyImage(window.image);  // frees a plain image's pixels too
    window.image = nullptr;
}

bool make_image(int width, int height)
{
    drop_image();
    if (!make_shared_image(width, height) && !make_plain_image(width, height))
        return false;
    window.width = width;
    window.height = height;
    DisplayImage image = {reinterpret_cast<uint8_t*>(window.image->data),
                          width,
                          height,
                          window.image->bytes_per_line,
                          window.image->bits_per_pixel / 8,
                          static_cast<uint32_t>(window.visual->red_mask),
                          static_cast<uint32_t>(window.visual->green_mask),
                          static_cast<uint32_t>(window.visual->blue_mask)};
    gx_attach_image(image);
    return true;
}

// ---------------------------------------------------------------------------
// The picture window

Cursor blank_cursor(::Window parent)
{
    static const char nothing[1] = {0};
    Pixmap bits = XCreateBitmapFromData(window.connection, parent, nothing, 1, 1);
    XColor black = {};
    Cursor cursor = XCreatePixmapCursor(window.connection, bits, bits, &black, &black, 0, 0);
    XFreePixmap(window.connection, bits);
    return cursor;
}

// What a window manager reads at the map: who the window is, that it takes
// the keyboard and can be closed, its least size and the full-screen state.
void describe(::Window frame, int least_width, int least_height, bool fullscreen)
{
    set_identity(frame);
    XWMHints* hints = XAllocWMHints();
    if (hints) {
        hints->flags = InputHint | StateHint | WindowGroupHint;
        hints->input = True;
        hints->initial_state = NormalState;
        hints->window_group = frame;
        XSetWMHints(window.connection, frame, hints);
        XFree(hints);
    }
    Atom close = atom(WM_DELETE_WINDOW);
    XSetWMProtocols(window.connection, frame, &close, 1);
    allow_resizing(frame, least_width, least_height);
    if (fullscreen) {
        Atom state = atom(NET_WM_STATE_FULLSCREEN);
        XChangeProperty(window.connection, frame, atom(NET_WM_STATE), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&state), 1);
    }
}

bool make_picture_window(int width, int height)
{
    const int screen = DefaultScreen(window.connection);
    Visual* visual = DefaultVisual(window.connection, screen);
    if (visual->c_class != TrueColor && visual->c_class != DirectColor)
        return false;
    window.visual = visual;
    window.depth = DefaultDepth(window.connection, screen);
    const ::Window root = RootWindow(window.connection, screen);
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.colormap = DefaultColormap(window.connection, screen);
    attributes.bit_gravity = ForgetGravity;
    attributes.cursor = blank_cursor(root);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
    window.picture =
        XCreateWindow(window.connection, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                      window.depth, InputOutput, window.visual,
                      CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity | CWCursor | CWEventMask, &attributes);
    XFreeCursor(window.connection, attributes.cursor);
    if (!window.picture)
        return false;
    window.gc = XCreateGC(window.connection, window.picture, 0, nullptr);
    XSetGraphicsExposures(window.connection, window.gc, False);
    return true;
}

// Mid-session there is work to keep before the program ends.
[[noreturn]] void fail_resize(int width, int height)
{
    char line[96];
    std::snprintf(line, sizeof line, "no memory for the window's picture at %dx%d", width, height);
    gx_fail_session(line);
}

void follow_frame_size(int width, int height)
{
    if (width == window.width && height == window.height)
        return;
    if (!make_image(width, height))
        fail_resize(width, height);
    // the pointer has not moved, but the picture has moved under it
    ::Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int state = 0;
    if (XQueryPointer(window.connection, window.picture, &root, &child, &root_x, &root_y, &x, &y, &state))
        gx_pointer_event(x, y, window.buttons);
}

void put_exposed(const XExposeEvent& exposed)
{
    if (!window.image)
        return;
    const int x2 = std::min(exposed.x + exposed.width, window.width);
    const int y2 = std::min(exposed.y + exposed.height, window.height);
    if (exposed.x < x2 && exposed.y < y2)
        gx_window_put(exposed.x, exposed.y, x2 - exposed.x, y2 - exposed.y);
}

int button_bit(unsigned button)
{
    return button == Button1 ? 1 : button == Button3 ? 2 : 0;
}

// ---------------------------------------------------------------------------
// Keys

// Opened at the first key rather than at the start, where it would cost the
// first picture several milliseconds of reading compose tables.
void open_input_method()
{
    window.input_method_tried = true;
    window.input_method = XOpenIM(window.connection, nullptr, nullptr, nullptr);
    if (!window.input_method)
        return;
    window.input_context = XCreateIC(window.input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                     XNClientWindow, window.picture, XNFocusWindow, window.picture, nullptr);
}

// The Shift, Ctrl and Alt keys held, from every press and release, also those
// the input method takes.
void follow_held_keys(XKeyEvent& event)
{
    const int held = gx_held_key(XLookupKeysym(&event, 0));
    if (held)
        gx_key_held(held, event.type == KeyPress);
}

void type_key(XKeyEvent& event)
{
    char text[32];
    KeySym typed = NoSymbol;
    int length = 0;
    if (window.input_context) {
        Status status = 0;
        length = Xutf8LookupString(window.input_context, &event, text, sizeof text, &typed, &status);
        if (status == XBufferOverflow)
            length = 0;
    } else {
        length = XLookupString(&event, text, sizeof text, &typed, nullptr);
    }
    const KeySym keysym = XLookupKeysym(&event, 0);
    const bool alt = (event.state & Mod1Mask) != 0;
    const int value = gx_key_value(keysym, typed, gx_first_character(text, length), alt);
    if (value >= 0)
        gx_key_typed(value);
    if (gx_ending_keys(keysym, (event.state & ControlMask) != 0, alt))
        std::raise(SIGTERM);
}

// The input method sees every event first, and takes the keys of a sequence it composes.
bool taken_by_input_method(XEvent& event)
{
    if (event.type == KeyPress || event.type == KeyRelease)
        follow_held_keys(event.xkey);
    if (event.type == KeyPress && !window.input_method_tried)
        open_input_method();
    return window.input_context && XFilterEvent(&event, None);
}

void handle(XEvent& event)
{
    switch (event.type) {
    case ConfigureNotify:
        if (event.xconfigure.window == window.picture)
            follow_frame_size(event.xconfigure.width, event.xconfigure.height);
        break;
    case KeyPress: type_key(event.xkey); break;
    case FocusOut: gx_keys_released(); break;
    case MappingNotify:
        if (event.xmapping.request == MappingKeyboard || event.xmapping.request == MappingModifier)
            XRefreshKeyboardMapping(&event.xmapping);
        break;
    case ClientMessage:
        if (event.xclient.message_type == atom(WM_PROTOCOLS) &&
            static_cast<Atom>(event.xclient.data.l[0]) == atom(WM_DELETE_WINDOW))
            gx_note_close_request();
        break;
    case Expose:
        if (event.xexpose.window == window.picture)
            put_exposed(event.xexpose);
        break;
    case MotionNotify: gx_pointer_event(event.xmotion.x, event.xmotion.y, window.buttons); break;
    case EnterNotify:
    case LeaveNotify: gx_pointer_event(event.xcrossing.x, event.xcrossing.y, window.buttons); break;
    case ButtonPress:
        window.buttons |= button_bit(event.xbutton.button);
        gx_pointer_event(event.xbutton.x, event.xbutton.y, window.buttons);
        break;
    case ButtonRelease:
        window.buttons &= ~button_bit(event.xbutton.button);
        gx_pointer_event(event.xbutton.x, event.xbutton.y, window.buttons);
        break;
    default:
        if (event.type == window.completion && window.puts_pending > 0)
            --window.puts_pending;
        break;
    }
}

}  // namespace

bool gx_window_connect()
{
    if (window.connection)
        return true;
    window.connection = XOpenDisplay(nullptr);
    if (!window.connection)
        return false;
    XInternAtoms(window.connection, const_cast<char**>(ATOM_NAMES), ATOM_COUNT, False, window.atoms);
    return true;
}

void gx_window_desktop_size(int* width, int* height)
{
    *width = window.connection ? DisplayWidth(window.connection, DefaultScreen(window.connection)) : 0;
    *height = window.connection ? DisplayHeight(window.connection, DefaultScreen(window.connection)) : 0;
}

bool gx_window_open(int width, int height, int least_width, int least_height, bool fullscreen)
{
    if (!window.connection)
        return false;
    if (window.picture) {  // a new mode: the same window at the new size
        allow_resizing(window.picture, least_width, least_height);
        XResizeWindow(window.connection, window.picture, static_cast<unsigned>(width), static_cast<unsigned>(height));
    } else {
        if (!make_picture_window(width, height))
            return false;
        describe(window.picture, least_width, least_height, fullscreen);
        XMapWindow(window.connection, window.picture);
        if (fullscreen) {
            ask_fullscreen(window.picture);
            if (!window_manager_running())
                XMoveWindow(window.connection, window.picture, 0, 0);
        }
    }
    if (!make_image(width, height))
        return false;
    XFlush(window.connection);
    return true;
}

void gx_window_close()
{
    if (!window.connection || !window.picture)
        return;
    drop_image();
    window.width = window.height = 0;
}

static Bool is_completion(::Display*, XEvent* event, XPointer)
{
    return event->type == window.completion;
}

// The server reads a shared image after the put returns: the layer writes into
// it again only once the server has said it is done.
void gx_window_begin_drawing()
{
    if (window.copy_pending)
        gx_window_flush();
    while (window.puts_pending > 0) {
        XEvent event;
        XIfEvent(window.connection, &event, is_completion, nullptr);
        --window.puts_pending;
    }
}

void gx_window_put(int x, int y, int width, int height)
{
    if (!window.image)
        return;
    if (window.pixmap) {
        XCopyArea(window.connection, window.pixmap, window.picture, window.gc, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), x, y);
        window.copy_pending = true;
    } else if (window.image_shared) {
        XShmPutImage(window.connection, window.picture, window.gc, window.image, x, y, x, y,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), True);
        ++window.puts_pending;
    } else {
        XPutImage(window.connection, window.picture, window.gc, window.image, x, y, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    }
    window.unflushed = true;
}

void gx_window_flush()
{
    if (!window.connection)
        return;
    // the server takes requests in order: a put that reports its end after the
    // copies says they are done too (it puts a pixel the window already shows)
    if (window.copy_pending) {
        XShmPutImage(window.connection, window.picture, window.gc, window.image, 0, 0, 0, 0, 1, 1, True);
        ++window.puts_pending;
        window.copy_pending = false;
    }
    XFlush(window.connection);
    window.unflushed = false;
}

void gx_window_events()
{
    if (!window.connection || !window.picture)
        return;
    if (window.quiet && XEventsQueued(window.connection, QueuedAlready) == 0)
        return;
    window.quiet = false;
    while (XPending(window.connection) > 0) {
        XEvent event;
        XNextEvent(window.connection, &event);
        if (!taken_by_input_method(event))
            handle(event);
    }
}

void gx_window_wait(int64_t until_ns)
{
    if (!window.connection || !window.picture) {
        timespec until = {static_cast<time_t>(until_ns / 1000000000), static_cast<long>(until_ns % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        return;
    }
    if (window.unflushed)
        gx_window_flush();
    for (;;) {
        if (XEventsQueued(window.connection, QueuedAlready) > 0)
            return;
        const int64_t left = until_ns - gx_monotonic_ns();
        if (left <= 0)
            return;
        pollfd input = {ConnectionNumber(window.connection), POLLIN, 0};
        const timespec timeout = {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        const int ready = ppoll(&input, 1, &timeout, nullptr);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            window.quiet = false;  // what came is read at the next poll
            return;
        }
        if (ready == 0) {
            window.quiet = true;
            return;
        }
    }
}

void gx_window_set_title(const char* title)
{
    if (!window.connection || !window.picture || !title)
        return;
    set_name(window.picture, title);
    XFlush(window.connection);
}
