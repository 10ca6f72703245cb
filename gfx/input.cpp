// Polled keyboard, mouse and clock input; the mouse pointer and its shapes.
#include <allegro.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "gfx/builtin_data.h"
#include "gfx/ending.h"
#include "gfx/input.h"
#include "gfx/internal.h"
#include "gfx/palette.h"

// The keys' scan codes are the library's, as its readkey gave them.
static_assert(SCAN_A == KEY_A && SCAN_0_PAD == KEY_0_PAD && SCAN_F1 == KEY_F1 && SCAN_F12 == KEY_F12 &&
                  SCAN_ESC == KEY_ESC && SCAN_BACKSPACE == KEY_BACKSPACE && SCAN_TAB == KEY_TAB &&
                  SCAN_ENTER == KEY_ENTER && SCAN_SPACE == KEY_SPACE && SCAN_INSERT == KEY_INSERT &&
                  SCAN_DEL == KEY_DEL && SCAN_HOME == KEY_HOME && SCAN_END == KEY_END && SCAN_PGUP == KEY_PGUP &&
                  SCAN_PGDN == KEY_PGDN && SCAN_LEFT == KEY_LEFT && SCAN_RIGHT == KEY_RIGHT && SCAN_UP == KEY_UP &&
                  SCAN_DOWN == KEY_DOWN && SCAN_ENTER_PAD == KEY_ENTER_PAD,
              "scan codes match the library's");

const TickCount tick_count;

int16_t poll_x, poll_y;
uint16_t poll_buttons;
uint16_t poll_key;
uint16_t poll_shift;
uint16_t poll_events;
int32_t poll_time;

uint16_t mouse_shown;
uint16_t mouse_hide_count;
uint16_t current_mouse_shape;
MouseForm builtin_mouse_forms[MOUSE_SHAPE_COUNT];

constexpr uint16_t EVENTS_BEFORE_FIRST_POLL = 0x54;

static BITMAP* cursor_bitmap = nullptr;
static uint8_t cursor_pixels[16 * 16];
static int cursor_hot_x, cursor_hot_y;

constexpr int QUIET_AFTER_POLLS = 100;  // polls with nothing new before the layer polls less often
constexpr int QUIET_STEP_MS = 10;       // how often it polls then: the editor's 10 ms timer
static int quiet_polls = 0;

static std::atomic<int> close_requested{0};  // the window's close button was pressed
static bool close_reported = false;

// ---------------------------------------------------------------------------
// The millisecond clock: derived from the monotonic clock rather than counted
// by a 1 ms timer, so a waiting program is not woken every millisecond.

static bool clock_started = false;
static int64_t clock_origin_ns = 0;
static uint32_t extra_ticks = 0;

int64_t gx_monotonic_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

TickCount::operator int32_t() const
{
    uint32_t elapsed = clock_started ? static_cast<uint32_t>((gx_monotonic_ns() - clock_origin_ns) / 1000000) : 0;
    return static_cast<int32_t>(elapsed + extra_ticks);
}

// Sleeps until the clock's next millisecond begins (or the next multiple of
// `step` milliseconds), so a poll that saw nothing ends a tick later and a
// deadline is met within a fraction of a tick; input from the window ends the
// sleep at once.
// A wait's deadline within the step is the one time the sleep ends, before
// or after the step's own end, so a wait whose timer is not in step with the
// clock wakes once a timer event and not twice; a deadline already reached
// ends no sleep at all, so a poll that came late does not put the next
// deadline off by a step.
static bool wake_asked = false;
static int32_t wake_tick = 0;

void gx_wake_by(int32_t tick)
{
    wake_asked = true;
    wake_tick = tick;
}

static void sleep_to_next_tick(int step)
{
    const int64_t elapsed_ms = (gx_monotonic_ns() - clock_origin_ns) / 1000000;
    int64_t wake_ms = (elapsed_ms / step + 1) * step;
    if (wake_asked) {
        const int64_t deadline_ms = static_cast<int64_t>(wake_tick) - extra_ticks;
        if (deadline_ms <= elapsed_ms + step)
            wake_ms = deadline_ms;
    }
    wake_asked = false;
    if (wake_ms > elapsed_ms)
        gx_window_wait(clock_origin_ns + wake_ms * 1000000);
}

