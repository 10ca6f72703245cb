// The pace of the editor's timer events through the real poll, with a busy
// library (a range stepping on every event, a two-frame preview) shown on a
// memory display presented every 16 ms: how many events the machine lets
// through and how late they come. The tests assert only what the program
// guarantees under any load; these are the figures.
//
//   pace_bench [SECONDS]   (5 by default)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "editor/app.h"
#include "gfx/gfx.h"
#include "gfx/internal.h"
#include "toolkit/toolkit.h"
#include "toolkit/wait.h"

namespace {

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
    gx_set_colors_now(16, 16, lib.working_palette.data());
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    ui_attach();
    EditorSession session;
    CurrentSession current(session);
    if (gx_start_offscreen(SCREEN_MODE_640) != 1 || editor_start(session) != 1 ||
        gx_open_memory_display(1920, 1080) != 1) {
        std::fputs("pace_bench: cannot start the layer\n", stderr);
        return 1;
    }
    gx_set_present_interval(16);
    busy_library(session.workspace);
    std::vector<int> late;  // milliseconds past each deadline
    const int32_t start = gx_poll_input();
    while (poll_time - start < seconds * 1000) {
        const int32_t deadline = poll_time + 10;
        WaitRequest request;
        request.flags = WAIT_TIMER;
        request.timer_ticks = 10;
        ui_wait(request);
        late.push_back(poll_time - deadline);
        timer_event(session);
        if (late.size() % 50 == 25)
            gx_pointer_event(100 + static_cast<int>(late.size() % 400), 200, 0);
    }
    gx_close_memory_display();
    std::vector<int> sorted = late;
    std::sort(sorted.begin(), sorted.end());
    const size_t on_time = static_cast<size_t>(std::count_if(late.begin(), late.end(), [](int l) { return l <= 1; }));
    std::printf("events %zu of %d in %d s; within a tick of the deadline %.1f%%; late ms median %d, 99th %d, max %d\n",
                late.size(), seconds * 100, seconds,
                100.0 * static_cast<double>(on_time) / static_cast<double>(late.size()), sorted[sorted.size() / 2],
                sorted[sorted.size() * 99 / 100], sorted.back());
    return 0;
}
