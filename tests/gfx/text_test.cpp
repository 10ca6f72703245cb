// Font registry and text output: metrics, effects and clipping.
#include <cstdio>
#include <filesystem>

#include "gfx_test.h"

namespace {

// These three values must differ from each other, because touched and picture tell the parts of a
// drawing apart by color alone.
constexpr int BACKGROUND = 9;  // surface pixels the text has not touched
constexpr int PAPER = 5;       // fill_color: the text box
constexpr int INK = 6;         // text_color

// Codes 0..127, 4 x 6 cells, baseline on row 4.
const std::vector<TestGlyph> test_glyphs = {
    {'A', {"XXXX", "XXXX", "XXXX", "XXXX", "XXXX", "XXXX"}},
    {'B', {"X...", "X...", "X...", "X...", "X...", "X..."}},
    {'D', {"X...", ".X..", "..X.", "...X", "X...", ".X.."}},
};

// Adds a small font with known glyphs to the common fixture, and helpers that draw text on a
// memory surface and read the result back as rows of characters.
class TextTest : public GfxTest {
protected:
    // Stays -1 until register_test_font runs, so a test that draws with this font must call that
    // first.
    int test_font = -1;

    // The built-in fonts take slots 0 to 2, so the first added font gets 3. The function returns
    // void because ASSERT_EQ leaves it with a plain return.
    void register_test_font()
    {
        test_font = gx_add_font(0, make_test_font(0, 127, 4, 6, 4, test_glyphs));
        ASSERT_EQ(test_font, 3);
    }

    // Draws `text` on a fresh memory surface and returns the slot.
    int draw(const char* text, int font, int effects, int x, int y, int width = 200, int height = 40)
    {
        // The surface is filled with BACKGROUND before the fill color becomes PAPER, which keeps
        // the text box distinct from its surroundings. Font and effects are set on each call
        // because a reused slot keeps the old ones.
        int slot = open_surface(width, height, BACKGROUND);
        gx_set_font(slot, font);
        gx_set_text_effects(slot, effects);
        gx_set_text_color(slot, INK);
        gx_set_fill_color(slot, PAPER);
        gx_text(slot, x, y, text);
        return slot;
    }

    // Rows of the top-left corner as '.' paper, 'X' ink, ' ' untouched.
    std::vector<std::string> picture(int slot, int columns, int rows)
    {
        std::vector<std::string> lines;
        for (int y = 0; y < rows; ++y) {
            std::string line;
            for (int x = 0; x < columns; ++x) {
                int value = pixel(slot, x, y);
                line += value == INK ? 'X' : value == PAPER ? '.' : ' ';
            }
            lines.push_back(line);
        }
        return lines;
    }
};

}  // namespace

// The y given to gx_text is the baseline, so the top row is y minus the font's baseline. For the 8
// x 16 font with baseline 13, y = 20 gives rows 7 to 22; y = 5 would start at -8 and is cut to
// rows 0 to 7.
TEST_F(TextTest, BoxRowsFollowTheBaseline)
{
    struct Case {
        int font, y;
        CornerRect box;
    } cases[] = {
        {FONT_8X16, 20, {10, 7, 25, 22}},
        {FONT_8X16, 5, {10, 0, 25, 7}},
        {FONT_8X8, 10, {10, 4, 25, 11}},
        {FONT_6X6, 10, {10, 6, 21, 11}},
    };
    for (const Case& c : cases) {
        int slot = draw("AB", c.font, 0, 10, c.y);
        EXPECT_EQ(touched(slot, BACKGROUND), c.box) << "font " << c.font << " y " << c.y;
        // The surface table is small, so loops over cases give their slot back each time.
        gx_close_surface(slot);
    }
}

// Baseline 13 puts the 16 rows at -16 to -1, just above the surface, so not one of the 8000 pixels
// may change.
TEST_F(TextTest, CellIsSkippedWhollyAboveTheSurface)
{
    int slot = draw("AB", FONT_8X16, 0, 10, -3);
    EXPECT_EQ(count(slot, BACKGROUND), 200 * 40);
}

