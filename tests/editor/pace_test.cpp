// The pace of colour cycling and of the preview with the layer's own poll and
// a display that is presented to: one step per timer event, never sooner than
// 10 ms, whatever is shown, also while the pointer moves.
#include <vector>

#include "app_script.h"
#include "editor/loop.h"
#include "editor/session.h"
#include "gfx/internal.h"
#include "gfx/palette.h"

namespace {

using AppPace = AppTest;

// Two mapped 8 x 2 frames in place and range A over the library's 16 colours at period 1.
void busy_library(Workspace& workspace)
{
    TileLibrary& lib = workspace.library;
    lib.info.palette_start = 16;
    lib.info.color_count = 16;
    for (int k = 0; k < 16; ++k)
        lib.library_colors[k] = lib.working_palette[k] = {static_cast<uint8_t>(k * 16), 0, 0};
    lib.cycle_ranges[0] = CycleRange{0, 1, 16, 16};
    for (int slot = 0; slot < 2; ++slot)
        store_frame(lib, slot,
                    EncodedFrame{FrameRecord{2, 0, 0, 2, METHOD_MAPPED},
                                 std::vector<uint8_t>(16, static_cast<uint8_t>(16 + slot))});
    lib.frame_count = 2;
    workspace.settings.independent_frames = false;
    gx_set_colors_now(16, 16, lib.working_palette.data());
}

// What the program guarantees, however busy the machine: no timer event
// before its 10 ms have passed, no more events than 10 ms give, the palette
// step on every event and the preview step on every 128th. How many events a
// busy machine lets through (and how late they come) is measured by
// bench/pace_bench, not asserted here; this only asks that the loop went on.
TEST_F(AppPace, CyclingAndPreviewStepOnEveryTimerEventForFiveSeconds)
{
    end_script();  // the layer's own poll
    busy_library(workspace);
    ASSERT_EQ(gx_open_memory_display(1920, 1080), 1);
    gx_set_present_interval(16);
    int palette_steps = 0, preview_steps = 0, events = 0;
    const int32_t start = gx_poll_input();
    while (poll_time - start < 5000) {
        const int32_t deadline = poll_time + 10;
        MenuMessage message{};
        WaitRequest request;
        request.flags = WAIT_TIMER;
        request.message = &message;
        request.timer_ticks = 10;
        ASSERT_TRUE(ui_wait(request).conditions & WAIT_TIMER);
        ASSERT_GE(poll_time, deadline) << "a wait never ends before its deadline";
        if (poll_time - start > 5000)
            break;
        const RgbTriple first = workspace.library.working_palette[0];
        const int16_t frame = preview_state.preview_frame;
        timer_event(session);
        ++events;
        palette_steps += workspace.library.working_palette[0].red != first.red;
        preview_steps += preview_state.preview_frame != frame;
        if (events % 50 == 25)  // the pointer moves now and then, as a user's does
            gx_pointer_event(100 + events, 200, 0);
    }
    gx_close_memory_display();
    EXPECT_LE(events, 500) << "never more than one event every 10 ms";
    EXPECT_GE(events, 100) << "the events went on";
    EXPECT_EQ(palette_steps, events) << "period 1 steps on every event";
    EXPECT_EQ(preview_steps, events / 128) << "a preview step every 128 events";
}

}  // namespace
