// Picture import: PNG (through libpng) and PCX (our own decoder), told apart
// by their first four bytes and decoded whole when opened.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/library.h"

constexpr int MAX_PICTURE_SIDE = 32767;          // sizes are signed 16-bit
constexpr int64_t MAX_PICTURE_PIXELS = 1 << 26;  // refuse what would not fit in memory sensibly

constexpr int MAX_OWN_COLORS = 240;           // colours New takes from a picture
constexpr RgbTriple MAGENTA = {255, 0, 255};  // marks the transparent colour

// A decoded picture: one palette index per pixel. A truecolour or grey PNG
// is decoded into rgba first and gets its indexes when it is opened for New
// or Add (index_own_colors, index_onto_colors).
struct Picture {
    std::vector<uint8_t> pixels;                 // width x height indexes, row after row; owned
    int16_t width = 0, height = 0;               // picture size
    bool is_png = false;                         // true for PNG, false for PCX
    bool open = false;                           // a picture is held
    bool has_palette = false;                    // colors came from the file (PNG always; PCX when long enough)
    std::array<RgbTriple, MAX_COLORS> colors{};  // its palette; entries it does not define are 0
    bool truecolor = false;                      // RGB, RGBA, grey or grey with alpha samples
    std::vector<uint8_t> rgba;                   // truecolour until indexed: 4 bytes a pixel, alpha 0 or 255
    uint8_t blank = 0;                           // index of the pixels that are nothing (transparent once indexed)
};

// Decodes the picture file at path into picture (replaced only on success).
// Only a regular file of at most MAX_READ_BYTES is read.
// Refusals: RESULT_OPEN_FAILED (names the file), RESULT_UNSUPPORTED_FORMAT
// "Unsupported|format", RESULT_PNG_ERROR "Setjmp?" (any libpng error, also
// while rows are read), RESULT_PCX_PLANES, RESULT_PCX_DAMAGED,
// RESULT_PCX_TRUNCATED, RESULT_PICTURE_TOO_LARGE. A truecolour or grey PNG
// comes back with truecolour set, its samples in rgba (16-bit samples keep
// their high byte; alpha below 128, the tRNS colour and exact magenta become
// alpha 0) and no indexes yet.
CoreResult load_picture(const char* path, Picture& picture);

// The same from bytes in memory (name used in alerts only).
CoreResult load_picture_bytes(std::span<const uint8_t> bytes, Picture& picture);

// A truecolour picture as if it were a palette picture whose palette lists its
// distinct opaque colours in the order they first appear (rows from the top,
// each left to right), then magenta: with d colours, n = d rounded up to even,
// and every transparent pixel takes index n, which the palette start 256 - n
// maps to 0. More than MAX_OWN_COLORS colours: RESULT_TOO_MANY_COLORS "Too many
// colours|(N, at most 240)", picture unchanged.
CoreResult index_own_colors(Picture& picture);

// A truecolour picture mapped onto a library's colours (colour k at hardware
// colour palette_start + k): each opaque pixel takes the index of the nearest
// colour in RGB (squared distance; an exact match wins, ties go to the lower
// index; magenta, the transparent colour's mark, is never taken), every
// transparent pixel the index that palette_start maps to 0.
// RESULT_NO_COLORS when colors holds no colour but magenta, picture unchanged.
CoreResult index_onto_colors(Picture& picture, std::span<const RgbTriple> colors, int palette_start);

// Opens path as the current picture (into current): fills colors (768 bytes)
// when not null, width, height and is_png, and sets settings.picture_mask to
// "*.png" or "*.pcx". A truecolour picture takes its own colours when colors
// is given (New), else it is mapped onto map_onto from palette_start (Add).
// On failure nothing changes (the current picture stays).
CoreResult open_picture(Picture& current, FrameSettings& settings, const char* path, RgbTriple* colors, int16_t& width,
                        int16_t& height, bool& is_png, std::span<const RgbTriple> map_onto = {}, int palette_start = 0);

// Copies the window (x, y, width, height) of picture into dest (resized to
// width x height), each pixel as (value + palette_start) mod 256. Pixels of
// the window that lie outside the picture are 0 (the flows never ask for any).
void read_picture_window(const Picture& picture, int x, int y, int width, int height, int palette_start,
                         std::vector<uint8_t>& dest);

// The cut window of settings (cut_x, cut_y, cut_width, cut_height,
// palette_start) from the current PNG / PCX picture into dest.
// RESULT_NO_PICTURE when no picture of that kind is open.
CoreResult read_png_window(const Picture& current, const FrameSettings& settings, std::vector<uint8_t>& dest);
CoreResult read_pcx_window(const Picture& current, const FrameSettings& settings, std::vector<uint8_t>& dest);

// Releases the current picture.
void close_picture(Picture& current);
