// The built-in data: stored font headers and tables, glyph coverage and
// placement on the baseline, pointer shapes and the default colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/builtin_data.h"

namespace {

// The low byte comes first: bytes 0x5A 0x02 give 0x5A + 0x200 = 602. The offset is not checked
// against the span, so the tests assert the font's size, or that it is not empty, before reading.
unsigned read_u16(std::span<const uint8_t> bytes, std::size_t offset)
{
    return bytes[offset] | (static_cast<unsigned>(bytes[offset + 1]) << 8);
}

// Two words, low word first, so the whole value is little-endian like read_u16. The three table
// references in the header are read this way and count bytes from the start of the font.
unsigned long read_u32(std::span<const uint8_t> bytes, std::size_t offset)
{
    return read_u16(bytes, offset) | (static_cast<unsigned long>(read_u16(bytes, offset + 2)) << 16);
}

// One row of expected values for a stored font. Several of them depend on each other: strike_pitch
// is 256 cells times cell_width in bits, divided by 8, and total_bytes is 602 plus strike_pitch
// times strike_rows.
struct FontExpectation {
    int index;
    const char* name;
    unsigned point_size, baseline, ascent_line, half_line, descent_line, bottom_line;
    unsigned widest_glyph, cell_width, left_overhang, right_overhang, bold_extra, underline_rows;
    unsigned light_mask, italic_mask, flags, strike_pitch, strike_rows;
    std::size_t total_bytes;
};

// Test names and failures show which font, not the bytes of the record (with a pointer that changes every build).
void PrintTo(const FontExpectation& font, std::ostream* out)
{
    *out << "font " << font.index << " (" << font.name << ")";
}

// For the 6x6 font, 256 cells of 6 pixels are 1536 bits, or 192 bytes a row; 6 rows make 1152
// bytes, and with the 602 bytes before the strike the font has 1754.
const FontExpectation font_table[] = {
    {0, "8x8 system font", 9, 6, 6, 4, 1, 1, 8, 8, 1, 3, 1, 1, 0x5555, 0x5555, 9, 256, 8, 2650},
    {1, "8x16 system font", 10, 13, 11, 8, 2, 2, 8, 8, 1, 7, 1, 1, 0x5555, 0x5555, 8, 256, 16, 4698},
    {2, "6x6 system font", 8, 4, 4, 3, 1, 1, 6, 6, 0, 3, 1, 1, 0x5555, 0xAAAA, 8, 192, 6, 1754},
};

// One glyph of a stored font, read through its own header and tables.
struct Glyph {
    int width = 0, rows = 0;
    std::vector<bool> ink;  // rows x width

