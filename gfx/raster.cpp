// Filled rectangles, lines, outlines, the inverting frame and raster copy.
#include <allegro.h>

#include <algorithm>
#include <cstring>

#include "gfx/display.h"
#include "gfx/internal.h"
#include "gfx/raster.h"

// Drawing on slot 0 goes through Allegro onto gx_canvas and is reported with gx_screen_touched, so
// that the next present shows it; other slots are written directly as rows of bytes whose pitch is
// the surface width. Outlines and polylines are built from gx_line, which chooses between the two.
// Raster copies first cut both rectangles together, then end as a fill of the slot, a
// memory-to-memory copy, or a copy through a temporary bitmap when the screen is on either side.
// Coordinates are inclusive throughout, hence the many + 1 and - 1 terms.
static const char* const alert_no_bitmap = "[0][Uh Oh][OK]";

// ---------------------------------------------------------------------------
// Filled rectangles

static void fill_wide(int slot, WideRect rect)
{
    if (!gx_drawable(slot))
        return;
    const Surface& surface = surfaces[slot];
    WideRect clip = gx_effective_clip(surface);
    // Clipping comes before the thinness test, so a wide rectangle can still vanish: x 0..50
    // against a clip starting at 50 leaves one column, and nothing is drawn.
    rect.x1 = std::max(rect.x1, clip.x1);
    rect.y1 = std::max(rect.y1, clip.y1);
    rect.x2 = std::min(rect.x2, clip.x2);
    rect.y2 = std::min(rect.y2, clip.y2);
    // A rectangle one pixel wide or high after clipping is not filled.
    if (rect.x2 <= rect.x1 || rect.y2 <= rect.y1)
        return;
    if (slot == 0) {
        rectfill(gx_canvas, rect.x1, rect.y1, rect.x2, rect.y2, surface.fill_color);
        gx_screen_touched(rect.x1, rect.y1, rect.x2, rect.y2);
        return;
    }
    // The effective clip lies within the surface, which keeps these unchecked writes inside the
    // buffer. memset stores only the low byte of fill_color.
    for (int y = rect.y1; y <= rect.y2; ++y)
        std::memset(surface.pixels + static_cast<size_t>(y) * surface.width + rect.x1, surface.fill_color,
                    static_cast<size_t>(rect.x2 - rect.x1 + 1));
}

void gx_fill_rect(int slot, const CornerRect& rect)
{
    fill_wide(slot, {rect.x1, rect.y1, rect.x2, rect.y2});
}

// ---------------------------------------------------------------------------
// Lines

static void memory_line(const Surface& surface, int x1, int y1, int x2, int y2)
{
    WideRect clip = gx_effective_clip(surface);
    // Only lines with both ends beyond the same side are dropped here. The straight cases below
    // rely on this: a vertical line that gets past it has its column inside the clip, and a
    // horizontal one its row, so neither is tested again.
    if ((x1 > clip.x2 && x2 > clip.x2) || (x1 < clip.x1 && x2 < clip.x1) || (y1 > clip.y2 && y2 > clip.y2) ||
        (y1 < clip.y1 && y2 < clip.y1))
        return;
    uint8_t color = static_cast<uint8_t>(surface.line_color);
    auto row = [&](int y) { return surface.pixels + static_cast<size_t>(y) * surface.width; };

    // A single point, with both ends equal, is drawn here as a vertical line of one pixel.
    if (x1 == x2) {
        int top = std::max(std::min(y1, y2), clip.y1);
        int bottom = std::min(std::max(y1, y2), clip.y2);
        for (int y = top; y <= bottom; ++y)
            row(y)[x1] = color;
        return;
    }
    if (y1 == y2) {
        int left = std::max(std::min(x1, x2), clip.x1);
        int right = std::min(std::max(x1, x2), clip.x2);
        // With an empty clip rectangle left can pass right, and the negative length would turn
        // into a huge size_t.
        if (left <= right)
            std::memset(row(y1) + left, color, static_cast<size_t>(right - left + 1));
        return;
    }
    // Sloped: one pixel per step along the longer axis, both ends included;
    // every point is checked, since a line may cross the clip rectangle's corner.
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int step_x = x1 < x2 ? 1 : -1, step_y = y1 < y2 ? 1 : -1;
    // The error term decides which axis moves. From (0,0) to (3,1) it starts at 3 - 1 = 2 and the
    // pixels are (0,0), (1,0), (2,1), (3,1).
    int error = dx - dy;
    int x = x1, y = y1;
    for (;;) {
        if (x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2)
            row(y)[x] = color;
        if (x == x2 && y == y2)
            break;
        // Taken once before both tests, so that the x step's change to error does not influence
        // the y decision of the same round.
        int twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += step_x;
        }
        if (twice < dx) {
            error += dx;
            y += step_y;
        }
    }
}

