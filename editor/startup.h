// The editor's start-up and shut-down.
#pragma once
#include <string>

struct EditorSession;

// Start-up after gx_start: colour 1 white and 0 black, the palette loaded, the
// resource image installed, "pcx" first among the selector's extensions, the
// picture mask "*.png". Returns 1, 0 when the resource image was refused.
int editor_start(EditorSession& session);

// The whole program: gx_start(1), editor_start, command_loop (with library
// opened first when it is not null), the unsaved library kept, gx_stop. An
// exception escaping the loop is one line on stderr and exit status 1. Never
// returns.
[[noreturn]] void run_editor(const char* library = nullptr);
