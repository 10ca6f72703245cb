// The toolkit's install call and the resource loader that tells the user.
#include "toolkit/toolkit.h"

#include "gfx/surface.h"

void ui_attach()
{
    gx_hook_install_resources = ui_toolkit_install;
    gx_hook_alert = ui_alert;
}

int ui_rsrc_load(const char* path)
{
    if (ui_rsrc_load_checked(path))
        return 1;
    ui_alert(1, "[1][Can't open resource!][Bummer]");
    gx_stop();
}
