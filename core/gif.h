// GIF pictures through giflib, composed frame by frame as players show an
// animation: each frame drawn over what the frames before it left, its
// transparent index leaving what is under it, and its disposal (none,
// background, previous) applied before the next frame is drawn. A frame is
// decoded only as far as the region read needs, and composed only there.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/cells.h"
#include "core/library.h"

// What a composed frame holds at a pixel: GIF_CLEAR where nothing is drawn,
// else GIF_OPAQUE | value, the value a colour map index when every frame
// shares the picture's colour map, else 0xRRGGBB (magenta, the transparent
// colour's mark, kept without GIF_OPAQUE).
constexpr uint32_t GIF_CLEAR = CELL_CLEAR;
constexpr uint32_t GIF_OPAQUE = CELL_OPAQUE;

// A GIF's pixels can come from an LZW stream at best about 2730 for each byte
// of image data; its screen may be larger than its frames fill only up to a
// floor.
constexpr int64_t GIF_PIXELS_PER_BYTE = 4096;
constexpr int64_t GIF_SCREEN_FLOOR = int64_t{1} << 20;
// Frames after the first are composed on a canvas of the part of the screen
// read that they draw on: at most this many cells (16 MiB).
constexpr int64_t GIF_COMPOSE_LIMIT = int64_t{1} << 22;
// The pixels one read of a GIF may decode and compose, so that any file is
// read in bounded time (some 0.4 s here).
constexpr int64_t GIF_WORK_LIMIT = int64_t{1} << 27;

struct GifColor {
    uint8_t red, green, blue;
};

// One frame as the walk over the file found it.
struct GifFrame {
    size_t offset = 0;                             // its image descriptor in the file
    int left = 0, top = 0, width = 0, height = 0;  // as the descriptor claims them
    bool interlaced = false;
    int disposal = 0;         // of its graphics control block (DISPOSE_*), applied before the next frame
    int transparent = -1;     // its transparent index, or -1
    int64_t data_bytes = 0;   // the LZW data it carries
    PictureRegion on_screen;  // its rectangle cut at the screen's edges
};

// What a GIF holds, found without decoding a pixel.
struct GifLayout {
    int width = 0, height = 0;      // the logical screen: every composed frame's size
    bool one_palette = false;       // every frame uses `palette`: cells hold indexes
    std::vector<GifColor> palette;  // the global colour map, else the first frame's own
    std::vector<GifFrame> frames;
    int64_t data_bytes = 0;  // the LZW data of every frame
};

// True when bytes start as a GIF does ("GIF87a" or "GIF89a").
bool is_gif(std::span<const uint8_t> bytes);

// Walks the GIF in bytes once without decoding, finding its frames and
// checking every size it claims: a screen of 1 to max_side pixels a side and
// at most max_pixels, no larger than its image data can fill
// (GIF_PIXELS_PER_BYTE, above GIF_SCREEN_FLOOR); each frame within
// max_pixels, no larger than its own image data can fill, and not wholly
// outside the screen. RESULT_PICTURE_TOO_LARGE or RESULT_GIF_ERROR (detail in
// the reason); nothing is allocated for pixels.
CoreResult gif_walk(std::span<const uint8_t> bytes, int max_side, int64_t max_pixels, GifLayout& layout);

// The smallest part of the screen that frames 1 to count draw on.
PictureRegion gif_drawn_region(const GifLayout& layout, int count);

struct GifFileType;  // giflib's reading state

struct GifSource {
    std::span<const uint8_t> bytes;  // the whole file; owned by the caller
    size_t position = 0;             // next byte giflib reads
};

// Decodes frames of a GIF, each from its own place in the file and only as
// many of its lines as the rows wanted need; counts the work against
// GIF_WORK_LIMIT.
struct GifDecoder {
    const GifLayout* layout = nullptr;
    GifSource source;
    GifFileType* file = nullptr;  // owned
    int64_t work = 0;             // pixels decoded and composed so far
    GifDecoder() = default;
    ~GifDecoder();
    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;
};

CoreResult gif_decoder_open(GifDecoder& decoder, const GifLayout& layout, std::span<const uint8_t> bytes);

// Counts work (cells scanned or composed) against the limit; the refusal names frame.
CoreResult gif_add_work(GifDecoder& decoder, int64_t cells, int frame);

// The composed frames of a GIF over a region of its screen, one after another.
struct GifComposer {
    GifDecoder decoder;
    PictureRegion region;          // the part of the screen composed
    std::vector<uint32_t> canvas;  // its cells, row after row: the frame composed last
    int composed = 0;              // frames composed so far
    int pending_disposal = 0;      // of the frame composed last, applied before the next
    PictureRegion pending;         // its rectangle within region
    std::vector<uint32_t> saved;   // under that rectangle before it was drawn (dispose to previous)
};

// Starts composing over region (cut at the screen): RESULT_PICTURE_TOO_LARGE
// beyond GIF_COMPOSE_LIMIT cells.
CoreResult gif_compose_open(GifComposer& composer, const GifLayout& layout, std::span<const uint8_t> bytes,
                            PictureRegion region);

// Composes the next frame (the one before it disposed of first).
// RESULT_GIF_ERROR when the file is damaged inside the frame.
CoreResult gif_compose_next(GifComposer& composer);

// Hands the frame composed last over want to sink: its cells inside the
// composed region, nothing drawn elsewhere.
void gif_compose_emit(const GifComposer& composer, const PictureRegion& want, CellSink& sink);

// Frame 1 read alone, which is what composed frame 1 shows: its lines
// decoded in turn, so that a later region further down continues where the
// last one stopped.
struct GifFirstFrame {
    GifDecoder decoder;
    int next_line = -1;  // line of frame 1 decoded next; -1 before the frame is entered
};

// Hands composed frame 1 over region to sink, decoding frame 1's lines only
// as far as region's last row.
CoreResult gif_first_frame_rows(GifFirstFrame& first, const GifLayout& layout, std::span<const uint8_t> bytes,
                                const PictureRegion& region, CellSink& sink);
