// What the editor draws below the menu bar: frames at their hot spots (in
// place or as a strip), the listing column, the palette grid with the marks of
// the cycle ranges; and the preview that plays the library.
#pragma once
#include <cstdint>

#include "core/library.h"
#include "core/preview.h"
#include "gfx/surface.h"

struct EditorSession;

// [SECTION] Screen layout

constexpr int LISTING_X = 432;  // listing lines at (432, 20 + 8 k)
constexpr int LISTING_Y = 20;
constexpr int LISTING_LINE_HEIGHT = 8;
constexpr int GRID_TOP = 224;  // palette grid: 16 x 16 cells of 27 x 16 pixels
constexpr int GRID_CELL_WIDTH = 27;
constexpr int GRID_CELL_HEIGHT = 16;
constexpr int GRID_COLUMNS = 16;
constexpr int GRID_RIGHT = 432;  // first column right of the grid

// [SECTION] Screen positions (pure)

// The part of a frame at (left, top) of width x height that lies on the
// screen, as the source and destination of one copy; false when none does.
bool clip_to_screen(int left, int top, int width, int height, CopyRects& rects);

// The palette cell colour c is painted in.
CornerRect swatch_rect(int color);

// The palette colour of the cell under (x, y), -1 outside the grid (y below
// 224 or x from 432 on, or outside the screen).
int palette_cell_at(int x, int y);

// [SECTION] Drawing on current_surface (the screen)

// Decodes and draws slot index of the library with its listing line; keeps
// the decoded picture as the base picture when keep_as_base. Nothing for an
// index outside the library.
void show_frame(EditorSession& session, int index, bool keep_as_base);

// show_frame with the strip rule judged for a library of frame_count frames:
// New draws frame 1 before it counts it, so a strip goes on past it.
void show_frame_counted(EditorSession& session, int index, bool keep_as_base, int frame_count);

// Shows the frames of a preview step, in order.
void show_preview(EditorSession& session, const PreviewPlan& plan);

// One step of the preview (run on every 128th timer event): advances it and shows its frames.
void preview_step(EditorSession& session);

// True for colours 0 to 15, the editor's black, white and the colours its dialogs and alerts
// are drawn in, unless the library's own colours include it (a library starting below 16 with
// colours there).
bool editor_color_reserved(const EditorSession& session, int color);

// Paints the palette cell of colour c in that colour; nothing for c outside 0..255.
void draw_swatch(int color);

// Draws the letters of the active cycle ranges on their first and last cells.
void draw_range_marks(const EditorSession& session);

// Wipes the work area (rows 12..479) to colour 0 with the pointer hidden.
void clear_work_area();

// Draws "  Deleted  " over the listing line of slot index.
void draw_deleted_mark(int index);

// The library's swatches (palette_start on, color_count of them, at most to 255).
void draw_library_swatches(const EditorSession& session);

// The library's colours in the hardware, and frame 1 (its decoded pixels the
// base picture when keep_as_base), the swatches and the marks on a wiped work area.
void show_library(EditorSession& session, bool keep_as_base);
