// Decoders: round trips of every method on generated frames of many shapes,
// and data that does not fit its record.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/encode.h"
#include "core_util.h"

struct Shape {
    int width, height;
};
// Each width is a multiple of 4, since a record stores width / 4 in one byte; 1020 gives 255, the
// largest that fits. 128 and 132 stand on both sides of the longest run token, which covers 128
// bytes.
static const Shape shapes[] = {{4, 1},   {4, 7},     {8, 2},   {12, 5},   {64, 3},  {128, 2},
                               {132, 4}, {320, 200}, {516, 3}, {1020, 2}, {256, 1}, {20, 33}};

// Frames with long runs, short runs and noise, so every token kind occurs.
static Bytes generated_frame(std::mt19937& random, const Shape& shape, int style)
{
    size_t count = static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height);
    // Style 0 is noise, style 1 has runs of 1 to 6 pixels, style 2 runs of 1 to 200. The generator
    // is shared, so a frame depends on the calls before it.
    if (style == 0)
        return random_pixels(random, count, 256);
    Bytes pixels(count);
    std::uniform_int_distribution<int> length(1, style == 1 ? 6 : 200);
    std::uniform_int_distribution<int> value(0, 255);
    size_t i = 0;
    while (i < count) {
        size_t run = static_cast<size_t>(length(random));
        uint8_t v = static_cast<uint8_t>(value(random));
        // The last run is cut where the frame is full. A run of 200 pixels inside one row puts 50
        // equal bytes in each of its four planes.
        for (size_t k = 0; k < run && i < count; ++k)
            pixels[i++] = v;
    }
    return pixels;
}

// The planar encoders get bare pixels here, so the size goes into a copy of the record by hand.
// The width must be a multiple of 4 and at most 1020.
static FrameRecord record_of(const EncodedFrame& out, const Shape& shape)
{
    FrameRecord record = out.record;
    record.quad_width = static_cast<uint8_t>(shape.width / 4);
    record.height = static_cast<int16_t>(shape.height);
    return record;
}

TEST(CoreDecode, PlanarAndRunLengthRoundTrip)
{
    std::mt19937 random(5);
    for (const Shape& shape : shapes)
        for (int style = 0; style < 3; ++style) {
            Bytes frame = generated_frame(random, shape, style);
            // The run-length encoder may fall back to planar on noise. The decoder goes by the
            // record's method, and the pixels must come back either way.
            for (bool run_length : {false, true}) {
                EncodedFrame out{};
                if (run_length)
                    encode_planar_rle(frame, shape.width, shape.height, out);
                else
                    encode_planar(frame, shape.width, shape.height, out);
                Bytes decoded;
                ASSERT_EQ(decode_frame(record_of(out, shape), out.data, decoded), DECODE_OK)
                    << shape.width << "x" << shape.height << " style " << style;
                EXPECT_EQ(decoded, frame) << shape.width << "x" << shape.height << " style " << style;
            }
        }
}

TEST(CoreDecode, MappedRoundTrip)
{
    std::mt19937 random(7);
    for (const Shape& shape : shapes) {
        Bytes frame = generated_frame(random, shape, 2);
        // blank rows at both ends
        std::fill(frame.begin(), frame.begin() + shape.width, 0);
        CutFrame cut{frame, shape.width, shape.height, 0, 0};
        EncodedFrame out{};
        // encode_mapped changes the cut: blank rows go and disp_y moves with them. complete_record
        // must come after it, to take the size and hot spot that belong to the stored bytes.
        encode_mapped(cut, 100, out);
        complete_record(out, cut);
        Bytes decoded;
        ASSERT_EQ(decode_frame(out.record, out.data, decoded), DECODE_OK) << shape.width;
        ASSERT_EQ(decoded.size(), cut.pixels.size());
        // Mapped coding is lossy: with the limit 100 a pixel of 100 comes back as 255 and one of
        // 101 as 101.
        for (size_t i = 0; i < decoded.size(); ++i)
            ASSERT_EQ(decoded[i], cut.pixels[i] <= 100 ? 255 : cut.pixels[i]);
        EXPECT_EQ(out.record.y_disp, cut.disp_y);
    }
}

