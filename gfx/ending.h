// How the program ends: an interrupt, terminate, hang-up or quit signal asks
// it to quit the way a closed window does; a lost display ends it at once; the
// exit status says which.
#pragma once

// Upward call, set by the editor's install call: keeps the unsaved work when
// the display is lost. It may run on any thread and must not wait on the
// display; null means nothing is kept.
extern void (*gx_hook_keep_work)();

int gx_ending_signal();               // SIGINT, SIGTERM, SIGHUP or SIGQUIT once one asked to quit, else 0
void gx_set_exit_status(int status);  // the status gx_stop ends the process with when no signal ended it (0 at start)