void gx_line(int slot, const CornerRect& ends)
{
    if (!gx_drawable(slot))
        return;
    const Surface& surface = surfaces[slot];
    if (slot == 0) {
        line(gx_canvas, ends.x1, ends.y1, ends.x2, ends.y2, surface.line_color);
        // The ends may come in any order, but the touched rectangle needs its smaller corner
        // first.
        gx_screen_touched(std::min(ends.x1, ends.x2), std::min(ends.y1, ends.y2), std::max(ends.x1, ends.x2),
                          std::max(ends.y1, ends.y2));
        return;
    }
    memory_line(surface, ends.x1, ends.y1, ends.x2, ends.y2);
}

void gx_frame_rect(int slot, const CornerRect& rect)
{
    // Corners are drawn twice, which does no harm when the same colour is stored; gx_xor_frame
    // cannot afford that.
    gx_line(slot, {rect.x1, rect.y1, rect.x1, rect.y2});
    gx_line(slot, {rect.x1, rect.y1, rect.x2, rect.y1});
    gx_line(slot, {rect.x2, rect.y1, rect.x2, rect.y2});
    gx_line(slot, {rect.x1, rect.y2, rect.x2, rect.y2});
}

void gx_polyline(int slot, int count, const Point* points)
{
    if (!points)
        return;
    // Joins consecutive points only: four points give three lines, and fewer than two give none. A
    // closed shape needs its first point repeated at the end.
    for (int k = 0; k + 1 < count; ++k)
        gx_line(slot, {points[k].x, points[k].y, points[k + 1].x, points[k + 1].y});
}

// ---------------------------------------------------------------------------
// Inverting frame

static void invert_pixel(BITMAP* bitmap, int x, int y, int)
{
    int color = getpixel(bitmap, x, y);
    // getpixel gives -1 outside the bitmap. Flipping bit 0 swaps colours in pairs, 0 with 1 and 6
    // with 7, so a second pass restores the picture.
    if (color >= 0)
        putpixel(bitmap, x, y, color ^ 1);
}

