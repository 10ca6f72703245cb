// Thumbnails (the whole-number factor that fits a size, the pixels it keeps)
// and sheets of frames.
#include <gtest/gtest.h>

#include "tools/tlbtool.h"

TEST(Thumbnail, FactorIsTheLargestWholeNumberThatFits)
{
    struct Case {
        int width, height, size, factor;  // factor < 0: reduced by -factor
    };
    const Case cases[] = {
        {16, 8, 128, 8},   {128, 1, 128, 1},   {129, 1, 128, -2},     {256, 256, 128, -2},
        {257, 4, 128, -3}, {1020, 3, 128, -8}, {1, 1, 4096, 4096},    {4, 1, 1, -4},
        {8, 100, 50, -2},  {12, 40, 256, 6},   {4, 32767, 128, -256},
    };
    for (const Case& test : cases) {
        const int factor = thumbnail_factor(test.width, test.height, test.size);
        EXPECT_EQ(factor, test.factor) << test.width << "x" << test.height << " in " << test.size;
        // whatever the factor, the result is never larger than asked
        const int side = std::max(test.width, test.height);
        const int result = factor > 0 ? side * factor : (side - factor - 1) / -factor;
        EXPECT_LE(result, test.size);
    }
}

TEST(Thumbnail, EnlargedPixelsRepeatAndReducedOnesTakeTheMiddleOfTheirBlock)
{
    IndexedImage image{4, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    const IndexedImage large = fit_thumbnail(image, 9);  // factor 2
    ASSERT_EQ(large.width, 8);
    ASSERT_EQ(large.height, 4);
    const std::vector<uint8_t> expected = {1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4,
                                           5, 5, 6, 6, 7, 7, 8, 8, 5, 5, 6, 6, 7, 7, 8, 8};
    EXPECT_EQ(large.pixels, expected);

    // 5 x 3 in 2: blocks of 3, the last ones cut by the edge
    IndexedImage odd{5, 3, {}};
    for (int k = 0; k < 15; ++k)
        odd.pixels.push_back(static_cast<uint8_t>(k));
    const IndexedImage small = fit_thumbnail(odd, 2);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 1);
    EXPECT_EQ(small.pixels, (std::vector<uint8_t>{6, 9}));  // (1,1) and (4,1): the middle, or the last column
}

// Sheets of frames: as near square as whole cells allow, cells as large as the largest frame.
TEST(SheetOut, LayoutAndCells)
{
    struct Case {
        int count, columns, rows;
    };
    const Case cases[] = {{1, 1, 1}, {2, 2, 1}, {4, 2, 2}, {5, 3, 2}, {10, 4, 3}, {100, 10, 10}};
    for (const Case& test : cases) {
        std::vector<IndexedImage> frames(static_cast<size_t>(test.count),
                                         IndexedImage{4, 2, std::vector<uint8_t>(8, 1)});
        frames.back() = IndexedImage{8, 1, std::vector<uint8_t>(8, 2)};
        const SheetLayout layout = sheet_layout(frames);
        EXPECT_EQ(layout.grid.columns, test.columns) << test.count;
        EXPECT_EQ(layout.grid.rows, test.rows) << test.count;
        EXPECT_EQ(layout.grid.cell_width, 8);
        EXPECT_EQ(layout.grid.cell_height, test.count == 1 ? 1 : 2);
        EXPECT_EQ(layout.width, test.columns * layout.grid.cell_width);
        EXPECT_EQ(layout.height, test.rows * layout.grid.cell_height);
    }
    // three frames: 2 x 2 cells of 8 x 2, the last cell and what frames leave of a cell colour 0
    std::vector<IndexedImage> frames = {IndexedImage{4, 2, {1, 1, 1, 1, 1, 1, 1, 1}},
                                        IndexedImage{8, 1, {2, 2, 2, 2, 2, 2, 2, 2}}, IndexedImage{4, 1, {3, 3, 3, 3}}};
    IndexedImage sheet;
    ToolFailure failure;
    ASSERT_TRUE(compose_sheet(frames, sheet_layout(frames), sheet, failure)) << failure_line(failure);
    ASSERT_EQ(sheet.width, 16);
    ASSERT_EQ(sheet.height, 4);
    const std::vector<uint8_t> expected = {1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2,  //
                                           1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                           3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(sheet.pixels, expected);
    // beyond what a picture may be: refused before anything is allocated
    const SheetLayout huge{SheetGrid{10, 10, 1020, 32767}, 10200, 327670};
    EXPECT_FALSE(compose_sheet(frames, huge, sheet, failure));
    EXPECT_EQ(failure.problem, PROBLEM_SHEET_TOO_LARGE);
    EXPECT_NE(failure_line(failure).find("10200 x 327670"), std::string::npos) << failure_line(failure);
}