// Three 8-pixel cells make the box 24 wide. The two letters give 16 underline pixels, while the
// space in columns 18 to 25 gets paper without an underline but still moves B to the right.
TEST_F(TextTest, OnlyTheUnderlineRowLeftStillAdvancesByTheGlyphWidth)
{
    // 8 x 8 font, baseline 6: y = -1 cuts off the seven glyph rows above the underline row.
    int slot = draw("A B", FONT_8X8, FX_UNDERLINE, 10, -1);
    EXPECT_EQ(touched(slot, BACKGROUND), (CornerRect{10, 0, 33, 0}));
    EXPECT_EQ(count(slot, INK), 16);
    for (int x = 18; x < 26; ++x)
        EXPECT_EQ(pixel(slot, x, 0), PAPER) << x;
}

// Two 8-pixel cells end at column 25. Wide doubles them to 32 pixels, ending at 41; italic adds
// half the cell height, 4 columns, and bold adds one more only when combined with italic. The bits
// in the last case leave the box unchanged.
TEST_F(TextTest, EffectsWidenTheBox)
{
    struct Case {
        int effects;
        int x2;
    } cases[] = {
        {0, 25},
        {FX_WIDE, 41},
        {FX_ITALIC, 29},
        {FX_ITALIC | FX_BOLD, 30},
        {FX_BOLD, 25},
        {FX_LIGHT | FX_UNDERLINE, 25},
        {0x20 | 0x40 | 0x80, 25},
    };
    for (const Case& c : cases) {
        int slot = draw("AB", FONT_8X8, c.effects, 10, 10);
        EXPECT_EQ(touched(slot, BACKGROUND), (CornerRect{10, 4, static_cast<int16_t>(c.x2), 11}))
            << "effects " << c.effects;
        gx_close_surface(slot);
    }
}

// Text treats the right clip edge as exclusive, unlike lines, which draw that column. The string
// would run to column 105, but with the edge at 100 it stops at 99.
TEST_F(TextTest, ClipRectangleLastColumnIsNeverDrawn)
{
    int slot = open_surface(200, 40, BACKGROUND);
    CornerRect clip = {0, 0, 100, 39};
    gx_set_clip(slot, 1, &clip);
    gx_set_fill_color(slot, PAPER);
    gx_text(slot, 90, 10, "AB");
    EXPECT_EQ(touched(slot, BACKGROUND), (CornerRect{90, 4, 99, 11}));
}

// Because the right edge is exclusive for text, reaching column 29 of a 30-pixel surface takes a
// clip edge of 30, one past the surface. The string would otherwise run to column 35, so the
// surface width still has to hold it back.
TEST_F(TextTest, ClipPastTheRightEdgeLetsTextReachTheLastColumn)
{
    register_test_font();
    int slot = open_surface(30, 10, BACKGROUND);
    CornerRect clip = {0, 0, 30, 9};
    gx_set_clip(slot, 1, &clip);
    gx_set_font(slot, test_font);
    gx_set_text_color(slot, INK);
    gx_set_fill_color(slot, PAPER);
    gx_text(slot, 20, 4, "AAAA");
    EXPECT_EQ(touched(slot, BACKGROUND), (CornerRect{20, 0, 29, 5}));
    EXPECT_EQ(pixel(slot, 29, 0), INK);
}

TEST_F(TextTest, TextOnTheScreenIsClipped)
{
    CornerRect clip = {0, 0, 100, 479};
    gx_set_clip(0, 1, &clip);
    // Text and fill share one color, so the box is solid whatever the glyphs look like and single
    // pixels are enough to check its edges.
    gx_set_fill_color(0, PAPER);
    gx_set_text_color(0, PAPER);
    gx_text(0, 90, 10, "AB");
    gx_set_clip(0, 0, nullptr);
    std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(screen[4 * 640 + 90], PAPER);
    EXPECT_EQ(screen[11 * 640 + 99], PAPER);
    EXPECT_EQ(screen[11 * 640 + 100], 0);
    EXPECT_EQ(screen[3 * 640 + 90], 0);
    EXPECT_EQ(screen[12 * 640 + 90], 0);
}

