// The tile library, the frame settings and base picture the frame commands
// share, and the results every core operation returns. The core keeps none of
// them: its callers own the library and settings they pass in.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/rgb.h"

// [SECTION] Limits and method numbers

constexpr int MAX_FRAMES = 100;        // slots in the library
constexpr int MAX_CYCLE_RANGES = 12;   // ranges A to L
constexpr int MAX_COLORS = 256;        // colours a library can hold
constexpr int MAX_FRAME_WIDTH = 1020;  // 255 x 4: quad_width is one byte
constexpr int REFERENCE_SIZE = 6;      // data bytes of a METHOD_REFERENCE frame
constexpr int REFERENCE_BASE = 256;    // ref_frame = 256 + 1-based frame number

constexpr uint8_t METHOD_PLANAR = 16;      // plane order, raw
constexpr uint8_t METHOD_PLANAR_RLE = 18;  // per row, run and literal tokens
constexpr uint8_t METHOD_MAPPED = 21;      // plane order, blank rows trimmed, low colours as 255
constexpr uint8_t METHOD_DELTA = 23;       // per plane row, tokens against the base picture
constexpr uint8_t METHOD_REFERENCE = 25;   // a FrameReference to an earlier frame

// [SECTION] Records (the same fields in memory and in the file)

struct FrameRecord {
    int16_t height;      // number of rows
    int16_t y_disp;      // hot spot row: top row drawn at origin y - y_disp
    int16_t x_disp;      // hot spot column: left column drawn at origin x - x_disp
    uint8_t quad_width;  // width in pixels / 4
    uint8_t method;      // METHOD_*
    friend bool operator==(const FrameRecord&, const FrameRecord&) = default;
};
static_assert(sizeof(FrameRecord) == 8);

struct FrameReference {
    uint16_t ref_frame;  // 256 + 1-based number of the frame shown instead
    int16_t ref_y;       // base_y_disp (Copy) or 0 (encoder)
    int16_t ref_x;       // base_x_disp (Copy) or 0 (encoder)
};
static_assert(sizeof(FrameReference) == 6);

struct LibraryHeader {
    uint8_t file_tag[4];     // "HLIB" (not examined when read; carried through)
    uint32_t file_size;      // total file length
    uint16_t entry_count;    // frame_count + 1
    uint16_t reserved;       // carried from the last library read
    uint8_t library_tag[4];  // "TILE"
    uint32_t info_offset;    // 20 + 4 x entry_count
    friend bool operator==(const LibraryHeader&, const LibraryHeader&) = default;
};
static_assert(sizeof(LibraryHeader) == 20);

struct LibraryInfo {
    uint16_t content_flags;  // 1: colours follow; 3: colours and ranges follow
    uint16_t palette_start;  // first hardware colour of the library's colours
    uint16_t color_count;    // colours stored
    uint8_t range_count;     // cycle ranges stored
    uint8_t frame_kind;      // 8 when saved with one frame, else 24
    friend bool operator==(const LibraryInfo&, const LibraryInfo&) = default;
};
static_assert(sizeof(LibraryInfo) == 8);

struct CycleRange {
    uint8_t direction;    // 0 forwards, other values backwards
    uint8_t period;       // 0 off; steps on timer events that are multiples of it
    uint8_t first_color;  // hardware colour of the first entry; 0 = not set
    uint8_t length;       // number of colours
    friend bool operator==(const CycleRange&, const CycleRange&) = default;
};
static_assert(sizeof(CycleRange) == 4);

// [SECTION] The library and the editor-wide settings

// What an encoder produces for one library slot (or the file reader reads).
struct EncodedFrame {
    FrameRecord record;         // the slot's record
    std::vector<uint8_t> data;  // the slot's bytes, owned until stored into the library
};

