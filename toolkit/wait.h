// Event waiting: the busy poll loop that applications and modal screens wait
// in (keys, button transitions, pointer rectangles, menu messages, a timer),
// running the menu bar's tracking step; smaller waits and input queries.
#pragma once

#include <cstdint>

#include "toolkit/menu.h"
#include "toolkit/poll.h"

// Request and result bits of ui_wait_event.
enum : int {
    WAIT_KEY = 0x01,      // a key was read
    WAIT_BUTTON = 0x02,   // the requested number of counted button transitions occurred
    WAIT_RECT1 = 0x04,    // the pointer is inside (mode 0) or outside (other mode) rectangle 1
    WAIT_RECT2 = 0x08,    // the same for rectangle 2
    WAIT_MESSAGE = 0x10,  // a menu item was chosen; the MenuMessage is filled
    WAIT_TIMER = 0x20,    // the tick count reached the deadline
    WAIT_QUIT = 0x40,     // result only: the window was closed or a signal asked to quit (always reported)
};

// The key code a wait reports with WAIT_QUIT (together with WAIT_KEY): the
// editor's quit command, so a closed window ends the program like "q".
constexpr int16_t WAIT_QUIT_KEY = 'q';

// Polls until one requested condition holds; returns the conditions that held
// (never 0). Outputs (any may be null) describe the last poll; transitions is
// written when WAIT_BUTTON is reported. message is written only with
// WAIT_MESSAGE. Once the window has been closed it returns at once with
// WAIT_QUIT | WAIT_KEY and key = WAIT_QUIT_KEY. A drop-down still open when
// it returns is closed first (its background restored).
int ui_wait_event(int flags, int clicks, int button_mask, int button_state, int rect1_mode, int rect1_x, int rect1_y,
                  int rect1_w, int rect1_h, int rect2_mode, int rect2_x, int rect2_y, int rect2_w, int rect2_h,
                  MenuMessage* message, int timer_low, int timer_high, int16_t* pointer_x, int16_t* pointer_y,
                  int16_t* buttons, int16_t* shift, int16_t* key, int16_t* transitions);

// A rectangle a wait watches.
struct WaitRect {
    int mode;        // 0: wait for the pointer inside it; any other: outside it
    int x, y, w, h;  // top-left corner and size
};

// What ui_wait waits for: ui_wait_event's arguments by name.
struct WaitRequest {
    int flags = 0;                   // the WAIT_* conditions to wait for
    int clicks = 1;                  // WAIT_BUTTON: counted transitions to wait for
    int button_mask = 3;             // the buttons that count: bit 0 left, bit 1 right
    int button_state = 3;            // per counted button, 1 counts presses and 0 releases
    WaitRect rect1{}, rect2{};       // WAIT_RECT1, WAIT_RECT2
    MenuMessage* message = nullptr;  // WAIT_MESSAGE: where the chosen item goes; the caller's
    int32_t timer_ticks = 0;         // WAIT_TIMER: milliseconds from the first poll
};

// What the last poll of a wait saw.
struct WaitResult {
    int conditions;       // the WAIT_* conditions that held, never 0
    int16_t x, y;         // the pointer
    int16_t buttons;      // buttons held
    int16_t shift;        // shift state
    int16_t key;          // the key read, 0 for none (WAIT_QUIT_KEY once the window is closed)
    int16_t transitions;  // counted button transitions, with WAIT_BUTTON
};

// ui_wait_event with the request's fields.
WaitResult ui_wait(const WaitRequest& request);

// One poll; writes poll_buttons & 3, poll_x, poll_y. Returns 1.
int ui_mouse_state(int ignored, int16_t* buttons, int16_t* x, int16_t* y);

// Polls until count polls had a transition of the mask's buttons (state bit 1:
// presses, 0: releases); writes pointer, buttons and shift. Returns count, or
// the transitions seen so far when the window is closed.
int ui_wait_button(int count, int button_mask, int button_state, int16_t* x, int16_t* y, int16_t* buttons,
                   int16_t* shift);

// One poll; writes poll_key (0 when that poll read no key). Returns 1.
int ui_key_code(int ignored, int16_t* key);

// Polls until a poll reads a key; returns its code (WAIT_QUIT_KEY once the
// window has been closed).
int ui_wait_key();

// One poll, then polls until poll_time reaches that poll's time + low + high *
// 65536 (or the window is closed). Returns 1.
int ui_wait_ticks(int low, int high);

// Polls until the pointer is inside (mode 0) or outside (other mode) the
// rectangle, or the window is closed; writes the four outputs. Returns 1.
int ui_wait_rect(int mode, int x, int y, int w, int h, int16_t* out_x, int16_t* out_y, int16_t* buttons,
                 int16_t* shift);

// The counting mask of a wait: EV_MOVED (when moved is set), the press or
// release bit of each masked button by state, EV_KEY when key is set.
int ui_wait_count_mask(int button_mask, int button_state, bool moved, bool key);

// The rectangle condition: mode 0 inside, other modes outside.
bool ui_wait_rect_holds(int mode, int x, int y, int w, int h, int px, int py);
