// Event waiting: ui_wait_event's poll loop with its conditions and the menu
// tracking, and the smaller waits and input queries.
#include "toolkit/wait.h"

#include "gfx/input.h"

namespace {

// Waits for input by polling: each wait here calls ui_wait_poll in a loop, tests the poll_ values
// it leaves behind and copies them to the caller's outputs. ui_wait_event is the general loop,
// which also steps the menu bar and can report several conditions at once; ui_wait wraps it in
// structs, and the smaller functions watch one thing each. Every loop also ends when
// ui_wait_quit_seen turns true, so a changed loop must keep that exit.
constexpr int BUTTON_EVENTS = EV_LEFT_DOWN | EV_LEFT_UP | EV_RIGHT_DOWN | EV_RIGHT_UP;

void write_output(int16_t* out, int value)
{
    if (out)
        *out = static_cast<int16_t>(value);
}

// The wait's length in ticks, low + high * 65536, added to a time without overflow.
int64_t deadline_after(int32_t time, int low, int high)
{
    // Widening before the multiplication keeps a large high word from overflowing int: high 40000
    // gives 2621440000, past the 32-bit limit.
    return static_cast<int64_t>(time) + low + static_cast<int64_t>(high) * 65536;
}

}  // namespace

int ui_wait_count_mask(int button_mask, int button_state, bool moved, bool key)
{
    int mask = moved ? EV_MOVED : 0;
    // Each masked button adds exactly one bit, chosen by its state bit: mask 3 with state 1 gives
    // EV_LEFT_DOWN | EV_RIGHT_UP. The state of an unmasked button is ignored.
    if (button_mask & 1)
        mask |= (button_state & 1) ? EV_LEFT_DOWN : EV_LEFT_UP;
    if (button_mask & 2)
        mask |= (button_state & 2) ? EV_RIGHT_DOWN : EV_RIGHT_UP;
    if (key)
        mask |= EV_KEY;
    return mask;
}

bool ui_wait_rect_holds(int mode, int x, int y, int w, int h, int px, int py)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not: x 10 with
    // w 5 holds 10 to 14. With w or h 0 no point is inside.
    bool inside = px >= x && px < x + w && py >= y && py < y + h;
    return mode == 0 ? inside : !inside;
}

int ui_wait_event(int flags, int clicks, int button_mask, int button_state, int rect1_mode, int rect1_x, int rect1_y,
                  int rect1_w, int rect1_h, int rect2_mode, int rect2_x, int rect2_y, int rect2_w, int rect2_h,
                  MenuMessage* message, int timer_low, int timer_high, int16_t* pointer_x, int16_t* pointer_y,
                  int16_t* buttons, int16_t* shift, int16_t* key, int16_t* transitions)
{
    const int counting = ui_wait_count_mask(button_mask, button_state, true, (flags & WAIT_KEY) != 0);
    int requested = flags;
    // Remembers the caller's request, because the menu step below can clear WAIT_TIMER from
    // requested and the end of the pass must know whether to put it back.
    const bool timer_at_entry = (flags & WAIT_TIMER) != 0;
    // Fixed once before the loop, so further polls do not push the deadline back.
    const int64_t deadline = deadline_after(poll_time, timer_low, timer_high);
    MenuTracking tracking = {};
    int count = 0;
    int result = 0;
    while (result == 0) {
        if (requested & WAIT_TIMER)
            gx_wake_by(static_cast<int32_t>(deadline));
        ui_wait_poll();
        write_output(pointer_x, poll_x);
        write_output(pointer_y, poll_y);
        write_output(buttons, poll_buttons);
        write_output(shift, poll_shift);
        write_output(key, poll_key);
        const int events = poll_events;
        // Quit outranks whatever else this poll saw: the key output is overwritten and the loop
        // left before the menu, timer or button tests run.
        if (ui_wait_quit_seen()) {
            write_output(key, WAIT_QUIT_KEY);
            result = WAIT_QUIT | WAIT_KEY;
            break;
        }
        if ((events & EV_MOVED) && installed_menu) {
            if (ui_menu_track_step(&tracking, poll_x, poll_y))
                requested &= ~WAIT_TIMER;
        }
        if ((requested & WAIT_TIMER) && poll_time >= deadline)
            result |= WAIT_TIMER;
        if ((requested & WAIT_RECT1) &&
            ui_wait_rect_holds(rect1_mode, rect1_x, rect1_y, rect1_w, rect1_h, poll_x, poll_y))
            result |= WAIT_RECT1;
        if ((requested & WAIT_RECT2) &&
            ui_wait_rect_holds(rect2_mode, rect2_x, rect2_y, rect2_w, rect2_h, poll_x, poll_y))
            result |= WAIT_RECT2;
        const int counted = events & counting;
        if (counted & EV_KEY)
            result |= WAIT_KEY;
        // The press must also pass the counting mask, so a caller that wants menu messages needs
        // bit 0 set in both button_mask and button_state.
        if ((requested & WAIT_MESSAGE) && (counted & EV_LEFT_DOWN) && tracking.open_item != 0) {
            if (message) {
                message->code = MENU_CHOSEN;
                message->title = tracking.open_title;
                message->item = tracking.open_item;
            }
            result |= WAIT_MESSAGE;
            ui_menu_close(&tracking.open_title, &tracking.open_box, &tracking.open_item);
        }
        if ((requested & WAIT_BUTTON) && (counted & BUTTON_EVENTS)) {
            // Counts polls, not buttons: left and right transitions in one poll add 1. The test
            // follows the increment, so clicks 0 still needs one transition.
            ++count;
            if (count >= clicks) {
                result |= WAIT_BUTTON;
                write_output(transitions, count);
            }
        }
        // Rearms the timer once no drop-down is open; the deadline is unchanged, so one that
        // passed meanwhile can be reported on the next pass.
        if (timer_at_entry && tracking.open_title == 0)
            requested |= WAIT_TIMER;
    }
    // Placed after the loop so that the quit exit and the normal one both end the menu tracking.
    ui_menu_end_wait(&tracking);
    return result;
}

