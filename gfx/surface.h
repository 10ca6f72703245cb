// Drawing surfaces, their attributes and clip rectangles; the screen mode; the
// layer's start-up and shut-down.
#pragma once
#include <cstdint>

constexpr int SURFACE_COUNT = 16;  // slots 0 (screen), 1 (shadow screen), 2..15 off-screen

struct Surface {
    uint8_t* pixels;           // width x height bytes, row after row; null for slot 0 and for a free slot 2..15
    int16_t width;             // pixels per row
    int16_t height;            // rows
    int16_t clip_x1, clip_y1;  // clip rectangle, inclusive corners
    int16_t clip_x2, clip_y2;
    int16_t mode;           // slot 0: screen mode last set (0, 1, 2); an opened off-screen surface: -1
    int16_t font;           // font number used by gx_text
    uint16_t text_color;    // colour index of text pixels
    uint16_t text_effects;  // FX_* bits
    uint16_t line_color;    // colour of lines and outlines
    uint16_t fill_color;    // colour of filled rectangles, text background, clearing
};

struct RasterForm {
    uint8_t* pixels;  // null means the screen; otherwise not owned by the form
    int16_t width;    // pixels per row, also the row pitch in bytes
    int16_t height;   // rows
};

struct CornerRect {
    int16_t x1, y1;  // first corner, inclusive
    int16_t x2, y2;  // second corner, inclusive
};

struct CopyRects {
    CornerRect source;       // rectangle in the source form
    CornerRect destination;  // rectangle in the destination form
};

enum {
    SCREEN_MODE_320 = 0,  // 320 x 200
    SCREEN_MODE_640 = 1,  // 640 x 480
    SCREEN_MODE_800 = 2,  // 800 x 600
};

enum {
    SHADOW_END = 0,        // gx_set_mode operation: copy the shadow screen to the screen, draw on slot 0 again
    SHADOW_BEGIN = 1,      // gx_set_mode operation: copy the screen to the shadow screen, draw on slot 1
    SET_SCREEN_MODE = -1,  // gx_set_mode operation: set the screen mode (any value but 0 and 1 does)
};

extern Surface surfaces[SURFACE_COUNT];  // the surface table, owned by the layer; all zero before start-up
extern int32_t current_surface;  // slot the toolkit and editor draw on: 0, or 1 while redirected to the shadow screen
extern RasterForm screen_form;   // the screen: pixels null, the screen's size
extern RasterForm shadow_form;   // slot 1's buffer with the screen's size

// Upward calls, set by the toolkit; null means the step is skipped.
// called by gx_start to install the toolkit's resource image and fetch its trees
extern int (*gx_hook_install_resources)();
// called by gx_copy_raster for its one alert
extern int (*gx_hook_alert)(int default_button, const char* alert_string);

// before gx_start: how the window shows the screen. scale 1..8 draws every pixel as a scale x scale block, 0 takes
// the largest that fits the desktop with room to spare; fullscreen non-zero covers the whole desktop, without
// changing its video mode, with the picture centred on black at the largest scale that fits (no more than a scale
// asked for). Returns 1, 0 (nothing changed) for a scale outside 0..8
int gx_set_display(int scale, int fullscreen);
// the window's name as the desktop shows it (UTF-8); nothing without a window
void gx_set_title(const char* title);
// brings up Allegro, input, tick, screen mode, pointer, toolkit resources and fonts; returns 1; prints one line on
// stderr and exits non-zero when no screen can be had
int gx_start(int mode);
// destroys the cursor bitmap, leaves Allegro, exits with status 0 (or as gx_set_exit_status set it); after an
// ending signal, ends by that signal
[[noreturn]] void gx_stop();
// like gx_start but without a display or input devices: the screen is an off-screen bitmap (tests, batch programs);
// returns 1, or -1 when the layer cannot be set up
int gx_start_offscreen(int mode);
// operation 0/1: end/begin shadow redirection; any other: set the screen mode
void gx_set_mode(int operation, int mode);
int gx_get_mode();  // slot 0's mode

// flag non-zero: clip becomes *rect unchanged; 0 (or rect null): whole surface, rect not read
void gx_set_clip(int slot, int flag, const CornerRect* rect);
int gx_set_text_color(int slot, int color);   // stores color & 0xFF; returns the stored value
int gx_set_text_effects(int slot, int bits);  // stores bits & 0xFF; returns the stored value
int gx_set_line_color(int slot, int color);   // stores color & 0xFF; returns the stored value
int gx_set_fill_color(int slot, int color);   // stores color & 0xFF; returns the stored value
// stores the number, or 0 when it is not a registered font; returns the stored number
int gx_set_font(int slot, int font_number);

// takes the lowest free slot 2..15 with a new width x height buffer (owned by the layer), writes it to *slot;
// returns *slot's old value, or -1 (slot untouched) when no slot is free or the allocation fails
int gx_open_surface(int* slot, int width, int height);
void gx_close_surface(int slot);  // slots 2..15: frees the buffer and the slot; 0 and 1 are ignored
void gx_clear_surface(int slot);  // every pixel becomes fill_color (slot 0 with the pointer hidden)
