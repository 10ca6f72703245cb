// The frame commands as flows over the library, taking the frame settings
// dialog's values as arguments. The editor's commands and tlbtool call exactly
// these. Every flow validates first and changes nothing when it refuses.
//
// The cut window rule, one for New and Add, PNG and PCX alike, so that no
// frame ever holds a pixel that is not in the picture:
// - a window whose cut_x or cut_y is negative or outside the picture is
//   refused (RESULT_WINDOW_OUTSIDE);
// - a typed width or height of 0 or less is refused (RESULT_WINDOW_EMPTY);
// - a window reaching past the right or bottom edge is clipped to the picture,
//   then its width is rounded down to a multiple of 4 (the stored width is
//   always 4 x quad_width); nothing left of it is refused
//   (RESULT_PICTURE_NARROW when the picture itself is, else
//   RESULT_WINDOW_NARROW);
// - a width above 1020 after clipping is refused (RESULT_FRAME_TOO_WIDE);
// - a hot spot less than the window's size above -32768, which trimming could
//   push out of the record's 16 bits, is refused (RESULT_BAD_VALUE).
// New offers the window carried over from the last command only when it
// starts inside the new picture, else it offers 0, 0.
#pragma once
#include <array>
#include <span>

#include "core/encode.h"
#include "core/library.h"
#include "core/picture.h"

struct FileLock;

// What the first half of New or Add leaves for the second half.
struct PendingPicture {
    PictureUse use = PICTURE_NONE;               // which flow opened the picture
    Picture picture;                             // the current picture, until close_picture
    std::array<RgbTriple, MAX_COLORS> colors{};  // New: the picture's palette
    int color_count = 0;                         // New: the library's colour count
};

// What storing a frame changed of what its picture shows in the cut window,
// each pixel counted once, by the first step that changed it. All 0 when the
// frame, drawn as the format says, shows the picture exactly.
struct FrameChanges {
    int frame = 0;    // 1-based number of the frame stored
    int nearest = 0;  // pixels that took the nearest library colour
    int outside = 0;  // pixels whose colour has no place among the library's (more than fit)
    int mapped = 0;   // method 21: transparent pixels and colours up to the palette start stored as 255
    int pixels() const
    {
        return nearest + outside + mapped;
    }
};

// Everything the frame commands work on. The editor keeps one for the whole
// run; tlbtool makes one per run; tests and fuzzers make their own. A
// value-initialised one is the start-up state.
struct Workspace {
    TileLibrary library;     // the library being edited
    FrameSettings settings;  // the frame settings and the base picture
    PendingPicture pending;  // the picture between the halves of New and Add
    EncodeScratch scratch;   // the encoders' buffers, kept from frame to frame
    FrameChanges changes;    // what the last New or Add changed in the frame it stored
};

// The frame settings dialog's fields, as typed (wider than the fields so that
// tlbtool's values are checked, not wrapped).
struct FrameValues {
    int cut_x, cut_y;           // "X cut", "Y cut"
    int cut_width, cut_height;  // "Width", "Height"
    int disp_x, disp_y;         // "X disp", "Y disp"
    int palette_start;          // "Palette Start" (read only when adding)
    int method_choice;          // "Method"
};

// New, first half: opens the picture at path for New (take_picture: the
// colours it gives) and gives the values the dialog offers: cut_x, cut_y
// kept, the rest of the picture as size, hot spot 0, the palette start that
// maps the colours to 256 - count, method 18. The library is not touched; on
// failure nothing changes.
CoreResult flow_new_open(Workspace& work, const char* path, FrameValues& offered);

// The same with a picture already loaded (standard input, a GIF's frame K);
// moved from on success.
CoreResult flow_new_take(Workspace& work, Picture& loaded, FrameValues& offered);

// New onto a master palette, with a picture already loaded: every pixel takes
// the nearest of colors (1 to 256), as Add maps a truecolour picture; a
// palette picture is mapped by the colours it shows, magenta and a GIF's
// see-through pixels transparent. The library will store all of colors, from
// hardware colour 256 - their count, the palette start offered. Otherwise as
// flow_new_take.
CoreResult flow_new_take_onto(Workspace& work, Picture& loaded, std::span<const RgbTriple> colors,
                              FrameValues& offered);

// New, second half, with the dialog's values: checks them, then clears the
// library and stores frame 1 from the picture opened by flow_new_open;
// work.changes says what the frame lost.
// RESULT_WINDOW_OUTSIDE, RESULT_FRAME_TOO_WIDE, RESULT_BAD_PALETTE_START,
// RESULT_NO_PICTURE: nothing changed.
CoreResult flow_new_finish(Workspace& work, const FrameValues& values);

