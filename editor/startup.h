// The editor's start-up and shut-down.
#pragma once
#include <string>

// Start-up after gx_start: colour 1 white and 0 black, the palette loaded, the
// resource image installed, "pcx" first among the selector's extensions, the
// picture mask "*.png". Returns 1, 0 when the resource image was refused.
int editor_start();

// What the editor does once it is up, before the command loop: library (when
// not empty) opened as Reuse opens it (a refused one gets Reuse's alert and
// the editor starts empty), then the offer of a kept library not offered before.
void open_at_start(const std::string& library);

// The whole program: gx_start(1), editor_start, open_at_start, command_loop,
// the unsaved library kept, gx_stop. An exception escaping the loop is one
// line on stderr and exit status 1. Never returns.
[[noreturn]] void run_editor(const std::string& library);
