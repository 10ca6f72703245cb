// Filled rectangles, lines, the inverting frame and raster copy with its
// clipping rules and modes.
#include <numeric>

#include "gfx_test.h"

using RasterTest = GfxTest;

TEST_F(RasterTest, FillRectClipsAndNeedsTwoPixelsEachWay)
{
    // The size is judged after clipping to the 60 by 40 surface: {59, 0, 90, 10} keeps only column
    // 59 and so fills nothing. The INT16_MAX box is what touched returns when no pixel differs,
    // and the last row shows that swapped corners are not put in order.
    struct Case {
        CornerRect rect;
        CornerRect filled;
    } cases[] = {
        {{10, 10, 10, 50}, {INT16_MAX, INT16_MAX, -1, -1}},
        {{10, 10, 11, 50}, {10, 10, 11, 39}},
        {{-20, -20, 5, 5}, {0, 0, 5, 5}},
        {{50, 30, 70, 45}, {50, 30, 59, 39}},
        {{59, 0, 90, 10}, {INT16_MAX, INT16_MAX, -1, -1}},
        {{30, 20, 10, 25}, {INT16_MAX, INT16_MAX, -1, -1}},
    };
    for (const Case& c : cases) {
        int slot = open_surface(60, 40);
        gx_set_fill_color(slot, 7);
        gx_fill_rect(slot, c.rect);
        EXPECT_EQ(touched(slot, 0), c.filled) << "rect " << c.rect;
        gx_close_surface(slot);
    }
}

TEST_F(RasterTest, FillRectStaysInsideAClipRectangleBeyondTheSurface)
{
    int slot = open_surface(20, 10);
    CornerRect wide = {-100, -100, 500, 500};
    gx_set_clip(slot, 1, &wide);
    gx_set_fill_color(slot, 3);
    gx_fill_rect(slot, {-50, -50, 300, 300});
    // All 20 * 10 pixels and no more: the fill has to respect the surface as well as the clip
    // rectangle, or it would write outside the pixel memory.
    EXPECT_EQ(count(slot, 3), 200);
}

TEST_F(RasterTest, FillRectHonoursAnInnerClipRectangle)
{
    int slot = open_surface(40, 40);
    CornerRect clip = {5, 6, 20, 30};
    gx_set_clip(slot, 1, &clip);
    gx_set_fill_color(slot, 2);
    gx_fill_rect(slot, {0, 0, 39, 39});
    EXPECT_EQ(touched(slot, 0), clip);
    // Both ends of a clip rectangle belong to it: 5 to 20 is 16 columns and 6 to 30 is 25 rows.
    // With the matching box above, the count also rules out holes.
    EXPECT_EQ(count(slot, 2), 16 * 25);
}

TEST_F(RasterTest, StraightLinesOnMemory)
{
    // Both ends are drawn, so 2 to 9 gives 8 pixels in either direction and equal ends give one.
    // Lines that leave the 30 by 20 surface keep only the part inside, and those wholly outside
    // draw nothing.
    struct Case {
        CornerRect ends;
        CornerRect touched;
        int pixels;
    } cases[] = {
        {{5, 3, 5, 3}, {5, 3, 5, 3}, 1},
        {{2, 7, 9, 7}, {2, 7, 9, 7}, 8},
        {{9, 7, 2, 7}, {2, 7, 9, 7}, 8},
        {{4, -10, 4, 100}, {4, 0, 4, 19}, 20},
        {{-5, 0, 50, 0}, {0, 0, 29, 0}, 30},
        {{40, 2, 45, 2}, {INT16_MAX, INT16_MAX, -1, -1}, 0},
        {{3, -8, 3, -1}, {INT16_MAX, INT16_MAX, -1, -1}, 0},
    };
    for (const Case& c : cases) {
        int slot = open_surface(30, 20);
        gx_set_line_color(slot, 9);
        gx_line(slot, c.ends);
        EXPECT_EQ(touched(slot, 0), c.touched) << "line " << c.ends;
        EXPECT_EQ(count(slot, 9), c.pixels) << "line " << c.ends;
        gx_close_surface(slot);
    }
}

