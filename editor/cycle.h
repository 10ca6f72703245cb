// Colour cycling: the rotation run on every timer event and the colour-cycle
// dialog with its letter buttons, speed knob, direction toggle and palette clicks.
#pragma once
#include <cstdint>
#include <span>

#include "core/cycling.h"
#include "core/library.h"
#include "core/playback.h"
#include "gfx/palette.h"

struct EditorSession;

// Object indexes of TREE_CYCLE.
enum : int {
    CYCLE_OBJ_ROOT = 0,
    CYCLE_OBJ_TRACK = 1,  // the speed track
    CYCLE_OBJ_KNOB = 2,   // the knob inside it, at x = period
    CYCLE_OBJ_DONE = 3,
    CYCLE_OBJ_DIRECTION = 4,  // "Forwards" / "Backwards"
    CYCLE_OBJ_START = 5,      // "Start: ___"
    CYCLE_OBJ_RANGE = 6,      // "Range: ___"
    CYCLE_OBJ_LETTER_A = 7,   // letters A..L are 7..18
    CYCLE_OBJ_SLOWEST = 19,   // period 255
    CYCLE_OBJ_OFF = 20,       // period 0
    CYCLE_DIALOG_RAISE = 64,  // the dialog sits this much above the centre
};

// [SECTION] Running on the library

// Uploads to the hardware palette the runs of the ranges that turned (bit i: range i).
void show_turned_colors(const EditorSession& session, uint16_t turned);

// The cycling of one timer event at the session's timer_events: rotates every
// range that turns, A to L, in library.working_palette and uploads the changed runs.
void cycle_tick(EditorSession& session);

// Puts the library's colours back unrotated into working_palette and the hardware.
void reset_cycle_colors(EditorSession& session);

// [SECTION] Dialog rules (pure)

// What a click on the palette grid does to a range.
struct PaletteClick {
    bool accepted;     // false: the click changes nothing
    CycleRange range;  // the range after the click
    int repaint[2];    // cells whose old marks go (repainted before the marks are drawn)
    int repaint_count;
};

// The click on cell (colour) with buttons (bit 0 left, bit 1 right) for a range
// of a library starting at palette_start: left alone moves the first colour
// (restarting a fresh range of 2 beyond the last colour), right alone moves
// the last colour past the first; a range that would leave palette_start..255
// or have length 0 is refused. An off range is switched on with period 1.
PaletteClick palette_click(const CycleRange& range, int cell, int buttons, int palette_start);

// One step of the knob drag: the working value moved by dx; returns the new
// working value, which falls back to period when it leaves 0..255.
int knob_drag_value(int working, int dx, int period);

// Letter key (either case) as range index 0..11, -1 for any other key.
int range_for_key(int key);

// [SECTION] The dialog

// "Y cYcle Tlb": edits the library's cycle ranges until Done or a non-letter key.
void cmd_cycle_ranges(EditorSession& session);
