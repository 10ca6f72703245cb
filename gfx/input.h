// Polled mouse, keyboard and millisecond timer input; the mouse pointer.
#pragma once
#include <cstdint>

enum {
    EV_MOVED = 0x01,       // the pointer position changed
    EV_LEFT_DOWN = 0x02,   // the left button went down
    EV_LEFT_UP = 0x04,     // the left button went up
    EV_RIGHT_DOWN = 0x08,  // the right button went down
    EV_RIGHT_UP = 0x10,    // the right button went up
    EV_KEY = 0x80,         // a key was read into poll_key
    EV_QUIT = 0x100,       // the window was closed or an ending signal came: set by the one poll that first sees it
};

enum {
    SHIFT_RIGHT = 1,  // right Shift
    SHIFT_LEFT = 2,   // left Shift
    SHIFT_CTRL = 4,   // either Ctrl
    SHIFT_ALT = 8,    // left Alt
};

enum {
    KC_TAB = 9,
    KC_ENTER = 13,
    KC_ESCAPE = 27,
    KC_SPACE = 32,
    KC_BACKSPACE = 127,
    KC_DELETE = 128,
    KC_F1 = 323,  // F1..F12 are 323..334
    KC_F12 = 334,
    KC_UP = 354,
    KC_LEFT = 356,
    KC_RIGHT = 358,
    KC_DOWN = 360,
};

enum {
    MOUSE_ARROW = 0,  // built-in pointer shapes for gx_mouse_control
    MOUSE_TEXT = 1,
    MOUSE_BUSY = 2,
    MOUSE_POINT_HAND = 3,
    MOUSE_FLAT_HAND = 4,
    MOUSE_THIN_CROSS = 5,
    MOUSE_THICK_CROSS = 6,
    MOUSE_OUTLINE_CROSS = 7,
    MOUSE_USER_FORM = 255,  // install the caller's MouseForm
    MOUSE_HIDE = 256,       // hide, nesting
    MOUSE_SHOW = 257,       // undo one MOUSE_HIDE
};

constexpr int MOUSE_SHAPE_COUNT = 8;

struct MouseForm {
    int16_t hot_x;       // hot spot column, 0..15
    int16_t hot_y;       // hot spot row, 0..15
    int16_t mask_color;  // colour of mask pixels; 0: nearest to default colour 0
    int16_t data_color;  // colour of data pixels
    uint16_t mask[16];   // rows 0..15, bit 15 leftmost
    uint16_t data[16];   // rows 0..15, bit 15 leftmost
};
static_assert(sizeof(MouseForm) == 72, "MouseForm is a 72-byte record");

// Milliseconds since start-up, read from a monotonic clock: every read is
// current, and nothing has to wake the process once per millisecond.
struct TickCount {
    operator int32_t() const;  // the tick count now
};
extern const TickCount tick_count;  // reads as a signed 32-bit millisecond counter, 0 before start-up

extern int16_t poll_x, poll_y;  // pointer position at the last poll
extern uint16_t poll_buttons;   // buttons held: bit 0 left, bit 1 right
extern uint16_t poll_key;       // key code read by the last poll (KC_* or character byte), 0 for none
extern uint16_t poll_shift;     // SHIFT_* bits held at the last poll
extern uint16_t poll_events;    // EV_* bits of the last poll; 0x54 from start-up until the first poll
extern int32_t poll_time;       // tick_count when the last poll ended

extern uint16_t mouse_shown;          // the pointer is on the screen
extern uint16_t mouse_hide_count;     // nesting depth of MOUSE_HIDE requests
extern uint16_t current_mouse_shape;  // built-in shape last installed by gx_mouse_control
// the eight built-in shapes (mask colour 0, data colour 1), filled at start-up
extern MouseForm builtin_mouse_forms[MOUSE_SHAPE_COUNT];

// One poll's readings, as the devices or a test's script give them.
struct PollReading {
    int x, y;     // pointer on the screen
    int buttons;  // held: bit 0 left, bit 1 right
    int key;      // key code read (KC_* or a character byte), -1 for none
    int shift;    // SHIFT_* bits held
    bool quit;    // the poll reports EV_QUIT
};

// a poll's steps on these readings: writes poll_x, poll_y, poll_buttons, poll_key, poll_shift and poll_events
// (poll_time is the caller's); returns the event bits
int gx_poll_from(const PollReading& reading);
// one poll of keyboard, pointer and clock into poll_*; shows what was drawn since the last poll (at most once a
// display refresh); gives the processor back until the next tick when nothing came in (until the next multiple of
// 10 ticks once nothing has come in for 100 polls; input from the window ends the wait); returns poll_time
int gx_poll_input();
// the next poll's rest ends by this tick at the latest (a wait's deadline): at this tick when it lies within the
// rest, at once when it is reached already
void gx_wake_by(int32_t tick);
int gx_quit_requested();                        // 1 once the window was closed or an ending signal came, else 0
void gx_mouse_off();                            // hides the pointer if shown
void gx_mouse_on();                             // shows the pointer if hidden and current_surface is 0
void gx_set_mouse_form(const MouseForm& form);  // builds and installs the pointer from form; leaves it hidden
// 0..7 built-in shape, 255 caller's form, 256 hide, 257 show; returns 1, or 0 for another number
int gx_mouse_control(int number, const MouseForm* form);
void gx_mouse_hide();                 // hides the pointer when the hide count is 0, then counts one more
void gx_mouse_release(int argument);  // count one less (0: clear the count); shows the pointer when it reaches 0
void gx_tick();                       // advances tick_count by one millisecond
