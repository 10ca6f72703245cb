// Colour cycling: rotating the ranges' palette entries on timer events, and
// the colour-cycle dialog that edits the ranges.
#include "editor/cycle.h"

#include <algorithm>
#include <cstdio>

#include "core/flows.h"
#include "editor/display.h"
#include "editor/session.h"
#include "editor/settings_dialog.h"
#include "editor/trees.h"
#include "gfx/input.h"
#include "gfx/palette.h"
#include "toolkit/draw.h"
#include "toolkit/form.h"
#include "toolkit/wait.h"

// [SECTION] Rotation

// A range over one of the editor's own colours that the library's colours do not include
// would rotate the black, white and colours of its dialogs and alerts.
static bool covers_editor_color(const TileLibrary& library, const CycleRange& range)
{
    return range_covers_kept_color(range, library.info, EDITOR_KEPT_COLORS);
}

// Bit i of turned stands for range i, so 5 uploads ranges A and C. The working palette starts at
// the library's first colour, not at colour 0: with palette_start 16, a range starting at colour
// 20 is read from entry 4. A turned range must therefore not start below palette_start.
void show_turned_colors(const EditorSession& session, uint16_t turned)
{
    const TileLibrary& library = session.workspace.library;
    const int palette_start = library.info.palette_start;
    for (int i = 0; i < MAX_CYCLE_RANGES; ++i) {
        const CycleRange& range = library.cycle_ranges[i];
        if ((turned >> i & 1) != 0)
            gx_set_colors(range.first_color, range.length,
                          library.working_palette.data() + (range.first_color - palette_start));
    }
    // one upload for all the ranges that stepped together
    if (turned != 0)
        gx_load_palette();
}

void cycle_tick(EditorSession& session)
{
    TileLibrary& library = session.workspace.library;
    // turn_ranges does the rotation in working_palette and returns the bits of the ranges that
    // moved, so a tick on which none turns uploads nothing. library_colors is not handed over for
    // turning, which is what lets reset_cycle_colors undo any number of ticks.
    show_turned_colors(session,
                       turn_ranges(library, EDITOR_KEPT_COLORS, session.timer_events, library.working_palette));
}

void reset_cycle_colors(EditorSession& session)
{
    TileLibrary& library = session.workspace.library;
    const int palette_start = library.info.palette_start;
    // Entries past color_count keep what they hold, in the working palette and in the hardware
    // alike.
    const int count = std::min<int>(library.info.color_count, MAX_COLORS);
    for (int k = 0; k < count; ++k)
        library.working_palette[k] = library.library_colors[k];
    gx_set_colors_now(palette_start, count, library.working_palette.data());
}

// [SECTION] Dialog rules

PaletteClick palette_click(const CycleRange& range, int cell, int buttons, int palette_start)
{
    // Starts as a refusal that carries the unchanged range, so each early return below leaves the
    // caller with nothing to apply.
    PaletteClick click{false, range, {0, 0}, 0};
    if (cell < 0 || cell > 255)
        return click;
    CycleRange changed = range;
    int repaint[2] = {0, 0};
    int repaint_count = 0;
    // An off range is switched on by the click, but only in the copy: if the click is refused
    // further down, the range stays off.
    if (changed.period == 0)
        changed.period = 1;
    const int first = changed.first_color, length = changed.length;
    const int last = first + length - 1;
    // The buttons are compared as a whole value, so pressing both (3) moves neither end.
    if (buttons == 1) {
        if (first != 0)
            repaint[repaint_count++] = first;
        // With colours 20..24 (first 20, length 5), a click on 30 lies past the end and starts
        // afresh as 30..31. The old last mark must then go as well, while in the other branch the
        // last colour stays where it is.
        if (first + length <= cell) {
            if (length != 0)
                repaint[repaint_count++] = last;
            changed.length = 2;
        } else {
            // Keeps the last colour fixed while the first moves: for 20..24 a click on 22 gives
            // length 5 - 2 = 3 (22..24), and a click on 18 gives 5 + 2 = 7 (18..24).
            changed.length = static_cast<uint8_t>(length - (cell - first));
        }
        changed.first_color = static_cast<uint8_t>(cell);
    } else if (buttons == 2) {
        // First colour 0 means "not set", so there is no start to measure from until a left click
        // has chosen one. From first colour 20, a click on 27 gives length 8.
        if (first != 0 && cell > first) {
            if (last <= 255)
                repaint[repaint_count++] = last;
            changed.length = static_cast<uint8_t>(cell - first + 1);
        }
    }
    // a range must name colours the library has; 0 is the dialog's "not set"
    if (changed.first_color == 0 || !cycle_range_valid(changed, palette_start))
        return click;
    click.accepted = true;
    click.range = changed;
    click.repaint[0] = repaint[0];
    click.repaint[1] = repaint[1];
    click.repaint_count = repaint_count;
    return click;
}

