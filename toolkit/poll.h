// The poll the toolkit's waits and the menu tracking read input through, and
// the window-closed check they all make.
#pragma once
#include <cstdint>

// Replaces the poll the waits use (gx_poll_input by default; tests script
// input through it). Null restores the default. Returns the previous one.
using UiPollFunction = int (*)();
UiPollFunction ui_set_poll_function(UiPollFunction poll);

// One poll through the poll in use, then the wait hook. Returns poll_time.
int ui_wait_poll();

// Upward call of every wait, menu, dialog, file selector and alert: run after
// each poll with its poll_time, so that work which must go on whatever screen
// is up (the editor's autosave) goes on. It is not run again from within
// itself; a hook must not wait for input. Null (the default) runs nothing.
// Returns the previous one.
using UiWaitHook = void (*)(int32_t now_ms);
UiWaitHook ui_set_wait_hook(UiWaitHook hook);

// 1 once the window has been closed or an ending signal asked the program to
// quit (the last poll saw EV_QUIT, or the layer reports the quit request), else 0.
// Every wait treats the two alike.
int ui_wait_quit_seen();