// A value-initialised library is the start-up state: no frames, no colours,
// the header holding only its two tags, loop_start 0.
struct TileLibrary {
    int16_t frame_count = 0;                                    // 0..MAX_FRAMES
    std::array<FrameRecord, MAX_FRAMES> frames{};               // record of frame i at index i
    std::array<std::vector<uint8_t>, MAX_FRAMES> frame_data{};  // encoded bytes, owned by the library
    LibraryHeader header{{'H', 'L', 'I', 'B'}, 0, 0, 0, {'T', 'I', 'L', 'E'}, 0};  // template the writer completes
    LibraryInfo info{};                                                            // flags, palette start, counts
    std::array<RgbTriple, MAX_COLORS> library_colors{};                            // the picture's colours, 8-bit
    std::array<RgbTriple, MAX_COLORS> working_palette{};      // entry k = hardware colour palette_start + k
    std::array<CycleRange, MAX_CYCLE_RANGES> cycle_ranges{};  // period 0 = empty slot
    int16_t loop_start = 0;                                   // 1-based preview loop frame; not in the file
};

// Frame settings and the base picture (values persist between commands); a
// value-initialised one is the start-up state, with the mask "*.png".
struct FrameSettings {
    int16_t cut_x = 0, cut_y = 0;                   // top-left pixel of the cut window
    int16_t cut_width = 0, cut_height = 0;          // size of the cut window (width a multiple of 4)
    int16_t disp_x = 0, disp_y = 0;                 // hot spot of the frame being cut
    int16_t palette_start = 0;                      // added to every imported pixel
    int16_t method_choice = 0;                      // requested method; New presets 18, Add 23
    int16_t picture_width = 0, picture_height = 0;  // size of the picture last opened
    std::string picture_mask = "*.png";             // "*.png" or "*.pcx": the kind opened last
    std::vector<uint8_t> base_pixels;               // base picture, base_width x base_height, owned here
    int16_t base_width = 0, base_height = 0;        // size of the base picture
    int16_t base_x_disp = 0, base_y_disp = 0;       // hot spot of the base picture
    bool independent_frames = false;                // frames are a strip of self-contained pictures
};

// Data half of clearing: releases every frame's data (frame_count is left to
// the caller), zeroes the cycle ranges, releases base_pixels, loop_start 1,
// base hot spot 0, independent_frames false. The editor wipes the screen and
// restarts its preview itself.
void clear_library(TileLibrary& lib, FrameSettings& settings);

// Stores frame into slot (0..MAX_FRAMES - 1) of lib, record and bytes
// together; an empty EncodedFrame empties the slot. frame_count is left to
// the caller. A slot outside the library is not touched.
void store_frame(TileLibrary& lib, int slot, EncodedFrame frame);

// True when all MAX_FRAMES slots are used (Add and Copy refuse then).
bool library_is_full(const TileLibrary& lib);

// A range rotates only when it lies in palette_start..255 and has length >= 1.
bool cycle_range_valid(const CycleRange& range, int palette_start);

// [SECTION] Results