TEST(CoreDecode, DeltaRoundTripOverTheBase)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coin(0, 9);
    for (const Shape& shape : shapes) {
        FrameSettings base{};
        base.base_width = static_cast<int16_t>(shape.width);
        base.base_height = static_cast<int16_t>(shape.height);
        base.base_x_disp = 8;
        base.base_y_disp = 3;
        base.base_pixels = generated_frame(random, shape, 1);
        // an added frame that changes a few patches of the base, some of them to 0
        Bytes frame = base.base_pixels;
        for (auto& p : frame)
            if (coin(random) == 0)
                p = static_cast<uint8_t>(coin(random) * 20);
        CutFrame cut{frame, shape.width, shape.height, 8, 3};
        // what run-length coding stores for the trimmed frame
        CutFrame trimmed = cut;
        Bytes window;
        // A false result means that no pixel differs from the base. Nothing is left to code then,
        // and a reference is expected; the empty library offers no earlier frame to match.
        if (!trim_against_base(trimmed, base, window)) {
            EncodedFrame out{};
            encode_delta(cut, base, TileLibrary{}, 1, out);
            EXPECT_EQ(out.record.method, METHOD_REFERENCE);
            continue;
        }
        EncodedFrame plain{};
        encode_planar_rle(trimmed.pixels, trimmed.width, trimmed.height, plain);
        EncodedFrame out{};
        encode_delta(cut, base, TileLibrary{}, 1, out);
        // The delta is taken when it is strictly shorter than the plain coding. Otherwise the
        // plain bytes are expected where trimmed_alone_keeps agrees; if it does not, the drawing
        // below is the check. The helper gets a new CutFrame, because encode_delta trims the one
        // it is given.
        if (out.record.method == METHOD_DELTA) {
            EXPECT_LT(out.data.size(), plain.data.size()) << shape.width;
        } else if (trimmed_alone_keeps(CutFrame{frame, shape.width, shape.height, 8, 3}, trimmed)) {
            EXPECT_EQ(out.data, plain.data) << shape.width;
        }
        Bytes decoded;
        ASSERT_EQ(decode_frame(out.record, out.data, decoded), DECODE_OK) << shape.width;
        // draw the decoded frame over the base at its hot spot, as the preview does
        Bytes shown = base.base_pixels;
        // Trimming lowers the hot spot by the columns and rows cut off at the left and top. With 4
        // columns gone x_disp is 4, and left = 8 - 4 = 4 finds the place again.
        int left = base.base_x_disp - out.record.x_disp, top = base.base_y_disp - out.record.y_disp;
        int width = frame_width(out.record);
        for (int r = 0; r < out.record.height; ++r)
            for (int c = 0; c < width; ++c) {
                uint8_t p = decoded[static_cast<size_t>(r * width + c)];
                // A delta frame treats 0 as see-through. In the other methods 0 is a colour and
                // has to overwrite the base.
                bool transparent = out.record.method == METHOD_DELTA && p == 0;
                if (!transparent)
                    shown[static_cast<size_t>(r + top) * static_cast<size_t>(shape.width) +
                          static_cast<size_t>(c + left)] = p;
            }
        // every pixel, 0 too: a delta frame is taken only where no 0 of it lies over the base's colours
        for (size_t i = 0; i < frame.size(); ++i)
            ASSERT_EQ(shown[i], frame[i]) << shape.width << "x" << shape.height << " at " << i;
    }
}

TEST(CoreDecode, DataThatDoesNotFitItsRecord)
{
    struct FitCase {
        const char* name;
        uint8_t method;
        int quad_width, height;
        Bytes data;
        DecodeStatus status;
    };
    // A run token t stands for 257 - t bytes: 249 fills one row of 8 and leaves the second
    // missing, 250 puts 7 bytes in a row of 4, and 128 puts 129 in a row of 128. A literal token t
    // is followed by t + 1 bytes in run-length data but by t bytes in delta data. A delta frame
    // needs a 0 for each plane row, so 4 for a height of 1.
    const FitCase cases[] = {
        {"planar short", METHOD_PLANAR, 1, 2, {1, 2, 3, 4, 5, 6, 7}, DECODE_SHORT},
        {"planar long", METHOD_MAPPED, 1, 1, {1, 2, 3, 4, 5}, DECODE_EXCESS},
        {"planar exact", METHOD_PLANAR, 1, 1, {1, 2, 3, 4}, DECODE_OK},
        {"run-length short", METHOD_PLANAR_RLE, 2, 2, {249, 7}, DECODE_SHORT},
        {"run-length literal cut", METHOD_PLANAR_RLE, 1, 1, {2, 1, 2}, DECODE_SHORT},
        {"run-length run past row", METHOD_PLANAR_RLE, 1, 1, {250, 9}, DECODE_EXCESS},
        {"run-length 129 repeat", METHOD_PLANAR_RLE, 32, 1, {128, 4}, DECODE_EXCESS},
        {"delta missing row ends", METHOD_DELTA, 1, 1, {0, 0, 0}, DECODE_SHORT},
        {"delta literal cut", METHOD_DELTA, 2, 1, {2, 5}, DECODE_SHORT},
        {"delta literal past row", METHOD_DELTA, 1, 1, {2, 5, 6, 0, 0, 0, 0}, DECODE_EXCESS},
        {"delta exact", METHOD_DELTA, 1, 1, {1, 5, 0, 0, 0, 0}, DECODE_OK},
        {"unknown method", 19, 1, 1, {1, 2, 3, 4}, DECODE_UNKNOWN_METHOD},
        {"empty frame", METHOD_PLANAR, 0, 0, {}, DECODE_OK},
    };
    for (const FitCase& test : cases) {
        FrameRecord record{static_cast<int16_t>(test.height), 0, 0, static_cast<uint8_t>(test.quad_width), test.method};
        Bytes decoded;
        EXPECT_EQ(decode_frame(record, test.data, decoded), test.status) << test.name;
    }
}

