// How the program ends: an interrupt, terminate, hang-up or quit signal asks
// it to quit the way a closed window does; a session the layer cannot go on
// with (the display lost, an X protocol error, a window picture that cannot be
// made) ends at once, the work kept first; the exit status says which.
#pragma once

// Upward call, set by the editor's install call: keeps the unsaved work when
// the layer ends the session. The layer runs it on the main thread only, and
// at most once; it must not wait on the display. Null means nothing is kept.
extern void (*gx_hook_keep_work)();

int gx_ending_signal();               // SIGINT, SIGTERM, SIGHUP or SIGQUIT once one asked to quit, else 0
void gx_set_exit_status(int status);  // the status gx_stop ends the process with when no signal ended it (0 at start)
