// Start-up in the order the editor needs it, and the way out.
#include "editor/startup.h"

#include <cstdio>
#include <cstdlib>

#include "core/guard.h"
#include "editor/edits.h"
#include "editor/frame_commands.h"
#include "editor/loop.h"
#include "editor/trees.h"
#include "editor/unsaved.h"
#include "editor/workspace.h"
#include "gfx/ending.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "toolkit/fsel.h"
#include "toolkit/menu.h"
#include "toolkit/toolkit.h"

int editor_start()
{
    // In this mode the layer leaves colour 0 white and 1 black; the editor wants them the other way.
    gx_set_color(1, RgbTriple{255, 255, 255});
    gx_set_color(0, RgbTriple{0, 0, 0});
    gx_load_palette();
    if (editor_install_resources() == 0)
        return 0;
    ui_fsel_set_ext("pcx");
    workspace.settings.picture_mask = "*.png";
    return 1;
}

void run_editor(const char* library)
{
    ui_attach();
    unsaved_attach();
    gx_start(SCREEN_MODE_640);
    const int status = run_guarded("morvek", stderr, [library] {
        if (editor_start() != 0)
            command_loop(library);
        return EXIT_SUCCESS;
    });
    // however the loop ended (q, Exit, the window closed, a signal, an error), unsaved work is kept
    keep_unsaved_library();
    gx_set_exit_status(status);
    gx_stop();
}
