// Cycle rotation forwards and backwards with overlapping ranges, ranges that
// must not rotate, and the colour-cycle dialog's rules on the palette grid
// (pure and through the dialog with scripted input).
#include <algorithm>
#include <array>
#include <vector>

#include "app_script.h"
#include "gfx/palette.h"

namespace {

RgbTriple grey(int k)
{
    return RgbTriple{static_cast<uint8_t>(k), static_cast<uint8_t>(k), static_cast<uint8_t>(k)};
}

// A palette whose entry k holds grey k, so each entry tells where it came from.
std::array<RgbTriple, 256> numbered()
{
    std::array<RgbTriple, 256> palette{};
    for (int k = 0; k < 256; ++k)
        palette[k] = grey(k);
    return palette;
}

std::vector<int> reds(const std::array<RgbTriple, 256>& palette, int from, int count)
{
    std::vector<int> values;
    for (int k = from; k < from + count; ++k)
        values.push_back(palette[k].red);
    return values;
}

TEST(Rotation, ForwardsAndBackwards)
{
    std::array<RgbTriple, 256> palette = numbered();
    // range 240..243 of a library starting at 240: entries 0..3
    ASSERT_TRUE(rotate_range(palette, CycleRange{0, 3, 240, 4}, 240));
    EXPECT_EQ(reds(palette, 0, 5), (std::vector<int>{3, 0, 1, 2, 4}));
    palette = numbered();
    ASSERT_TRUE(rotate_range(palette, CycleRange{1, 3, 240, 4}, 240));
    EXPECT_EQ(reds(palette, 0, 5), (std::vector<int>{1, 2, 3, 0, 4}));
}

TEST(Rotation, PeriodsStepOnMultiples)
{
    const CycleRange every_third{0, 3, 240, 4};
    std::vector<int> steps;
    for (int16_t events = 1; events <= 12; ++events)
        if (range_steps(every_third, events))
            steps.push_back(events);
    EXPECT_EQ(steps, (std::vector<int>{3, 6, 9, 12}));
    EXPECT_FALSE(range_steps(CycleRange{0, 0, 240, 4}, 0));
    EXPECT_TRUE(range_steps(CycleRange{0, 2, 240, 4}, -32768));
    EXPECT_TRUE(range_steps(CycleRange{0, 3, 240, 4}, -3));
}

TEST(Rotation, RangesThatMustNotRotate)
{
    const CycleRange bad[] = {
        {0, 1, 200, 4},  // below the library's colours (palette start 240)
        {0, 1, 254, 4},  // past colour 255
        {0, 1, 245, 0},  // length 0
    };
    for (const CycleRange& range : bad) {
        std::array<RgbTriple, 256> palette = numbered();
        EXPECT_FALSE(rotate_range(palette, range, 240));
        EXPECT_EQ(palette[0].red, 0);
        EXPECT_EQ(reds(palette, 0, 16), reds(numbered(), 0, 16));
    }
}

using AppCycle = AppTest;

TEST_F(AppCycle, TickRotatesOverlappingRangesInLetterOrder)
{
    workspace.library.info.palette_start = 240;
    workspace.library.info.color_count = 16;
    for (int k = 0; k < 16; ++k)
        workspace.library.working_palette[k] = workspace.library.library_colors[k] = grey(4 * k);
    workspace.library.cycle_ranges[0] = CycleRange{0, 2, 240, 4};  // A: 240..243 forwards every 2nd
    workspace.library.cycle_ranges[1] = CycleRange{1, 3, 242, 4};  // B: 242..245 backwards every 3rd
    workspace.library.cycle_ranges[5] = CycleRange{0, 1, 100, 4};  // F: outside the library, never rotated
    session.timer_events = 5;
    cycle_tick(session);  // 5: neither
    EXPECT_EQ(workspace.library.working_palette[0].red, 0);
    session.timer_events = 6;
    cycle_tick(session);  // 6: A then B
    // A: (0 4 8 12) -> (12 0 4 8); then B on entries 2..5 (4 8 16 20) -> (8 16 20 4)
    std::vector<int> got;
    for (int k = 0; k < 6; ++k)
        got.push_back(workspace.library.working_palette[k].red);
    EXPECT_EQ(got, (std::vector<int>{12, 0, 8, 16, 20, 4}));
    // the hardware palette follows (6-bit)
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(palette[240 + k].red, got[k] >> 2) << k;
    EXPECT_EQ(palette[100].red, 0);

    reset_cycle_colors(session);
    EXPECT_EQ(workspace.library.working_palette[0].red, 0);
    EXPECT_EQ(palette[241].red, 1);
}

TEST(PaletteClick, RulesOfTheGrid)
{
    const int P = 16;
    const int LEFT = 1, RIGHT = 2, BOTH = 3;
    // range C off; left 250: a fresh range of two, switched on
    PaletteClick click = palette_click(CycleRange{0, 0, 0, 0}, 250, LEFT, P);
    ASSERT_TRUE(click.accepted);
    EXPECT_EQ(click.range.first_color, 250);
    EXPECT_EQ(click.range.length, 2);
    EXPECT_EQ(click.range.period, 1);
    EXPECT_EQ(click.repaint_count, 0);
    // right 254: ends there; the old end mark on 251 goes
    click = palette_click(click.range, 254, RIGHT, P);
    ASSERT_TRUE(click.accepted);
    EXPECT_EQ(click.range.length, 5);
    ASSERT_EQ(click.repaint_count, 1);
    EXPECT_EQ(click.repaint[0], 251);
    // a right click at or before the first colour changes nothing
    for (int cell : {250, 240}) {
        const PaletteClick same = palette_click(click.range, cell, RIGHT, P);
        EXPECT_EQ(same.range.length, 5);
        EXPECT_EQ(same.range.first_color, 250);
        EXPECT_EQ(same.repaint_count, 0);
    }
    // left 248: 248..254; left 252: 252..254
    click = palette_click(click.range, 248, LEFT, P);
    EXPECT_EQ(click.range.first_color, 248);
    EXPECT_EQ(click.range.length, 7);
    EXPECT_EQ(click.repaint[0], 250);
    click = palette_click(click.range, 252, LEFT, P);
    EXPECT_EQ(click.range.first_color, 252);
    EXPECT_EQ(click.range.length, 3);
    // left beyond the last colour restarts a range of two there
    click = palette_click(click.range, 100, RIGHT, P);
    EXPECT_EQ(click.range.length, 3);
    PaletteClick restart = palette_click(CycleRange{0, 4, 100, 3}, 200, LEFT, P);
    EXPECT_EQ(restart.range.first_color, 200);
    EXPECT_EQ(restart.range.length, 2);
    EXPECT_EQ(restart.range.period, 4);
    ASSERT_EQ(restart.repaint_count, 2);
    EXPECT_EQ(restart.repaint[0], 100);
    EXPECT_EQ(restart.repaint[1], 102);
    // both buttons: nothing but switching on
    const PaletteClick both = palette_click(CycleRange{0, 5, 100, 3}, 200, BOTH, P);
    EXPECT_EQ(both.range.first_color, 100);
    EXPECT_EQ(both.range.length, 3);
    // a range from a file that runs past 255: a right click on 255 ends it there; its old end
    // has no cell, so nothing is repainted
    const PaletteClick shortened = palette_click(CycleRange{0, 1, 254, 4}, 255, RIGHT, P);
    ASSERT_TRUE(shortened.accepted);
    EXPECT_EQ(shortened.range.length, 2);
    EXPECT_EQ(shortened.repaint_count, 0);
}

TEST(PaletteClick, RangesOutsideTheLibraryAreRefused)
{
    struct Case {
        CycleRange range;
        int cell;
        int buttons;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 255, 1},   // a fresh range of two at 255 would reach 256
        {{0, 0, 0, 0}, 10, 1},    // below palette start 16
        {{0, 1, 200, 56}, 0, 1},  // colour 0 is "not set"
        {{0, 0, 0, 0}, 100, 2},   // right click with no first colour
        {{0, 1, 30, 2}, -1, 1},   // outside the grid
    };
    for (const Case& c : cases)
        EXPECT_FALSE(palette_click(c.range, c.cell, c.buttons, 16).accepted) << c.cell;
}

