// The editor's installed resource image and its trees.
#include "editor/trees.h"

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