// The same faults as above at the top of a tall frame, where plenty of data
// follows: the row is cut at its end and the rows after it still decode.
TEST(CoreDecode, TokensPastTheirRowWithMoreRowsBehind)
{
    const int height = 100;
    struct PastCase {
        const char* name;
        uint8_t method;
        Bytes first_rows;     // tokens of rows 0 and 1 (plane 0 only for delta)
        Bytes later_row;      // tokens of every later row or plane row
        Bytes first_pixels;   // rows 0 and 1 as decoded (8 pixels each)
        uint8_t later_pixel;  // every pixel of the later rows
    };
    // Token 129 asks for 128 bytes and fills row 0 with 8 of them. The literal 8 brings 9 bytes;
    // the last is dropped but still consumed, so that 249 is read as the next token. In the last
    // case 250 skips 6 bytes from column 1 of a plane row of 2.
    const PastCase cases[] = {
        {"run-length run past row",
         METHOD_PLANAR_RLE,
         {129, 9, 249, 1},
         {249, 1},
         {9, 9, 9, 9, 9, 9, 9, 9, 1, 1, 1, 1, 1, 1, 1, 1},
         1},
        {"run-length literal past row",
         METHOD_PLANAR_RLE,
         {8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 249, 2},
         {249, 2},
         {1, 3, 5, 7, 2, 4, 6, 8, 2, 2, 2, 2, 2, 2, 2, 2},
         2},
        // plane 0 of rows 0 and 1 (2 pixels each)
        {"delta literal past row",
         METHOD_DELTA,
         {3, 5, 6, 7, 0, 1, 8, 0},
         {0},
         {5, 0, 0, 0, 6, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0},
         0},
        {"delta skip past row",
         METHOD_DELTA,
         {1, 5, 0, 1, 8, 250, 0},
         {0},
         {5, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0},
         0},
    };
    for (const PastCase& test : cases) {
        Bytes data = test.first_rows;
        // A delta frame has a token row for each plane of each row: 4 * 100, less the two in
        // first_rows, is 398. Run-length data has one per row, so 98.
        int later_rows = test.method == METHOD_DELTA ? 4 * height - 2 : height - 2;
        for (int r = 0; r < later_rows; ++r)
            data.insert(data.end(), test.later_row.begin(), test.later_row.end());
        FrameRecord record{static_cast<int16_t>(height), 0, 0, 2, test.method};
        Bytes decoded;
        ASSERT_EQ(decode_frame(record, data, decoded), DECODE_EXCESS) << test.name;
        EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + 16), test.first_pixels) << test.name;
        EXPECT_EQ(std::count(decoded.begin() + 16, decoded.end(), test.later_pixel), 8 * (height - 2)) << test.name;
    }
}

TEST(CoreDecode, DeltaSkipsLeaveTransparentPixels)
{
    // 8 x 1: plane 0 = skip 1 then 7; planes 1-3 empty
    FrameRecord record{1, 0, 0, 2, METHOD_DELTA};
    Bytes decoded;
    // 255 skips 256 - 255 = 1 byte, the literal 1 brings the 7, and 0 ends the row. Byte 1 of
    // plane 0 is pixel 1 * 4 + 0 = 4.
    ASSERT_EQ(decode_frame(record, Bytes{255, 1, 7, 0, 0, 0, 0}, decoded), DECODE_OK);
    EXPECT_EQ(decoded, (Bytes{0, 0, 0, 0, 7, 0, 0, 0}));
}

class CoreLibraryFrames : public ::testing::Test {
protected:
    Workspace work;
};

TEST_F(CoreLibraryFrames, ReferencesShowTheFrameTheyName)
{
    work.library.frame_count = 4;
    store_frame(work.library, 0, EncodedFrame{FrameRecord{1, 2, 3, 1, METHOD_PLANAR}, {1, 2, 3, 4}});
    EncodedFrame reference{};
    // References count frames from 1, library calls from 0: number 1 names the frame stored at
    // index 0, and 9 names none of the four.
    make_reference(reference, 1, 0, 0);
    store_frame(work.library, 1, reference);
    make_reference(reference, 2, 0, 0);
    store_frame(work.library, 2, reference);
    make_reference(reference, 9, 0, 0);
    store_frame(work.library, 3, reference);

    Bytes pixels;
    FrameRecord shown{};
    decode_library_frame(work.library, 1, pixels, shown);
    EXPECT_EQ(pixels, (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(shown.x_disp, 3);
    // a reference to a reference, and one to a missing frame, show nothing
    for (int index : {2, 3, 7}) {
        decode_library_frame(work.library, index, pixels, shown);
        EXPECT_TRUE(pixels.empty()) << index;
        EXPECT_EQ(shown.method, 0) << index;
    }
    // resolve_reference follows one step: frame 2 gives index 1 although that is a reference
    // itself. Showing nothing for such a chain is up to decode_library_frame.
    EXPECT_EQ(resolve_reference(work.library, 3), -1);
    EXPECT_EQ(resolve_reference(work.library, 2), 1);
}