TEST_F(RasterTest, SlopedLineIncludesBothEndsWithOnePixelPerStep)
{
    struct Case {
        CornerRect ends;
    } cases[] = {{{0, 0, 19, 7}}, {{19, 0, 0, 19}}, {{3, 18, 7, 1}}, {{0, 0, 19, 19}}};
    for (const Case& c : cases) {
        int slot = open_surface(20, 20);
        gx_set_line_color(slot, 4);
        gx_line(slot, c.ends);
        // One pixel for each step along the longer side, plus the starting one: {3, 18, 7, 1}
        // spans 4 by 17 and gives 18.
        int steps = std::max(std::abs(c.ends.x2 - c.ends.x1), std::abs(c.ends.y2 - c.ends.y1)) + 1;
        EXPECT_EQ(count(slot, 4), steps) << c.ends;
        EXPECT_EQ(pixel(slot, c.ends.x1, c.ends.y1), 4);
        EXPECT_EQ(pixel(slot, c.ends.x2, c.ends.y2), 4);
        gx_close_surface(slot);
    }
}

TEST_F(RasterTest, SlopedLineCrossingTheClipCornerWritesOnlyInside)
{
    int slot = open_surface(40, 40);
    CornerRect clip = {10, 10, 29, 29};
    gx_set_clip(slot, 1, &clip);
    gx_set_line_color(slot, 5);
    gx_line(slot, {0, 25, 39, 5});
    // Both ends lie far outside, yet the part inside has to fall on the true diagonal, from (10,
    // 10) to (29, 29).
    gx_line(slot, {-100, -100, 200, 200});
    CornerRect box = touched(slot, 0);
    EXPECT_GE(box.x1, 10);
    EXPECT_GE(box.y1, 10);
    EXPECT_LE(box.x2, 29);
    EXPECT_LE(box.y2, 29);
    // Each line crosses columns 10 to 29 inside the clip, 20 pixels each. They cross between
    // columns 16 and 17 without sharing a pixel, so the sum is 40.
    EXPECT_EQ(count(slot, 5), 40);
}

TEST_F(RasterTest, FrameRectDrawsTheFourEdges)
{
    int slot = open_surface(20, 20);
    gx_set_line_color(slot, 6);
    gx_frame_rect(slot, {2, 3, 12, 9});
    // Top and bottom are 11 pixels wide, and the sides add the 5 rows between them, so each corner
    // counts once.
    EXPECT_EQ(count(slot, 6), 2 * 11 + 2 * 5);
    EXPECT_EQ(pixel(slot, 2, 3), 6);
    EXPECT_EQ(pixel(slot, 12, 9), 6);
    EXPECT_EQ(pixel(slot, 7, 6), 0);
}

TEST_F(RasterTest, PolylineJoinsThePoints)
{
    int slot = open_surface(20, 20);
    gx_set_line_color(slot, 6);
    Point points[] = {{1, 1}, {10, 1}, {10, 8}};
    gx_polyline(slot, 3, points);
    // The first segment covers x 1 to 10, the second adds y 2 to 8, and the corner they share
    // counts once.
    EXPECT_EQ(count(slot, 6), 10 + 7);
    gx_polyline(slot, 1, points);
    // A single point has no segment to draw, so the count stays at 10 + 7.
    EXPECT_EQ(count(slot, 6), 17);
}

TEST_F(RasterTest, XorFrameInvertsTheOutlineOnceAndTwiceRestores)
{
    // Slot 0 draws on the screen; the area of colour 2 gives the frame a known value to invert,
    // from 2 to 3.
    gx_set_fill_color(0, 2);
    gx_fill_rect(0, {0, 0, 30, 30});
    std::vector<uint8_t> before = read_screen();
    gx_xor_frame(10, 10, 20, 20);
    std::vector<uint8_t> once = read_screen();
    int changed = 0;
    for (size_t k = 0; k < once.size(); ++k)
        if (once[k] != before[k]) {
            ++changed;
            EXPECT_EQ(once[k], 3);
        }
    // The outline from 10 to 20 is 2 * 11 + 2 * 9 pixels. A corner inverted by two edges would be
    // back at 2 and missing from the count.
    EXPECT_EQ(changed, 40);
    EXPECT_EQ(once[10 * 640 + 10], 3);
    EXPECT_EQ(once[20 * 640 + 20], 3);
    EXPECT_EQ(once[15 * 640 + 15], 2);
    gx_xor_frame(10, 10, 20, 20);
    EXPECT_EQ(read_screen(), before);
}