TEST(CycleDialog, KnobAndKeys)
{
    EXPECT_EQ(knob_drag_value(10, 5, 10), 15);
    EXPECT_EQ(knob_drag_value(3, -5, 3), 3);  // past the left end: falls back
    EXPECT_EQ(knob_drag_value(250, 10, 250), 250);
    EXPECT_EQ(knob_drag_value(0, 255, 0), 255);
    const int keys[][2] = {{'a', 0},  {'C', 2},       {'l', 11},       {'L', 11},
                           {'m', -1}, {KC_ENTER, -1}, {KC_ESCAPE, -1}, {KC_F1, -1}};
    for (const auto& k : keys)
        EXPECT_EQ(range_for_key(k[0]), k[1]) << k[0];
}

// The dialog through scripted input: the edge cases of range C.
TEST_F(AppCycle, DialogEditsRangeCOnThePaletteGrid)
{
    workspace.library.info.palette_start = 16;
    workspace.library.info.color_count = 240;
    for (int c = 16; c < 256; ++c)
        draw_swatch(c);
    auto at = [](int color) {
        const CornerRect r = swatch_rect(color);
        return std::pair<int, int>{r.x1 + 13, r.y1 + 8};
    };
    const auto [x250, y250] = at(250);
    const auto [x254, y254] = at(254);
    const auto [x248, y248] = at(248);
    // presses in the listing column and between the dialog and the grid change nothing
    begin_script(join({key(600, 400, 'C'), press(x250, y250, 1), press(x254, y254, 2), press(x248, y248, 1),
                       press(432, swatch_rect(235).y1 + 8, 1), press(500, 300, 2), press(x250, 215, 1),
                       key(600, 400, KC_ENTER)}));
    cmd_cycle_ranges(session);
    EXPECT_FALSE(script_exhausted());
    const CycleRange& c = workspace.library.cycle_ranges[2];
    EXPECT_EQ(c.first_color, 248);
    EXPECT_EQ(c.length, 7);
    EXPECT_EQ(c.period, 1);
    EXPECT_EQ(c.direction, 0);
    EXPECT_EQ(workspace.library.cycle_ranges[0].period, 0);
    // marks: C at the left of 248 and the right of 254; the old end mark on 251 is gone
    const std::vector<uint8_t> screen = read_screen();
    auto lit = [&](int color, int x_from) { return mark_pixels(screen, color, x_from); };
    EXPECT_GT(lit(248, 4), 5);
    EXPECT_GT(lit(254, 15), 5);
    EXPECT_EQ(lit(251, 15), 0);
    EXPECT_EQ(lit(250, 4), 0);
    EXPECT_EQ(ui_form_save_depth(), 0);
}