    bool at(int x, int y) const
    {
        // Rows follow each other without padding, so row y starts at y * width. The caller keeps x
        // and y inside the cell, as there is no range check.
        return ink[std::size_t(y) * width + x];
    }
    bool any() const
    {
        return std::find(ink.begin(), ink.end(), true) != ink.end();
    }
    bool row_has_ink(int y) const
    {
        for (int x = 0; x < width; ++x)
            if (at(x, y))
                return true;
        return false;
    }
};

// Cuts one cell out of the strike, a single wide bitmap holding all glyphs side by side. The
// offset table gives the cell's first bit column, and the next entry gives the column after its
// last, so the code must have a following entry.
Glyph read_glyph(std::span<const uint8_t> font, int code)
{
    unsigned first = read_u16(font, 36);
    unsigned pitch = read_u16(font, 80);
    unsigned long offsets = read_u32(font, 72);
    unsigned long strike = read_u32(font, 76);
    // Entries are two bytes each and counted from the first code. In the 6x6 font 'A' is 65, so
    // its cell runs from bit 390 up to, not including, bit 396.
    unsigned start = read_u16(font, offsets + 2 * (code - first));
    unsigned end = read_u16(font, offsets + 2 * (code - first + 1));
    Glyph glyph;
    glyph.width = static_cast<int>(end - start);
    glyph.rows = static_cast<int>(read_u16(font, 82));
    // The highest bit of a byte is the leftmost pixel. A cell need not start on a byte: bits 390
    // and 391 lie in byte 48 of the row and bits 392 to 395 in byte 49, which is why each bit
    // finds its own byte.
    for (int y = 0; y < glyph.rows; ++y)
        for (unsigned bit = start; bit < end; ++bit)
            glyph.ink.push_back(font[strike + y * pitch + bit / 8] & (0x80 >> (bit % 8)));
    return glyph;
}

class BuiltinFont : public ::testing::TestWithParam<FontExpectation> {};

TEST_P(BuiltinFont, HeaderHoldsTheStoredValues)
{
    const FontExpectation& want = GetParam();
    std::span<const uint8_t> font = gx_builtin_font(want.index);
    // A fatal check, since the reads below use fixed offsets and would run past the end of a
    // shorter or empty span.
    ASSERT_EQ(font.size(), want.total_bytes);

    EXPECT_EQ(read_u16(font, 0), 1u);  // face_id
    EXPECT_EQ(read_u16(font, 2), want.point_size);
    char name[32];
    // The name field fills bytes 4 to 35. The terminator is looked for within those 32 bytes
    // first, so that the string comparison cannot run on into the next field; the rest of the
    // field must then be zero.
    std::memcpy(name, font.data() + 4, sizeof name);
    ASSERT_NE(std::memchr(name, 0, sizeof name), nullptr);
    EXPECT_STREQ(name, want.name);
    for (std::size_t k = std::strlen(want.name); k < sizeof name; ++k)
        EXPECT_EQ(name[k], 0) << "name byte " << k;

    // Sixteen consecutive words from byte 36 to byte 67, in stored order, so an entry's position
    // here decides which header field it is compared with. The first two are the first and last
    // character code.
    const unsigned words[] = {0,
                              255,
                              want.baseline,
                              want.ascent_line,
                              want.half_line,
                              want.descent_line,
                              want.bottom_line,
                              want.widest_glyph,
                              want.cell_width,
                              want.left_overhang,
                              want.right_overhang,
                              want.bold_extra,
                              want.underline_rows,
                              want.light_mask,
                              want.italic_mask,
                              want.flags};
    for (std::size_t k = 0; k < std::size(words); ++k)
        EXPECT_EQ(read_u16(font, 36 + 2 * k), words[k]) << "header byte " << 36 + 2 * k;

    // The header's last field ends at byte 88, and both references name that byte, so the offset
    // table follows the header directly. Its 257 entries of two bytes take 514 bytes, which puts
    // the strike at 88 + 514 = 602.
    EXPECT_EQ(read_u32(font, 68), 88u);   // spacing_table_ref
    EXPECT_EQ(read_u32(font, 72), 88u);   // offset_table_ref
    EXPECT_EQ(read_u32(font, 76), 602u);  // strike_ref
    EXPECT_EQ(read_u16(font, 80), want.strike_pitch);
    EXPECT_EQ(read_u16(font, 82), want.strike_rows);
    EXPECT_EQ(read_u32(font, 84), 0u);  // chain
    // The strike is the last part of the data: nothing may follow its final row.
    EXPECT_EQ(602 + std::size_t(want.strike_pitch) * want.strike_rows, font.size());
}

TEST_P(BuiltinFont, OffsetTableGivesEveryCodeOneCell)
{
    const FontExpectation& want = GetParam();
    std::span<const uint8_t> font = gx_builtin_font(want.index);
    ASSERT_EQ(font.size(), want.total_bytes);
    // Codes run from 0 to 255, but entry 256 is needed as the end of the last cell. Equal steps
    // from entry to entry mean that every glyph is exactly cell_width wide.
    for (unsigned code = 0; code <= 256; ++code)
        ASSERT_EQ(read_u16(font, 88 + 2 * code), code * want.cell_width) << "entry " << code;
    // The last cell ends where the row ends, with no padding bits: 256 * 8 = 2048 bits in 256
    // bytes, or 256 * 6 = 1536 bits in 192 bytes.
    EXPECT_EQ(read_u16(font, 88 + 2 * 256), want.strike_pitch * 8);
}

TEST_P(BuiltinFont, PrintableGlyphsHaveInkAndDiffer)
{
    std::span<const uint8_t> font = gx_builtin_font(GetParam().index);
    ASSERT_FALSE(font.empty());
    EXPECT_FALSE(read_glyph(font, ' ').any());
    // Glyphs of one font share a cell size, so equal ink vectors mean equal pictures. The insert
    // reports false for a picture already in the set, which catches a glyph stored under two
    // codes.
    std::set<std::vector<bool>> seen;
    for (int code = 33; code <= 126; ++code) {
        Glyph glyph = read_glyph(font, code);
        EXPECT_TRUE(glyph.any()) << "code " << code;
        EXPECT_TRUE(seen.insert(glyph.ink).second) << "code " << code << " repeats an earlier glyph";
    }
}

TEST_P(BuiltinFont, ToolkitSymbolsAreDrawnAndDistinct)
{
    std::span<const uint8_t> font = gx_builtin_font(GetParam().index);
    ASSERT_FALSE(font.empty());
    std::set<std::vector<bool>> seen;
    for (int code : {1, 2, 3, 4, 8, 14, 15}) {
        Glyph glyph = read_glyph(font, code);
        EXPECT_TRUE(glyph.any()) << "code " << code;
        EXPECT_TRUE(seen.insert(glyph.ink).second) << "code " << code;
    }
    // The emblem is one picture: its halves meet at the cell boundary.
    Glyph left = read_glyph(font, 14), right = read_glyph(font, 15);
    // One row is enough: the last column of the left half and the first column of the right half
    // must both have ink there.
    bool joined = false;
    for (int y = 0; y < left.rows; ++y)
        joined = joined || (left.at(left.width - 1, y) && right.at(0, y));
    EXPECT_TRUE(joined);
}

TEST_P(BuiltinFont, LettersSitOnTheBaseline)
{
    const FontExpectation& want = GetParam();
    std::span<const uint8_t> font = gx_builtin_font(want.index);
    ASSERT_FALSE(font.empty());
    const int baseline = static_cast<int>(want.baseline);
    // The first row a letter may use. It is row 2 in the 8x16 font (13 - 11) and row 0 in the
    // other two, where the loop over the rows above it has nothing to check.
    const int ascent_row = baseline - static_cast<int>(want.ascent_line);
    const std::string descending = "gjpqy";
    for (int code = 'A'; code <= 'z'; ++code) {
        // The six codes between 'Z' and 'a' are punctuation and have no place on the baseline to
        // keep.
        if (!std::isalpha(code))
            continue;
        Glyph glyph = read_glyph(font, code);
        for (int y = 0; y < ascent_row; ++y)
            EXPECT_FALSE(glyph.row_has_ink(y)) << static_cast<char>(code) << " above the ascent line, row " << y;
        bool below = false;
        // The rows under the baseline are 7 in the 8x8 font, 14 and 15 in the 8x16 font and 5 in
        // the 6x6 font. Ink in any of them counts as a descender.
        for (int y = baseline + 1; y < glyph.rows; ++y)
            below = below || glyph.row_has_ink(y);
        if (descending.find(static_cast<char>(code)) != std::string::npos) {
            EXPECT_TRUE(below) << static_cast<char>(code) << " has no descender";
        } else {
            EXPECT_TRUE(glyph.row_has_ink(baseline)) << static_cast<char>(code) << " does not reach the baseline";
            EXPECT_FALSE(below) << static_cast<char>(code) << " reaches below the baseline";
        }
    }
}

// The suffix is built from the index because the stored names contain spaces, which a test name
// may not.
INSTANTIATE_TEST_SUITE_P(AllThree, BuiltinFont, ::testing::ValuesIn(font_table),
                         [](const auto& info) { return "font" + std::to_string(info.param.index); });

TEST(BuiltinFontLookup, OtherIndexesGiveNothing)
{
    for (int index : {-1, 3, 8, 255})
        EXPECT_TRUE(gx_builtin_font(index).empty()) << index;
}

// ---------------------------------------------------------------------------
// Pointer shapes

bool bit(const uint16_t* rows, int x, int y)
{
    // The highest bit is column 0. Coordinates beyond the square count as clear, so callers can
    // look at the neighbours of an edge pixel without checking the range themselves.
    return x >= 0 && x < 16 && y >= 0 && y < 16 && (rows[y] & (0x8000 >> x));
}

// Image pixels grown by one pixel in all eight directions.
std::array<uint16_t, 16> grown(const uint16_t* rows)
{
    // Works from the result's side: a pixel is set when any of the nine image pixels around and
    // including it is set. Growth past the edge of the square is cut off.
    std::array<uint16_t, 16> out{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (bit(rows, x + dx, y + dy))
                        out[y] |= static_cast<uint16_t>(0x8000 >> x);
    return out;
}

// Pixels outside the mask that can be reached from the border of the square.
std::array<uint16_t, 16> outside(const uint16_t* mask)
{
    // A flood fill with its own stack, started from all four edges. It steps sideways and up or
    // down but not diagonally, so an outline whose pixels touch only at their corners still closes
    // off its inside.
    std::array<uint16_t, 16> reach{};
    std::vector<std::pair<int, int>> todo;
    for (int k = 0; k < 16; ++k)
        for (auto [x, y] : {std::pair{k, 0}, {k, 15}, {0, k}, {15, k}})
            todo.push_back({x, y});
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        // Range, mask and earlier visits are tested when a pixel is taken off the stack, so
        // neighbours can be pushed unchecked and corners pushed twice. Marking a reached pixel is
        // what makes the loop end.
        if (x < 0 || x > 15 || y < 0 || y > 15 || bit(mask, x, y) || bit(reach.data(), x, y))
            continue;
        reach[y] |= static_cast<uint16_t>(0x8000 >> x);
        todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    return reach;
}

TEST(BuiltinPointer, HotSpotsAndLayers)
{
    struct Case {
        int shape, hot_x, hot_y;
        // When true, the hot spot must lie on a mask pixel. When false, the test makes no demand
        // either way.
        bool hot_on_pixel;
    };
    const Case cases[] = {
        {0, 0, 0, true},  {1, 7, 7, true}, {2, 8, 8, false}, {3, 0, 0, false},
        {4, 8, 8, false}, {5, 7, 7, true}, {6, 7, 7, true},  {7, 7, 7, false},
    };
    std::set<std::vector<uint16_t>> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.shape));
        const PointerShapeData& shape = gx_builtin_pointer(c.shape);
        EXPECT_EQ(shape.hot_x, c.hot_x);
        EXPECT_EQ(shape.hot_y, c.hot_y);
        int image_pixels = 0;
        for (int y = 0; y < 16; ++y) {
            // The image may set no pixel that the mask leaves clear, so the mask covers the whole
            // drawing.
            EXPECT_EQ(shape.image[y] & ~shape.mask[y], 0) << "image outside the mask in row " << y;
            image_pixels += __builtin_popcount(shape.image[y]);
        }
        EXPECT_GT(image_pixels, 8);
        if (c.hot_on_pixel) {
            EXPECT_TRUE(bit(shape.mask, c.hot_x, c.hot_y));
        }
        // Image and mask are joined into one key of 32 rows: two shapes may share one layer, but
        // not both.
        std::vector<uint16_t> picture(shape.image, shape.image + 16);
        picture.insert(picture.end(), shape.mask, shape.mask + 16);
        EXPECT_TRUE(seen.insert(picture).second);
    }
}

