// The frame area, the listing column and the palette grid, and the preview
// that plays the library on them.
#include "editor/display.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/check.h"
#include "core/encode.h"
#include "core/listing.h"
#include "core/playback.h"
#include "editor/session.h"
#include "gfx/input.h"
#include "gfx/palette.h"
#include "gfx/raster.h"
#include "gfx/text.h"

// the colours the cycling keeps are the layer's default colours
static_assert(EDITOR_KEPT_COLORS == DEFAULT_COLOR_COUNT);

// [SECTION] Screen positions

bool clip_to_screen(int left, int top, int width, int height, CopyRects& rects)
{
    if (width <= 0 || height <= 0)
        return false;
    // The corners are inclusive, hence the - 1. The sums are made in long so that they do not
    // overflow int where long is wider.
    const long right = static_cast<long>(left) + width - 1, bottom = static_cast<long>(top) + height - 1;
    const int x1 = std::max(left, 0), y1 = std::max(top, 0);
    const int x2 = static_cast<int>(std::min(right, static_cast<long>(SCREEN_WIDTH - 1))),
              y2 = static_cast<int>(std::min(bottom, static_cast<long>(SCREEN_HEIGHT - 1)));
    if (x2 < x1 || y2 < y1)
        return false;
    // The source is the visible part counted from the picture's own corner. With left -10 and
    // width 50, screen columns 0..39 show picture columns 10..49.
    rects.source = {static_cast<int16_t>(x1 - left), static_cast<int16_t>(y1 - top), static_cast<int16_t>(x2 - left),
                    static_cast<int16_t>(y2 - top)};
    rects.destination = {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                         static_cast<int16_t>(y2)};
    return true;
}

CornerRect swatch_rect(int color)
{
    const int x = GRID_CELL_WIDTH * (color % GRID_COLUMNS);
    const int y = GRID_TOP + GRID_CELL_HEIGHT * (color / GRID_COLUMNS);
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + GRID_CELL_WIDTH - 1),
            static_cast<int16_t>(y + GRID_CELL_HEIGHT - 1)};
}

int palette_cell_at(int x, int y)
{
    // Inverse of swatch_rect: each pixel inside a swatch gives back its colour. The limits come
    // first because integer division would round small negative offsets to cell 0.
    if (y < GRID_TOP || y >= SCREEN_HEIGHT || x < 0 || x >= GRID_RIGHT)
        return -1;
    return x / GRID_CELL_WIDTH + GRID_COLUMNS * ((y - GRID_TOP) / GRID_CELL_HEIGHT);
}

// [SECTION] Drawing

void show_frame(EditorSession& session, int index, bool keep_as_base)
{
    show_frame_counted(session, index, keep_as_base, session.workspace.library.frame_count);
}

void show_frame_counted(EditorSession& session, int index, bool keep_as_base, int frame_count)
{
    Workspace& workspace = session.workspace;
    std::vector<uint8_t>& decoded = session.view.decoded;
    // Checked against the library's own count, not the frame_count parameter, which only goes to
    // place_frame. In an empty library even index 0 is turned away here, so show_library may ask
    // for it.
    if (index < 0 || index >= workspace.library.frame_count)
        return;
    MORVEK_ASSERT(index < MAX_FRAMES);
    const int line_y = LISTING_Y + LISTING_LINE_HEIGHT * index;
    // Only the listing line is skipped when it falls too far below the screen; the frame itself is
    // still drawn.
    if (line_y <= SCREEN_HEIGHT + 16)
        gx_text(current_surface, LISTING_X, line_y, listing_line(workspace.library, index).c_str());

    FrameRecord shown{};
    decode_library_frame(workspace.library, index, decoded, shown, session.view.buffers);
    const FramePlacement placement =
        place_frame(session.preview, shown, index, frame_count, workspace.settings.independent_frames);
    CopyRects rects{};
    // RasterForm carries a pointer and a size but no buffer length, so the decoded bytes must
    // match the placement exactly: 10 x 20 needs 200. Otherwise the copy could read past the
    // buffer.
    if (!decoded.empty() &&
        static_cast<size_t>(placement.width) * static_cast<size_t>(placement.height) == decoded.size() &&
        clip_to_screen(placement.left, placement.top, placement.width, placement.height, rects)) {
        const RasterForm picture{decoded.data(), static_cast<int16_t>(placement.width),
                                 static_cast<int16_t>(placement.height)};
        const int mode = draws_transparent(shown.method) ? COPY_TRANSPARENT : COPY_REPLACE;
        gx_copy_raster(current_surface, mode, rects, picture, screen_form);
    }
    // Happens even when the picture was clipped away completely, because the base depends on what
    // was decoded and not on what was visible.
    if (keep_as_base)
        workspace.settings.base_pixels = decoded;
}