void gx_clock_start()
{
    if (clock_started)
        return;
    clock_origin_ns = gx_monotonic_ns();
    clock_started = true;
}

void gx_tick()
{
    ++extra_ticks;
}

// ---------------------------------------------------------------------------
// Key translation and one poll

int gx_translate_key(int readkey_value)
{
    int scan = (readkey_value >> 8) & 0xFF;
    int character = readkey_value & 0xFF;
    if (scan >= SCAN_F1 && scan <= SCAN_F12)
        return KC_F1 + (scan - SCAN_F1);
    switch (scan) {
    case SCAN_UP: return KC_UP;
    case SCAN_LEFT: return KC_LEFT;
    case SCAN_RIGHT: return KC_RIGHT;
    case SCAN_DOWN: return KC_DOWN;
    case SCAN_DEL: return KC_DELETE;
    case SCAN_BACKSPACE: return KC_BACKSPACE;
    case SCAN_SPACE: return KC_SPACE;  // also with Ctrl or Alt held
    case SCAN_ENTER: return KC_ENTER;  // also with Ctrl or Alt held
    default: return character;
    }
}

int gx_poll_from(const PollReading& reading)
{
    int events = 0;
    poll_shift = static_cast<uint16_t>(reading.shift);
    poll_key = 0;
    if (reading.key >= 0) {
        events |= EV_KEY;
        poll_key = static_cast<uint16_t>(reading.key);
    }
    if (reading.x != poll_x || reading.y != poll_y) {
        events |= EV_MOVED;
        poll_x = static_cast<int16_t>(reading.x);
        poll_y = static_cast<int16_t>(reading.y);
    }
    int buttons = reading.buttons & 3;
    int changed = buttons ^ poll_buttons;
    if (changed & 2)
        events |= (buttons & 2) ? EV_RIGHT_DOWN : EV_RIGHT_UP;
    if (changed & 1)
        events |= (buttons & 1) ? EV_LEFT_DOWN : EV_LEFT_UP;
    poll_buttons = static_cast<uint16_t>(buttons);
    if (reading.quit)
        events |= EV_QUIT;
    poll_events = static_cast<uint16_t>(events);
    return events;
}

int gx_apply_poll(int shift, bool key_read, int key_value, int mouse_x, int mouse_y, int mouse_buttons)
{
    return gx_poll_from({mouse_x, mouse_y, mouse_buttons, key_read ? gx_translate_key(key_value) : -1, shift, false});
}

// ---------------------------------------------------------------------------
// The pointer's events between two polls. Motions between two changes of the
// buttons count only where they end; each change of the buttons is kept, so a
// press and release that both come between two polls reach the next poll as
// the press and the one after it as the release.

struct PointerSample {
    int16_t x, y;     // on the screen
    uint8_t buttons;  // held after the event
    bool change;      // the buttons changed with this event
};

constexpr int POINTER_QUEUE = 64;
static PointerSample pointer_queue[POINTER_QUEUE];
static int queue_first = 0, queue_count = 0;

static PointerSample& queued(int k)
{
    return pointer_queue[(queue_first + k) % POINTER_QUEUE];
}

void gx_pointer_event(int window_x, int window_y, int buttons)
{
    int x = window_x, y = window_y;
    gx_display_to_screen(&x, &y);
    buttons &= 3;
    const int before = queue_count > 0 ? queued(queue_count - 1).buttons : -1;
    PointerSample sample = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>(buttons),
                            before >= 0 && before != buttons};
    if (queue_count > 0 && !queued(queue_count - 1).change && !sample.change) {
        queued(queue_count - 1) = sample;  // a motion after a motion: only where it ends counts
        return;
    }
    if (queue_count == POINTER_QUEUE) {  // polls long held up: the oldest event gives way
        queue_first = (queue_first + 1) % POINTER_QUEUE;
        --queue_count;
    }
    queued(queue_count++) = sample;
}

