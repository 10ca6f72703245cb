// Declarations shared by the layer's sources (and its unit tests); no Allegro
// types appear here.
#pragma once
#include <cstdint>

#include "gfx/palette.h"
#include "gfx/surface.h"

// Keyboard scan codes the key translation looks at; input.cpp checks them
// against the library's own.
constexpr int SCAN_A = 1;
constexpr int SCAN_0_PAD = 37;
constexpr int SCAN_F1 = 47;
constexpr int SCAN_F12 = 58;
constexpr int SCAN_ESC = 59;
constexpr int SCAN_BACKSPACE = 63;
constexpr int SCAN_TAB = 64;
constexpr int SCAN_ENTER = 67;
constexpr int SCAN_SPACE = 75;
constexpr int SCAN_INSERT = 76;
constexpr int SCAN_DEL = 77;
constexpr int SCAN_HOME = 78;
constexpr int SCAN_END = 79;
constexpr int SCAN_PGUP = 80;
constexpr int SCAN_PGDN = 81;
constexpr int SCAN_LEFT = 82;
constexpr int SCAN_RIGHT = 83;
constexpr int SCAN_UP = 84;
constexpr int SCAN_DOWN = 85;
constexpr int SCAN_ENTER_PAD = 91;

// A raster descriptor and rectangle with room for sizes past 16 bits (the
// text buffer of a string starting far left of the clip rectangle).
struct WideForm {
    uint8_t* pixels;  // null means the screen
    int width;        // pixels per row and row pitch
    int height;       // rows
};

struct WideRect {
    int x1, y1, x2, y2;  // inclusive corners
};

// State of the layer's platform side.
extern bool gx_screen_ready;  // the library's screen bitmap exists

Surface* gx_surface(int slot);                       // the slot, or null for a number outside 0..15
bool gx_drawable(int slot);                          // slot 0 with a screen, or a slot holding a buffer
WideRect gx_effective_clip(const Surface& surface);  // clip rectangle cut to the surface's bounds
// gx_copy_raster on wide values; optionally also clips a memory destination to the slot's clip rectangle
void gx_copy_wide(int slot, int mode, WideRect source_rect, WideRect destination_rect, const WideForm& source,
                  const WideForm& destination, bool clip_memory_destination);

// Screen side of the layer, all no-ops without a screen.
void gx_screen_set_clip(int x1, int y1, int x2, int y2);
void gx_screen_clear(int color);
void gx_screen_palette(const PaletteEntry* entries);

// The picture memory of a display: what the screen is scaled into.
struct DisplayImage {
    // owned by the side that made it (the window, or the memory display), and 0 when it is made: black in every
    // format
    uint8_t* pixels;
    int width, height;                         // pixels
    int pitch;                                 // bytes from one row to the next
    int bytes_per_pixel;                       // 2, 3 or 4, stored in the machine's byte order
    uint32_t red_mask, green_mask, blue_mask;  // where each component lies in a pixel value
};

// The screen and what shows it (display.cpp). The screen is an 8-bit memory
// bitmap; with a window (or a memory display in tests) what changed of it is
// scaled into the display's image and sent by gx_present.
[[noreturn]] void gx_fail_start(const char* what);  // one line on stderr, Allegro left, exit status 1
// a new blank screen; with_window: the window opened for it too
void gx_open_screen(int width, int height, bool with_window);
// the display's image, new or of a new size and all black (0): the picture placed at the largest scale that fits
// (the scale opened with at the size opened with), centred, and sent whole at the next present
void gx_attach_image(const DisplayImage& image);
void gx_screen_touched(int x1, int y1, int x2, int y2);  // screen pixels in the inclusive rectangle were drawn
void gx_display_colors(const PaletteEntry* entries);     // the 256 colours the window shows from the next present
bool gx_has_display();                                   // a window or memory display shows the screen
void gx_pointer_changed();  // the pointer's shape or colours changed: drawn again at the next present
bool gx_present();  // shows what changed since the last present, with the pointer at poll_x, poll_y; false: nothing
// gx_present once the present interval has passed since the last, and at once into a new image
bool gx_present_when_due();
void gx_set_present_interval(int milliseconds);  // the least time between two presents of gx_present_when_due
void gx_display_to_screen(int* x, int* y);       // a position in the window to the screen's, kept on the screen
void gx_screen_to_display(int* x, int* y);       // a screen position to the window's (top-left of its block)
// the scale, 1 to 8: the one asked for, or the largest that fits the desktop when it does not (or none was asked)
int gx_choose_scale(int requested, bool fullscreen, int desktop_width, int desktop_height, int screen_width,
                    int screen_height);
int gx_fitting_scale(int width, int height);  // the largest N from 1 to 8 whose picture fits width x height

// A memory display of 32-bit pixels in place of the window, for tests: sized and
// scaled as the window would be on a desktop of that size (gx_set_display's
// request applies), with no pause between presents. Replaced by the next mode setting.
int gx_open_memory_display(int desktop_width, int desktop_height);  // 1, or -1 without a screen or memory
int gx_resize_memory_display(int width, int height);  // as a window manager resizes a window; 1, or -1 without one
void gx_close_memory_display();
void gx_display_geometry(int* width, int* height, int* scale, int* left, int* top);
uint32_t gx_display_pixel(int x, int y);  // 0xRRGGBB shown at (x, y); 0 outside or without a display
void gx_fill_display(uint32_t rgb);       // every display pixel becomes rgb (to see what a present rewrites)
uint64_t gx_display_sent_pixels();        // image pixels sent since the display was opened

