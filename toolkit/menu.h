// The menu bar: installing and removing it, the hover tracking step the event
// wait runs on every pointer movement, closing a drop-down, the flag setters.
#pragma once

#include <cstdint>

#include "gfx/surface.h"
#include "toolkit/resource.h"

// Filled by the event wait when an item is chosen; supplied by its caller.
struct MenuMessage {
    int16_t code;      // word 0: MENU_CHOSEN
    int16_t word1;     // not written
    int16_t word2;     // not written
    int16_t title;     // word 3: index of the title whose drop-down held the item
    int16_t item;      // word 4: index of the item chosen
    int16_t spare[3];  // not written
};
static_assert(sizeof(MenuMessage) == 16, "MenuMessage is eight 16-bit words");

constexpr int16_t MENU_CHOSEN = 10;  // MenuMessage code: a menu item was chosen
constexpr int MENU_BAR_ROWS = 11;    // screen rows 0..10 saved under the bar

// The per-wait tracking state (locals of one ui_wait_event call).
struct MenuTracking {
    int16_t open_title;  // title whose drop-down is open, 0 if none
    int16_t open_box;    // that drop-down box, 0 if none
    int16_t open_item;   // highlighted item, 0 if none
};

extern UiObject* installed_menu;  // the installed menu tree, null if none; owned by its installer
extern int16_t menu_first_box;    // first drop-down box (first child of the root's last child)
extern RasterForm
    menu_bar_form;  // screen rows 0..10 from before the bar was drawn; pixels owned by the menu module, null if none
extern CopyRects menu_bar_rects;  // (0, 0, screen width - 1, 10) for source and destination
extern RasterForm
    menu_drop_form;  // screen under the open drop-down (screen width x root h); owned by the menu module, null if none
extern CopyRects menu_drop_rects;  // the open box's rectangle widened by one pixel, source and destination

// show non-zero: installs tree as the menu bar (saving rows 0..10 under it) and
// draws it; show 0: removes the bar, restoring the rows, if tree is the
// installed one, else does nothing. A failed save allocation leaves the bar
// without a background to restore. Returns 1.
int ui_menu_bar(UiObject* tree, int show);

// normal non-zero clears UIF_HIGHLIGHT on object index, 0 sets it; then
// redraws the object alone. Returns 1.
int ui_menu_title(UiObject* tree, int index, int normal);

// Closes the open drop-down: puts the screen under it back (when it was
// saved), draws the title normal, clears the item's highlight without drawing,
// sets all three to 0. Returns 1.
int ui_menu_close(int16_t* title, int16_t* box, int16_t* item);

// One tracking step at pointer (px, py) with the wait's indexes; run only when
// a bar is installed and the poll moved the pointer. Returns 1 when the
// pointer is on a title (the wait suspends its timer), else 0.
int ui_menu_track_step(MenuTracking* tracking, int px, int py);

// Closes a drop-down still open (ui_menu_close) and releases the drop-down
// background; the event wait calls it before it returns. Returns 1.
int ui_menu_end_wait(MenuTracking* tracking);

// Stand-alone loop: polls, runs the tracking step, and returns 1 with message
// filled as soon as a left press falls on a highlighted item. Returns 0 (message
// untouched) when no bar is installed or the window was closed.
int ui_menu_track(MenuMessage* message);

// on: set UIF_CHECK_MARK on object index; 0: clear it. Draws nothing. Returns 1.
int ui_set_checked(UiObject* tree, int index, int on);

// on: clear UIF_GREYED on object index; 0: set it. Draws nothing. Returns 1.
int ui_set_enabled(UiObject* tree, int index, int on);

// on: set UIF_HIGHLIGHT on object index; 0: clear it. Draws nothing. Returns 1.
int ui_set_highlight(UiObject* tree, int index, int on);