// A memory form with guard bytes after it, filled with a numbered pattern.
struct GuardedForm {
    // form points into this buffer, so the buffer must not be resized, and a copied GuardedForm
    // would still point at the pixels of the first one.
    std::vector<uint8_t> bytes;
    RasterForm form;
    // The 64 bytes after the pixels hold 0xAB, so that a write past the last row can be noticed. A
    // negative first_value asks for an empty form.
    GuardedForm(int width, int height, int first_value) : bytes(static_cast<size_t>(width) * height + 64, 0xAB)
    {
        // The pattern runs from 1 to 250 and leaves out 0, so in an empty destination 0 means that
        // the pixel was not written.
        for (int k = 0; k < width * height; ++k)
            bytes[k] = first_value < 0 ? 0 : static_cast<uint8_t>(1 + (first_value + k) % 250);
        form = {bytes.data(), static_cast<int16_t>(width), static_cast<int16_t>(height)};
    }
    uint8_t at(int x, int y) const
    {
        return bytes[y * form.width + x];
    }
    // Sees only writes into the 64 bytes after the last row; a write past the right edge of an
    // earlier row lands in the next row and needs a pixel check.
    bool guards_intact() const
    {
        return std::all_of(bytes.end() - 64, bytes.end(), [](uint8_t b) { return b == 0xAB; });
    }
};

TEST_F(RasterTest, MemoryToScreenClipsAtTheScreenEdge)
{
    GuardedForm source(200, 100, 0);
    // The destination runs to (699, 519) on a 640 by 480 screen, so only 40 columns and 10 rows
    // can arrive, taken from the source's top left corner.
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 99, 49}, {600, 470, 699, 519}}, source.form, screen_form);
    std::vector<uint8_t> screen = read_screen();
    for (int y = 470; y < 480; ++y)
        for (int x = 600; x < 640; ++x)
            ASSERT_EQ(screen[y * 640 + x], source.at(x - 600, y - 470)) << x << "," << y;
    // The pixels just above and just left of the destination must stay as they were.
    EXPECT_EQ(screen[469 * 640 + 600], 0);
    EXPECT_EQ(screen[470 * 640 + 599], 0);
}

TEST_F(RasterTest, NegativeSourceStartMovesTheDestination)
{
    GuardedForm source(20, 20, 0);
    GuardedForm destination(200, 200, -1);
    // Source columns -5 to -1 do not exist, so their destination columns 100 to 104 stay empty and
    // source column 0 lands at 105. Starting at 100 instead would shift the picture.
    gx_copy_raster(0, COPY_REPLACE, {{-5, 0, 9, 9}, {100, 100, 114, 109}}, source.form, destination.form);
    for (int y = 100; y < 110; ++y) {
        EXPECT_EQ(destination.at(104, y), 0);
        for (int x = 105; x < 115; ++x)
            ASSERT_EQ(destination.at(x, y), source.at(x - 105, y - 100));
        EXPECT_EQ(destination.at(115, y), 0);
    }
}

TEST_F(RasterTest, NegativeDestinationStartMovesTheSource)
{
    GuardedForm source(20, 20, 0);
    GuardedForm destination(30, 30, -1);
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 9, 9}, {-3, -4, 6, 5}}, source.form, destination.form);
    // Three columns and four rows fall off the destination, so its first pixel comes from source
    // (3, 4) and its last, (6, 5), from (9, 9).
    EXPECT_EQ(destination.at(0, 0), source.at(3, 4));
    EXPECT_EQ(destination.at(6, 5), source.at(9, 9));
    EXPECT_EQ(destination.at(7, 5), 0);
    EXPECT_EQ(destination.at(6, 6), 0);
}

