// Picture import: PNG (through libpng), PCX (our own decoder) and GIF
// (through giflib, one composed frame at a time), told apart by their first
// bytes. A picture is either decoded whole (load_picture, for what needs all
// of it) or read as it is cut (open_picture_to_cut, next_frame_to_cut): then
// its header is read when it is opened, its pixels once more, keeping none,
// when it is taken for New or Add and its colours must be known, and each
// region read decodes the rows down to that region alone, streaming past the
// rows above it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/cells.h"
#include "core/gif.h"
#include "core/library.h"

constexpr int MAX_PICTURE_SIDE = 32767;          // sizes are signed 16-bit
constexpr int64_t MAX_PICTURE_PIXELS = 1 << 26;  // refuse what would not fit in memory sensibly

constexpr int MAX_OWN_COLORS = 240;           // colours New takes from a picture
constexpr RgbTriple MAGENTA = {255, 0, 255};  // marks the transparent colour

// Why a pixel of a picture does not show its own colour once it is read for
// a library (kept per pixel in Picture::changed).
enum PixelChange : uint8_t {
    PIXEL_KEPT = 0,  // shows the picture's colour (or is transparent as in the picture)
    PIXEL_NEAREST,   // took the nearest of the library's colours
    PIXEL_OUTSIDE,   // its colour has no place among the library's colours (more than fit)
};

// How the cells of a picture read as it is cut become a library's indexes,
// settled when it is taken for New or Add: by a table of its palette's
// entries, by its own colours in the order they first appear, or by the
// nearest of a library's colours.
struct CellReading {
    enum Kind : uint8_t { BY_ENTRY, BY_COLOR, BY_NEAREST };
    Kind kind = BY_ENTRY;
    std::array<uint8_t, 257> entry_index{};   // BY_ENTRY: index of each entry (256: a cell showing nothing)
    std::array<uint8_t, 257> entry_change{};  // BY_ENTRY: the PixelChange reading it makes
    std::vector<uint32_t> colors;             // BY_COLOR: each index's colour as 0xRRGGBB
    std::vector<RgbTriple> onto;              // BY_NEAREST: the colours mapped onto
    uint8_t blank = 0;                        // BY_COLOR, BY_NEAREST: index of a cell showing nothing
};

// The file a picture read as it is cut comes from, its header and the state
// of decoding kept between one read and the next; the core's own.
struct PictureSource;

// The most pixels of a picture read as it is cut that are kept beyond the
// window being cut: the window kept while its colours are read (larger ones
// are decoded again when cut), and the band of a sheet's rows of cells read
// at a time.
constexpr int64_t MAX_KEPT_PIXELS = int64_t{1} << 22;

// A decoded picture: one palette index per pixel. A truecolour or grey PNG
// is decoded into rgba first and gets its indexes when it is opened for New
// or Add (index_own_colors, index_onto_colors); so does a GIF whose frames
// bring colour maps of their own. A picture read as it is cut (source set)
// holds no pixels until a region of it is read, and then that region alone.
struct Picture {
    std::vector<uint8_t> pixels;                 // width x height indexes, row after row (or the held region's); owned
    int16_t width = 0, height = 0;               // picture size
    bool is_png = false;                         // true for PNG, false for PCX and GIF
    bool is_gif = false;                         // true for a frame of a GIF
    std::vector<uint8_t> clear;                  // empty, or 1 a pixel where a GIF shows nothing, until opened
    bool open = false;                           // a picture is held
    bool has_palette = false;                    // colors came from the file (PNG always; PCX when long enough)
    std::array<RgbTriple, MAX_COLORS> colors{};  // its palette; entries it does not define are 0
    int palette_size = 0;                        // entries the file defines: PLTE length, GIF table size, PCX 256
    std::array<bool, MAX_COLORS> see_through{};  // entries the file makes transparent (tRNS alpha below 128)
    bool truecolor = false;                      // RGB, RGBA, grey or grey with alpha samples
    std::vector<uint8_t> rgba;                   // truecolour until indexed: 4 bytes a pixel, alpha 0 or 255
    uint8_t blank = 0;                           // index of the pixels that are nothing (transparent once indexed)
    // set once taken for New or Add (take_picture):
    int color_count = 0;           // New: the colours the library takes from it
    bool read_by_colors = false;   // New: a palette picture the index rule could not serve, read by its colours
    int first_clear_entry = 0;     // New: that palette's first magenta or transparent entry (or its end)
    std::vector<uint8_t> changed;  // empty, or a PixelChange a pixel: what reading it changed
    // a picture read as it is cut:
    std::shared_ptr<PictureSource> source;  // null: pixels hold the whole picture
    int frame = 1;                          // the composed frame of the source it is
    bool entry_colors = false;              // a palette picture read by the colours of its entries
    PictureRegion keep;                     // before it is taken: a region to keep while its colours are read
    PictureRegion held;                     // the region pixels and changed hold
    CellReading reading;                    // how its cells become indexes, once taken
};

