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

// A decoded picture: one palette index per pixel.
struct Picture {
    std::vector<uint8_t> pixels;                 // width x height indexes, row after row; owned
    int16_t width = 0, height = 0;               // picture size
    bool is_png = false;                         // true for PNG, false for PCX
    bool open = false;                           // a picture is held
    bool has_palette = false;                    // colors came from the file (PNG always; PCX when long enough)
    std::array<RgbTriple, MAX_COLORS> colors{};  // its palette; entries it does not define are 0
};

// Decodes the picture file at path into picture (replaced only on success).
// Only a regular file of at most MAX_READ_BYTES is read.
// Refusals: RESULT_OPEN_FAILED (names the file), RESULT_UNSUPPORTED_FORMAT
// "Unsupported|format", RESULT_PNG_ERROR "Setjmp?" (any libpng error, also
// while rows are read), RESULT_NOT_PALETTE, RESULT_PCX_PLANES,
// RESULT_PCX_DAMAGED, RESULT_PCX_TRUNCATED, RESULT_PICTURE_TOO_LARGE.
CoreResult load_picture(const char* path, Picture& picture);

// The same from bytes in memory (name used in alerts only).
CoreResult load_picture_bytes(std::span<const uint8_t> bytes, Picture& picture);

// Opens path as the current picture (into current): fills colors (768 bytes)
// when not null, width, height and is_png, and sets settings.picture_mask to
// "*.png" or "*.pcx". On failure nothing changes (the current picture stays).
CoreResult open_picture(Picture& current, FrameSettings& settings, const char* path, RgbTriple* colors, int16_t& width,
                        int16_t& height, bool& is_png);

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
