// Encoders: plane order, run-length tokens and the give-up rule, mapped
// frames, trimming against the base, delta tokens, references.
#include <gtest/gtest.h>

#include "core/encode.h"
#include "core_util.h"

// The planes are taken over the whole frame here: plane 0 of every row, then plane 1, and so on.
// The run-length encoder orders each row by itself, so the two layouts differ once a frame has
// more than one row.
static Bytes planes_of(const Bytes& pixels, int width, int height)
{
    Bytes out;
    to_plane_order(pixels, width, height, out);
    return out;
}

TEST(CoreEncode, PlaneOrder)
{
    EXPECT_EQ(planes_of({1, 2, 3, 4}, 4, 1), (Bytes{1, 2, 3, 4}));
    Bytes frame(16);
    for (int i = 0; i < 16; ++i)
        frame[i] = static_cast<uint8_t>(i);
    // Byte c of plane p in row r is pixel r * 8 + c * 4 + p, so plane 0 gives 0, 4 for row 0 and
    // 8, 12 for row 1.
    EXPECT_EQ(planes_of(frame, 8, 2), (Bytes{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));

    EncodedFrame out{};
    encode_planar(frame, 8, 2, out);
    EXPECT_EQ(out.record.method, METHOD_PLANAR);
    EXPECT_EQ(out.data, planes_of(frame, 8, 2));
}

struct RleCase {
    const char* name;
    Bytes planes;  // first row, in plane order
    Bytes tokens;  // expected tokens of that row
};

TEST(CoreEncode, RunLengthTokensPerRow)
{
    const uint8_t a = 10, b = 11, c = 12, d = 13, e = 14, f = 15, g = 16;
    // A run of n + 1 bytes is written as 256 - n and the value, a literal of n + 1 bytes as n and
    // the bytes: eight equal bytes give 249, two give 255. A pair between other bytes stays in the
    // literal, because a token of its own would save nothing and split the literal. At the end of
    // the row it becomes a run.
    const RleCase cases[] = {
        {"eight equal", Bytes(8, 7), {249, 7}},
        {"pair absorbed", {a, b, c, c, d, e, f, g}, {7, a, b, c, c, d, e, f, g}},
        {"triple splits", {a, b, c, c, c, d, e, f}, {1, a, b, 254, c, 2, d, e, f}},
        {"pair ends row", {a, b, c, d, e, f, g, g}, {5, a, b, c, d, e, f, 255, g}},
        {"single last byte", {a, a, a, b}, {254, a, 0, b}},
    };
    for (const RleCase& test : cases) {
        // a second row of one run keeps the whole frame smaller than raw
        int width = static_cast<int>(test.planes.size());
        Bytes frame = row_from_plane_order(test.planes);
        Bytes filler(static_cast<size_t>(width), 99);
        frame.insert(frame.end(), filler.begin(), filler.end());
        EncodedFrame out{};
        encode_planar_rle(frame, width, 2, out);
        ASSERT_EQ(out.record.method, METHOD_PLANAR_RLE) << test.name;
        Bytes expected = test.tokens;
        expected.insert(expected.end(), {static_cast<uint8_t>(257 - width), 99});
        EXPECT_EQ(out.data, expected) << test.name;
    }
}

TEST(CoreEncode, RunLengthLongRows)
{
    struct LongCase {
        int width;
        Bytes tokens;
    };
    // One run token covers at most 128 bytes, written 256 - 127 = 129. A row of 132 needs 128 + 4,
    // and 253 = 256 - 3 stands for the last four.
    const LongCase cases[] = {
        {128, {129, 5}},
        {132, {129, 5, 253, 5}},
        {260, {129, 5, 129, 5, 253, 5}},
    };
    for (const LongCase& test : cases) {
        EncodedFrame out{};
        encode_planar_rle(Bytes(static_cast<size_t>(test.width), 5), test.width, 1, out);
        EXPECT_EQ(out.record.method, METHOD_PLANAR_RLE);
        EXPECT_EQ(out.data, test.tokens) << test.width;
    }
}

TEST(CoreEncode, RunLengthLiteralLimits)
{
    // 200 bytes without equal neighbours: the length limit stops the first literal
    // inside the row at 127 bytes; the second runs to the row's end (73 bytes)
    Bytes planes(200);
    for (int i = 0; i < 200; ++i)
        planes[i] = static_cast<uint8_t>(i % 2 ? 1 : 2 + i % 50);
    Bytes frame = row_from_plane_order(planes);
    // Three rows of one colour cost 4 bytes each and keep the frame at 202 + 12 = 214 bytes
    // against 800 raw, so the encoder does not give up.
    Bytes runs(200 * 3, 42);
    frame.insert(frame.end(), runs.begin(), runs.end());
    EncodedFrame out{};
    encode_planar_rle(frame, 200, 4, out);
    ASSERT_EQ(out.record.method, METHOD_PLANAR_RLE);
    EXPECT_EQ(out.data[0], 126);
    EXPECT_TRUE(std::equal(planes.begin(), planes.begin() + 127, out.data.begin() + 1));
    EXPECT_EQ(out.data[128], 72);
    EXPECT_TRUE(std::equal(planes.begin() + 127, planes.end(), out.data.begin() + 129));
}

TEST(CoreEncode, RunLengthGivesUpToPlanar)
{
    struct GiveUpCase {
        const char* name;
        Bytes planes;
        int height;
        uint8_t method;
    };
    // The tokens have to be strictly smaller than the raw frame. Four pairs make 4 * 2 = 8 bytes
    // for 8 pixels, and the tie goes to planar; the last case has three runs, 6 bytes against 8.
    const GiveUpCase cases[] = {
        {"distinct rows", {1, 2, 3, 4, 5, 6, 7, 8}, 2, METHOD_PLANAR},
        {"tie with raw size", {1, 1, 2, 2, 3, 3, 4, 4}, 1, METHOD_PLANAR},
        {"one byte smaller", {1, 1, 1, 2, 2, 2, 3, 3}, 1, METHOD_PLANAR_RLE},
    };
    for (const GiveUpCase& test : cases) {
        Bytes frame;
        for (int y = 0; y < test.height; ++y) {
            Bytes row = row_from_plane_order(test.planes);
            frame.insert(frame.end(), row.begin(), row.end());
        }
        EncodedFrame out{};
        encode_planar_rle(frame, 8, test.height, out);
        EXPECT_EQ(out.record.method, test.method) << test.name;
        if (test.method == METHOD_PLANAR)
            EXPECT_EQ(out.data, planes_of(frame, 8, test.height)) << test.name;
        else
            EXPECT_LT(out.data.size(), frame.size()) << test.name;
    }
}

TEST(CoreEncode, MappedStoresLowColorsAs255AndTrimsBlankRows)
{
    Bytes frame(4 * 8, 0);
    // rows 3 and 4 hold pixels; rows 0-2 and 5-7 are blank
    Bytes row3 = {200, 37, 201, 0};
    Bytes row4 = {250, 250, 1, 255};
    std::copy(row3.begin(), row3.end(), frame.begin() + 12);
    std::copy(row4.begin(), row4.end(), frame.begin() + 16);
    CutFrame cut{frame, 4, 8, 5, 10};
    EncodedFrame out{};
    encode_mapped(cut, 200, out);
    EXPECT_EQ(out.record.method, METHOD_MAPPED);
    EXPECT_EQ(cut.height, 2);
    // Three blank rows go from the top, so 10 - 3 = 7 keeps the rest in place; the rows cut from
    // the bottom do not move the hot spot.
    EXPECT_EQ(cut.disp_y, 7);
    EXPECT_EQ(cut.disp_x, 5);
    // The limit is inclusive: 200 becomes 255 while 201 stays. A 0 inside a kept row is mapped
    // too. The stored rows are 255 255 201 255 and 250 250 255 255, read out plane by plane.
    EXPECT_EQ(out.data, (Bytes{255, 250, 255, 250, 201, 255, 255, 255}));
    complete_record(out, cut);
    EXPECT_EQ(out.record.height, 2);
    EXPECT_EQ(out.record.y_disp, 7);
    EXPECT_EQ(out.record.quad_width, 1);

    CutFrame blank{Bytes(16, 0), 4, 4, 0, 3};
    encode_mapped(blank, 0, out);
    EXPECT_EQ(blank.height, 0);
    EXPECT_TRUE(out.data.empty());
}

// A base picture of distinct values and a frame cut from it at the same place.
struct TrimSetup {
    FrameSettings base{};
    TrimSetup(int width, int height, int disp_x, int disp_y)
    {
        base.base_width = static_cast<int16_t>(width);
        base.base_height = static_cast<int16_t>(height);
        base.base_x_disp = static_cast<int16_t>(disp_x);
        base.base_y_disp = static_cast<int16_t>(disp_y);
        base.base_pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        // Values run from 1 to 200 and then start again. Neither 0 nor 250 occurs, so a pixel that
        // a test sets to 250 always differs from the base.
        for (size_t i = 0; i < base.base_pixels.size(); ++i)
            base.base_pixels[i] = static_cast<uint8_t>(1 + i % 200);
    }
    CutFrame same_frame() const
    {
        return CutFrame{base.base_pixels, base.base_width, base.base_height, base.base_x_disp, base.base_y_disp};
    }
};

TEST(CoreEncode, TrimInWholeRowsAndColumnsOfFour)
{
    TrimSetup setup(24, 10, 3, 4);
    struct TrimCase {
        const char* name;
        int first_column, last_column, first_row, last_row;  // the pixels changed
        int width, height, disp_x, disp_y;                   // after trimming
    };
    // Columns are cut in fours from the frame's left edge: changes in 9 to 14 keep columns 8 to
    // 15, and disp_x falls by 8. Columns 3 and 4 lie in two groups, so a change 2 wide still needs
    // a width of 8. Rows are cut singly.
    const TrimCase cases[] = {
        {"columns 9 to 14", 9, 14, 0, 9, 8, 10, 3 - 8, 4},
        {"column 0 only", 0, 0, 2, 3, 4, 2, 3, 2},
        {"columns 21 to 23", 21, 23, 9, 9, 4, 1, 3 - 20, 4 - 9},
        {"columns 3 to 4", 3, 4, 5, 5, 8, 1, 3, -1},
    };
    for (const TrimCase& test : cases) {
        CutFrame frame = setup.same_frame();
        for (int r = test.first_row; r <= test.last_row; ++r)
            for (int c = test.first_column; c <= test.last_column; ++c)
                frame.pixels[static_cast<size_t>(r) * 24 + static_cast<size_t>(c)] = 250;
        // trim_against_base changes the frame in place and fills window with the base pixels under
        // what is left, in the same layout.
        Bytes window;
        ASSERT_TRUE(trim_against_base(frame, setup.base, window)) << test.name;
        EXPECT_EQ(frame.width, test.width) << test.name;
        EXPECT_EQ(frame.height, test.height) << test.name;
        EXPECT_EQ(frame.disp_x, test.disp_x) << test.name;
        EXPECT_EQ(frame.disp_y, test.disp_y) << test.name;
        ASSERT_EQ(frame.pixels.size(), static_cast<size_t>(test.width * test.height));
        ASSERT_EQ(window.size(), frame.pixels.size());
        // the trimmed frame still lies over the same base pixels
        int column0 = setup.base.base_x_disp - frame.disp_x, row0 = setup.base.base_y_disp - frame.disp_y;
        for (int r = 0; r < frame.height; ++r)
            for (int c = 0; c < frame.width; ++c) {
                uint8_t base =
                    setup.base.base_pixels[static_cast<size_t>(r + row0) * 24 + static_cast<size_t>(c + column0)];
                EXPECT_EQ(window[static_cast<size_t>(r * frame.width + c)], base);
                bool changed = c + column0 >= test.first_column && c + column0 <= test.last_column &&
                               r + row0 >= test.first_row && r + row0 <= test.last_row;
                // Unchanged pixels inside the trimmed area keep their base value. Plain coding
                // needs them as they are; turning them into 0 is a matter of the delta coding.
                EXPECT_EQ(frame.pixels[static_cast<size_t>(r * frame.width + c)], changed ? 250 : base);
            }
    }
}

TEST(CoreEncode, TrimCountsBaseOutsideThePictureAsZero)
{
    TrimSetup setup(8, 4, 0, 0);
    // the frame hangs 4 columns right of and 2 rows below the base picture
    CutFrame frame{Bytes(8 * 4, 0), 8, 4, -4, -2};
    // The base hot spot 0, 0 less -4 and -2 puts the frame's first pixel over column 4, row 2 of
    // the base. Just the top left 4 x 2 pixels lie over it, and they are copied from there to be
    // equal.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            frame.pixels[static_cast<size_t>(r * 8 + c)] =
                setup.base.base_pixels[static_cast<size_t>((r + 2) * 8 + c + 4)];
    frame.pixels[3 * 8 + 6] = 9;  // outside the base: differs from 0
    Bytes window;
    ASSERT_TRUE(trim_against_base(frame, setup.base, window));
    // The 9 is the single difference, as the other pixels outside the base are 0. Its group is
    // columns 4 to 7 of row 3, so disp_x = -4 - 4 and disp_y = -2 - 3.
    EXPECT_EQ(frame.height, 1);
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.disp_y, -5);
    EXPECT_EQ(frame.disp_x, -8);
    EXPECT_EQ(window, Bytes(4, 0));
    EXPECT_EQ(frame.pixels, (Bytes{0, 0, 9, 0}));
}

