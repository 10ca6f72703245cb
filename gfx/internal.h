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
extern bool gx_mouse_ready;   // a mouse driver is installed

Surface* gx_surface(int slot);                       // the slot, or null for a number outside 0..15
bool gx_drawable(int slot);                          // slot 0 with a screen, or a slot holding a buffer
WideRect gx_effective_clip(const Surface& surface);  // clip rectangle cut to the surface's bounds
void gx_copy_wide(int slot, int mode, WideRect source_rect, WideRect destination_rect, const WideForm& source,
                  const WideForm& destination,
                  bool clip_memory_destination);  // gx_copy_raster on wide values; optionally also clips a memory
                                                  // destination to the slot's clip rectangle

// Screen side of the layer, all no-ops without a screen.
void gx_screen_set_clip(int x1, int y1, int x2, int y2);
void gx_screen_clear(int color);
void gx_screen_palette(const PaletteEntry* entries);

// Ends the X11 driver's warped pointer mode with the X pointer at (x, y); a
// no-op on other drivers.
void gx_settle_x_pointer(int x, int y);

// Palette side of mode setting.
void gx_palette_for_mode(int mode);  // entries 0/1 of both tables by mode, counts 16, loaded

// Input state handling without the library.
int gx_translate_key(int readkey_value);  // scan code x 256 + character byte to the poll's key code
int gx_apply_poll(int shift, bool key_read, int key_value, int mouse_x, int mouse_y,
                  int mouse_buttons);  // steps of a poll on raw readings: stores poll_shift, poll_key, position,
                                       // buttons, poll_events; returns the event bits
void gx_input_for_mode(int width, int height);  // pointer to the screen's middle, marked not shown
void gx_clock_start();                          // tick_count starts counting (once)
void gx_input_start(bool with_devices);         // cursor bitmap, built-in shapes, arrow installed, poll_events 0x54
void gx_input_stop();                           // destroys the cursor bitmap
void gx_note_close_request();                   // the window's close button was pressed (any thread)
const uint8_t* gx_cursor_pixels();              // the 16 x 16 cursor pixels last built, owned by the layer
void gx_cursor_hot_spot(int* x, int* y);        // hot spot last installed

void gx_fonts_start();  // registers the three built-in fonts when none are registered

// Ending (ending.cpp, x_display.cpp).
void gx_ending_prepare();            // before the library starts: notes the crash signals' actions
void gx_ending_start();              // once it has: our ending signal handlers, crash actions back, the display watched
[[noreturn]] void gx_end_process();  // after the library is left: the exit status, or the ending signal raised again
void gx_watch_display();             // installs the Xlib I/O error handler
[[noreturn]] void gx_display_lost(const char* reason);  // from that handler, on any thread: keeps the work, one
                                                        // line on stderr, exit status 1 without leaving the library
void gx_ending_poll();  // at every poll: the main thread takes over a lost display's ending