TEST(BuiltinPointer, MaskIsTheImageWithABorder)
{
    for (int shape : {0, 1, 2, 5, 6}) {
        const PointerShapeData& data = gx_builtin_pointer(shape);
        // The mask must be the grown image exactly, so a border that is too thick fails as well as
        // one with a gap. At the edge of the square the border is cut off in both.
        std::array<uint16_t, 16> border = grown(data.image);
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(data.mask[y], border[y]) << "shape " << shape << " row " << y;
    }
}

TEST(BuiltinPointer, HandsAreFilledOutlines)
{
    for (int shape : {3, 4}) {
        const PointerShapeData& data = gx_builtin_pointer(shape);
        std::array<uint16_t, 16> out = outside(data.mask);
        int inside = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Each pixel falls into one of three groups: clear, which must be reachable from
                // the border; filling, in the mask but not the image; and outline, in both, which
                // needs no check here.
                if (!bit(data.mask, x, y)) {
                    EXPECT_TRUE(bit(out.data(), x, y)) << "hole in shape " << shape << " at " << x << "," << y;
                } else if (!bit(data.image, x, y)) {
                    ++inside;
                    // Each filling pixel needs mask pixels on its four sides. Positions beyond the
                    // square count as clear, so filling on the edge fails too.
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                        EXPECT_TRUE(bit(data.mask, x + dx, y + dy))
                            << "filling of shape " << shape << " touches the outside at " << x << "," << y;
                }
            }
        EXPECT_GT(inside, 20) << "shape " << shape;
    }
}