int knob_drag_value(int working, int dx, int period)
{
    // A step that leaves 0..255 is dropped rather than clamped: from 250 a move of 10 gives 260,
    // so the result is period, not 255.
    const int moved = working + dx;
    return moved < 0 || moved > 255 ? period : moved;
}

int range_for_key(int key)
{
    if (key >= 'a' && key <= 'l')
        return key - 'a';
    if (key >= 'A' && key <= 'L')
        return key - 'A';
    return -1;
}

// [SECTION] The dialog

// Stores colours a palette click gave the range through the core, which refuses
// colours outside the library's.
static bool commit_range(Workspace& workspace, int index, const CycleRange& range)
{
    if (range.period == 0) {
        workspace.library.cycle_ranges[index] = range;
        return flow_cycle_range_off(workspace, index).ok();
    }
    return flow_set_cycle_range(workspace, index, range).ok();
}

// Speed and direction are kept as set, whatever the colours: a range without
// valid colours is simply never rotated.
static void set_speed_or_direction(Workspace& workspace, int index, const CycleRange& range)
{
    workspace.library.cycle_ranges[index] = range;
}

// Holds a reference to the session and no copy of the ranges: every edit goes straight into the
// library, so leaving the dialog has nothing to commit and nothing to take back.
struct CycleDialog {
    EditorSession& session;  // whose ranges it edits
    UiObject* tree;          // cycle_tree
    DialogRect rectangle;    // where it is drawn
    int selected;            // range being edited, 0..11
    int shown_period;        // period the knob shows; 256 before the first drawing
};

static void write_number(UiObject& object, int value)
{
    format_field_number(object.spec.field->text, 3, value);
}

static void place_knob(CycleDialog& dialog, int period)
{
    UiObject& knob = dialog.tree[CYCLE_OBJ_KNOB];
    // The knob moves one pixel per unit of period, which is why drag_knob can add mouse movement
    // directly to the period.
    knob.x = static_cast<int16_t>(period);
    // Size 4 is three digits and the terminator, enough for 0..255. The knob's string must be a
    // writable buffer of at least that size.
    std::snprintf(knob.spec.string, 4, "%d", period);
    dialog.shown_period = period;
}

static void update_dialog(CycleDialog& dialog)
{
    const Workspace& workspace = dialog.session.workspace;
    UiObject* tree = dialog.tree;
    for (int i = 0; i < MAX_CYCLE_RANGES; ++i)
        tree[CYCLE_OBJ_LETTER_A + i].colors = workspace.library.cycle_ranges[i].period != 0 ? 0x02 : 0x03;
    // Must follow the loop, which has just given this letter its on or off colour.
    tree[CYCLE_OBJ_LETTER_A + dialog.selected].colors = 0x01;
    const CycleRange& range = workspace.library.cycle_ranges[dialog.selected];
    write_number(tree[CYCLE_OBJ_START], range.first_color);
    write_number(tree[CYCLE_OBJ_RANGE], range.length);
    if (char* text = direction_text(range.direction))
        tree[CYCLE_OBJ_DIRECTION].spec.string = text;
    // The opening value 256 equals no period, so the first call places the knob whatever the range
    // holds.
    if (range.period != dialog.shown_period)
        place_knob(dialog, range.period);
    const DialogRect& r = dialog.rectangle;
    ui_redraw_object(tree, CYCLE_OBJ_ROOT, 8, r.x, r.y, r.w, r.h);
}

static void wait_release()
{
    int16_t x, y, buttons, shift;
    ui_wait_button(1, 3, 0, &x, &y, &buttons, &shift);
}

// Follows the mouse by polling until the buttons are up or a quit is seen. Each change is stored
// in the library at once, so the period reached at release is already in force.
static void drag_knob(CycleDialog& dialog)
{
    Workspace& workspace = dialog.session.workspace;
    int16_t buttons = 0, x = 0, y = 0;
    ui_mouse_state(0, &buttons, &x, &y);
    int working = dialog.shown_period;
    int last_x = x;
    while (buttons != 0 && !ui_wait_quit_seen()) {
        ui_mouse_state(0, &buttons, &x, &y);
        // Read anew on each pass, so range.period is what the previous step stored. A pass without
        // movement, or one that knob_drag_value sent back to period, then compares equal below and
        // draws nothing.
        const CycleRange& range = workspace.library.cycle_ranges[dialog.selected];
        working = knob_drag_value(working, x - last_x, range.period);
        last_x = x;
        if (working == range.period)
            continue;
        CycleRange changed = range;
        changed.period = static_cast<uint8_t>(working);
        set_speed_or_direction(workspace, dialog.selected, changed);
        place_knob(dialog, working);
        // Redraws from the track, the knob's parent, so that the knob's old position is painted
        // over too.
        ui_redraw_object(dialog.tree, CYCLE_OBJ_TRACK, 8);
    }
}

