// Drawing primitives and raster copy between the screen and memory buffers.
#pragma once
#include "gfx/surface.h"

enum {
    COPY_FILL_0 = 0,       // fill the source rectangle with colour 0
    COPY_REPLACE = 3,      // destination pixels become the source pixels
    COPY_TRANSPARENT = 5,  // source pixels of colour 0 leave the destination unchanged
    COPY_FILL_1 = 15,      // fill the source rectangle with colour 1
};

struct Point {
    int16_t x, y;  // pixel position
};

// fills rect, clipped, in fill_color; nothing when one pixel wide or high after clipping
void gx_fill_rect(int slot, const CornerRect& rect);
void gx_line(int slot, const CornerRect& ends);              // line from (x1, y1) to (x2, y2) in line_color, clipped
void gx_frame_rect(int slot, const CornerRect& rect);        // outline of rect in line_color (four gx_line calls)
void gx_polyline(int slot, int count, const Point* points);  // count - 1 lines joining the points
// inverts (index XOR 1) the outline on the screen; twice restores it
void gx_xor_frame(int x1, int y1, int x2, int y2);
// copies the source rectangle to the destination rectangle; slot gives the clip rectangle for screen sides
void gx_copy_raster(int slot, int mode, const CopyRects& rects, const RasterForm& source,
                    const RasterForm& destination);