TEST_F(RasterTest, TheSmallerRectangleDecidesTheSize)
{
    GuardedForm source(60, 60, 0);
    GuardedForm destination(60, 60, -1);
    // A 50 by 50 source meets a 20 by 30 destination: the copy takes the smaller size and does not
    // scale.
    gx_copy_raster(0, COPY_REPLACE, {{5, 5, 54, 54}, {0, 0, 19, 29}}, source.form, destination.form);
    CornerRect box = {INT16_MAX, INT16_MAX, -1, -1};
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (destination.at(x, y)) {
                // A pixel that is not 0 was written by the copy and must come from the same place
                // in the source, shifted by the source start of (5, 5).
                ASSERT_EQ(destination.at(x, y), source.at(x + 5, y + 5));
                box = {std::min<int16_t>(box.x1, x), std::min<int16_t>(box.y1, y), std::max<int16_t>(box.x2, x),
                       std::max<int16_t>(box.y2, y)};
            }
    EXPECT_EQ(box, (CornerRect{0, 0, 19, 29}));
}

TEST_F(RasterTest, ScreenToMemoryClipsTheScreenSide)
{
    // Filling the whole screen with a known pattern first lets the rows read back be told apart.
    GuardedForm picture(640, 480, 3);
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 639, 479}, {0, 0, 639, 479}}, picture.form, screen_form);
    GuardedForm destination(100, 200, -1);
    // Asks for screen rows 400 to 599, of which only 400 to 479 exist, so 80 rows arrive and
    // destination row 80 stays empty.
    gx_copy_raster(0, COPY_REPLACE, {{0, 400, 99, 599}, {0, 0, 99, 199}}, screen_form, destination.form);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(destination.at(x, y), picture.at(x, y + 400));
    for (int x = 0; x < 100; ++x)
        ASSERT_EQ(destination.at(x, 80), 0);
    EXPECT_TRUE(destination.guards_intact());
}

TEST_F(RasterTest, ScreenToScreenCopiesOverlappingAreas)
{
    GuardedForm picture(64, 64, 11);
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 63, 63}, {0, 0, 63, 63}}, picture.form, screen_form);
    // The areas overlap and the destination lies lower: copying from the top row down would
    // overwrite source row 5 before it was read. The unchanged picture in memory shows what must
    // arrive.
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 63, 63}, {10, 5, 73, 68}}, screen_form, screen_form);
    std::vector<uint8_t> screen = read_screen();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(screen[(y + 5) * 640 + x + 10], picture.at(x, y));
}

TEST_F(RasterTest, MemorySidesAreClippedToTheirForms)
{
    GuardedForm source(10, 10, 0);
    GuardedForm destination(16, 12, -1);
    // From (12, 8) only 4 columns and 4 rows fit into the 16 by 12 form, so source (3, 3) is the
    // last pixel copied.
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 9, 9}, {12, 8, 21, 17}}, source.form, destination.form);
    EXPECT_TRUE(destination.guards_intact());
    EXPECT_EQ(destination.at(12, 8), source.at(0, 0));
    EXPECT_EQ(destination.at(15, 11), source.at(3, 3));

    GuardedForm reader(8, 8, -1);
    // Here the source is what runs out: from (6, 6) a 10 by 10 form has 4 columns and 4 rows left,
    // and the rest of the reader stays 0.
    gx_copy_raster(0, COPY_REPLACE, {{6, 6, 13, 13}, {0, 0, 7, 7}}, source.form, reader.form);
    EXPECT_EQ(reader.at(3, 3), source.at(9, 9));
    EXPECT_EQ(reader.at(4, 3), 0);
    EXPECT_EQ(reader.at(3, 4), 0);
}