// Decodes the picture file at path into picture (replaced only on success);
// of an animated GIF, the composed frame numbered frame (from 1).
// Only a regular file of at most MAX_READ_BYTES is read, and no picture
// claiming more pixels than its file can hold is given room.
// Refusals: RESULT_OPEN_FAILED (names the file), RESULT_UNSUPPORTED_FORMAT
// "Unsupported|format", RESULT_PNG_ERROR "Setjmp?" (any libpng error, also
// while rows are read), RESULT_PCX_PLANES, RESULT_PCX_DAMAGED,
// RESULT_PCX_TRUNCATED, RESULT_GIF_ERROR, RESULT_NO_SUCH_FRAME,
// RESULT_PICTURE_TOO_LARGE. A truecolour or grey PNG comes back with
// truecolor set, its samples in rgba (16-bit samples keep their high byte;
// alpha below 128, the tRNS colour and exact magenta become alpha 0) and no
// indexes yet. A GIF whose frames share one colour map comes back as a
// palette picture (that map its colours) with its see-through pixels marked
// in clear; one whose frames bring colour maps of their own as truecolour.
CoreResult load_picture(const char* path, Picture& picture, int frame = 1);

// The same from bytes in memory.
CoreResult load_picture_bytes(std::span<const uint8_t> bytes, Picture& picture, int frame = 1);

// Reads the picture file at path whole into bytes, as load_picture does:
// RESULT_OPEN_FAILED "Can't open|NAME" with the reason.
CoreResult read_picture_file(const char* path, std::vector<uint8_t>& bytes);

// Reads a picture from descriptor (standard input: a pipe too) to its end,
// bounded by MAX_READ_BYTES; name stands for it in the alert.
CoreResult read_picture_stream(int descriptor, const char* name, std::vector<uint8_t>& bytes);

// The frames of a picture read one after another: a PNG or PCX is one frame,
// an animated GIF one per composed frame.
struct PictureFrames {
    std::span<const uint8_t> bytes;         // the file; owned by the caller, alive while frames are read
    std::shared_ptr<PictureSource> source;  // its header, what its frames show and the state of decoding
    int count = 0;                          // frames the picture holds
    int next = 1;                           // number of the frame next_picture_frame gives
    bool shared_colors = false;             // the GIF's colours gathered over all its frames
    std::vector<uint32_t> colors;           // those colours as 0xRRGGBB, in the order they first appear
};

// Opens the picture in bytes for reading frame by frame. With shared_colors
// (New with every frame), a GIF whose frames bring colour maps of their own
// gives every frame as a palette picture of the colours of all its frames,
// so that each keeps its colours: RESULT_TOO_MANY_COLORS beyond
// MAX_OWN_COLORS (found by reading every frame once, keeping none).
// Refusals as load_picture.
CoreResult open_picture_frames(std::span<const uint8_t> bytes, bool shared_colors, PictureFrames& frames);

// The next frame into picture (replaced only on success); RESULT_NO_SUCH_FRAME after the last.
CoreResult next_picture_frame(PictureFrames& frames, Picture& picture);

// Skips the frames before frame (from frames.next on), so that
// next_picture_frame gives frame (they are composed when it is read).
// RESULT_NO_SUCH_FRAME when the picture does not hold it or it has been
// passed.
CoreResult seek_picture_frame(PictureFrames& frames, int frame);

// [SECTION] Pictures read as they are cut

// Opens the picture file at path to be read as it is cut: its header is read
// and checked, and a GIF's records walked (every refusal of load_picture
// they can tell), its pixels not yet; the source holds the file. Frame as
// load_picture.
CoreResult open_picture_to_cut(const char* path, Picture& picture, int frame = 1);

// The next frame, to be read as it is cut, into picture (replaced only on
// success); RESULT_NO_SUCH_FRAME after the last. last_frame is the last
// frame the caller will take: when it is past this one, what the rules need
// of the pixels of every frame up to it is found in one reading, when this
// one is taken.
CoreResult next_frame_to_cut(PictureFrames& frames, Picture& picture, int last_frame);

