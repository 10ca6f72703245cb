// The preview's order and the placement of frames in the frame area.
#include "core/preview.h"

#include <algorithm>

#include "core/encode.h"

// [SECTION] Timer events

int16_t next_timer_events(int16_t events)
{
    // The sum is taken unsigned and then narrowed: 32767 becomes -32768, and -1 becomes 0.
    return static_cast<int16_t>(static_cast<uint16_t>(events) + 1u);
}

bool preview_due(int16_t events, int pace)
{
    // Testing pace first keeps a pace of 0 out of the remainder. With pace 100, the stored count
    // -32736 reads as 32800 and is due.
    return pace > 0 && static_cast<uint16_t>(events) % pace == 0;
}

// [SECTION] Placement

static bool moves_strip(uint8_t method)
{
    return method == METHOD_PLANAR || method == METHOD_MAPPED || method == METHOD_DELTA;
}

static bool has_picture(uint8_t method)
{
    return moves_strip(method) || method == METHOD_PLANAR_RLE;
}

FramePlacement place_frame(PreviewState& state, const FrameRecord& shown, int index, int frame_count, bool independent)
{
    // Wrapping looks at where the frame starts, not where it ends: one starting at 432 still goes
    // in the first row.
    if (state.strip_x > STRIP_WRAP_X) {
        state.strip_x = 0;
        state.second_row = true;
    }
    FramePlacement placement{};
    // The limit applies before the row offset: a y_disp of 20 gives 8, raised to 12, or 100 in the
    // second row.
    placement.top = std::max(FRAME_ORIGIN_Y - static_cast<int>(shown.y_disp), FRAME_AREA_TOP) +
                    (state.second_row ? SECOND_ROW_OFFSET : 0);
    placement.left = state.strip_x - static_cast<int>(shown.x_disp) + FRAME_ORIGIN_X;
    if (has_picture(shown.method)) {
        placement.width = frame_width(shown);
        placement.height = std::max(0, static_cast<int>(shown.height));
    }
    if (independent && moves_strip(shown.method)) {
        if (index == frame_count - 1) {
            // The last frame is already placed by now; the negative position makes
            // plan_preview_step rest from here on.
            state.strip_x = -1;
            state.second_row = false;
        } else {
            state.strip_x = static_cast<int16_t>(state.strip_x + placement.width);
        }
    }
    return placement;
}

// [SECTION] Preview order

PreviewPlan plan_preview_step(int frame_count, int loop_start, bool independent, int strip_x, int preview_frame)
{
    PreviewPlan plan{0, {0, 0}, static_cast<int16_t>(preview_frame)};
    if (frame_count <= 1 || strip_x < 0)
        return plan;
    // a loop start of 0 (never set) or past the end still names a frame
    const int loop_frame = std::clamp(loop_start - 1, 0, frame_count - 1);
    int frame = preview_frame;
    if (frame >= frame_count || frame < 0)
        frame = loop_frame;
    // Slot 2 in place gives frames 0, 2; slot 1 is shown alone.
    if (frame > 1 && !independent)
        plan.frames[plan.count++] = 0;
    plan.frames[plan.count++] = frame;
    ++frame;
    // With 5 frames and loop_start 3, index 4 is followed by index 2.
    if (frame >= frame_count)
        frame = loop_frame;
    plan.next_frame = static_cast<int16_t>(frame);
    return plan;
}
