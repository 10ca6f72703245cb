// The layer's built-in data: the three system fonts, the eight pointer shapes
// and the sixteen default colours.
#pragma once
#include <cstdint>
#include <span>

#include "core/rgb.h"

// Stored BitmapFont bytes (little-endian) of built-in font 0 (8x8, 2650 bytes),
// 1 (8x16, 4698) or 2 (6x6, 1754); static data owned by the layer; an empty
// span for any other index.
std::span<const uint8_t> gx_builtin_font(int index);

// One 16x16 pointer shape; bit 15 of a row word is its leftmost pixel.
struct PointerShapeData {
    int16_t hot_x, hot_y;  // hot spot, 0 to 15
    uint16_t mask[16];     // pixels drawn at all
    uint16_t image[16];    // pixels drawn in the foreground colour (the rest of the mask in the background colour)
};

// Built-in pointer shape 0 to 7 (arrow, text cursor, busy bee, pointing hand,
// flat hand, thin cross, thick cross, outlined cross); static data; a shape
// outside 0 to 7 gives the arrow.
const PointerShapeData& gx_builtin_pointer(int shape);

// The sixteen default colours (white, black, red, ... light magenta); static data.
std::span<const RgbTriple, 16> gx_default_colors();