void show_preview(EditorSession& session, const PreviewPlan& plan)
{
    // Frames are drawn in the plan's order, later ones over earlier ones, and the base pixels are
    // left alone.
    for (int i = 0; i < plan.count; ++i)
        show_frame(session, plan.frames[i], false);
}

void preview_step(EditorSession& session)
{
    show_preview(session, advance_preview(session.workspace.library, session.workspace.settings.independent_frames,
                                          session.preview));
}

bool editor_color_reserved(const EditorSession& session, int color)
{
    return color_kept(color, session.workspace.library.info, EDITOR_KEPT_COLORS);
}

void draw_swatch(int color)
{
    // a range's end before colour 0 or past 255 has no cell
    if (color < 0 || color > 255)
        return;
    gx_set_fill_color(current_surface, color);
    gx_fill_rect(current_surface, swatch_rect(color));
    // The fill colour stays set on the surface between calls, so it is put back to 0 for whatever
    // is drawn next.
    gx_set_fill_color(current_surface, 0);
}

static void draw_mark(int color, int offset_x, char letter)
{
    if (color < 0 || color > 255)
        return;
    const char text[2] = {letter, 0};
    const CornerRect cell = swatch_rect(color);
    gx_set_fill_color(current_surface, color);
    gx_text(current_surface, cell.x1 + offset_x, cell.y1 + 10, text);
}

void draw_range_marks(const EditorSession& session)
{
    for (int i = 0; i < MAX_CYCLE_RANGES; ++i) {
        const CycleRange& range = session.workspace.library.cycle_ranges[i];
        if (range.period == 0)
            continue;
        const char letter = static_cast<char>('A' + i);
        // Start and end letters have different offsets, so a range of one colour shows its letter
        // at two places in the same cell. Nothing is wiped here: callers repaint the swatches of
        // ends that have moved.
        draw_mark(range.first_color, 4, letter);
        draw_mark(range.first_color + range.length - 1, 15, letter);
    }
    gx_set_fill_color(current_surface, 0);
}

void clear_work_area()
{
    gx_mouse_control(MOUSE_HIDE, nullptr);
    gx_set_fill_color(current_surface, 0);
    gx_fill_rect(current_surface,
                 CornerRect{0, static_cast<int16_t>(FRAME_AREA_TOP), SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1});
    gx_mouse_control(MOUSE_SHOW, nullptr);
}

void draw_deleted_mark(int index)
{
    // Same row and same lower limit as in show_frame_counted, so the mark lands on that frame's
    // listing line. Change the two together.
    const int line_y = LISTING_Y + LISTING_LINE_HEIGHT * index;
    if (line_y <= SCREEN_HEIGHT + 16)
        gx_text(current_surface, LISTING_X, line_y, "  Deleted  ");
}

void draw_library_swatches(const EditorSession& session)
{
    const TileLibrary& library = session.workspace.library;
    const int palette_start = library.info.palette_start;
    // Stops at colour 255 even if the count goes further: from 250 with 10 colours, six swatches
    // are drawn.
    for (int i = 0; i < library.info.color_count && palette_start + i <= 255; ++i)
        draw_swatch(palette_start + i);
}

void show_library(EditorSession& session, bool keep_as_base)
{
    const TileLibrary& library = session.workspace.library;
    const int palette_start = library.info.palette_start;
    // a library saved empty has no colours and starts at 0: the editor's own colours stay
    RgbTriple kept[DEFAULT_COLOR_COUNT];
    // Must be read before gx_set_colors overwrites everything from palette_start to 255, which for
    // a library starting at 0 includes the editor's own colours.
    for (int c = 0; c < DEFAULT_COLOR_COUNT; ++c)
        gx_get_color(c, &kept[c]);
    gx_set_colors(palette_start, 256 - palette_start, library.working_palette.data());
    for (int c = 0; c < DEFAULT_COLOR_COUNT; ++c)
        if (editor_color_reserved(session, c))
            gx_set_color(c, kept[c]);
    // Loaded only after the kept colours are back in place, so the dialogs' colours are not lost
    // in between.
    gx_load_palette();
    // Called before the mouse is hidden below, because it hides and shows the mouse itself; inside
    // that pair it would bring the pointer back too early.
    clear_work_area();
    gx_mouse_control(MOUSE_HIDE, nullptr);
    show_frame(session, 0, keep_as_base);
    draw_library_swatches(session);
    // Comes after the swatches, which would otherwise paint over the letters.
    draw_range_marks(session);
    gx_mouse_control(MOUSE_SHOW, nullptr);
}
