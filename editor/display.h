// What the editor draws below the menu bar: frames at their hot spots (in
// place or as a strip), the listing column, the palette grid with the marks of
// the cycle ranges; and the preview that plays the library.
#pragma once
#include <cstdint>

#include "core/library.h"
#include "gfx/surface.h"

// Where the preview stands.
struct PreviewState {
    int16_t strip_x = 0;        // next strip position; -1 once a strip is complete
    bool second_row = false;    // frames placed 88 pixels lower
    int16_t preview_frame = 0;  // index the next preview step shows
};

extern PreviewState preview_state;  // the editor's preview; a cleared library starts it afresh

// [SECTION] Screen layout

constexpr int FRAME_ORIGIN_X = 24;  // hot-spot origin of the frame area
constexpr int FRAME_ORIGIN_Y = 28;
constexpr int FRAME_AREA_TOP = 12;     // first row below the menu bar
constexpr int SECOND_ROW_OFFSET = 88;  // the strip's second row lies this much lower
constexpr int STRIP_WRAP_X = 432;      // a strip position beyond this starts the second row
constexpr int LISTING_X = 432;         // listing lines at (432, 20 + 8 k)
constexpr int LISTING_Y = 20;
constexpr int LISTING_LINE_HEIGHT = 8;
constexpr int GRID_TOP = 224;  // palette grid: 16 x 16 cells of 27 x 16 pixels
constexpr int GRID_CELL_WIDTH = 27;
constexpr int GRID_CELL_HEIGHT = 16;
constexpr int GRID_COLUMNS = 16;
constexpr int GRID_RIGHT = 432;  // first column right of the grid
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;

// [SECTION] Placement (pure)

// Where show_frame puts a frame and how it moves the strip.
struct FramePlacement {
    int left, top;      // screen position of the frame's top-left pixel
    int width, height;  // the decoded picture's size (0 for nothing to draw)
};

// Placement step and strip rule of show_frame for the record of the picture
// shown (after following a reference) at slot index of a library of
// frame_count frames: wraps the strip to the second row, places the frame from
// the origin, and advances (or completes) the strip for methods 16, 21 and 23
// while independent. Changes state.strip_x and state.second_row.
FramePlacement place_frame(PreviewState& state, const FrameRecord& shown, int index, int frame_count, bool independent);

// The part of a frame at (left, top) of width x height that lies on the
// screen, as the source and destination of one copy; false when none does.
bool clip_to_screen(int left, int top, int width, int height, CopyRects& rects);

// The palette cell colour c is painted in.
CornerRect swatch_rect(int color);

// The palette colour of the cell under (x, y), -1 outside the grid (y below
// 224 or x from 432 on, or outside the screen).
int palette_cell_at(int x, int y);

// [SECTION] Preview order (pure)

// The frames one preview step shows, in order, and where it leaves preview_frame.
struct PreviewPlan {
    int count;           // 0, 1 or 2 frames to show
    int frames[2];       // indexes, drawn in this order
    int16_t next_frame;  // preview_frame after the step
};

// The step for the library's state: nothing unless more than one frame and
// the strip is not complete; the base first when in place past frame 2.
PreviewPlan plan_preview_step(int frame_count, int loop_start, bool independent, int strip_x, int preview_frame);

// [SECTION] Drawing on current_surface (the screen)

// Decodes and draws slot index of the library with its listing line; keeps
// the decoded picture as the base picture when keep_as_base. Nothing for an
// index outside the library.
void show_frame(int index, bool keep_as_base);

// show_frame with the strip rule judged for a library of frame_count frames:
// New draws frame 1 before it counts it, so a strip goes on past it.
void show_frame_counted(int index, bool keep_as_base, int frame_count);

// One step of the preview (run on every 128th timer event).
void preview_step();

// True for colours 0 to 15, the editor's black, white and the colours its dialogs and alerts
// are drawn in, unless the library's own colours include it (a library starting below 16 with
// colours there).
bool editor_color_reserved(int color);

// Paints the palette cell of colour c in that colour; nothing for c outside 0..255.
void draw_swatch(int color);

// Draws the letters of the active cycle ranges on their first and last cells.
void draw_range_marks();

// Wipes the work area (rows 12..479) to colour 0 with the pointer hidden.
void clear_work_area();

// Draws "  Deleted  " over the listing line of slot index.
void draw_deleted_mark(int index);

// The library's swatches (palette_start on, color_count of them, at most to 255).
void draw_library_swatches();