TEST_F(TextTest, CharactersOutsideTheFontEndTheString)
{
    struct Case {
        // The literals are split after \xC8 because B is a hex digit and would otherwise be read
        // as part of the escape.
        const char* text;
        int effects;
        CornerRect box;
    } cases[] = {
        {"A\xC8"
         "B",
         0,
         {10, 4, 17, 11}},
        {"\xC8"
         "B",
         0,
         {INT16_MAX, INT16_MAX, -1, -1}},
        {"", 0, {INT16_MAX, INT16_MAX, -1, -1}},
        {"", FX_ITALIC, {10, 4, 13, 11}},
        {"\xC8", FX_ITALIC | FX_BOLD, {10, 4, 14, 11}},
    };
    // 0xC8 ends the string although the font's header runs to code 255, so the B after it is not
    // drawn. With italic even an empty string leaves a 4-column tail, 5 with bold. The box with
    // INT16_MAX and -1 stands for a surface where nothing was touched.
    for (const Case& c : cases) {
        int slot = draw(c.text, FONT_8X8, c.effects, 10, 10);
        EXPECT_EQ(touched(slot, BACKGROUND), c.box) << "effects " << c.effects;
        gx_close_surface(slot);
    }
}

// Light keeps pixels whose column plus row is even, bold adds a copy one column to the right, and
// wide doubles each column. Italic shifts a row right by half its distance from the cell's lower
// edge, rounded down: 3, 2, 2, 1, 1, 0 for six rows. Underline fills the last row except under a
// space. Italic with underline makes the box 4 + 3 + 1 columns wide.
TEST_F(TextTest, GlyphEffectsPixelByPixel)
{
    register_test_font();
    struct Case {
        const char* text;
        int effects;
        std::vector<std::string> rows;
    } cases[] = {
        {"BA", 0, {"X...XXXX", "X...XXXX", "X...XXXX", "X...XXXX", "X...XXXX", "X...XXXX"}},
        {"A", FX_LIGHT, {"X.X.", ".X.X", "X.X.", ".X.X", "X.X.", ".X.X"}},
        {"B", FX_BOLD, {"XX..", "XX..", "XX..", "XX..", "XX..", "XX.."}},
        {"BB",
         FX_WIDE,
         {"XX......XX......", "XX......XX......", "XX......XX......", "XX......XX......", "XX......XX......",
          "XX......XX......"}},
        {"B", FX_ITALIC, {"...X...", "..X....", "..X....", ".X.....", ".X.....", "X......"}},
        {"A A",
         FX_UNDERLINE,
         {"XXXX....XXXX", "XXXX....XXXX", "XXXX....XXXX", "XXXX....XXXX", "XXXX....XXXX", "XXXX....XXXX"}},
        {"BB", FX_UNDERLINE, {"X...X...", "X...X...", "X...X...", "X...X...", "X...X...", "XXXXXXXX"}},
        {"B", FX_ITALIC | FX_UNDERLINE, {"...X....", "..X.....", "..X.....", ".X......", ".X......", "XXXXX..."}},
    };
    for (const Case& c : cases) {
        int columns = static_cast<int>(c.rows[0].size());
        int slot = draw(c.text, test_font, c.effects, 0, 4, 40, 10);
        std::vector<std::string> expected = c.rows;
        // One untouched column and one untouched row are expected around the cell, so a box that
        // is too large fails as well as a wrong pixel.
        for (std::string& row : expected)
            row += ' ';
        expected.push_back(std::string(columns + 1, ' '));
        EXPECT_EQ(picture(slot, columns + 1, 7), expected) << "\"" << c.text << "\" effects " << c.effects;
        gx_close_surface(slot);
    }
}

// Baseline 4 and y = 1 put the cell's top at row -3. The first three rows of D are dropped, and
// its fourth row appears at the top of the surface.
TEST_F(TextTest, CellRowsAboveTheSurfaceAreCutOff)
{
    register_test_font();
    int slot = draw("D", test_font, 0, 0, 1, 10, 10);
    EXPECT_EQ(picture(slot, 5, 4), (std::vector<std::string>{"...X ", "X... ", ".X.. ", "     "}));
}