// What a core operation did, as facts: the editor turns a refusal into its
// alert and tlbtool into its one line, each in one place.
enum ResultCode {
    RESULT_OK = 0,
    RESULT_DECLINED,            // nothing done, no alert (Copy 0: value the number; Loop start < 1; a closed window)
    RESULT_OPEN_FAILED,         // path could not be opened (error), or was refused unread (refusal)
    RESULT_READ_FAILED,         // reading path failed (error)
    RESULT_CREATE_FAILED,       // nothing written to path: error, or refusal (write-protected, not a file)
    RESULT_WRITE_FAILED,        // writing or replacing path failed (error); the old file is untouched
    RESULT_LIBRARY_BUSY,        // another writer kept the library at path locked for value ms
    RESULT_UNSUPPORTED_FORMAT,  // neither PNG, PCX nor GIF
    RESULT_PNG_ERROR,           // libpng reported an error, or the sizes claimed are more than the file holds: detail
    RESULT_PNG_NO_MEMORY,       // libpng could not start for want of memory
    RESULT_TOO_MANY_COLORS,     // New: a truecolour picture with value (more than 240) colours
    RESULT_NO_COLORS,           // Add: a truecolour picture, and the library has no colours to map it onto
    RESULT_PCX_PLANES,          // PCX with more than one colour plane
    RESULT_PCX_DAMAGED,         // PCX header with impossible sizes
    RESULT_PCX_TRUNCATED,       // PCX ends inside its pixels (detail: the sizes it claims, when they tell)
    RESULT_PCX_NO_PALETTE,      // New: a PCX too short to hold its 256-colour palette
    RESULT_PICTURE_TOO_LARGE,   // picture (or its frame value, when not 0) beyond 32767 pixels a side or 64 Mi
    RESULT_GIF_ERROR,           // GIF that giflib or its sizes show damaged; detail says how
    RESULT_NO_SUCH_FRAME,       // frame value asked of a picture of second_value frames
    RESULT_NOT_A_TILE,          // bytes 12-15 of path are not "TILE"
    RESULT_BAD_LIBRARY,         // path breaks the data model; detail holds the first fatal fault
    RESULT_LIBRARY_FULL,        // 100 frames already
    RESULT_NO_LIBRARY,          // Add on an empty library
    RESULT_NO_FRAMES,           // Cut on an empty library
    RESULT_FRAME_TOO_WIDE,      // cut width over 1020 pixels
    RESULT_WINDOW_OUTSIDE,      // cut window starts outside the picture
    RESULT_WINDOW_EMPTY,        // typed width value or height second_value is 0 or less
    RESULT_PICTURE_NARROW,      // the picture is value (less than 4) pixels wide
    RESULT_WINDOW_NARROW,       // the window clipped to the picture is narrower than 4 pixels
    RESULT_BAD_PALETTE_START,   // palette_start + value colours beyond 256
    RESULT_NO_SUCH_RANGE,       // a range slot outside A to L
    RESULT_BAD_PERIOD,          // a period outside 1 to 255
    RESULT_RANGE_OUTSIDE,       // a range outside palette_start..255
    RESULT_NO_PICTURE,          // a window read with no picture open
    RESULT_BAD_VALUE,           // a hot spot or method beyond signed 16 bits
    RESULT_TOO_FEW_COLORS,      // Recolour: value colours given where the library holds second_value
    RESULT_NO_PICTURE_COLORS,   // New: the picture shows no colour (every pixel transparent)
    // frame 1 would have method value, which changes how the library plays (second_value 1: a strip, whose
    // frame 1 has a method above 20; 0: in place, 16 or 18)
    RESULT_FIRST_FRAME_METHOD,
};

// Which file a result concerns.
enum ResultRole {
    ROLE_NONE = 0,
    ROLE_PICTURE,  // the picture being opened or cut
    ROLE_LIBRARY,  // the library being read, changed or written
    ROLE_OUTPUT,   // a file written from the library (an exported picture, an animation)
};

// Why a file was refused without a failing call.
enum FileRefusal {
    REFUSED_NONE = 0,
    REFUSED_NOT_A_FILE,       // a directory, device, pipe or socket
    REFUSED_TOO_LARGE,        // longer than MAX_READ_BYTES
    REFUSED_WRITE_PROTECTED,  // a file without write permission is not replaced
};

struct CoreResult {
    ResultCode code = RESULT_OK;
    ResultRole role = ROLE_NONE;         // the file it concerns
    std::string path;                    // that file as the caller named it; empty when not known
    int error = 0;                       // errno of the call that failed; 0 when none did
    FileRefusal refusal = REFUSED_NONE;  // why a file was refused unread or unwritten
    int value = 0, second_value = 0;     // the numbers the code speaks of
    // how a file is damaged: the library's first fatal fault, libpng's or giflib's message, the sizes a picture claims
    std::string detail;
    bool ok() const
    {
        return code == RESULT_OK;
    }
};

CoreResult result_ok();  // RESULT_OK
// A refusal concerning role's file, with the numbers its code speaks of.
CoreResult result_of(ResultCode code, ResultRole role, int value = 0, int second_value = 0);
// A file that failed: code, role, path, errno and the refusal.
CoreResult result_of_file(ResultCode code, ResultRole role, const char* path, int error,
                          FileRefusal refusal = REFUSED_NONE);
