// The poll in use, and the window-closed check.
#include "toolkit/poll.h"

#include "gfx/input.h"

static UiPollFunction poll_function = gx_poll_input;
static UiWaitHook wait_hook = nullptr;
static bool in_wait_hook = false;  // the hook's own waits do not run it again

UiPollFunction ui_set_poll_function(UiPollFunction poll)
{
    UiPollFunction previous = poll_function;
    poll_function = poll ? poll : gx_poll_input;
    return previous;
}

UiWaitHook ui_set_wait_hook(UiWaitHook hook)
{
    UiWaitHook previous = wait_hook;
    wait_hook = hook;
    return previous;
}

int ui_wait_poll()
{
    poll_function();
    if (wait_hook && !in_wait_hook) {
        in_wait_hook = true;
        wait_hook(poll_time);
        in_wait_hook = false;
    }
    return poll_time;
}

int ui_wait_quit_seen()
{
    return (poll_events & EV_QUIT) || gx_quit_requested() ? 1 : 0;
}
