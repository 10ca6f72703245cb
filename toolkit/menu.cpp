// The menu bar: install and remove, the hover tracking step, closing a
// drop-down, and the small flag setters.
#include "toolkit/menu.h"

#include <algorithm>
#include <cstdlib>

#include "gfx/input.h"
#include "gfx/raster.h"
#include "toolkit/draw.h"
#include "toolkit/poll.h"

// Opens, highlights and closes the drop-downs of an installed menu tree, saving the screen under
// them and copying it back. ui_menu_track polls in a loop and hands pointer movements to
// ui_menu_track_step, which keeps the open title, box and item in the caller's MenuTracking. The
// tree and the two saved backgrounds are shared module state, so one bar and one drop-down exist
// at a time. A wait has to finish with ui_menu_end_wait, which restores the screen and frees the
// drop-down background.
UiObject* installed_menu = nullptr;
int16_t menu_first_box = 0;
RasterForm menu_bar_form = {nullptr, 0, 0};
CopyRects menu_bar_rects = {};
RasterForm menu_drop_form = {nullptr, 0, 0};
CopyRects menu_drop_rects = {};

namespace {

constexpr int MENU_TITLES = 2;  // the titles container; titles are its children

void release_form(RasterForm& form)
{
    std::free(form.pixels);
    form = {nullptr, 0, 0};
}

// A form of width x height bytes; pixels stay null when the allocation fails.
void allocate_form(RasterForm& form, int width, int height)
{
    // The old pixels go first and the size is set only after a successful malloc, so null pixels
    // come with a 0 x 0 form.
    release_form(form);
    if (width <= 0 || height <= 0)
        return;
    form.pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height)));
    if (form.pixels) {
        form.width = static_cast<int16_t>(width);
        form.height = static_cast<int16_t>(height);
    }
}

int16_t screen_width()
{
    return screen_form.width;
}

// The drop-down box belonging to title: titles and boxes walked in step.
int box_of_title(const UiObject* tree, int title)
{
    int container = tree[0].last_child;
    int walk_title = tree[MENU_TITLES].first_child;
    int walk_box = menu_first_box;
    // Titles and boxes are matched by position: the third title gets the third box. A last child's
    // next leads back to its parent, which ends the title walk at MENU_TITLES and the box walk at
    // the container; the step limit ends a chain that never gets there.
    for (int steps = 0; steps < 256 && walk_title > MENU_TITLES && walk_box > 0 && walk_box != container; ++steps) {
        if (walk_title == title)
            return walk_box;
        walk_title = tree[walk_title].next;
        walk_box = tree[walk_box].next;
    }
    return -1;
}

// Keeps a rectangle inside a form of the given size (both copies read and
// write the same rectangle of the background).
CornerRect clamp_to(CornerRect rect, int width, int height)
{
    rect.x1 = static_cast<int16_t>(std::max<int>(rect.x1, 0));
    rect.y1 = static_cast<int16_t>(std::max<int>(rect.y1, 0));
    rect.x2 = static_cast<int16_t>(std::min<int>(rect.x2, width - 1));
    rect.y2 = static_cast<int16_t>(std::min<int>(rect.y2, height - 1));
    return rect;
}

bool rect_is_empty(const CornerRect& rect)
{
    return rect.x2 < rect.x1 || rect.y2 < rect.y1;
}

// Opens the drop-down of title t: saves the screen under it and draws it.
void open_drop_down(MenuTracking* tracking, int title)
{
    UiObject* tree = installed_menu;
    int box = box_of_title(tree, title);
    if (box <= 0)
        return;
    int16_t x = 0;
    int16_t y = 0;
    ui_object_offset(tree, box, &x, &y);
    CornerRect rect;
    // The rectangle is one pixel larger than the box on each side: x 40 and w 80 give columns 39
    // to 120 around the box's 40 to 119.
    rect.x1 = static_cast<int16_t>(x - 1);
    rect.y1 = static_cast<int16_t>(y - 1);
    rect.x2 = static_cast<int16_t>(rect.x1 + tree[box].w + 1);
    rect.y2 = static_cast<int16_t>(rect.y1 + tree[box].h + 1);
    if (menu_drop_form.pixels)
        rect = clamp_to(rect, menu_drop_form.width, menu_drop_form.height);
    menu_drop_rects.source = rect;
    menu_drop_rects.destination = rect;
    // The save has to come before the redraw below, or the copy would hold the box itself. Without
    // a buffer the drop-down still opens, but closing it copies nothing back.
    if (menu_drop_form.pixels && !rect_is_empty(rect))
        gx_copy_raster(current_surface, COPY_REPLACE, menu_drop_rects, screen_form, menu_drop_form);
    tracking->open_title = static_cast<int16_t>(title);
    tracking->open_box = static_cast<int16_t>(box);
    ui_menu_title(tree, title, 0);
    ui_redraw_object(tree, box, 2);
}

}  // namespace