bool gx_take_pointer(int* x, int* y, int* buttons)
{
    if (queue_count == 0)
        return false;
    const int held = poll_buttons & 3;
    while (queue_count > 0) {
        const PointerSample sample = queued(0);
        queue_first = (queue_first + 1) % POINTER_QUEUE;
        --queue_count;
        *x = sample.x;
        *y = sample.y;
        *buttons = sample.buttons;
        if (sample.buttons != held)
            break;  // this poll reports the change; what came after it waits for the next
    }
    return true;
}

// ---------------------------------------------------------------------------
// The keys between two polls: each typed key waits with the shift keys held
// when it was typed, and a poll takes one, so keys typed faster than the polls
// come one a poll, each with its own Shift, Ctrl and Alt.

struct TypedKey {
    int value;  // scan code x 256 + character byte
    int shift;  // SHIFT_* bits held when it was typed
};

constexpr int KEY_QUEUE = 64;  // a key typed while it is full is lost
static TypedKey key_queue[KEY_QUEUE];
static int keys_first = 0, keys_waiting = 0;
static int held_keys = 0;  // HELD_* bits

static int held_shift()
{
    const int ctrl = (held_keys & (HELD_LEFT_CTRL | HELD_RIGHT_CTRL)) ? SHIFT_CTRL : 0;
    return (held_keys & HELD_RIGHT_SHIFT ? SHIFT_RIGHT : 0) | (held_keys & HELD_LEFT_SHIFT ? SHIFT_LEFT : 0) | ctrl |
           (held_keys & HELD_LEFT_ALT ? SHIFT_ALT : 0);
}

void gx_key_held(int held, bool down)
{
    held_keys = down ? held_keys | held : held_keys & ~held;
}

void gx_keys_released()
{
    held_keys = 0;
}

void gx_key_typed(int key_value)
{
    if (keys_waiting == KEY_QUEUE)
        return;
    key_queue[(keys_first + keys_waiting++) % KEY_QUEUE] = {key_value, held_shift()};
}

bool gx_take_key(int* key_value, int* shift)
{
    *shift = held_shift();
    if (keys_waiting == 0)
        return false;
    const TypedKey& typed = key_queue[keys_first];
    keys_first = (keys_first + 1) % KEY_QUEUE;
    --keys_waiting;
    *key_value = typed.value;
    *shift = typed.shift;
    return true;
}

void gx_note_close_request()
{
    close_requested.store(1);
}

int gx_quit_requested()
{
    return close_requested.load() || gx_ending_signal() != 0 ? 1 : 0;
}

int gx_poll_input()
{
    gx_ending_poll();
    gx_window_events();
    PollReading reading = {poll_x, poll_y, poll_buttons, -1, 0, false};
    if (mouse_hide_count == 0 && !mouse_shown)
        gx_mouse_on();
    int key_value = 0;
    if (gx_take_key(&key_value, &reading.shift))
        reading.key = gx_translate_key(key_value);
    gx_take_pointer(&reading.x, &reading.y, &reading.buttons);
    if (gx_quit_requested() && !close_reported) {
        close_reported = true;
        reading.quit = true;
    }
    const int events = gx_poll_from(reading);
    gx_present_when_due();
    // Nothing new: give the processor back until the next tick before the poll ends.
    // Once nothing has come in for a while, until the next multiple of QUIET_STEP_MS:
    // a timer of 10 ticks still ends on time, as the waits start from the time of a
    // poll, and a waiting or animating program wakes a tenth as often. Drawing does
    // not count: the pace of the polls is the pace of input.
    if (events != 0)
        quiet_polls = 0;
    else if (quiet_polls < QUIET_AFTER_POLLS)
        ++quiet_polls;
    if (events == 0)
        sleep_to_next_tick(quiet_polls >= QUIET_AFTER_POLLS ? QUIET_STEP_MS : 1);
    poll_time = tick_count;
    return poll_time;
}

// ---------------------------------------------------------------------------
// The pointer

// The pointer is not the library's: the layer draws it over the screen's
// pixels when it presents them (display.cpp), so it scales with them and is
// never part of what the program reads back from the screen.
void gx_mouse_off()
{
    mouse_shown = 0;
}

void gx_mouse_on()
{
    if (mouse_shown || current_surface != 0)
        return;
    mouse_shown = 1;
}