// The cell starts at row 8, so two of its six rows fit a surface 10 high. On the right the default
// clip edge of 19 is exclusive, which ends the text at column 18.
TEST_F(TextTest, MemoryTextStaysInsideTheSurfaceAndItsClip)
{
    register_test_font();
    int slot = draw("AAAAAA", test_font, FX_WIDE | FX_ITALIC, 12, 12, 20, 10);
    CornerRect box = touched(slot, BACKGROUND);
    EXPECT_EQ(box, (CornerRect{12, 8, 18, 9}));

    int clipped = open_surface(30, 10, BACKGROUND);
    // The left and top edges are inclusive for text. The string covers columns 0 to 15 and rows 0
    // to 5, and what remains starts at column 5, row 2.
    CornerRect clip = {5, 2, 29, 9};
    gx_set_clip(clipped, 1, &clip);
    gx_set_font(clipped, test_font);
    gx_set_fill_color(clipped, PAPER);
    gx_text(clipped, 0, 4, "AAAA");
    EXPECT_EQ(touched(clipped, BACKGROUND), (CornerRect{5, 2, 15, 5}));
}

TEST_F(TextTest, UnregisteredFontNumberDrawsWithFontZero)
{
    int reference = draw("Hi", FONT_8X8, 0, 3, 8);
    int other = draw("Hi", FONT_8X8, 0, 3, 8);
    // The field is written directly because gx_set_font would turn 6 into 0 and the fallback while
    // drawing would go untested. The surface is then cleared to BACKGROUND so that nothing of the
    // first drawing can make the buffers match.
    surfaces[other].font = 6;
    gx_set_fill_color(other, BACKGROUND);
    gx_clear_surface(other);
    gx_set_fill_color(other, PAPER);
    gx_text(other, 3, 8, "Hi");
    std::vector<uint8_t> a(surfaces[reference].pixels, surfaces[reference].pixels + 200 * 40);
    std::vector<uint8_t> b(surfaces[other].pixels, surfaces[other].pixels + 200 * 40);
    EXPECT_EQ(a, b);
}

// Three built-in fonts and five added ones fill the table, and the next gets -1. The chain links
// each font to the one in the following slot and ends in null.
TEST_F(TextTest, RegistryHoldsEightFontsInAChain)
{
    std::vector<uint8_t> bytes = make_test_font(0, 127, 4, 6, 4, test_glyphs);
    for (int expected = 3; expected < 8; ++expected)
        EXPECT_EQ(gx_add_font(0, bytes), expected);
    EXPECT_EQ(gx_add_font(0, bytes), -1);
    EXPECT_EQ(font_count, 8);
    for (int k = 0; k + 1 < font_count; ++k)
        EXPECT_EQ(font_table[k]->chain, font_table[k + 1]);
    EXPECT_EQ(font_table[7]->chain, nullptr);
    EXPECT_EQ(gx_load_font(0, "/nonexistent"), -1);

    // The pointer is kept to show that removing font 5 moves the later entry down a slot and
    // relinks its predecessor. The call returns the fonts left, 7. Font 2 and the now empty slot 7
    // are refused with 0, and the count stays.
    BitmapFont* sixth = font_table[6];
    EXPECT_EQ(gx_remove_font(0, 5), 7);
    EXPECT_EQ(font_table[5], sixth);
    EXPECT_EQ(font_table[4]->chain, sixth);
    EXPECT_EQ(gx_remove_font(0, 2), 0);
    EXPECT_EQ(gx_remove_font(0, 7), 0);
    EXPECT_EQ(font_count, 7);
}