// The window on an X display (x_window.cpp); without a connection each does
// nothing and gx_window_open fails.
bool gx_window_connect();  // the connection to the display named by DISPLAY; false when there is none
void gx_window_desktop_size(int* width, int* height);  // the display's screen; 0 x 0 without a connection
// the window of that size with its identity and the full-screen state asked for, mapped (the window manager may
// make it any size from the least up), its image attached; a window already open takes the new size; false when it
// cannot be had
bool gx_window_open(int width, int height, int least_width, int least_height, bool fullscreen);
void gx_window_close();                                   // the window's image goes; the window stays for the next mode
void gx_window_begin_drawing();                           // waits until the display has taken what was sent before
void gx_window_put(int x, int y, int width, int height);  // sends that rectangle of the image
void gx_window_flush();                                   // what was sent goes to the display now
void gx_window_events();                      // takes the display's waiting events: size changes, exposures, pointer
void gx_window_wait(int64_t until_ns);        // sleeps until that monotonic time, or until the display has input
void gx_window_set_title(const char* title);  // the window's name, as the window manager shows it

// Palette side of mode setting.
void gx_palette_for_mode(int mode);  // entries 0/1 of both tables by mode, counts 16, loaded

// Input state handling without the library.
int gx_translate_key(int readkey_value);  // scan code x 256 + character byte to the poll's key code
// gx_poll_from on raw readings, the key as readkey gives it (no time stored)
int gx_apply_poll(int shift, bool key_read, int key_value, int mouse_x, int mouse_y, int mouse_buttons);
// the pointer as the window saw it (any number of events between two polls): kept for the polls
void gx_pointer_event(int window_x, int window_y, int buttons);
// the next pointer state for a poll: up to and with the next change of buttons; false when nothing is waiting
bool gx_take_pointer(int* x, int* y, int* buttons);
void gx_input_for_mode(int width, int height);  // pointer to the screen's middle, marked not shown
void gx_clock_start();                          // tick_count starts counting (once)
void gx_input_start();                          // cursor bitmap, built-in shapes, arrow installed, poll_events 0x54
void gx_input_stop();                           // destroys the cursor bitmap
void gx_note_close_request();                   // the window's close button was pressed (any thread)
int64_t gx_monotonic_ns();                      // the monotonic clock the tick count is read from
const uint8_t* gx_cursor_pixels();              // the 16 x 16 cursor pixels last built, owned by the layer
void gx_cursor_hot_spot(int* x, int* y);        // hot spot last installed

// The keyboard as the window reads it (x_keys.cpp for what is X's): keys typed
// wait for the polls, each with the shift keys held when it was typed.
enum {
    HELD_RIGHT_SHIFT = 1,  // a held key, by what it is
    HELD_LEFT_SHIFT = 2,
    HELD_LEFT_CTRL = 4,
    HELD_LEFT_ALT = 8,  // AltGr is no Alt
    HELD_RIGHT_CTRL = 16,
};
// scan code x 256 + character byte of a key by its unshifted X key symbol and the character it typed (0 for none;
// past 255 it types '^', with Alt held none); -1 for a key that types nothing (Shift, Ctrl, Alt, the locks, Menu),
// by its unshifted symbol or the one it typed
int gx_key_value(unsigned long keysym, unsigned long typed, int character, bool alt_held);
int gx_held_key(unsigned long keysym);  // the HELD_* bit of that key symbol, 0 for any other key
// Ctrl+Alt+End (the End of the editing block): the program is asked to end as by SIGTERM
bool gx_ending_keys(unsigned long keysym, bool ctrl_held, bool alt_held);
// the first character of UTF-8 text (else its first byte), 0 for none
int gx_first_character(const char* text, int length);
void gx_key_held(int held, bool down);  // a held key of HELD_* went down or up
void gx_keys_released();                // the window lost the keyboard: no key is held
void gx_key_typed(int key_value);       // a key typed (scan code x 256 + character byte) waits for a poll
// the next typed key and the shift keys held when it was typed; false, with the shift keys held now, for none
bool gx_take_key(int* key_value, int* shift);

void gx_fonts_start();  // registers the three built-in fonts when none are registered

// Ending (ending.cpp, x_display.cpp).
void gx_ending_prepare();            // before the library starts: notes the crash signals' actions
void gx_ending_start();              // once it has: our ending signal handlers, crash actions back, the display watched
[[noreturn]] void gx_end_process();  // after the library is left: the exit status, or the ending signal raised again
void gx_watch_display();             // installs the Xlib handlers of a lost connection and of protocol errors
// The one mid-session fatal end, on any thread: "morvek: LINE" on stderr, the work kept on the main thread (at
// once there, else at its next poll), exit status 1 without leaving the library. Another thread whose main thread
// does not come within 500 ms ends the process without keeping.
[[noreturn]] void gx_fail_session(const char* line);
// The same where returning is allowed (an X protocol error seen on another thread): on the main thread it ends at
// once, elsewhere it only notes the end, which the main thread's next poll carries out.
void gx_note_session_failed(const char* line);
// from the I/O error handler: gx_fail_session with "lost the display (REASON)"
[[noreturn]] void gx_display_lost(const char* reason);
void gx_ending_poll();  // at every poll: the main thread carries out an end another thread noted
