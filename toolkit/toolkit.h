// The object toolkit: resource trees, drawing, forms, alerts, menu bar,
// event waiting and the file selector.
#pragma once

#include "toolkit/alert.h"
#include "toolkit/draw.h"
#include "toolkit/form.h"
#include "toolkit/fsel.h"
#include "toolkit/menu.h"
#include "toolkit/poll.h"
#include "toolkit/resource.h"
#include "toolkit/wait.h"

// The toolkit's one install call, made before gx_start: connects it to the
// graphics layer's start-up and raster copy by setting
// gx_hook_install_resources (ui_toolkit_install) and gx_hook_alert (ui_alert).
// Calling it again is harmless.
void ui_attach();

// ui_rsrc_load_checked; a file that cannot be opened or does not fit its
// header shows the alert "[1][Can't open resource!][Bummer]" and shuts the
// system down through gx_stop. Returns 1 when loaded.
int ui_rsrc_load(const char* path);