TEST_F(TextTest, BuiltInFontsCarryTheirHeaders)
{
    struct Case {
        int number;
        const char* name;
        int point, baseline, cell, pitch, rows, flags;
    } cases[] = {
        {0, "8x8 system font", 9, 6, 8, 256, 8, 9},
        {1, "8x16 system font", 10, 13, 8, 256, 16, 8},
        {2, "6x6 system font", 8, 4, 6, 192, 6, 8},
    };
    for (const Case& c : cases) {
        const BitmapFont& font = *font_table[c.number];
        EXPECT_STREQ(font.name, c.name);
        EXPECT_EQ(font.point_size, c.point);
        EXPECT_EQ(font.baseline, c.baseline);
        EXPECT_EQ(font.cell_width, c.cell);
        EXPECT_EQ(font.strike_pitch, c.pitch);
        EXPECT_EQ(font.strike_rows, c.rows);
        EXPECT_EQ(font.flags, c.flags);
        EXPECT_EQ(font.first_code, 0);
        EXPECT_EQ(font.last_code, 255);
        // Offsets count pixel columns in the strike, with one extra entry past the last glyph to
        // give its width. At 8 pixels per cell that is 2048 columns, or 256 bytes per row; at 6 it
        // is 1536 columns and 192 bytes.
        EXPECT_EQ(font.offsets[256] - font.offsets[0], 256 * c.cell);
    }
}

TEST_F(TextTest, BigEndianFontIsSwappedOnceAndDrawsTheSame)
{
    ASSERT_EQ(gx_add_font(0, make_test_font(0, 127, 4, 6, 4, test_glyphs)), 3);
    ASSERT_EQ(gx_add_font(0, make_test_font(0, 127, 4, 6, 4, test_glyphs, true)), 4);
    const BitmapFont& swapped = *font_table[4];
    EXPECT_EQ(swapped.flags, 0x000C);
    // 128 glyphs of 4 columns fill 64 bytes per row. Unswapped, the pitch would read as 16384 and
    // the offset 4 as 1024.
    EXPECT_EQ(swapped.strike_pitch, 64);
    EXPECT_EQ(swapped.offsets[1], 4);
    int little = draw("ABD A", 3, FX_UNDERLINE, 1, 5);
    int big = draw("ABD A", 4, FX_UNDERLINE, 1, 5);
    EXPECT_EQ(picture(little, 30, 8), picture(big, 30, 8));
}

// Each bad font differs from the good one in one respect: a missing last byte, a cut inside the
// header, a first code of 200 above the last code 127, or offset entry 10 raised from 40 to 16424,
// past the 512 columns.
TEST_F(TextTest, MalformedFontsAreRefused)
{
    std::vector<uint8_t> good = make_test_font(0, 127, 4, 6, 4, test_glyphs);
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> header_only(good.begin(), good.begin() + 60);
    std::vector<uint8_t> reversed_codes = good;
    reversed_codes[36] = 200;  // first code above the last
    std::vector<uint8_t> wild_offset = good;
    wild_offset[88 + 2 * 10 + 1] = 0x40;  // a glyph column beyond the strike
    for (const std::vector<uint8_t>* bytes : {&truncated, &header_only, &reversed_codes, &wild_offset})
        EXPECT_EQ(gx_add_font(0, *bytes), -1);
    // The refused fonts must not use up slots, so the good one still gets number 3.
    EXPECT_EQ(font_count, 3);
    EXPECT_EQ(gx_add_font(0, good), 3);
}

TEST_F(TextTest, LoadFontReadsAFile)
{
    std::vector<uint8_t> bytes = make_test_font(0, 127, 4, 6, 4, test_glyphs, true);
    std::filesystem::path path = std::filesystem::temp_directory_path() / "morvek-gfx-test.fnt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    EXPECT_EQ(gx_load_font(0, path.c_str()), 3);
    // The file is gone before the font is used, so drawing depends on what was loaded into memory.
    // The solid 4 x 6 glyph gives 24 ink pixels.
    std::filesystem::remove(path);
    int slot = draw("A", 3, 0, 0, 4, 10, 10);
    EXPECT_EQ(count(slot, INK), 24);
}

TEST_F(TextTest, SwapWordExchangesBytes)
{
    uint16_t word = 0x1234;
    gx_swap_word(&word);
    EXPECT_EQ(word, 0x3412);
}