TEST(CoreEncode, DeltaOfAFrameEqualToTheBaseIsAReferenceToFrame1)
{
    TrimSetup setup(16, 6, 2, 2);
    CutFrame frame = setup.same_frame();
    EncodedFrame out{};
    encode_delta(frame, setup.base, TileLibrary{}, 1, out);
    EXPECT_EQ(out.record.method, METHOD_REFERENCE);
    EXPECT_EQ(out.record.height, 0);
    EXPECT_EQ(out.record.quad_width, 0);
    // Frame number 1 is the base. The bytes are the number, a 1, and two 16-bit offsets of 0; the
    // record's size is 0 because a reference has no pixels of its own.
    EXPECT_EQ(out.data, (Bytes{1, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(frame.pixels.empty());
}

TEST(CoreEncode, DeltaTokens)
{
    // one changed pixel in an otherwise equal 16 x 4 frame: plane rows of 4 bytes
    TrimSetup setup(16, 4, 0, 0);
    struct DeltaCase {
        const char* name;
        std::vector<std::pair<int, int>> changed;  // (column, row) set to 250
        Bytes tokens;
    };
    const DeltaCase cases[] = {
        // columns 0-15 of row 0, pixels at columns 0 and 15: plane 0 literal then skip to end,
        // planes 1 and 2 empty, plane 3 skip then literal at the end
        {"first and last column", {{0, 0}, {15, 0}}, {1, 250, 0, 0, 0, 253, 1, 250, 0}},
    };
    for (const DeltaCase& test : cases) {
        CutFrame frame = setup.same_frame();
        for (auto [c, r] : test.changed)
            frame.pixels[static_cast<size_t>(r * 16 + c)] = 250;
        Bytes window;
        // encode_delta does its own trimming, so the expected size and hot spot come from a
        // separate copy. Three unchanged rows go, which leaves a 16 x 1 frame.
        CutFrame trimmed = frame;
        ASSERT_TRUE(trim_against_base(trimmed, setup.base, window));
        EncodedFrame out{};
        encode_delta(frame, setup.base, TileLibrary{}, 1, out);
        EXPECT_EQ(out.record.method, METHOD_DELTA) << test.name;
        // Column 15 is byte 15 / 4 = 3 of plane 15 % 4 = 3, so plane 3 skips three bytes with 256
        // - 3 = 253 before its literal.
        EXPECT_EQ(out.data, test.tokens) << test.name;
        EXPECT_EQ(out.record.quad_width, trimmed.width / 4);
        EXPECT_EQ(out.record.height, trimmed.height);
        EXPECT_EQ(out.record.x_disp, trimmed.disp_x);
        EXPECT_EQ(out.record.y_disp, trimmed.disp_y);
    }
}

TEST(CoreEncode, DeltaChosenOnlyWhenStrictlyShorter)
{
    struct ChoiceCase {
        const char* name;
        int width, height;
        Bytes base, frame;  // row after row
        uint8_t method;
        Bytes data;
    };
    // In delta data a literal token is the count itself, so 2 announces two bytes; in run-length
    // data it is the count less one, so 1 does the same. The delta marks unchanged bytes with 0
    // and cannot say that a pixel became 0, as the last case shows.
    const ChoiceCase cases[] = {
        // delta (2,9,10,0) 0 0 0 = 7 bytes against planar 8
        {"delta shorter",
         8,
         1,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {9, 2, 3, 4, 10, 6, 7, 8},
         METHOD_DELTA,
         {2, 9, 10, 0, 0, 0, 0}},
        // run-length (1,9,10) (253,3) (255,4) = 7 bytes ties with the delta: run-length stays
        {"tie",
         8,
         1,
         {1, 3, 3, 4, 2, 3, 3, 4},
         {9, 3, 3, 4, 10, 3, 3, 4},
         METHOD_PLANAR_RLE,
         {1, 9, 10, 253, 3, 255, 4}},
        // only zeros differ, so the delta is the 24 row ends, as long as the raw
        // frame; run-length passes 24 bytes after five rows and gives up in the
        // sixth: the raw frame stays
        {"tie with the raw frame",
         4,
         6,
         {9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 9, 21, 22, 23},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 21, 22, 23},
         METHOD_PLANAR,
         {0, 4, 8, 12, 16, 0, 1, 5, 9, 13, 17, 21, 2, 6, 10, 14, 18, 22, 3, 7, 11, 15, 19, 23}},
    };
    for (const ChoiceCase& test : cases) {
        FrameSettings base{};
        base.base_width = static_cast<int16_t>(test.width);
        base.base_height = static_cast<int16_t>(test.height);
        base.base_pixels = test.base;
        CutFrame frame{test.frame, test.width, test.height, 0, 0};
        EncodedFrame out{};
        encode_delta(frame, base, TileLibrary{}, 1, out);
        EXPECT_EQ(out.record.method, test.method) << test.name;
        EXPECT_EQ(out.data, test.data) << test.name;
        // The changes touch the first and last group of columns and the first and last row, so
        // trimming takes nothing away and the sizes stay.
        EXPECT_EQ(out.record.quad_width, test.width / 4) << test.name;
        EXPECT_EQ(out.record.height, test.height) << test.name;
    }
}

TEST(CoreEncode, DeltaSkipsAreAtMost128)
{
    // a 1020-wide frame differing only at both ends of plane 0 of its row
    const int width = MAX_FRAME_WIDTH;
    FrameSettings base{};
    base.base_width = static_cast<int16_t>(width);
    base.base_height = 1;
    base.base_pixels.resize(static_cast<size_t>(width));
    // The values stay between 1 and 197, so 0xEE (238) differs from the base everywhere and no
    // base pixel is 0.
    for (int x = 0; x < width; ++x)
        base.base_pixels[static_cast<size_t>(x)] = static_cast<uint8_t>(1 + x % 97 + (x % 3) * 50);
    CutFrame frame{base.base_pixels, width, 1, 0, 0};
    frame.pixels[0] = 0xEE;
    // Column 1016 is byte 254 of plane 0, the last of its row, and column 1019 is byte 254 of
    // plane 3. With column 0 changed too, trimming keeps the full width.
    frame.pixels[static_cast<size_t>(width - 4)] = 0xEE;
    frame.pixels[static_cast<size_t>(width - 1)] = 0xEE;
    frame.pixels[1] = 0xEE;
    const Bytes original = frame.pixels;
    EncodedFrame out{};
    encode_delta(frame, base, TileLibrary{}, 1, out);
    ASSERT_EQ(out.record.method, METHOD_DELTA);
    ASSERT_EQ(out.record.quad_width, 255);
    // plane 0: literal at 0, 253 unchanged bytes as skips of 128 and 125, literal at 254
    Bytes plane0 = {1, 0xEE, 128, 131, 1, 0xEE, 0};  // 131: skip 125
    EXPECT_TRUE(std::equal(plane0.begin(), plane0.end(), out.data.begin()));
    Bytes decoded;
    ASSERT_EQ(decode_frame(out.record, out.data, decoded), DECODE_OK);
    for (int x = 0; x < width; ++x)
        EXPECT_EQ(decoded[static_cast<size_t>(x)],
                  original[static_cast<size_t>(x)] != base.base_pixels[static_cast<size_t>(x)] ? 0xEE : 0)
            << x;
}

class CoreDuplicates : public ::testing::Test {
protected:
    Workspace work;
};

TEST_F(CoreDuplicates, AnEarlierFrameWithTheSameBytesBecomesAReference)
{
    TrimSetup setup(16, 4, 0, 0);
    auto changed_frame = [&](uint8_t value) {
        CutFrame frame = setup.same_frame();
        frame.pixels[5] = value;
        frame.pixels[6] = value;
        return frame;
    };
    // library: frame 1 base, frame 2 differs with 200, frame 3 with 201
    work.library.frame_count = 3;
    // Here i is the frame's own index, and each result is stored before the next frame is encoded,
    // so that later calls can find it in the library.
    for (int i = 1; i < 3; ++i) {
        CutFrame frame = changed_frame(static_cast<uint8_t>(199 + i));
        EncodedFrame out{};
        encode_delta(frame, setup.base, work.library, i, out);
        store_frame(work.library, i, out);
    }
    // the base is never matched
    store_frame(work.library, 0, EncodedFrame{work.library.frames[2], work.library.frame_data[2]});

    CutFrame again = changed_frame(201);
    EncodedFrame out{};
    encode_delta(again, setup.base, work.library, 3, out);
    EXPECT_EQ(out.record.method, METHOD_REFERENCE);
    // Number 3 names index 2, and the 1 in the second byte adds 256, which makes 259. A match on
    // the copy in slot 0 would give 257.
    EXPECT_EQ(read_reference(out.data).ref_frame, 259);
    EXPECT_EQ(read_reference(out.data).ref_x, 0);

    // equal bytes but a different hot spot show elsewhere: not a duplicate
    CutFrame moved = changed_frame(201);
    // Frame and base hot spots both move by 16, so the frame lies over the same base pixels and
    // gives the same delta bytes; its position is the one difference from the stored frame.
    moved.disp_x += 16;
    FrameSettings base = setup.base;
    base.base_x_disp = 16;
    encode_delta(moved, base, work.library, 3, out);
    EXPECT_NE(out.record.method, METHOD_REFERENCE);
}

TEST(CoreEncode, ReferencesRoundTrip)
{
    EncodedFrame out{};
    make_reference(out, 7, -3, 300);
    // The frame number has a 1 behind it and reads back as 7 + 256 = 263. Then come y and x as
    // signed 16-bit values, low byte first: -3 is FD FF, and 300 = 256 + 44 is 2C 01.
    EXPECT_EQ(out.data, (Bytes{7, 1, 0xFD, 0xFF, 0x2C, 0x01}));
    FrameReference reference = read_reference(out.data);
    EXPECT_EQ(reference.ref_frame, 263);
    EXPECT_EQ(reference.ref_y, -3);
    EXPECT_EQ(reference.ref_x, 300);
}

// The run-length steps written out plainly, one byte at a time, to check the
// word-at-a-time encoder against on many random frames.
static bool plain_run_length(const Bytes& frame, int width, int height, Bytes& tokens)
{
    // A false result means that the tokens are not smaller than the raw frame; they may then cover
    // just a part of it and must not be compared.
    const long raw_size = static_cast<long>(width) * height;
    long out = 0;
    tokens.clear();
    for (int y = 0; y < height; ++y) {
        Bytes planes;
        // Each row is put in plane order by itself, so no run or literal goes on into the next
        // row.
        to_plane_order(Bytes(frame.begin() + y * width, frame.begin() + (y + 1) * width), width, 1, planes);
        const uint8_t* b = planes.data();
        int pos = 0;
        while (pos < width) {
            int n = 0;
            // n counts the bytes after the first and stops at 127, a run of 128. Two equal bytes
            // at the start of a token are enough for a run.
            while (pos + n + 1 < width && b[pos + n + 1] == b[pos] && n + 1 <= 127)
                ++n;
            if (n > 0) {
                tokens.insert(tokens.end(), {static_cast<uint8_t>(256 - n), b[pos]});
                out += 2;
                pos += n + 1;
                continue;
            }
            n = 0;
            for (;;) {
                while (pos + n + 1 < width && b[pos + n] != b[pos + n + 1] && n <= 126)
                    ++n;
                // The size is tested before the token is added. For two rows of 8 distinct bytes
                // the first passes with 0 against 16 - 7 = 9, and the second stops with 9 against
                // 9.
                if (out >= raw_size - n)
                    return false;
                if (pos + n + 1 < width) {
                    // An equal pair followed by a different byte is taken into the literal: in a b
                    // c c d the scan stops at n = 2 and goes on with 3. A pair that ends the row
                    // fails the first test here and becomes a run.
                    if (pos + n + 2 < width && n <= 126 && b[pos + n + 2] != b[pos + n + 1]) {
                        ++n;
                        continue;
                    }
                    // One byte is given back so that a run can start with it: in a b c c c, n
                    // falls from 2 to 1 and the literal is a b. After a stop at the length limit
                    // the same step leaves 126, so a literal inside a row has at most 127 bytes,
                    // while one that ends its row can have 128.
                    if (n > 0)
                        --n;
                }
                break;
            }
            tokens.push_back(static_cast<uint8_t>(n));
            tokens.insert(tokens.end(), b + pos, b + pos + n + 1);
            out += n + 2;
            pos += n + 1;
        }
    }
    // Runs are not tested in the loop, and a literal is tested with n although it adds n + 2, so
    // the total still has to be compared here. A tie counts as not smaller.
    return out < raw_size;
}

TEST(CoreEncode, RunLengthMatchesThePlainSteps)
{
    std::mt19937 random(31);
    const int widths[] = {4, 8, 12, 36, 128, 132, 260, 320, 516, 1020};
    for (int round = 0; round < 400; ++round) {
        int width = widths[round % 10];
        int height = 1 + round % 5;
        // few colours and long stretches make pairs, runs and long literals
        int colors = 2 + round % 4 * 60;
        Bytes frame = random_pixels(random, static_cast<size_t>(width * height), colors);
        std::uniform_int_distribution<int> stretch(0, width * height - 1);
        for (int k = 0; k < 3; ++k) {
            int at = stretch(random), length = 1 + stretch(random) % 300;
            for (int i = at; i < std::min(at + length, width * height); ++i)
                frame[static_cast<size_t>(i)] = static_cast<uint8_t>(round);
        }
        Bytes expected;
        bool smaller = plain_run_length(frame, width, height, expected);
        EncodedFrame out{};
        encode_planar_rle(frame, width, height, out);
        // Both sides have to agree on giving up as well as on the bytes; without a gain the whole
        // frame in plane order is expected.
        ASSERT_EQ(out.record.method, smaller ? METHOD_PLANAR_RLE : METHOD_PLANAR) << round;
        if (smaller)
            ASSERT_EQ(out.data, expected) << round;
        else
            ASSERT_EQ(out.data, planes_of(frame, width, height)) << round;
    }
}

// The difference tokens written out plainly for the frame as trimmed.
static Bytes plain_delta_tokens(const CutFrame& frame, const Bytes& window)
{
    Bytes frame_planes = planes_of(frame.pixels, frame.width, frame.height);
    Bytes window_planes = planes_of(window, frame.width, frame.height);
    // An unchanged byte becomes 0, the value that a pixel changed to 0 has already, so the tokens
    // cannot tell the two apart.
    for (size_t i = 0; i < frame_planes.size(); ++i)
        if (frame_planes[i] == window_planes[i])
            frame_planes[i] = 0;
    const int quad = frame.width / 4;
    Bytes tokens;
    // The planes of the whole frame lie one after the other, so each step of width / 4 bytes is
    // one row of one plane, and 4 * height token rows come out.
    for (size_t start = 0; start < frame_planes.size(); start += static_cast<size_t>(quad)) {
        const uint8_t* row = frame_planes.data() + start;
        int col = 0;
        for (;;) {
            int z = 0;
            while (col + z < quad && row[col + z] == 0)
                ++z;
            // Unchanged bytes up to the end of the row get no skip; the 0 that ends the row stands
            // for them.
            if (col + z == quad) {
                tokens.push_back(0);
                break;
            }
            if (z > 0) {
                // Long gaps take full skips first: 253 becomes 128 and 125, written as 128 and
                // 131. The loop leaves 1 to 128, so the last token lies between 128 and 255, and a
                // gap of exactly 128 takes one token.
                for (; z > 128; z -= 128, col += 128)
                    tokens.push_back(128);
                tokens.push_back(static_cast<uint8_t>(256 - z));
                col += z;
                continue;
            }
            int n = 0;
            // The limit of 127 keeps literal counts below the skip tokens, which start at 128. The
            // count cannot be 0 here, because the byte at col is not 0; a 0 would end the row.
            while (col + n < quad && n < 127 && row[col + n] != 0)
                ++n;
            tokens.push_back(static_cast<uint8_t>(n));
            tokens.insert(tokens.end(), row + col, row + col + n);
            col += n;
            if (col == quad) {
                tokens.push_back(0);
                break;
            }
        }
    }
    return tokens;
}

TEST(CoreEncode, DeltaMatchesThePlainSteps)
{
    std::mt19937 random(41);
    std::uniform_int_distribution<int> coin(0, 99);
    int deltas = 0;
    for (int round = 0; round < 300; ++round) {
        const int widths[] = {8, 16, 64, 132, 520, 1020};
        int width = widths[round % 6], height = 1 + round % 7;
        FrameSettings base{};
        base.base_width = static_cast<int16_t>(width);
        base.base_height = static_cast<int16_t>(height);
        base.base_pixels = random_pixels(random, static_cast<size_t>(width * height), 1 + round % 3);
        Bytes frame = base.base_pixels;
        int density = 1 + round % 40;
        for (auto& p : frame)
            if (coin(random) < density)
                p = static_cast<uint8_t>(coin(random) * 2);
        // every third frame hangs over the base's left and top edges
        int hang = round % 3 == 2 ? 1 : 0;
        // With the base's hot spot at 0, 0, a cut at 4, 1 starts 4 columns left of the base and 1
        // row above it.
        CutFrame cut{frame, width, height, 4 * hang, hang};
        CutFrame trimmed = cut;
        Bytes window;
        EncodedFrame out{};
        if (!trim_against_base(trimmed, base, window)) {
            encode_delta(cut, base, TileLibrary{}, 1, out);
            EXPECT_EQ(out.record.method, METHOD_REFERENCE);
            continue;
        }
        Bytes tokens = plain_delta_tokens(trimmed, window);
        EncodedFrame plain{};
        encode_planar_rle(trimmed.pixels, trimmed.width, trimmed.height, plain);
        encode_delta(cut, base, TileLibrary{}, 1, out);
        // where the size rule alone would not show the frame, EncodeExact holds what is stored
        const bool delta_chosen = tokens.size() < plain.data.size();
        // Where the helper for the chosen coding says no, the round is left out. encode_delta has
        // trimmed cut by now, so the second helper gets a new CutFrame.
        if (delta_chosen ? !delta_keeps(trimmed, window)
                         : !trimmed_alone_keeps(CutFrame{frame, width, height, 4 * hang, hang}, trimmed))
            continue;
        if (delta_chosen) {
            ++deltas;
            ASSERT_EQ(out.record.method, METHOD_DELTA) << round;
            ASSERT_EQ(out.data, tokens) << round;
        } else {
            ASSERT_EQ(out.record.method, plain.record.method) << round;
            ASSERT_EQ(out.data, plain.data) << round;
        }
    }
    // Rounds can be left out or end in plain coding, so the count makes sure that more than 50
    // deltas were in fact compared.
    EXPECT_GT(deltas, 50);
}