static void paint_cursor(const uint16_t* rows, int color)
{
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            if (rows[row] & (1u << (15 - column)))
                cursor_pixels[row * 16 + column] = static_cast<uint8_t>(color);
}

void gx_set_mouse_form(const MouseForm& form)
{
    gx_mouse_off();
    cursor_hot_x = form.hot_x < 0 ? 0 : form.hot_x > 15 ? 15 : form.hot_x;
    cursor_hot_y = form.hot_y < 0 ? 0 : form.hot_y > 15 ? 15 : form.hot_y;
    int mask_color = form.mask_color;
    if (mask_color == 0) {
        mask_color = gx_set_color(NEAREST_OR_NEW, default_colors[0]);
        gx_load_palette();
    }
    // Colour 0 is the transparent one, so the bitmap starts as all 0.
    std::memset(cursor_pixels, 0, sizeof cursor_pixels);
    paint_cursor(form.mask, mask_color & 0xFF);
    paint_cursor(form.data, form.data_color & 0xFF);
    gx_pointer_changed();
    if (!cursor_bitmap)
        return;
    for (int row = 0; row < 16; ++row)
        std::memcpy(cursor_bitmap->line[row], cursor_pixels + row * 16, 16);
}

int gx_mouse_control(int number, const MouseForm* form)
{
    if (number >= 0 && number < MOUSE_SHAPE_COUNT) {
        gx_mouse_off();
        current_mouse_shape = static_cast<uint16_t>(number);
        gx_set_mouse_form(builtin_mouse_forms[number]);
        gx_mouse_on();
        gx_present();  // a new shape shows at once, also the busy one before a slow step
        return 1;
    }
    switch (number) {
    case MOUSE_USER_FORM:
        if (!form)
            return 0;
        gx_mouse_off();
        gx_set_mouse_form(*form);
        gx_mouse_on();
        gx_present();
        return 1;
    case MOUSE_HIDE:
        if (++mouse_hide_count == 1)
            gx_mouse_off();
        return 1;
    case MOUSE_SHOW:
        if (mouse_hide_count > 0)
            --mouse_hide_count;
        return 1;
    default: return 0;
    }
}

void gx_mouse_hide()
{
    if (mouse_hide_count == 0)
        gx_mouse_off();
    ++mouse_hide_count;
}

void gx_mouse_release(int argument)
{
    if (mouse_hide_count == 0)
        return;
    mouse_hide_count = argument ? static_cast<uint16_t>(mouse_hide_count - 1) : 0;
    if (mouse_hide_count == 0)
        gx_mouse_on();
}

const uint8_t* gx_cursor_pixels()
{
    return cursor_pixels;
}

void gx_cursor_hot_spot(int* x, int* y)
{
    if (x)
        *x = cursor_hot_x;
    if (y)
        *y = cursor_hot_y;
}

// ---------------------------------------------------------------------------
// Start-up, mode setting and shut-down

static void load_builtin_shapes()
{
    for (int shape = 0; shape < MOUSE_SHAPE_COUNT; ++shape) {
        const PointerShapeData& data = gx_builtin_pointer(shape);
        MouseForm& form = builtin_mouse_forms[shape];
        form.hot_x = data.hot_x;
        form.hot_y = data.hot_y;
        form.mask_color = 0;
        form.data_color = 1;
        std::memcpy(form.mask, data.mask, sizeof form.mask);
        std::memcpy(form.data, data.image, sizeof form.data);
    }
}

void gx_input_for_mode(int width, int height)
{
    poll_x = static_cast<int16_t>(width / 2);
    poll_y = static_cast<int16_t>(height / 2);
    queue_count = 0;
    mouse_shown = 0;
}

void gx_input_start()
{
    poll_events = EVENTS_BEFORE_FIRST_POLL;
    if (!cursor_bitmap)
        cursor_bitmap = create_bitmap_ex(8, 16, 16);
    load_builtin_shapes();
    gx_set_mouse_form(builtin_mouse_forms[MOUSE_ARROW]);
}

void gx_input_stop()
{
    if (!cursor_bitmap)
        return;
    destroy_bitmap(cursor_bitmap);
    cursor_bitmap = nullptr;
}