// A press on the palette grid, with the buttons of the press itself: a tap
// is released by the next poll.
static void click_palette(const CycleDialog& dialog, int x, int y, int buttons)
{
    Workspace& workspace = dialog.session.workspace;
    const int cell = palette_cell_at(x, y);
    if (cell < 0)
        return;
    const PaletteClick click = palette_click(workspace.library.cycle_ranges[dialog.selected], cell, buttons,
                                             workspace.library.info.palette_start);
    if (!click.accepted || covers_editor_color(workspace.library, click.range)) {
        wait_release();
        return;
    }
    gx_mouse_control(MOUSE_HIDE, nullptr);
    // Old marks are wiped first, then the range is stored, then all marks are drawn from the
    // library. Drawing them before the store would show the old ends, and wiping afterwards would
    // erase new marks or those of other ranges sharing a cell.
    for (int i = 0; i < click.repaint_count; ++i)
        draw_swatch(click.repaint[i]);
    commit_range(workspace, dialog.selected, click.range);
    wait_release();
    draw_range_marks(dialog.session);
    gx_mouse_control(MOUSE_SHOW, nullptr);
}

static void switch_off(const CycleDialog& dialog)
{
    Workspace& workspace = dialog.session.workspace;
    // Copied by value before the range is switched off, because the old ends are still needed to
    // wipe their marks.
    const CycleRange range = workspace.library.cycle_ranges[dialog.selected];
    flow_cycle_range_off(workspace, dialog.selected);
    if (range.first_color == 0)
        return;
    gx_mouse_control(MOUSE_HIDE, nullptr);
    draw_swatch(range.first_color);
    draw_swatch(range.first_color + range.length - 1);
    gx_mouse_control(MOUSE_SHOW, nullptr);
}

// One press on the dialog; returns false when it leaves the dialog.
static bool press_in_dialog(CycleDialog& dialog, int x, int y, int buttons, bool& redraw)
{
    Workspace& workspace = dialog.session.workspace;
    const int object = ui_object_find(dialog.tree, CYCLE_OBJ_ROOT, 8, x, y);
    // The knob is left out because drag_knob needs the button still down. A press outside the
    // dialog (-1) is left to click_palette, which does its own waiting.
    if (object >= 0 && object != CYCLE_OBJ_KNOB)
        wait_release();
    CycleRange changed = workspace.library.cycle_ranges[dialog.selected];
    switch (object) {
    case CYCLE_OBJ_DONE: return false;
    case CYCLE_OBJ_DIRECTION:
        changed.direction ^= 1;
        set_speed_or_direction(workspace, dialog.selected, changed);
        break;
    case CYCLE_OBJ_SLOWEST:
        changed.period = 255;
        set_speed_or_direction(workspace, dialog.selected, changed);
        break;
    case CYCLE_OBJ_OFF: switch_off(dialog); break;
    // Returns without asking for a redraw, since drag_knob has already drawn each step.
    case CYCLE_OBJ_KNOB: drag_knob(dialog); return true;
    case -1: click_palette(dialog, x, y, buttons); break;
    default:
        if (object >= CYCLE_OBJ_LETTER_A && object < CYCLE_OBJ_LETTER_A + MAX_CYCLE_RANGES)
            dialog.selected = object - CYCLE_OBJ_LETTER_A;
        break;
    }
    // Keeps a redraw that was already asked for; a press on the bare dialog background adds none.
    redraw = redraw || object != CYCLE_OBJ_ROOT;
    return true;
}

void cmd_cycle_ranges(EditorSession& session)
{
    reset_cycle_colors(session);
    CycleDialog dialog{session, cycle_tree(), {}, 0, 256};
    DialogRect& r = dialog.rectangle;
    ui_form_center(dialog.tree, &r.x, &r.y, &r.w, &r.h);
    r.y = static_cast<int16_t>(r.y - CYCLE_DIALOG_RAISE);
    // The tree has to move with the rectangle: objects are drawn and found by the tree's position,
    // while r only bounds the area.
    dialog.tree[CYCLE_OBJ_ROOT].y = r.y;
    ui_form_dial(0, 0, 0, 0, 0, r.x, r.y, r.w, r.h);
    bool redraw = true;
    for (;;) {
        if (redraw) {
            update_dialog(dialog);
            redraw = false;
        }
        WaitRequest request;
        request.flags = WAIT_KEY | WAIT_BUTTON;
        const WaitResult wait = ui_wait(request);
        if (wait.conditions & WAIT_KEY) {
            const int index = range_for_key(wait.key);
            // Any key other than A to L closes the dialog, just as Done does. Both ways out break
            // from the loop, so the closing ui_form_dial below always runs.
            if (index < 0)
                break;
            dialog.selected = index;
            redraw = true;
        } else if (wait.conditions & WAIT_BUTTON) {
            // Only the two button bits are passed on, because palette_click compares the value
            // with exactly 1 and 2.
            if (!press_in_dialog(dialog, wait.x, wait.y, wait.buttons & 3, redraw))
                break;
        }
    }
    ui_form_dial(3, 0, 0, 0, 0, r.x, r.y, r.w, r.h);
}