TEST(BuiltinPointer, OutlinedCrossIsHollow)
{
    const PointerShapeData& cross = gx_builtin_pointer(7);
    // The centre must be clear in the mask and also unreachable from the border; the first check
    // alone would accept a cross with a gap in its outline.
    EXPECT_FALSE(bit(cross.mask, 7, 7));
    std::array<uint16_t, 16> out = outside(cross.mask);
    EXPECT_FALSE(bit(out.data(), 7, 7)) << "the inside must be enclosed by the outline";
    // Every mask-only pixel lies outside the outline, beside the transparent surround.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (bit(cross.mask, x, y) && !bit(cross.image, x, y)) {
                // A pixel on the edge of the square counts as touching at once, because the
                // positions beyond it are not in the reached set.
                bool touches = x == 0 || y == 0 || x == 15 || y == 15;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        touches = touches || bit(out.data(), x + dx, y + dy);
                EXPECT_TRUE(touches) << x << "," << y;
            }
}

TEST(BuiltinPointer, ShapeOutsideTheRangeGivesTheArrow)
{
    // Addresses are compared, so the fallback must be the arrow's own data and not an equal copy.
    // 8 is the first index past the last shape.
    EXPECT_EQ(&gx_builtin_pointer(8), &gx_builtin_pointer(0));
    EXPECT_EQ(&gx_builtin_pointer(-1), &gx_builtin_pointer(0));
}

// ---------------------------------------------------------------------------
// Default colours

TEST(DefaultColors, WhiteBlackAndSixteenDistinct)
{
    std::span<const RgbTriple, 16> colors = gx_default_colors();
    // With components from 0 to 255, a sum of 765 needs all three at full and a sum of 0 needs all
    // three at none, so one comparison settles each colour.
    EXPECT_EQ(colors[0].red + colors[0].green + colors[0].blue, 3 * 255);
    EXPECT_EQ(colors[1].red + colors[1].green + colors[1].blue, 0);
    std::set<std::tuple<int, int, int>> seen;
    for (const RgbTriple& color : colors)
        EXPECT_TRUE(seen.insert({color.red, color.green, color.blue}).second);
}

}  // namespace
