// Placement from the origin, the strip and its second row, clipping, the
// preview order in place and as a strip, and what show_frame, draw_swatch and
// draw_range_marks put on the screen.
#include <vector>

#include "app_script.h"

namespace {

FrameRecord record(int width, int height, int x_disp, int y_disp, uint8_t method)
{
    return FrameRecord{static_cast<int16_t>(height), static_cast<int16_t>(y_disp), static_cast<int16_t>(x_disp),
                       static_cast<uint8_t>(width / 4), method};
}

TEST(Placement, HotSpotFromTheOrigin)
{
    struct Case {
        int x_disp, y_disp;
        int left, top;
    };
    const Case cases[] = {{0, 0, 24, 28}, {0, 16, 24, 12}, {0, 40, 24, 12}, {30, 0, -6, 28}, {-10, -5, 34, 33}};
    for (const Case& c : cases) {
        PreviewState state{};
        const FramePlacement p = place_frame(state, record(16, 8, c.x_disp, c.y_disp, METHOD_PLANAR_RLE), 0, 2, false);
        EXPECT_EQ(p.left, c.left) << c.x_disp << "," << c.y_disp;
        EXPECT_EQ(p.top, c.top) << c.x_disp << "," << c.y_disp;
        EXPECT_EQ(p.width, 16);
        EXPECT_EQ(p.height, 8);
        EXPECT_EQ(state.strip_x, 0);
    }
}

TEST(Placement, StripAdvancesWrapsAndCompletes)
{
    PreviewState state{};
    std::vector<std::pair<int, int>> places;
    const int frame_count = 6;
    for (int index = 0; index < frame_count; ++index) {
        const FramePlacement p = place_frame(state, record(200, 40, 0, 0, METHOD_MAPPED), index, frame_count, true);
        places.emplace_back(p.left, p.top);
    }
    // 0, 200, 400; then 600 > 432 wraps: 0, 200, 400 on the second row
    const std::vector<std::pair<int, int>> expected = {{24, 28},  {224, 28},  {424, 28},
                                                       {24, 116}, {224, 116}, {424, 116}};
    EXPECT_EQ(places, expected);
    EXPECT_EQ(state.strip_x, -1);
    EXPECT_FALSE(state.second_row);
}

TEST(Placement, OnlyStoredPicturesMoveTheStrip)
{
    struct Case {
        uint8_t method;
        bool independent;
        int strip_after;
    };
    const Case cases[] = {{METHOD_PLANAR, true, 16},    {METHOD_MAPPED, true, 16},   {METHOD_DELTA, true, 16},
                          {METHOD_PLANAR_RLE, true, 0}, {METHOD_REFERENCE, true, 0}, {METHOD_PLANAR, false, 0}};
    for (const Case& c : cases) {
        PreviewState state{};
        const FramePlacement p = place_frame(state, record(16, 4, 0, 0, c.method), 0, 3, c.independent);
        EXPECT_EQ(state.strip_x, c.strip_after) << static_cast<int>(c.method);
        EXPECT_EQ(p.width, c.method == METHOD_REFERENCE ? 0 : 16) << static_cast<int>(c.method);
    }
}

TEST(Clipping, FramesStayOnTheScreen)
{
    CopyRects rects{};
    ASSERT_TRUE(clip_to_screen(-6, 28, 16, 8, rects));
    EXPECT_EQ(rects.source.x1, 6);
    EXPECT_EQ(rects.destination.x1, 0);
    EXPECT_EQ(rects.destination.x2, 9);
    ASSERT_TRUE(clip_to_screen(600, 470, 100, 50, rects));
    EXPECT_EQ(rects.destination.x2, 639);
    EXPECT_EQ(rects.destination.y2, 479);
    EXPECT_EQ(rects.source.x2, 39);
    EXPECT_EQ(rects.source.y2, 9);
    EXPECT_FALSE(clip_to_screen(640, 28, 16, 8, rects));
    EXPECT_FALSE(clip_to_screen(-16, 28, 16, 8, rects));
    EXPECT_FALSE(clip_to_screen(0, 480, 16, 8, rects));
    EXPECT_FALSE(clip_to_screen(-40000, 28, 1020, 8, rects));
    EXPECT_FALSE(clip_to_screen(0, 0, 0, 8, rects));
}

TEST(PaletteGrid, CellsAndPoints)
{
    const int cases[][3] = {{0, 224, 0},    {26, 239, 0},  {27, 224, 1},  {431, 479, 255}, {27, 240, 17},
                            {432, 300, -1}, {10, 223, -1}, {-1, 300, -1}, {100, 480, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(palette_cell_at(c[0], c[1]), c[2]) << c[0] << "," << c[1];
    const CornerRect cell = swatch_rect(17);
    EXPECT_EQ(cell.x1, 27);
    EXPECT_EQ(cell.y1, 240);
    EXPECT_EQ(cell.x2, 53);
    EXPECT_EQ(cell.y2, 255);
}

// The frames successive preview steps show (each step's frames in a group).
std::vector<std::vector<int>> preview_run(int frame_count, int loop_start, int steps, int preview_frame = 0)
{
    std::vector<std::vector<int>> shown;
    for (int i = 0; i < steps; ++i) {
        const PreviewPlan plan = plan_preview_step(frame_count, loop_start, false, 0, preview_frame);
        shown.emplace_back(plan.frames, plan.frames + plan.count);
        preview_frame = plan.next_frame;
    }
    return shown;
}

TEST(PreviewOrder, InPlace)
{
    using Run = std::vector<std::vector<int>>;
    EXPECT_EQ(preview_run(1, 1, 3), (Run{{}, {}, {}}));
    EXPECT_EQ(preview_run(2, 1, 4), (Run{{0}, {1}, {0}, {1}}));
    EXPECT_EQ(preview_run(3, 1, 5), (Run{{0}, {1}, {0, 2}, {0}, {1}}));
    // loop start 3 of 5: after frame 5 the preview goes on with frame 3
    EXPECT_EQ(preview_run(5, 3, 7), (Run{{0}, {1}, {0, 2}, {0, 3}, {0, 4}, {0, 2}, {0, 3}}));
    // a loop start past the end keeps returning to the last frame
    EXPECT_EQ(preview_run(3, 9, 5), (Run{{0}, {1}, {0, 2}, {0, 2}, {0, 2}}));
    // Cut shrank the library under the preview
    EXPECT_EQ(preview_run(2, 1, 2, 5), (Run{{0}, {1}}));
    // a loop start never set still names frame 1
    EXPECT_EQ(preview_run(2, 0, 3), (Run{{0}, {1}, {0}}));
}

TEST(PreviewOrder, StripDrawsEachFrameOnceThenStops)
{
    PreviewState state{};
    std::vector<int> shown;
    std::vector<int> lefts;
    const int frame_count = 4;
    for (int step = 0; step < 8; ++step) {
        const PreviewPlan plan = plan_preview_step(frame_count, 1, true, state.strip_x, state.preview_frame);
        for (int i = 0; i < plan.count; ++i) {
            shown.push_back(plan.frames[i]);
            lefts.push_back(
                place_frame(state, record(32, 8, 0, 0, METHOD_MAPPED), plan.frames[i], frame_count, true).left);
        }
        state.preview_frame = plan.next_frame;
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(lefts, (std::vector<int>{24, 56, 88, 120}));
    EXPECT_EQ(state.strip_x, -1);
}

// [SECTION] Drawing on the off-screen screen

using AppDisplay = AppTest;

void put_frame(TileLibrary& library, int slot, FrameRecord frame, std::vector<uint8_t> data)
{
    store_frame(library, slot, EncodedFrame{frame, std::move(data)});
}

TEST_F(AppDisplay, ShowFrameDrawsOpaqueAndTransparentCopies)
{
    // frame 1: 8 x 2 planar, all 20 except one pixel of 0 at (1, 0)
    std::vector<uint8_t> planar(16, 20);
    planar[1] = 0;  // plane order (0,0) (4,0) (0,1) (4,1) ...: byte 1 is (4, 0)
    put_frame(workspace.library, 0, record(8, 2, 0, 0, METHOD_PLANAR), planar);
    // frame 2: 4 x 1 delta, literal 30 at x 0, the rest skipped (0)
    put_frame(workspace.library, 1, record(4, 1, 0, 0, METHOD_DELTA), {1, 30, 0, 0, 0, 0});
    workspace.library.frame_count = 2;

    show_frame(session, 0, false);
    std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(screen_pixel(screen, 24, 28), 20);
    EXPECT_EQ(screen_pixel(screen, 28, 28), 0);  // opaque copy writes the 0
    EXPECT_EQ(screen_pixel(screen, 31, 29), 20);
    EXPECT_EQ(screen_pixel(screen, 32, 28), 0);

    show_frame(session, 1, false);
    screen = read_screen();
    EXPECT_EQ(screen_pixel(screen, 24, 28), 30);
    EXPECT_EQ(screen_pixel(screen, 25, 28), 20);  // transparent copy leaves what was there
    // both listing lines: text pixels in rows 14..21 and 22..29 from x 432
    for (int line = 0; line < 2; ++line) {
        int lit = 0;
        for (int y = 14 + 8 * line; y < 22 + 8 * line; ++y)
            for (int x = 432; x < 640; ++x)
                lit += screen_pixel(screen, x, y) == 1;
        EXPECT_GT(lit, 30) << line;
    }
    EXPECT_TRUE(workspace.settings.base_pixels.empty());
}

TEST_F(AppDisplay, ReferenceShowsItsTargetAndKeepAsBase)
{
    put_frame(workspace.library, 0, record(4, 1, 0, 0, METHOD_PLANAR), {1, 2, 3, 4});
    put_frame(workspace.library, 1, record(4, 1, -8, 0, METHOD_PLANAR), {9, 9, 9, 9});
    put_frame(workspace.library, 2, FrameRecord{0, 0, 0, 0, METHOD_REFERENCE}, {2, 1, 0, 0, 0, 0});
    workspace.library.frame_count = 3;
    show_frame(session, 2, true);
    const std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(screen_pixel(screen, 32, 28), 9);  // frame 2's picture at frame 2's hot spot
    EXPECT_EQ(workspace.settings.base_pixels, (std::vector<uint8_t>{9, 9, 9, 9}));
}

TEST_F(AppDisplay, FramesOffTheScreenAreClipped)
{
    // a wide frame reaching past the right edge and a listing line far below the screen
    std::vector<uint8_t> data(static_cast<size_t>(1020 * 2), 40);
    for (int i = 0; i < 99; ++i)
        put_frame(workspace.library, i, record(4, 1, 0, 0, METHOD_PLANAR), {1, 1, 1, 1});
    put_frame(workspace.library, 99, record(1020, 2, -600, -450, METHOD_PLANAR), data);
    workspace.library.frame_count = 100;
    show_frame(session, 99, false);
    const std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(screen_pixel(screen, 639, 479), 40);
    EXPECT_EQ(screen_pixel(screen, 623, 479), 0);  // left edge at 24 + 600
    EXPECT_EQ(screen_pixel(screen, 624, 479), 40);
}

TEST_F(AppDisplay, SwatchesAndRangeMarks)
{
    workspace.library.info.palette_start = 240;
    workspace.library.info.color_count = 16;
    draw_library_swatches(session);
    workspace.library.cycle_ranges[2] = CycleRange{0, 1, 250, 2};
    draw_range_marks(session);
    const std::vector<uint8_t> screen = read_screen();
    const CornerRect cell = swatch_rect(249);
    EXPECT_EQ(screen_pixel(screen, cell.x1, cell.y1), 249);
    EXPECT_EQ(screen_pixel(screen, cell.x2, cell.y2), 249);
    // letter C on 250 at the left (x + 4) and on 251 at the right (x + 15), rows 228..235
    auto letter_pixels = [&](int color, int x_from) { return mark_pixels(screen, color, x_from); };
    EXPECT_GT(letter_pixels(250, 4), 5);
    EXPECT_EQ(letter_pixels(250, 15), 0);
    EXPECT_GT(letter_pixels(251, 15), 5);
    EXPECT_EQ(letter_pixels(251, 4), 0);
    EXPECT_EQ(screen_pixel(screen, swatch_rect(250).x1, swatch_rect(250).y1), 250);
    EXPECT_EQ(surfaces[0].fill_color, 0);
    // colours below the library's are not painted
    EXPECT_EQ(screen_pixel(screen, swatch_rect(239).x1 + 3, swatch_rect(239).y1 + 3), 0);
}

// A range whose last colour would lie before colour 0 or past 255 (set by its
// speed alone, or read from a file) has no cell for that end: no mark and no
// swatch may land on a cell it does not name.
TEST_F(AppDisplay, RangeEndsOffTheGridAreNotDrawn)
{
    workspace.library.info.palette_start = 240;
    workspace.library.info.color_count = 16;
    struct Case {
        CycleRange range;
        int first_cell;  // carries the letter at the left
        int stray_cell;  // the wrapped end, which must stay untouched
    };
    const Case cases[] = {
        {{0, 255, 0, 0}, 0, 255},   // no colours: the end would be colour -1
        {{1, 3, 254, 4}, 254, 1},   // from a file: the end would be colour 257
        {{0, 1, 250, 10}, 250, 3},  // 259
    };
    for (const Case& c : cases) {
        gx_clear_surface(0);
        draw_library_swatches(session);
        workspace.library.cycle_ranges = {};
        workspace.library.cycle_ranges[0] = c.range;
        draw_swatch(c.range.first_color + c.range.length - 1);
        draw_range_marks(session);
        const std::vector<uint8_t> screen = read_screen();
        EXPECT_GT(mark_pixels(screen, c.first_cell, 4), 5) << c.first_cell;
        const CornerRect stray = swatch_rect(c.stray_cell);
        const uint8_t untouched = c.stray_cell >= 240 ? static_cast<uint8_t>(c.stray_cell) : 0;
        for (int y = stray.y1; y <= stray.y2; ++y)
            for (int x = stray.x1; x <= stray.x2; ++x)
                ASSERT_EQ(screen_pixel(screen, x, y), untouched) << c.stray_cell << " at " << x << "," << y;
    }
}

}  // namespace

namespace {

TEST_F(AppDisplay, PreviewStepsDrawAStripAndStop)
{
    // mapped frames of 8 and 12 x 2, each its own colour: a strip of independent pictures;
    // the last frame is a third picture, or a reference to frame 2 drawn with frame 2's width
    struct Case {
        bool last_is_reference;
        int last_color, last_width;
    };
    for (const Case c : {Case{false, 52, 8}, Case{true, 51, 12}}) {
        workspace = Workspace{};
        preview_state = PreviewState{};
        gx_clear_surface(0);
        put_frame(workspace.library, 0, record(8, 2, 0, 0, METHOD_MAPPED), std::vector<uint8_t>(16, 50));
        put_frame(workspace.library, 1, record(12, 2, 0, 0, METHOD_MAPPED), std::vector<uint8_t>(24, 51));
        if (c.last_is_reference)
            put_frame(workspace.library, 2, FrameRecord{0, 0, 0, 0, METHOD_REFERENCE}, {2, 1, 0, 0, 0, 0});
        else
            put_frame(workspace.library, 2, record(8, 2, 0, 0, METHOD_MAPPED), std::vector<uint8_t>(16, 52));
        workspace.library.frame_count = 3;
        workspace.library.loop_start = 1;
        workspace.settings.independent_frames = true;
        show_frame(session, 0, false);  // as Reuse draws frame 1
        preview_state.preview_frame = 1;
        for (int step = 0; step < 6; ++step)
            preview_step(session);
        const std::vector<uint8_t> screen = read_screen();
        EXPECT_EQ(screen_pixel(screen, 24, 28), 50);
        EXPECT_EQ(screen_pixel(screen, 32, 28), 51);
        EXPECT_EQ(screen_pixel(screen, 43, 29), 51);
        EXPECT_EQ(screen_pixel(screen, 44, 28), c.last_color);
        EXPECT_EQ(screen_pixel(screen, 44 + c.last_width - 1, 29), c.last_color);
        EXPECT_EQ(screen_pixel(screen, 44 + c.last_width, 28), 0);
        EXPECT_EQ(preview_state.strip_x, -1) << c.last_is_reference;
        const int16_t frame_after = preview_state.preview_frame;
        preview_step(session);
        EXPECT_EQ(preview_state.preview_frame, frame_after);  // a complete strip no longer steps
    }
}

}  // namespace

namespace {

TEST_F(AppDisplay, FrameOneOfNewLeavesTheStripGoing)
{
    put_frame(workspace.library, 0, record(8, 2, 0, 0, METHOD_MAPPED), std::vector<uint8_t>(16, 50));
    workspace.library.frame_count = 1;
    workspace.settings.independent_frames = true;
    show_frame_counted(session, 0, false, 0);  // New: drawn before it is counted
    EXPECT_EQ(preview_state.strip_x, 8);
    preview_state = PreviewState{};
    show_frame(session, 0, false);  // Reuse of a one-frame library: the strip is complete
    EXPECT_EQ(preview_state.strip_x, -1);
}

}  // namespace