// Decodes region (cut at the picture's edges) of a picture read as it is cut
// and taken into pixels and changed, which then hold it alone (held). Only
// the rows down to the region's last are decoded; a region below the one
// read before continues from there where the picture's rows come in order.
// Nothing to do for a picture held whole, or when the region is held.
// Refusals as load_picture, for faults in the rows read.
CoreResult read_picture_region(Picture& picture, const PictureRegion& region);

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

// A palette picture as the truecolour picture it shows, for mapping onto
// other colours: each pixel its palette colour, magenta (the transparent
// colour's mark) and a GIF's see-through pixels transparent. A truecolour
// picture is left as it is.
void palette_to_truecolor(Picture& picture);

// The number the New/Add picture gets as colour count: index of the first
// magenta (255, 0, 255) among entries 0..239, else 240, rounded up to even.
int count_library_colors(const RgbTriple* colors);

enum PictureUse { PICTURE_NONE, PICTURE_FOR_NEW, PICTURE_FOR_ADD };

// The colours a picture is mapped onto: a library's for Add (colour k at
// hardware colour palette_start + k), a master palette for New.
struct PictureColors {
    std::span<const RgbTriple> colors;  // not owned; empty for New by the picture's own colours
    int palette_start = 0;              // hardware colour of colors[0]
};

// Opens path as the current picture (into current) for use, and sets
// settings.picture_mask to "*.png", "*.pcx" or "*.gif". What it found is read
// from current: width, height, is_png, colors and, for New, color_count.
// For New without colours to map onto, a palette picture keeps its indexes
// when the index rule serves it: color_count = m, its first magenta or
// transparent entry (tRNS alpha below 128) among the first 240 and its own
// entries, rounded up to even, or its palette's length when it ends before
// 240 without one; every pixel uses an entry before m, or entry m itself when
// that is magenta or m is even (it then lands on 0), or for an odd m entry
// m + 1, which lands on 0. Otherwise it is read by
// its colours as a truecolour picture is (read_by_colors, first_clear_entry
// m), unless it shows more than MAX_OWN_COLORS of them: then its indexes are
// kept, and pixels that do not show their colour are marked PIXEL_OUTSIDE.
// A truecolour picture takes its own colours (index_own_colors). With
// onto.colors (New onto a master palette, and Add), a truecolour picture is
// mapped onto them (index_onto_colors, marking PIXEL_NEAREST). For Add a
// palette picture keeps its indexes when each it uses shows the picture's
// colour among onto.colors (its transparent entries and a GIF's see-through
// pixels take the index that the palette start maps to 0); otherwise it is
// mapped by its colours as a truecolour picture (read_by_colors). A palette
// picture without a palette (a short PCX) keeps its indexes, those that land
// on no library colour marked PIXEL_OUTSIDE. RESULT_NO_PICTURE_COLORS when
// New would get no colour. On failure nothing changes (the current picture
// stays).
CoreResult open_picture(Picture& current, FrameSettings& settings, const char* path, PictureUse use,
                        const PictureColors& onto = {});

// The same with a picture already loaded (moved from on success).
CoreResult take_picture(Picture& current, FrameSettings& settings, Picture& loaded, PictureUse use,
                        const PictureColors& onto = {});

// Copies the window (x, y, width, height) of picture into dest (resized to
// width x height), each pixel as (value + palette_start) mod 256. Pixels of
// the window that lie outside the picture, or outside the region a picture
// read as it is cut holds, are 0 (the flows never ask for any).
void read_picture_window(const Picture& picture, int x, int y, int width, int height, int palette_start,
                         std::vector<uint8_t>& dest);

// The cut window of settings (cut_x, cut_y, cut_width, cut_height,
// palette_start) from the current PNG / PCX picture into dest, decoded
// first when the picture is read as it is cut. RESULT_NO_PICTURE when no
// picture of that kind is open.
CoreResult read_png_window(Picture& current, const FrameSettings& settings, std::vector<uint8_t>& dest);
CoreResult read_pcx_window(Picture& current, const FrameSettings& settings, std::vector<uint8_t>& dest);

// What reading the picture changed at pixel (x, y) of it (PIXEL_KEPT outside what it holds).
PixelChange picture_change_at(const Picture& picture, int x, int y);

// Releases the current picture.
void close_picture(Picture& current);