void gx_xor_frame(int x1, int y1, int x2, int y2)
{
    if (!gx_screen_ready)
        return;
    // The sides are shortened so that corners are not inverted twice, which would leave them
    // unchanged. For (0,0) to (3,2) the lines cover 4, 2, 2 and 2 pixels, the 10 of the outline.
    // Calling again with the same corners removes the frame.
    do_line(gx_canvas, x1, y1, x2, y1, 0, invert_pixel);
    do_line(gx_canvas, x2, y1 + 1, x2, y2, 0, invert_pixel);
    do_line(gx_canvas, x1, y1 + 1, x1, y2, 0, invert_pixel);
    do_line(gx_canvas, x1 + 1, y2, x2 - 1, y2, 0, invert_pixel);
    gx_screen_touched(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// ---------------------------------------------------------------------------
// Raster copy

// Moves the starts of `cut` inside `limit`, and its ends, shifting `other` by
// the same amounts, so both rectangles keep their pixel correspondence.
static void clip_pair(WideRect& cut, WideRect& other, const WideRect& limit)
{
    // With cut 4..20, other 100..116 and limit 10..15, the start moves by 6 and the end by 5,
    // leaving 10..15 and 106..111. Rectangles that miss the limit come out with their end before
    // their start, which gx_copy_wide later rejects as an empty size.
    if (cut.x1 < limit.x1) {
        other.x1 += limit.x1 - cut.x1;
        cut.x1 = limit.x1;
    }
    if (cut.y1 < limit.y1) {
        other.y1 += limit.y1 - cut.y1;
        cut.y1 = limit.y1;
    }
    if (cut.x2 > limit.x2) {
        other.x2 -= cut.x2 - limit.x2;
        cut.x2 = limit.x2;
    }
    if (cut.y2 > limit.y2) {
        other.y2 -= cut.y2 - limit.y2;
        cut.y2 = limit.y2;
    }
}

static WideRect bounds_of(const WideForm& form)
{
    return {0, 0, form.width - 1, form.height - 1};
}

static void copy_rows_to_memory(const uint8_t* const* source_rows, int source_x, int width, int height,
                                const WideForm& destination, int dx, int dy, bool transparent)
{
    // Rows arrive as an array of pointers, so a bitmap's line table and a single memory row can
    // share this loop.
    for (int row = 0; row < height; ++row) {
        const uint8_t* from = source_rows[row] + source_x;
        uint8_t* to = destination.pixels + static_cast<size_t>(dy + row) * destination.width + dx;
        if (!transparent) {
            // memmove, because source and destination may overlap within a row of the same buffer.
            std::memmove(to, from, static_cast<size_t>(width));
            continue;
        }
        for (int column = 0; column < width; ++column)
            if (from[column])
                to[column] = from[column];
    }
}

static void copy_memory_to_memory(const WideForm& source, int sx, int sy, const WideForm& destination, int dx, int dy,
                                  int width, int height, bool transparent)
{
    for (int row = 0; row < height; ++row) {
        const uint8_t* from = source.pixels + static_cast<size_t>(sy + row) * source.width + sx;
        copy_rows_to_memory(&from, 0, width, 1, destination, dx, dy + row, transparent);
    }
}

// Copies through a temporary bitmap of exactly the copied size.
static void copy_with_screen(const WideForm& source, int sx, int sy, const WideForm& destination, int dx, int dy,
                             int width, int height, bool transparent)
{
    BITMAP* bitmap = create_bitmap_ex(8, width, height);
    if (!bitmap) {
        // A replacing copy stays silent: the alert saves the screen with one.
        if (transparent && gx_hook_alert)
            gx_hook_alert(1, alert_no_bitmap);
        // The canvas clip has not been changed yet, so there is nothing to restore on this path.
        return;
    }
    // The rectangles are already cut to the clip of the slot passed to gx_copy_wide, which need
    // not be slot 0. The canvas's own clip would cut the copy a second time, so it is opened fully
    // here and put back from slot 0 at the end.
    set_clip_rect(gx_canvas, 0, 0, gx_canvas->w - 1, gx_canvas->h - 1);
    if (source.pixels) {
        for (int row = 0; row < height; ++row)
            std::memcpy(bitmap->line[row], source.pixels + static_cast<size_t>(sy + row) * source.width + sx,
                        static_cast<size_t>(width));
    } else {
        // Taking the screen's pixels out first also lets a screen-to-screen copy overlap itself.
        blit(gx_canvas, bitmap, sx, sy, 0, 0, width, height);
    }
    if (destination.pixels) {
        copy_rows_to_memory(bitmap->line, 0, width, height, destination, dx, dy, transparent);
    } else {
        // In 8-bit bitmaps masked_blit skips colour 0, the same rule the memory path applies.
        if (transparent)
            masked_blit(bitmap, gx_canvas, 0, 0, dx, dy, width, height);
        else
            blit(bitmap, gx_canvas, 0, 0, dx, dy, width, height);
        gx_screen_touched(dx, dy, dx + width - 1, dy + height - 1);
    }
    const Surface& screen_slot = surfaces[0];
    gx_screen_set_clip(screen_slot.clip_x1, screen_slot.clip_y1, screen_slot.clip_x2, screen_slot.clip_y2);
    destroy_bitmap(bitmap);
}

void gx_copy_wide(int slot, int mode, WideRect source_rect, WideRect destination_rect, const WideForm& source,
                  const WideForm& destination, bool clip_memory_destination)
{
    Surface* surface = gx_surface(slot);
    if (!surface)
        return;
    if (mode != COPY_FILL_0 && mode != COPY_REPLACE && mode != COPY_TRANSPARENT && mode != COPY_FILL_1)
        return;
    // The fill modes use the source rectangle as the caller gave it, before any shifting, and
    // leave the clipping to fill_wide.
    const WideRect as_passed = source_rect;
    WideRect& s = source_rect;
    WideRect& d = destination_rect;

    // Negative starts move both rectangles together.
    if (s.x1 < 0) {
        // Only starts move: source -5..4 onto 10..19 becomes 0..4 onto 15..19. The destination
        // step below can only raise the source start further, so it does not turn negative again.
        d.x1 -= s.x1;
        s.x1 = 0;
    }
    if (s.y1 < 0) {
        d.y1 -= s.y1;
        s.y1 = 0;
    }
    if (d.x1 < 0) {
        s.x1 -= d.x1;
        d.x1 = 0;
    }
    if (d.y1 < 0) {
        s.y1 -= d.y1;
        d.y1 = 0;
    }

    WideRect clip = {surface->clip_x1, surface->clip_y1, surface->clip_x2, surface->clip_y2};
    // Null pixels mean the screen, and that side is held to the slot's clip; a memory source is
    // held only to its own size. Later cuts only shrink both rectangles, so limits applied earlier
    // still hold.
    if (!source.pixels) {
        clip_pair(s, d, clip);
        clip_pair(s, d, bounds_of(source));
    } else {
        clip_pair(s, d, bounds_of(source));
    }
    if (!destination.pixels) {
        clip_pair(d, s, clip);
        clip_pair(d, s, bounds_of(destination));
    } else {
        if (clip_memory_destination)
            clip_pair(d, s, clip);
        clip_pair(d, s, bounds_of(destination));
    }

    // Nothing is scaled: the smaller extent wins from the top-left corner, so source 0..9 onto
    // 0..4 copies 5 columns.
    int width = std::min({s.x2 - s.x1, d.x2 - d.x1}) + 1;
    width = std::min({width, source.width, destination.width});
    int height = std::min({s.y2 - s.y1, d.y2 - d.y1}) + 1;
    height = std::min({height, source.height, destination.height});
    // This comes before the fill modes, so they too do nothing when the two rectangles leave no
    // area to copy.
    if (width <= 0 || height <= 0)
        return;

    if (mode == COPY_FILL_0 || mode == COPY_FILL_1) {
        // fill_wide takes its colour from the surface, so the slot's own is swapped out for the
        // call. The fill goes to the slot itself, not to the destination form.
        uint16_t saved = surface->fill_color;
        surface->fill_color = mode == COPY_FILL_0 ? 0 : 1;
        fill_wide(slot, as_passed);
        surface->fill_color = saved;
        return;
    }
    bool transparent = mode == COPY_TRANSPARENT;
    if (source.pixels && destination.pixels) {
        copy_memory_to_memory(source, s.x1, s.y1, destination, d.x1, d.y1, width, height, transparent);
        return;
    }
    // Checked only now because memory-to-memory copies work without a screen.
    if (!gx_screen_ready)
        return;
    copy_with_screen(source, s.x1, s.y1, destination, d.x1, d.y1, width, height, transparent);
}

void gx_copy_raster(int slot, int mode, const CopyRects& rects, const RasterForm& source, const RasterForm& destination)
{
    const CornerRect& s = rects.source;
    const CornerRect& d = rects.destination;
    // Widens the values to int for the shared routine. The final false leaves a memory destination
    // limited by its own size alone, not by the slot's clip rectangle.
    gx_copy_wide(slot, mode, {s.x1, s.y1, s.x2, s.y2}, {d.x1, d.y1, d.x2, d.y2},
                 {source.pixels, source.width, source.height},
                 {destination.pixels, destination.width, destination.height}, false);
}