TEST_F(AppCycle, DialogButtonsDirectionSlowestAndOff)
{
    workspace.library.info.palette_start = 16;
    workspace.library.info.color_count = 240;
    workspace.library.cycle_ranges[0] = CycleRange{0, 4, 100, 3};
    // the dialog spans x 156..483, y 142..209
    const int dx = 156, dy = 142;
    begin_script(join({press(dx + 20, dy + 24, 1),                          // direction
                       press(dx + 320, dy + 8, 1),                          // slowest
                       key(600, 400, 'b'), press(dx + 320, dy + 8, 1),      // B has no colours: set, never rotated
                       key(600, 400, 'a'), press(dx + 160, dy + 58, 1)}));  // Done
    cmd_cycle_ranges(session);
    EXPECT_FALSE(script_exhausted());
    EXPECT_EQ(workspace.library.cycle_ranges[0].direction, 1);
    EXPECT_EQ(workspace.library.cycle_ranges[0].period, 255);
    EXPECT_EQ(workspace.library.cycle_ranges[1].period, 255);
    EXPECT_FALSE(cycle_range_valid(workspace.library.cycle_ranges[1], workspace.library.info.palette_start));
    begin_script(join({press(dx + 8, dy + 8, 1), key(600, 400, 'x')}));  // off, then a non-letter key leaves
    cmd_cycle_ranges(session);
    EXPECT_EQ(workspace.library.cycle_ranges[0].period, 0);
    EXPECT_EQ(workspace.library.cycle_ranges[0].first_color, 100);
}

