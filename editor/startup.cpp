// Start-up in the order the editor needs it, and the way out.
#include "editor/startup.h"

#include <cstdio>
#include <cstdlib>

#include "core/guard.h"
#include "editor/edits.h"
#include "editor/frame_commands.h"
#include "editor/loop.h"
#include "editor/session.h"
#include "editor/trees.h"
#include "editor/unsaved.h"
#include "gfx/ending.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "toolkit/fsel.h"
#include "toolkit/menu.h"
#include "toolkit/toolkit.h"

int editor_start(EditorSession& session)
{
    // In this mode the layer leaves colour 0 white and 1 black; the editor wants them the other way.
    gx_set_color(1, RgbTriple{255, 255, 255});
    gx_set_color(0, RgbTriple{0, 0, 0});
    gx_load_palette();
    if (editor_install_resources() == 0)
        return 0;
    ui_fsel_set_ext("pcx");
    session.workspace.settings.picture_mask = "*.png";
    return 1;
}

void run_editor(const char* library)
{
    ui_attach();
    unsaved_attach();
    gx_start(SCREEN_MODE_640);
    // gx_stop ends the process without returning here, so the session lives as
    // long as anything of the layer's ending may keep its work
    EditorSession session;
    CurrentSession current(session);
    const int status = run_guarded("morvek", stderr, [&session, library] {
        if (editor_start(session) != 0)
            command_loop(session, library);
        return EXIT_SUCCESS;
    });
    // however the loop ended (q, Exit, the window closed, a signal, an error), unsaved work is kept
    keep_unsaved_library(session);
    gx_set_exit_status(status);
    gx_stop();
}
