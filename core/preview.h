// The preview's order and placement: which frames a step of the preview
// shows, and where a frame lies in the frame area (in place or as a strip).
// The editor draws what these say; tlbtool's animated GIF plays the same.
#pragma once
#include <cstdint>

#include "core/library.h"

// [SECTION] The frame area

constexpr int FRAME_ORIGIN_X = 24;  // hot-spot origin of the frame area
constexpr int FRAME_ORIGIN_Y = 28;
constexpr int FRAME_AREA_TOP = 12;     // first row below the menu bar
constexpr int SECOND_ROW_OFFSET = 88;  // the strip's second row lies this much lower
constexpr int STRIP_WRAP_X = 432;      // a strip position beyond this starts the second row
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
constexpr int PREVIEW_PACE = 128;  // timer events between two preview steps (a power of 2)

// Where the preview stands.
struct PreviewState {
    int16_t strip_x = 0;        // next strip position; -1 once a strip is complete
    bool second_row = false;    // frames placed 88 pixels lower
    int16_t preview_frame = 0;  // index the next preview step shows
};

// [SECTION] Timer events

// The count after one more timer event: a signed 16-bit count that wraps.
int16_t next_timer_events(int16_t events);

// True on every pace-th event (the editor's PREVIEW_PACE), when the preview
// takes a step; the count is read unsigned, so that a pace that does not
// divide 65536 keeps its rhythm across 32767 for a whole pass of the count.
bool preview_due(int16_t events, int pace = PREVIEW_PACE);

// [SECTION] Placement

// Where show_frame puts a frame and how it moves the strip.
struct FramePlacement {
    int left, top;      // screen position of the frame's top-left pixel
    int width, height;  // the decoded picture's size (0 for nothing to draw)
};

// Placement step and strip rule of show_frame for the record of the picture
// shown (after following a reference) at slot index of a library of
// frame_count frames: wraps the strip to the second row, places the frame from
// the origin, and advances (or completes) the strip for methods 16, 21 and 23
// while independent. Changes state.strip_x and state.second_row.
FramePlacement place_frame(PreviewState& state, const FrameRecord& shown, int index, int frame_count, bool independent);

// [SECTION] Preview order

// The frames one preview step shows, in order, and where it leaves preview_frame.
struct PreviewPlan {
    int count;           // 0, 1 or 2 frames to show
    int frames[2];       // indexes, drawn in this order
    int16_t next_frame;  // preview_frame after the step
};

// The step for the library's state: nothing unless more than one frame and
// the strip is not complete; the base first when in place past frame 2.
PreviewPlan plan_preview_step(int frame_count, int loop_start, bool independent, int strip_x, int preview_frame);