WaitResult ui_wait(const WaitRequest& request)
{
    WaitResult result{0, 0, 0, 0, 0, 0, 0};
    const WaitRect& one = request.rect1;
    const WaitRect& two = request.rect2;
    // The ticks are split into the two words that deadline_after joins again: 100000 becomes 34464
    // and 1, and 34464 + 65536 is 100000.
    result.conditions = ui_wait_event(
        request.flags, request.clicks, request.button_mask, request.button_state, one.mode, one.x, one.y, one.w, one.h,
        two.mode, two.x, two.y, two.w, two.h, request.message, request.timer_ticks & 0xFFFF, request.timer_ticks >> 16,
        &result.x, &result.y, &result.buttons, &result.shift, &result.key, &result.transitions);
    return result;
}

int ui_mouse_state(int, int16_t* buttons, int16_t* x, int16_t* y)
{
    ui_wait_poll();
    write_output(buttons, poll_buttons & 3);
    write_output(x, poll_x);
    write_output(y, poll_y);
    return 1;
}

int ui_wait_button(int count, int button_mask, int button_state, int16_t* x, int16_t* y, int16_t* buttons,
                   int16_t* shift)
{
    const int counting = ui_wait_count_mask(button_mask, button_state, false, false);
    int seen = 0;
    while (seen < count) {
        ui_wait_poll();
        // Tested before the quit check, so a transition in the closing poll still counts. With
        // count 0 or less nothing is polled and the outputs show an earlier poll.
        if (poll_events & counting)
            ++seen;
        if (ui_wait_quit_seen())
            break;
    }
    write_output(x, poll_x);
    write_output(y, poll_y);
    write_output(buttons, poll_buttons);
    write_output(shift, poll_shift);
    return seen;
}

int ui_key_code(int, int16_t* key)
{
    ui_wait_poll();
    write_output(key, poll_key);
    return 1;
}

int ui_wait_key()
{
    for (;;) {
        ui_wait_poll();
        // Comes before the key test, so quit wins when one poll brings both.
        if (ui_wait_quit_seen())
            return WAIT_QUIT_KEY;
        if (poll_events & EV_KEY)
            return poll_key;
    }
}

int ui_wait_ticks(int low, int high)
{
    const int64_t deadline = deadline_after(ui_wait_poll(), low, high);
    while (poll_time < deadline && !ui_wait_quit_seen()) {
        gx_wake_by(static_cast<int32_t>(deadline));
        ui_wait_poll();
    }
    return 1;
}

int ui_wait_rect(int mode, int x, int y, int w, int h, int16_t* out_x, int16_t* out_y, int16_t* buttons, int16_t* shift)
{
    do {
        ui_wait_poll();
    } while (!ui_wait_rect_holds(mode, x, y, w, h, poll_x, poll_y) && !ui_wait_quit_seen());
    write_output(out_x, poll_x);
    write_output(out_y, poll_y);
    write_output(buttons, poll_buttons);
    write_output(shift, poll_shift);
    return 1;
}