// Add's first step: RESULT_NO_FRAMES for an empty library, RESULT_LIBRARY_FULL for a full one.
CoreResult flow_add_room(const TileLibrary& library);

// Add, first half: refuses a full or empty library, opens the picture (its
// palette ignored) and gives the values the dialog offers: cut_x, cut_y kept,
// the base picture's size and hot spot, the palette start, method 23.
CoreResult flow_add_open(Workspace& work, const char* path, FrameValues& offered);

// The same with a picture already loaded; moved from on success.
CoreResult flow_add_take(Workspace& work, Picture& loaded, FrameValues& offered);

// The picture of a frame to be cut into the library (Add, and the frame
// commands that cut a picture): its palette ignored, a truecolour one mapped
// onto the library's colours that have hardware colours; it becomes the
// pending picture. No room is asked for; on failure nothing changes.
CoreResult flow_frame_take(Workspace& work, Picture& loaded);

// The window of values cut from the picture flow_frame_take left (decoded
// then when it is read as it is cut), by the cut window rule, each pixel
// plus the palette start, and what a frame stored at
// slot from it will not show of the picture (changes, as work.changes says
// it after Add); RESULT_NO_PICTURE without one.
CoreResult cut_frame_window(Workspace& work, const FrameValues& values, int slot, CutFrame& frame,
                            FrameChanges& changes);

// New's encoder for frame 1: 21 mapped, 16 planar, any other value run-length
// (plain when that is not smaller); the record completed.
void encode_base_frame(CutFrame& frame, int method_choice, int palette_start, EncodedFrame& out,
                       EncodeScratch& scratch);

// The settings as Add leaves them: the window of values, the hot spot and size
// of frame as its encoder left them, the method asked for.
void keep_frame_settings(FrameSettings& settings, const FrameValues& values, const CutFrame& frame);

// Add, second half: checks the values, cuts the window from the picture
// opened by flow_add_open and appends the frame (mapped for method 21, else
// delta / run-length / planar / reference, all through encode_added_frame).
// The picture stays open, so several windows of one sheet can be added in
// turn. palette_start is not taken. work.changes says what the frame lost.
CoreResult flow_add_finish(Workspace& work, const FrameValues& values);

// The part of picture (its size known) that the cut window of values takes
// under the rule above; empty when the rule refuses the window.
PictureRegion cut_window_region(const Picture& picture, const FrameValues& values);

// Columns that the cut window of values reaches in picture but the stored
// frame leaves out, its width rounded down to a multiple of 4: 0 to 3.
int cut_columns_left_out(const Picture& picture, const FrameValues& values);

// Copy: appends a reference to frame_number (1..frame_count) with the base
// hot spot; a copy of a reference refers to the frame that one refers to.
// RESULT_LIBRARY_FULL alerts; a number out of range gives RESULT_DECLINED.
CoreResult flow_copy_frame(Workspace& work, int frame_number);

// Cut: drops the last frame, as flow_delete_frame does (copies of it take its
// bytes; it lives with the frame commands, core/frame_edits.cpp).
// RESULT_NO_FRAMES on an empty library.
CoreResult flow_cut_frame(Workspace& work);

// Loop start: frame_number >= 1 becomes loop_start and the preview restarts;
// below 1 gives RESULT_DECLINED.
CoreResult flow_loop_start(Workspace& work, int frame_number);

// Sets cycle range index (0..11 for A..L) to range when its period is 1..255
// and cycle_range_valid holds for the library's palette start; else
// RESULT_NO_SUCH_RANGE, RESULT_BAD_PERIOD or RESULT_RANGE_OUTSIDE.
CoreResult flow_set_cycle_range(Workspace& work, int index, const CycleRange& range);

// Switches cycle range index off (period 0; colours kept).
CoreResult flow_cycle_range_off(Workspace& work, int index);

// Recolour: the library's colours become the first colors, one for one; the
// frames keep their indexes. RESULT_TOO_FEW_COLORS when colors holds fewer
// than the library's colour count.
CoreResult flow_recolor(Workspace& work, std::span<const RgbTriple> colors);

// Reuse: reads the library at path (validated whole before anything changes).
CoreResult flow_reuse_library(Workspace& work, const char* path);

// Save: writes the library to path through a file that has no name until it
// is whole; hold as for save_library_file.
CoreResult flow_save_library(Workspace& work, const char* path, FileLock* hold = nullptr);
