// The editor's installed resource image and its trees.
#include "editor/trees.h"

#include "toolkit/resource.h"

// Looks up trees and text in the toolkit's current resource block, so editor_install_resources
// must have succeeded before a tree is fetched.
UiObject* menu_tree()
{
    return ui_rsrc_tree(TREE_MENU);
}

UiObject* settings_tree()
{
    return ui_rsrc_tree(TREE_FRAME_SETTINGS);
}

UiObject* cycle_tree()
{
    return ui_rsrc_tree(TREE_CYCLE);
}

char* direction_text(int direction)
{
    if (rsrc_current.base == nullptr)
        return nullptr;
    // The pointer aims into the installed block itself.
    return reinterpret_cast<char*>(rsrc_current.base + editor_direction_text_offset(direction));
}

int editor_install_resources()
{
    return ui_rsrc_install(editor_resource_image());
}
