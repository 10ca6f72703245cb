// The object toolkit: resource trees, drawing, forms, alerts, menu bar,
// event waiting and the file selector.
#pragma once

#include "toolkit/alert.h"
#include "toolkit/draw.h"
#include "toolkit/form.h"
#include "toolkit/resource.h"
#if __has_include("toolkit/menu.h")
#include "toolkit/menu.h"
#endif
#if __has_include("toolkit/wait.h")
#include "toolkit/wait.h"
#endif
#if __has_include("toolkit/fsel.h")
#include "toolkit/fsel.h"
#endif

// Connects the toolkit to the graphics layer's start-up and raster copy: sets
// gx_hook_install_resources (ui_toolkit_install) and gx_hook_alert (ui_alert).
// Linking resource.cpp already does this; calling it again is harmless.
void ui_attach();
