// The poll the toolkit's waits and the menu tracking read input through, and
// the window-closed check they all make.
#pragma once

// Replaces the poll the waits use (gx_poll_input by default; tests script
// input through it). Null restores the default. Returns the previous one.
using UiPollFunction = int (*)();
UiPollFunction ui_set_poll_function(UiPollFunction poll);

// One poll through the poll in use. Returns poll_time.
int ui_wait_poll();

// 1 once the window has been closed or an ending signal asked the program to
// quit (the last poll saw EV_QUIT, or the layer reports the quit request), else 0.
// Every wait treats the two alike.
int ui_wait_quit_seen();
