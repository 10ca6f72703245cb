// The palette copy: setting entries, nearest-or-new allocation, counts.
#include "gfx_test.h"

using PaletteTest = GfxTest;

static PaletteEntry entry(int index)
{
    return palette[index];
}

// The filler byte is compared too, so an entry passes only if its filler also holds the expected
// value.
static bool same(const PaletteEntry& a, const PaletteEntry& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.filler == b.filler;
}

TEST_F(PaletteTest, ModeSettingGivesTheDefaultsWithWhiteAndBlackByMode)
{
    struct Case {
        int mode;
        uint8_t first, second;
    } cases[] = {{1, 63, 0}, {0, 0, 63}, {2, 63, 0}};
    for (const Case& c : cases) {
        // Raises the count above 16 first, so the checks below show that setting the mode brings
        // it back.
        gx_set_color(40, {9, 9, 9});
        gx_set_mode(SET_SCREEN_MODE, c.mode);
        EXPECT_EQ(colors_used, 16);
        EXPECT_EQ(colors_base, 16);
        EXPECT_TRUE(same(entry(0), {c.first, c.first, c.first, 0}));
        EXPECT_TRUE(same(entry(1), {c.second, c.second, c.second, 0}));
        // default_colors holds 8-bit values, where full is 255, while the palette holds 6-bit
        // ones, where full is 63.
        EXPECT_EQ(default_colors[0].red, c.first ? 255 : 0);
        EXPECT_EQ(default_colors[1].blue, c.second ? 255 : 0);
    }
    // Checked once after the loop, so under mode 2, the last one set.
    struct Default {
        int index;
        PaletteEntry six;
    } defaults[] = {
        {2, {63, 0, 0, 0}}, {8, {31, 31, 31, 0}}, {9, {15, 15, 15, 0}}, {14, {63, 63, 31, 0}}, {15, {63, 31, 63, 0}}};
    for (const Default& d : defaults)
        EXPECT_TRUE(same(entry(d.index), d.six)) << d.index;
}

TEST_F(PaletteTest, SetColorByIndexShiftsAndCounts)
{
    EXPECT_EQ(gx_set_color(20, {255, 128, 7}), 20);
    // Each part loses its two low bits: 255 / 4 = 63, 128 / 4 = 32 and 7 / 4 = 1.
    EXPECT_TRUE(same(entry(20), {63, 32, 1, 0}));
    EXPECT_EQ(colors_used, 21);
    EXPECT_EQ(gx_set_color(5, {1, 2, 3}), 5);
    // The count is the highest index set plus one, here 20 + 1, so setting a lower entry leaves it
    // alone.
    EXPECT_EQ(colors_used, 21);
    EXPECT_EQ(gx_set_color(-1, {1, 2, 3}), -1);
    EXPECT_EQ(colors_used, 21);
}

TEST_F(PaletteTest, NearestOrNewAppendsThenReuses)
{
    // The steps share one palette, so their order matters. Distance is the sum of the squared
    // differences in 6-bit values: 250 becomes 62, which is 1 + 1 + 1 = 3 from white. The last two
    // colours both become (25, 12, 50), so the second finds the entry the first one added.
    struct Step {
        RgbTriple rgb;
        int expected;
        int used_after;
    } steps[] = {
        {{255, 255, 255}, 16, 17},                             // light yellow, the nearest, is 1024 away
        {{255, 255, 255}, 16, 17}, {{250, 250, 250}, 16, 17},  // distance 3
        {{0, 0, 4}, 1, 17},                                    // black at distance 1
        {{100, 50, 200}, 17, 18},  {{101, 49, 203}, 17, 18},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(gx_set_color(NEAREST_OR_NEW, step.rgb), step.expected);
        EXPECT_EQ(colors_used, step.used_after);
    }
    EXPECT_TRUE(same(entry(17), {25, 12, 50, 0}));
}

TEST_F(PaletteTest, NearestOrNewTakesTheFirstCloseEntryEvenIfALaterOneIsCloser)
{
    gx_set_color(20, {40, 40, 40});                             // (10, 10, 10)
    gx_set_color(21, {44, 40, 40});                             // (11, 10, 10)
    EXPECT_EQ(gx_set_color(NEAREST_OR_NEW, {44, 44, 40}), 20);  // (11, 11, 10): 2 from entry 20, 1 from 21
}