int ui_menu_bar(UiObject* tree, int show)
{
    if (!tree)
        return 1;
    if (!show) {
        if (tree != installed_menu)
            return 1;
        if (menu_bar_form.pixels)
            gx_copy_raster(current_surface, COPY_REPLACE, menu_bar_rects, menu_bar_form, screen_form);
        release_form(menu_bar_form);
        installed_menu = nullptr;
        return 1;
    }
    installed_menu = tree;
    int16_t width = screen_width();
    menu_bar_rects.source = {0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(MENU_BAR_ROWS - 1)};
    menu_bar_rects.destination = menu_bar_rects.source;
    allocate_form(menu_bar_form, width, MENU_BAR_ROWS);
    if (menu_bar_form.pixels)
        gx_copy_raster(current_surface, COPY_REPLACE, menu_bar_rects, screen_form, menu_bar_form);
    int container = tree[0].last_child;
    // With no container the first box is -1, and box_of_title then finds no box.
    menu_first_box = container >= 0 ? tree[container].first_child : static_cast<int16_t>(-1);
    if (container >= 0)
        tree[container].w = static_cast<uint16_t>(width);
    tree[1].w = static_cast<uint16_t>(width);
    tree[0].w = static_cast<uint16_t>(width);
    ui_redraw_object(tree, 0, 1);
    ui_redraw_object(tree, 1, 8);
    return 1;
}

int ui_menu_title(UiObject* tree, int index, int normal)
{
    if (normal)
        tree[index].flags &= static_cast<uint8_t>(~UIF_HIGHLIGHT);
    else
        tree[index].flags |= UIF_HIGHLIGHT;
    ui_redraw_object(tree, index, 1);
    return 1;
}

int ui_menu_close(int16_t* title, int16_t* box, int16_t* item)
{
    if (menu_drop_form.pixels && !rect_is_empty(menu_drop_rects.source))
        gx_copy_raster(current_surface, COPY_REPLACE, menu_drop_rects, menu_drop_form, screen_form);
    if (installed_menu) {
        // The title is drawn after the copy because the restored rectangle starts one pixel above
        // the box and may touch it. With no item highlighted, *item is 0 and the clear below falls
        // on the root.
        ui_menu_title(installed_menu, *title, 1);
        installed_menu[*item].flags &= static_cast<uint8_t>(~UIF_HIGHLIGHT);
    }
    *title = 0;
    *box = 0;
    *item = 0;
    return 1;
}

int ui_menu_track_step(MenuTracking* tracking, int px, int py)
{
    UiObject* tree = installed_menu;
    if (!tree)
        return 0;
    int t = ui_object_find(tree, MENU_TITLES, 8, px, py);
    if (t > MENU_TITLES) {
        // The buffer has the screen's width and the root's height, so one rectangle serves both
        // forms. It is allocated at the first title hit and kept until ui_menu_end_wait.
        if (!menu_drop_form.pixels)
            allocate_form(menu_drop_form, screen_width(), tree[0].h);
        if (t != tracking->open_title) {
            // The old drop-down closes first because both would use the same saved background.
            if (tracking->open_title != 0)
                ui_menu_close(&tracking->open_title, &tracking->open_box, &tracking->open_item);
            open_drop_down(tracking, t);
        }
        return 1;
    }
    if (tracking->open_title == 0)
        return 0;
    // The result is -1 outside the box, the box's own index on bare space or a greyed item, and a
    // higher index on an item. This relies on items following their box in the tree.
    int i = ui_object_find(tree, tracking->open_box, 2, px, py);
    if (i < tracking->open_box) {
        ui_menu_close(&tracking->open_title, &tracking->open_box, &tracking->open_item);
    } else if (i > tracking->open_box && i != tracking->open_item) {
        if (tracking->open_item != 0)
            ui_menu_title(tree, tracking->open_item, 1);
        tracking->open_item = static_cast<int16_t>(i);
        ui_menu_title(tree, i, 0);
    }
    return 0;
}

int ui_menu_end_wait(MenuTracking* tracking)
{
    // Closing copies from the saved pixels, so it has to precede their release.
    if (tracking->open_title != 0)
        ui_menu_close(&tracking->open_title, &tracking->open_box, &tracking->open_item);
    release_form(menu_drop_form);
    return 1;
}

int ui_menu_track(MenuMessage* message)
{
    if (!installed_menu)
        return 0;
    MenuTracking tracking = {};
    int chosen = 0;
    for (;;) {
        ui_wait_poll();
        if (ui_wait_quit_seen())
            break;
        // Movement is handled before the press, so a poll that reports both picks the item under
        // the new position.
        if ((poll_events & EV_MOVED) && installed_menu)
            ui_menu_track_step(&tracking, poll_x, poll_y);
        if ((poll_events & EV_LEFT_DOWN) && tracking.open_item != 0) {
            // The indexes are copied out before ui_menu_end_wait sets them to 0.
            message->code = MENU_CHOSEN;
            message->title = tracking.open_title;
            message->item = tracking.open_item;
            chosen = 1;
            break;
        }
    }
    ui_menu_end_wait(&tracking);
    return chosen;
}

int ui_set_checked(UiObject* tree, int index, int on)
{
    if (on)
        tree[index].flags |= UIF_CHECK_MARK;
    else
        tree[index].flags &= static_cast<uint8_t>(~UIF_CHECK_MARK);
    return 1;
}

int ui_set_enabled(UiObject* tree, int index, int on)
{
    // The flag has the opposite sense of on. A greyed object is also passed over by ui_find_from,
    // so the pointer cannot hit it.
    if (on)
        tree[index].flags &= static_cast<uint8_t>(~UIF_GREYED);
    else
        tree[index].flags |= UIF_GREYED;
    return 1;
}

int ui_set_highlight(UiObject* tree, int index, int on)
{
    if (on)
        tree[index].flags |= UIF_HIGHLIGHT;
    else
        tree[index].flags &= static_cast<uint8_t>(~UIF_HIGHLIGHT);
    return 1;
}