// Colours 0 to 15 are the editor's black, white and the colours of its dialogs and alerts; a
// library that starts below 16 takes them over only with colours of its own. The start-up
// state (no colours, start 0) has none.
TEST_F(AppCycle, TheEditorsOwnColorsCycleOnlyAsLibraryColors)
{
    const PaletteEntry startup_green = palette[3];
    for (int cell : {1, 3, 14}) {
        const CornerRect rect = swatch_rect(cell);
        begin_script(join({key(600, 400, 'a'), press(rect.x1 + 13, rect.y1 + 8, 1), key(600, 400, KC_ENTER)}));
        cmd_cycle_ranges(session);
        EXPECT_FALSE(script_exhausted());
        EXPECT_EQ(workspace.library.cycle_ranges[0].period, 0)
            << "a range from colour " << cell << " the library does not have";
    }

    struct Case {
        int first_color;
        int color_count;
        bool moves;
    };
    const Case cases[] = {
        {1, 0, false},  {1, 1, false},   {1, 16, true},  // white
        {3, 0, false},  {3, 4, false},   {3, 6, true},   // the alerts' green, with its range 3..5
        {13, 0, false}, {13, 15, false}, {13, 16, true},
    };
    for (const Case& c : cases) {
        workspace.library.info.palette_start = 0;
        workspace.library.info.color_count = static_cast<uint16_t>(c.color_count);
        for (int k = 0; k < 16; ++k)
            workspace.library.working_palette[k] = workspace.library.library_colors[k] = grey(4 * k);
        std::array<PaletteEntry, 16> before;
        std::copy(palette, palette + 16, before.begin());
        workspace.library.cycle_ranges[1] =
            CycleRange{0, 1, static_cast<uint8_t>(c.first_color), 3};  // as a file can bring it
        session.timer_events = 1;
        cycle_tick(session);
        const PaletteEntry now = palette[c.first_color], was = before[static_cast<size_t>(c.first_color)];
        EXPECT_EQ(now.red != was.red || now.green != was.green || now.blue != was.blue, c.moves)
            << c.first_color << " with " << c.color_count << " colours";
        for (int k = 0; k < 16; ++k)
            gx_set_color(k, default_colors[k]);
        workspace.library.cycle_ranges[1] = CycleRange{};
    }
    EXPECT_EQ(palette[3].green, startup_green.green);
}

TEST_F(AppCycle, KnobDragFollowsThePointerWithinItsEnds)
{
    workspace.library.info.palette_start = 16;
    workspace.library.info.color_count = 240;
    workspace.library.cycle_ranges[0] = CycleRange{0, 10, 100, 3};
    // the knob sits at x = period inside the track (dialog 156, track +16)
    const int kx = 156 + 16 + 10 + 20, ky = 142 + 8;
    std::vector<ScriptStep> drag = {{kx, ky, 0}, {kx, ky, 1}};
    for (int step = 1; step <= 30; ++step)
        drag.push_back({kx - step, ky, 1});  // 30 left: stops at 0, the surplus does not build up
    for (int step = 1; step <= 5; ++step)
        drag.push_back({kx - 30 + step, ky, 1});
    drag.push_back({kx - 25, ky, 0});
    begin_script(join({drag, key(600, 400, KC_ESCAPE)}));
    cmd_cycle_ranges(session);
    EXPECT_FALSE(script_exhausted());
    EXPECT_EQ(workspace.library.cycle_ranges[0].period, 5);
}

}  // namespace