TEST_F(RasterTest, TransparentCopySkipsColorZero)
{
    for (bool to_screen : {false, true}) {
        // The source row becomes 0, 8, 0, 9 over a destination of 1, 2, 3, 4, so the result should
        // be 1, 8, 3, 9.
        GuardedForm source(4, 1, -1);
        source.bytes[1] = 8;
        source.bytes[3] = 9;
        GuardedForm destination(4, 1, 0);
        std::vector<uint8_t> before(destination.bytes.begin(), destination.bytes.begin() + 4);
        if (to_screen) {
            // Puts the destination row on the screen first, so that the transparent copy has
            // something to leave in place.
            gx_copy_raster(0, COPY_REPLACE, {{0, 0, 3, 0}, {0, 0, 3, 0}}, destination.form, screen_form);
            gx_copy_raster(0, COPY_TRANSPARENT, {{0, 0, 3, 0}, {0, 0, 3, 0}}, source.form, screen_form);
            std::vector<uint8_t> screen = read_screen();
            // Brings the screen row back into the form, so the same four checks serve both ways.
            std::copy(screen.begin(), screen.begin() + 4, destination.bytes.begin());
        } else {
            gx_copy_raster(0, COPY_TRANSPARENT, {{0, 0, 3, 0}, {0, 0, 3, 0}}, source.form, destination.form);
        }
        EXPECT_EQ(destination.at(0, 0), before[0]);
        EXPECT_EQ(destination.at(1, 0), 8);
        EXPECT_EQ(destination.at(2, 0), before[2]);
        EXPECT_EQ(destination.at(3, 0), 9);
    }
}

TEST_F(RasterTest, FillModesPaintTheSourceRectangleOnTheSurfaceAndOtherModesNothing)
{
    struct Case {
        // A colour of -1 marks a mode that must draw nothing, so only the untouched background is
        // counted for it.
        int mode;
        int color;
        int pixels;
    } cases[] = {{COPY_FILL_0, 0, 12}, {COPY_FILL_1, 1, 12}, {7, -1, 0}, {4, -1, 0}};
    for (const Case& c : cases) {
        int slot = open_surface(10, 10, 6);
        gx_set_fill_color(slot, 6);
        GuardedForm source(10, 10, 0);
        GuardedForm destination(10, 10, -1);
        // The source rectangle covers 3 columns and 4 rows, 12 pixels. They are filled on the
        // surface of slot, and neither form takes part as a picture.
        gx_copy_raster(slot, c.mode, {{2, 2, 4, 5}, {0, 0, 2, 3}}, source.form, destination.form);
        // Sums the 100 pixels without the guard bytes; 0 means the destination form was not
        // written.
        EXPECT_EQ(std::accumulate(destination.bytes.begin(), destination.bytes.begin() + 100, 0), 0);
        // The mode brings its own colour, so the fill colour set on the surface must still be 6
        // afterwards.
        EXPECT_EQ(surfaces[slot].fill_color, 6);
        if (c.color >= 0) {
            EXPECT_EQ(count(slot, c.color), c.pixels);
        }
        EXPECT_EQ(count(slot, 6), 100 - c.pixels);
        gx_close_surface(slot);
    }
}

TEST_F(RasterTest, CopiesWhollyOutsideTheScreenClipAreIgnored)
{
    CornerRect clip = {100, 100, 199, 199};
    gx_set_clip(0, 1, &clip);
    GuardedForm source(50, 50, 0);
    // Ends at (59, 59), before the clip starts at (100, 100), so nothing may be drawn.
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 49, 49}, {10, 10, 59, 59}}, source.form, screen_form);
    // Only columns 170 to 199 and rows 180 to 199 lie inside the clip, 30 by 20 pixels, which
    // makes source (29, 19) the last one drawn.
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 49, 49}, {170, 180, 219, 229}}, source.form, screen_form);
    // Turns the clip on slot 0 off again. read_screen copies through slot 1, so it does not depend
    // on this.
    gx_set_clip(0, 0, nullptr);
    std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(screen[10 * 640 + 10], 0);
    EXPECT_EQ(screen[180 * 640 + 170], source.at(0, 0));
    EXPECT_EQ(screen[199 * 640 + 199], source.at(29, 19));
    EXPECT_EQ(screen[199 * 640 + 200], 0);
    EXPECT_EQ(screen[200 * 640 + 199], 0);
}
