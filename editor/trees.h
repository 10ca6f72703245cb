// The editor's resource image and the three trees fetched from it.
#pragma once
#include <cstdint>
#include <span>

#include "toolkit/resource.h"

enum : int {
    TREE_MENU = 0,            // the menu bar with its two titles and drop-downs
    TREE_FRAME_SETTINGS = 1,  // the frame settings dialog
    TREE_CYCLE = 2,           // the colour-cycle dialog
    EDITOR_TREE_COUNT = 3,
};

// Object indexes of TREE_MENU.
enum : int {
    MENU_OBJ_EMBLEM = 3,       // first title (the emblem)
    MENU_OBJ_EDIT = 4,         // " Edit" title
    MENU_OBJ_ABOUT = 7,        // the about item
    MENU_OBJ_FIRST_ENTRY = 9,  // "N New Tlb"; the sixteen entries are 9..24
    MENU_OBJ_LOOP = 18,        // "L Loop Start", the last of the design's ten
    MENU_OBJ_UNDO = 19,        // "U Undo"
    MENU_OBJ_REDO = 20,        // "^Y Redo"
    MENU_OBJ_DELETE = 21,      // "D Delete Frame", the first of the frame commands placed below Redo
    MENU_OBJ_LAST_ENTRY = 24,  // "P rePlace Frame"
};

// The trees of the editor's image, the toolkit's current resource block from
// editor_install_resources on (the toolkit keeps it for the whole run).
UiObject* menu_tree();      // TREE_MENU
UiObject* settings_tree();  // TREE_FRAME_SETTINGS
UiObject* cycle_tree();     // TREE_CYCLE

// The stored bytes of the editor's resource image (editor_resources.cpp); static data.
std::span<const uint8_t> editor_resource_image();

// Offset in the image's body of the direction text "Forwards" (0) or "Backwards" (other).
int editor_direction_text_offset(int direction);

// The direction text inside the installed image; null before any image is installed.
char* direction_text(int direction);

// Installs the editor's image as the current block. Returns 1, or 0 when the
// image was refused.
int editor_install_resources();
