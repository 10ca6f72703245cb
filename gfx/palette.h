// The layer's copy of the 256-entry palette, with nearest-or-new allocation.
#pragma once
#include <cstdint>

#include "core/rgb.h"  // the colours every layer passes

constexpr int PALETTE_SIZE = 256;
constexpr int DEFAULT_COLOR_COUNT = 16;
constexpr int NEAREST_OR_NEW = 256;  // gx_set_color index that searches or appends

struct PaletteEntry {
    uint8_t red, green, blue;  // 6-bit components, 0..63
    uint8_t filler;            // always 0
};

extern PaletteEntry palette[PALETTE_SIZE];             // the palette copy, owned by the layer
extern int32_t colors_used;                            // entries 0..colors_used - 1 are in use
extern int32_t colors_base;                            // gx_set_color_count(256) returns to this count
extern RgbTriple default_colors[DEFAULT_COLOR_COUNT];  // the sixteen default colours (entries 0 and 1 follow the mode)

void gx_load_palette();  // sends all 256 entries to the hardware
// 0..255: stores rgb >> 2, returns index; 256 and above: nearest-or-new search, returns the entry found or made
int gx_set_color(int index, const RgbTriple& rgb);
void gx_set_colors(int first, int count, const RgbTriple* triples);      // gx_set_color for entries first.. up to 255
void gx_set_colors_now(int first, int count, const RgbTriple* triples);  // gx_set_colors, then gx_load_palette
void gx_get_color(int index, RgbTriple* rgb);  // entry index with each component << 2; index outside 0..255 gives black
int gx_color_count();                          // colors_used
int gx_set_color_count(int count);  // colors_used = count (colors_base for 256, kept within 0..256); returns it
// map[k] = nearest-or-new of triples[k] for k 1..count - 1
void gx_map_colors(int count, uint8_t* map, const RgbTriple* triples);
void gx_get_colors(RgbTriple* triples);  // the first colors_used entries as 8-bit triples
void gx_reset_colors();                  // the sixteen default colours, loaded; colors_used = 16
