// Frame commands anywhere in the library: delete, move, insert and replace
// frame N. Each is one plain function over the workspace, as the flows are:
// it checks everything first and changes nothing when it refuses, so a caller
// that compares the library before and after sees one change or none.
//
// Their rules:
// - A reference keeps pointing at its frame: it moves with it and shows its
//   new picture after a replace. When its frame is deleted it becomes a frame
//   of its own with that frame's record and bytes (the first such reference;
//   the others then refer to it).
// - Every other frame keeps showing what it showed. In a library played in
//   place a frame shows the base (frame 1) with itself drawn over it, so when
//   the base moves, changes or goes, every frame whose picture that changes
//   is encoded again from the picture it showed, by Add's encoder against the
//   new base (and kept whole, run-length or plain, should that encoding not
//   show the picture exactly). In a strip every frame shows alone and keeps
//   its bytes.
// - Frame 1 keeps the library's way of playing: in place it is stored whole
//   (method 16 or 18, encoded from the picture it is to show when it is not
//   so already); a strip's frame 1 has a method above 20. A command that
//   cannot keep that is refused (RESULT_FIRST_FRAME_METHOD).
// - Loop Start follows its frame; when its frame is deleted it stays on the
//   frame that takes the number.
// - A frame number outside the library gives RESULT_DECLINED with the number
//   as value (the editor's input box declines so); a full library refuses
//   Insert (RESULT_LIBRARY_FULL); a picture to show wider than 1020 pixels
//   or higher than 32767 refuses (RESULT_FRAME_TOO_WIDE, value the frame).
#pragma once
#include <cstdint>
#include <vector>

#include "core/flows.h"

// [SECTION] What a frame shows

// A frame's picture as the preview shows it: in place, the base with the
// frame drawn over it at its hot spot (0 transparent in methods 23 and 25);
// frame 1, and every frame of a strip, alone. The picture spans the base and
// the frame, its width rounded up to a multiple of 4; 0 where nothing shows.
struct ShownPicture {
    std::vector<uint8_t> pixels;  // width x height, row after row; owned
    int width = 0, height = 0;    // 0 x 0 when nothing shows
    int x_disp = 0, y_disp = 0;   // where the hot spot lies in it
    bool fits = true;             // false: wider than 1020 or higher than 32767 (no pixels then)
};

// The picture frame index (0-based) of library shows; independent for a strip.
ShownPicture shown_picture(const TileLibrary& library, bool independent, int index);

// [SECTION] The commands (frame numbers count from 1)

// Delete frame_number. Deleting the only frame leaves an empty library, as Cut does.
CoreResult flow_delete_frame(Workspace& work, int frame_number);

// Move frame_number so that it becomes frame position. The same number
// changes nothing and is done.
CoreResult flow_move_frame(Workspace& work, int frame_number, int position);

// Insert's first step: RESULT_NO_LIBRARY for an empty library,
// RESULT_LIBRARY_FULL for a full one, RESULT_DECLINED for a position outside
// 1..frame_count + 1 (frame_count + 1 adds at the end).
CoreResult flow_insert_room(const TileLibrary& library, int position);

// Insert, first half: as Add's (the picture opened, its palette ignored),
// offering Add's values, but the base's method before frame 1 (16 or 18 in
// place), since the frame becomes the base, and 21 anywhere in a strip,
// whose frames show alone.
CoreResult flow_insert_open(Workspace& work, const char* path, int position, FrameValues& offered);
CoreResult flow_insert_take(Workspace& work, Picture& loaded, int position, FrameValues& offered);

// Insert, second half: cuts the window of values (the cut window rule) and
// puts the frame before frame position, encoded as Add encodes a frame, or
// before frame 1 as New encodes the base (by values.method_choice: 16
// planar, 21 mapped, others run-length). The settings keep the values as
// Add leaves them; work.changes says what the frame lost, as after Add.
CoreResult flow_insert_finish(Workspace& work, int position, const FrameValues& values);

// Replace, first half: frame_number within the library (else
// RESULT_DECLINED), the picture opened as Add's; offers the window and hot
// spot of the picture the frame shows ("same cut and hot spot"), the
// kept cut_x and cut_y, and method 23 (21 for a mapped frame; for frame 1
// and in a strip the method Insert offers there).
CoreResult flow_replace_open(Workspace& work, const char* path, int frame_number, FrameValues& offered);
CoreResult flow_replace_take(Workspace& work, Picture& loaded, int frame_number, FrameValues& offered);

// Replace, second half: frame frame_number becomes the window of values cut
// from the picture, encoded as Insert encodes one at that place.
CoreResult flow_replace_finish(Workspace& work, int frame_number, const FrameValues& values);