TEST_F(PaletteTest, FullPaletteReturnsTheClosestLowestEntry)
{
    // Setting entry 255 brings the count to 256, so there is no room left to append.
    for (int k = 16; k < 256; ++k)
        gx_set_color(k, {static_cast<uint8_t>(k), 0, 0});
    gx_set_color(16, {0, 200, 0});
    gx_set_color(17, {0, 200, 0});
    ASSERT_EQ(colors_used, 256);
    PaletteEntry before[PALETTE_SIZE];
    std::copy(palette, palette + PALETTE_SIZE, before);
    // 220 becomes 55 and 200 becomes 50, so entries 16 and 17 are both 25 away and entry 3 is 64
    // away.
    EXPECT_EQ(gx_set_color(NEAREST_OR_NEW, {0, 220, 0}), 16);      // 16 and 17 tie; entry 3 (0, 63, 0) is farther
    EXPECT_EQ(gx_set_color(NEAREST_OR_NEW, {255, 255, 255}), 13);  // light cyan: the first of three at 1024
    EXPECT_EQ(colors_used, 256);
    for (int k = 0; k < PALETTE_SIZE; ++k)
        ASSERT_TRUE(same(palette[k], before[k]));
}

TEST_F(PaletteTest, EntryZeroIsNeverChosen)
{
    // 252 becomes 63, an exact match for entry 0 in the modes that make it white, and still
    // another entry must be returned.
    EXPECT_NE(gx_set_color(NEAREST_OR_NEW, {252, 252, 252}), 0);
}

TEST_F(PaletteTest, SetColorsStopsAtTheLastEntry)
{
    std::vector<RgbTriple> triples(16, RgbTriple{8, 12, 16});
    palette[249] = {7, 7, 7, 0};
    // 250 + 16 would run to 265; only the six entries 250 to 255 may be written.
    gx_set_colors(250, 16, triples.data());
    EXPECT_TRUE(same(entry(249), {7, 7, 7, 0}));
    for (int k = 250; k < 256; ++k)
        EXPECT_TRUE(same(entry(k), {2, 3, 4, 0}));
    EXPECT_EQ(colors_used, 256);
}

TEST_F(PaletteTest, GetColorScalesBackUp)
{
    gx_set_color(30, {252, 124, 0});
    RgbTriple rgb;
    gx_get_color(30, &rgb);
    EXPECT_EQ(rgb.red, 252);
    EXPECT_EQ(rgb.green, 124);
    EXPECT_EQ(rgb.blue, 0);
    // Written straight into the palette, so the scaling by 4 is checked apart from gx_set_color:
    // 31 * 4 = 124.
    palette[31] = {63, 31, 0, 0};
    gx_get_color(31, &rgb);
    EXPECT_EQ(rgb.red, 252);
    EXPECT_EQ(rgb.green, 124);
}

TEST_F(PaletteTest, CountsMapAndReset)
{
    EXPECT_EQ(gx_set_color_count(40), 40);
    EXPECT_EQ(gx_color_count(), 40);
    // A count of 256 is not accepted and falls back to 16, which the mapping below starts from.
    EXPECT_EQ(gx_set_color_count(256), 16);

    RgbTriple triples[3] = {{1, 1, 1}, {0, 0, 0}, {90, 90, 90}};
    // The 77 is a marker: map entry 0 is left as the caller set it, and mapping starts at entry 1.
    uint8_t map[3] = {77, 0, 0};
    gx_map_colors(3, map, triples);
    EXPECT_EQ(map[0], 77);
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[2], 16);

    std::vector<RgbTriple> all(PALETTE_SIZE, RgbTriple{1, 2, 3});
    gx_get_colors(all.data());
    // The colour appended for 90 is stored as 22 and read back as 22 * 4 = 88.
    EXPECT_EQ(all[16].red, 88);
    EXPECT_EQ(all[17].red, 1);  // beyond colors_used: not written

    gx_set_color(3, {10, 10, 10});
    gx_reset_colors();
    EXPECT_EQ(colors_used, 16);
    EXPECT_TRUE(same(entry(3), {0, 63, 0, 0}));
}
