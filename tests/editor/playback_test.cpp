// One timer step for the editor, tlbtool gif and the game reader: a table of
// libraries played for 2,000 timer events through the editor's step, the GIF
// writer's and the reader's, compared at every event. The editor and the GIF
// turn the same ranges and show the same frames; the reader keeps the file's
// meaning, which is the same rule without the editor's colours kept.
#define TLB_IMPLEMENTATION
#define TLB_STATIC
#include "reader/tlb.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../core/core_util.h"
#include "app_script.h"
#include "core/encode.h"
#include "core/flows.h"
#include "core/libfile.h"
#include "core/playback.h"
#include "editor/frame_commands.h"
#include "editor/loop.h"
#include "editor/session.h"
#include "tools/tlbtool.h"

namespace {

constexpr int EVENTS = 2000;

struct PlayCase {
    const char* name;
    int palette_start, color_count;
    std::vector<CycleRange> ranges;  // A, B, ... in order
    std::vector<EncodedFrame> frames;
    int loop_start;       // set after Reuse, as Loop start does
    int16_t first_event;  // the timer count before the first event
    bool editor_keeps;    // the editor's colours stop a range that the reader turns
};

EncodedFrame planar(int width, int height, uint8_t value, int x_disp = 0, int y_disp = 0,
                    uint8_t method = METHOD_PLANAR)
{
    return EncodedFrame{FrameRecord{static_cast<int16_t>(height), static_cast<int16_t>(y_disp),
                                    static_cast<int16_t>(x_disp), static_cast<uint8_t>(width / 4), method},
                        std::vector<uint8_t>(static_cast<size_t>(width * height), value)};
}

// A 4 x 1 delta frame: one literal pixel, the rest left as they are.
EncodedFrame delta(uint8_t value, int x_disp)
{
    return EncodedFrame{FrameRecord{1, 0, static_cast<int16_t>(x_disp), 1, METHOD_DELTA}, {1, value, 0, 0, 0, 0}};
}

EncodedFrame reference(int frame_number)
{
    EncodedFrame frame{};
    make_reference(frame, frame_number, 0, 0);
    return frame;
}

std::vector<PlayCase> cases()
{
    return {
        {"colours 0 to 15 beyond an 8-colour library",
         0,
         8,
         {{0, 1, 4, 9}, {1, 2, 2, 4}},
         {planar(8, 4, 3), delta(5, 0), delta(6, 2)},
         1,
         0,
         true},
        {"every direction and period",
         200,
         40,
         {{0, 1, 200, 5},
          {1, 3, 203, 6},
          {0, 7, 206, 3},
          {1, 255, 210, 12},
          {0, 128, 222, 2},
          {1, 1, 190, 4},
          {0, 2, 236, 30},
          {1, 5, 230, 0},
          {2, 9, 224, 8}},
         {planar(16, 8, 201, 4, 2), delta(202, 1), delta(203, 3), planar(8, 2, 204, 0, 0, METHOD_PLANAR_RLE)},
         2,
         0,
         false},
        {"the counter's wrap",
         240,
         16,
         {{0, 7, 240, 5}, {1, 11, 244, 6}, {0, 13, 250, 6}, {1, 128, 241, 3}},
         {planar(8, 2, 241), delta(242, 0), delta(243, 1)},
         1,
         31000,
         false},
        {"references in place",
         16,
         240,
         {{0, 3, 16, 16}},
         {planar(8, 8, 20), delta(21, 0), reference(2), reference(1), delta(22, 1)},
         1,
         0,
         false},
        {"a strip with references",
         16,
         240,
         {{1, 4, 30, 10}},
         {planar(8, 2, 40, 0, 0, METHOD_MAPPED), planar(12, 2, 41, 0, 0, METHOD_MAPPED), reference(1),
          planar(8, 2, 42, 0, 0, METHOD_MAPPED)},
         1,
         0,
         false},
        {"loop start past the end",
         100,
         20,
         {{0, 6, 100, 20}},
         {planar(8, 4, 101), delta(102, 0), delta(103, 1), delta(104, 2), delta(105, 3)},
         9,
         0,
         false},
        {"loop start 3 of 5, and colours past the stored ones",
         250,
         4,
         {{0, 1, 251, 5}},
         {planar(8, 4, 251), delta(252, 0), delta(253, 1), delta(250, 2), delta(251, 3)},
         3,
         0,
         false},
    };
}

std::vector<uint8_t> library_bytes(const PlayCase& test)
{
    TileLibrary library{};
    library.info.palette_start = static_cast<uint16_t>(test.palette_start);
    library.info.color_count = static_cast<uint16_t>(test.color_count);
    for (int k = 0; k < test.color_count; ++k)
        library.library_colors[k] =
            RgbTriple{static_cast<uint8_t>(k * 5), static_cast<uint8_t>(255 - k), static_cast<uint8_t>(k * 3 + 1)};
    for (size_t i = 0; i < test.ranges.size(); ++i)
        library.cycle_ranges[i] = test.ranges[i];
    for (size_t i = 0; i < test.frames.size(); ++i)
        store_frame(library, static_cast<int>(i), test.frames[i]);
    library.frame_count = static_cast<int16_t>(test.frames.size());
    std::vector<uint8_t> bytes;
    SavedLayout layout{};
    serialize_library(library, bytes, layout);
    return bytes;
}

using AppPlayback = AppTest;

TEST_F(AppPlayback, TheEditorTheGifAndTheReaderPlayOneStep)
{
    char folder[] = "/tmp/morvek-playback-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const PlayCase& test : cases()) {
        SCOPED_TRACE(test.name);
        const std::vector<uint8_t> bytes = library_bytes(test);
        const std::string path = std::string(folder) + "/play.tlb";
        write_file(path, bytes);

        // the editor, as Reuse leaves it after start-up (a library read before would leave its
        // colours in the entries past this one's)
        workspace.library = TileLibrary{};
        open_library_named(session, path.c_str());
        ASSERT_EQ(workspace.library.frame_count, static_cast<int>(test.frames.size()));
        ASSERT_TRUE(flow_loop_start(workspace, test.loop_start).ok());
        session.timer_events = test.first_event;

        // tlbtool gif's player on its own copy
        auto work = std::make_unique<Workspace>();
        ASSERT_TRUE(flow_reuse_library(*work, path.c_str()).ok());
        work->library.loop_start = static_cast<int16_t>(test.loop_start);
        PreviewPlayer player{work->library, work->settings, PREVIEW_PACE};
        player.events = test.first_event;
        start_preview_player(player);

        // the reader, on hardware colours that start as the editor's working palette
        tlb_library lib;
        ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
        unsigned char reader_palette[256][3] = {};
        std::array<RgbTriple, MAX_COLORS> unkept = workspace.library.working_palette;
        for (int c = test.palette_start; c < 256; ++c) {
            const RgbTriple& rgb = unkept[static_cast<size_t>(c - test.palette_start)];
            reader_palette[c][0] = rgb.red;
            reader_palette[c][1] = rgb.green;
            reader_palette[c][2] = rgb.blue;
        }
        int16_t unkept_events = test.first_event;
        int editor_frames = 0, kept_apart = 0;
        for (int event = 1; event <= EVENTS; ++event) {
            const TimerStep editor = timer_event(session);
            preview_player_event(player);
            const TimerStep& gif = player.done;
            ASSERT_EQ(editor.turned, gif.turned) << "event " << event;
            ASSERT_EQ(editor.preview.count, gif.preview.count) << "event " << event;
            for (int i = 0; i < editor.preview.count; ++i) {
                ASSERT_EQ(editor.preview.frames[i], gif.preview.frames[i]) << "event " << event;
                // the reader draws the frame the editor does, transparent alike
                tlb_frame frame{};
                ASSERT_EQ(tlb_frame_info(&lib, editor.preview.frames[i], &frame), 0);
                const int shown = resolve_reference(workspace.library, editor.preview.frames[i]);
                ASSERT_EQ(frame.shown, shown < 0 ? editor.preview.frames[i] : shown);
                EXPECT_EQ(frame.method == TLB_METHOD_DELTA,
                          draws_transparent(workspace.library.frames[static_cast<size_t>(frame.shown)].method));
            }
            editor_frames += editor.preview.count;
            ASSERT_EQ(preview_state.preview_frame, player.state.preview_frame) << "event " << event;
            ASSERT_EQ(preview_state.strip_x, player.state.strip_x) << "event " << event;
            ASSERT_EQ(preview_state.second_row, player.state.second_row) << "event " << event;
            ASSERT_EQ(workspace.library.working_palette, player.working) << "event " << event;

            // the reader, counting on past the wrap in an int, equals the rule with nothing kept
            tlb_cycle_tick(&lib, reader_palette, test.first_event + event);
            unkept_events = next_timer_events(unkept_events);
            turn_ranges(workspace.library, NO_KEPT_COLORS, unkept_events, unkept);
            for (int c = test.palette_start; c < 256; ++c) {
                const RgbTriple& rgb = unkept[static_cast<size_t>(c - test.palette_start)];
                ASSERT_EQ(reader_palette[c][0], rgb.red) << "event " << event << " colour " << c;
                ASSERT_EQ(reader_palette[c][1], rgb.green) << "event " << event << " colour " << c;
                ASSERT_EQ(reader_palette[c][2], rgb.blue) << "event " << event << " colour " << c;
            }
            kept_apart += unkept != workspace.library.working_palette;
        }
        EXPECT_GT(editor_frames, 0);
        // only where the editor keeps its colours do the two rules part
        EXPECT_EQ(kept_apart > 0, test.editor_keeps);
    }
    ::unlink((std::string(folder) + "/play.tlb").c_str());
    ::rmdir(folder);
}

}  // namespace
