// GIF pictures through giflib, composed frame by frame as players show an
// animation: each frame drawn over what the frames before it left, its
// transparent index leaving what is under it, and its disposal (none,
// background, previous) applied before the next frame is drawn.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/library.h"

// What one composed frame holds at a pixel: GIF_CLEAR where nothing is
// drawn, else GIF_OPAQUE | value, the value a colour map index when every
// frame shares the picture's colour map, else 0xRRGGBB.
constexpr uint32_t GIF_CLEAR = 0;
constexpr uint32_t GIF_OPAQUE = 0x01000000;

// A GIF's pixels can come from an LZW stream at best about 2730 for each byte
// of file; its screen may be larger than its frames fill only up to a floor.
constexpr int64_t GIF_PIXELS_PER_BYTE = 4096;
constexpr int64_t GIF_SCREEN_FLOOR = int64_t{1} << 20;

struct GifColor {
    uint8_t red, green, blue;
};

struct GifFileType;  // giflib's reading state

struct GifSource {
    std::span<const uint8_t> bytes;  // the whole file; owned by the caller
    size_t position = 0;             // next byte giflib reads
};

// A GIF being read: the frames found when it was opened, and the state of
// composition between one frame and the next.
struct GifReader {
    GifSource source;               // the file, alive while frames are read
    GifFileType* file = nullptr;    // owned; released by gif_close
    int width = 0, height = 0;      // the logical screen: every composed frame's size
    int frame_count = 0;            // frames in the file
    bool one_palette = false;       // every frame uses `palette`: cells hold indexes
    std::vector<GifColor> palette;  // the global colour map, else the first frame's own
    int frames_read = 0;            // frames composed so far
    std::vector<uint32_t> canvas;   // width x height cells: the frame composed last, row after row
    int pending_disposal = 0;       // disposal of the frame composed last, applied before the next
    int pending_left = 0, pending_top = 0, pending_width = 0, pending_height = 0;  // its rectangle, on the screen
    std::vector<uint32_t> saved;  // under that rectangle before it was drawn (dispose to previous)
    std::string message;          // what went wrong, for the detail of a refusal
    GifReader() = default;
    ~GifReader();
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;
};

// True when bytes start as a GIF does ("GIF87a" or "GIF89a").
bool is_gif(std::span<const uint8_t> bytes);

// Opens the GIF in bytes (kept by reference) and walks it once without
// decoding, counting its frames and checking every size it claims: a screen
// of 1 to max_side pixels a side and at most max_pixels, no larger than the
// file can fill (GIF_PIXELS_PER_BYTE, above GIF_SCREEN_FLOOR), frames within
// max_pixels. RESULT_PICTURE_TOO_LARGE or RESULT_GIF_ERROR (detail in the
// reason); nothing is allocated for pixels before these checks pass.
CoreResult gif_open(std::span<const uint8_t> bytes, int max_side, int64_t max_pixels, GifReader& gif);

// Composes the next frame into gif.canvas (the frame before it disposed of first).
// RESULT_GIF_ERROR when the file is damaged inside the frame, RESULT_NO_PICTURE
// after the last frame.
CoreResult gif_next_frame(GifReader& gif);

// Releases giflib's state (also done when the reader goes).
void gif_close(GifReader& gif);
