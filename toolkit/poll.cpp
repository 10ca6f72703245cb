// The poll in use, and the window-closed check.
#include "toolkit/poll.h"

#include "gfx/input.h"

// Routes input polls through a replaceable function and reports whether an end was requested,
// judging by the event flags the last poll left.
static UiPollFunction poll_function = gx_poll_input;

UiPollFunction ui_set_poll_function(UiPollFunction poll)
{
    UiPollFunction previous = poll_function;
    poll_function = poll ? poll : gx_poll_input;
    return previous;
}

int ui_wait_poll()
{
    poll_function();
    return poll_time;
}

int ui_wait_quit_seen()
{
    return (poll_events & EV_QUIT) || gx_quit_requested() ? 1 : 0;
}
