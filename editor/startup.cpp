// Start-up in the order the editor needs it, and the way out.
#include "editor/startup.h"

#include "editor/commands.h"
#include "editor/library.h"
#include "gfx/palette.h"
#include "gfx/surface.h"
#include "toolkit/fsel.h"
#include "toolkit/resource.h"

UiObject* menu_tree = nullptr;
UiObject* settings_tree = nullptr;
UiObject* cycle_tree = nullptr;

static uint8_t* installed_base = nullptr;  // the installed copy of the image's body

char* direction_text(int direction)
{
    if (installed_base == nullptr)
        return nullptr;
    return reinterpret_cast<char*>(installed_base + editor_direction_text_offset(direction));
}

int editor_install_resources()
{
    if (ui_rsrc_install(editor_resource_image()) == 0)
        return 0;
    installed_base = rsrc_current.base;
    ui_rsrc_get(RSRC_TREE, TREE_MENU, &menu_tree);
    ui_rsrc_get(RSRC_TREE, TREE_FRAME_SETTINGS, &settings_tree);
    ui_rsrc_get(RSRC_TREE, TREE_CYCLE, &cycle_tree);
    return 1;
}

int editor_start()
{
    // In this mode the layer leaves colour 0 white and 1 black; the editor wants them the other way.
    gx_set_color(1, RgbTriple{255, 255, 255});
    gx_set_color(0, RgbTriple{0, 0, 0});
    gx_load_palette();
    if (editor_install_resources() == 0)
        return 0;
    ui_fsel_set_ext("pcx");
    frame_settings.picture_mask = "*.png";
    return 1;
}

void run_editor()
{
    gx_start(SCREEN_MODE_640);
    if (editor_start() != 0)
        command_loop();
    gx_stop();
}
