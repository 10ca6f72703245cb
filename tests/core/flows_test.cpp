// The frame command flows: New, Add, Copy, Cut, Loop start, cycle ranges,
// and the listing line; every refusal leaves the library as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/encode.h"
#include "core/flows.h"
#include "core/libfile.h"
#include "core/listing.h"
#include "core/picture.h"
#include "core_util.h"

// Drives one Workspace through paired calls: an open call loads the picture and fills a
// FrameValues with offered settings, the test edits them as the dialog would, and the finish call
// applies them. Edits therefore have to come after the open call. Frame numbers passed to the
// flows start at 1, while frames and frame_data are indexed from 0, so frame 2 sits in slot 1.
class CoreFlows : public CoreTest {
protected:
    // A PCX picture whose palette has magenta at entry magenta (or none for -1).
    std::string picture(const std::string& name, int width, int height, const Bytes& pixels, int magenta = 15)
    {
        // The palette is the last 768 bytes of the file, 256 entries of 3 bytes, so entry 15
        // covers palette bytes 45 to 47. The sign test has to come before the cast: -1 turned into
        // a size_t would index far outside the buffer.
        Bytes file = make_pcx(width, height, pixels);
        size_t palette = file.size() - 768;
        if (magenta >= 0) {
            file[palette + 3 * static_cast<size_t>(magenta)] = 255;
            file[palette + 3 * static_cast<size_t>(magenta) + 1] = 0;
            file[palette + 3 * static_cast<size_t>(magenta) + 2] = 255;
        }
        std::string path = scratch.file(name);
        write_file(path, file);
        return path;
    }

    // Pixels 1..15 in a pattern, so the base is neither blank nor one run.
    static Bytes pattern(int width, int height, int seed = 0)
    {
        // Each step along a row adds 7 modulo 15, so neighbours always differ: the first row
        // starts 1, 8, 15, 7. The row number times 3 shifts each row further, and seed shifts the
        // whole picture, which gives a different picture of the same size.
        Bytes pixels(static_cast<size_t>(width * height));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] =
                static_cast<uint8_t>(1 + (i * 7 + i / static_cast<size_t>(width) * 3 + static_cast<size_t>(seed)) % 15);
        return pixels;
    }

    // Saved bytes of the library as it is now (compares whole states).
    Bytes snapshot() const
    {
        // Covers what serialize_library writes from work.library. A change confined to
        // work.settings or to the pending picture does not show up in this comparison.
        Bytes bytes;
        SavedLayout layout{};
        serialize_library(work.library, bytes, layout);
        return bytes;
    }

    // Makes a library of one frame at hot spot (5, 6). With the default picture it has 16 colours
    // and palette start 240, numbers that later tests rely on. It returns void because the ASSERT
    // macros need that, and a failed one leaves just this helper, not the calling test.
    void start_library(int width = 32, int height = 16, int method = 18)
    {
        FrameValues values{};
        ASSERT_TRUE(
            flow_new_open(work, picture("base.pcx", width, height, pattern(width, height)).c_str(), values).ok());
        values.disp_x = 5;
        values.disp_y = 6;
        values.method_choice = method;
        CoreResult result = flow_new_finish(work, values);
        ASSERT_TRUE(result.ok()) << result.code;
    }
};

// The entry number of the magenta colour gives the colour count, rounded up to an even number, and
// the palette start is 256 minus that count. Magenta at 17 means 17 colours, rounded to 18, so the
// start is 238. With no magenta entry the count is 240 and the start 16.
TEST_F(CoreFlows, NewCountsTheLibraryColors)
{
    struct ColorCase {
        int magenta, colors, palette_start;
    };
    for (ColorCase test : {ColorCase{15, 16, 240}, ColorCase{16, 16, 240}, ColorCase{17, 18, 238},
                           ColorCase{-1, 240, 16}, ColorCase{239, 240, 16}, ColorCase{240, 240, 16}}) {
        FrameValues values{};
        std::string path = picture("c.pcx", 8, 4, pattern(8, 4), test.magenta);
        ASSERT_TRUE(flow_new_open(work, path.c_str(), values).ok());
        EXPECT_EQ(values.palette_start, test.palette_start) << test.magenta;
        // The offered values go back unedited, so the start that finish stores in both the library
        // and the settings must be the one that open worked out.
        ASSERT_TRUE(flow_new_finish(work, values).ok());
        EXPECT_EQ(work.library.info.color_count, test.colors) << test.magenta;
        EXPECT_EQ(work.library.info.palette_start, test.palette_start);
        EXPECT_EQ(work.settings.palette_start, test.palette_start);
    }
}

TEST_F(CoreFlows, NewOffersTheRestOfThePictureAndStoresFrame1)
{
    // Left over from an earlier command: the window origin should be carried into the offer, while
    // the loop start of 9 is planted so that the reset to 1 further down proves something.
    work.settings.cut_x = 4;
    work.settings.cut_y = 2;
    work.library.loop_start = 9;
    FrameValues values{};
    ASSERT_TRUE(flow_new_open(work, picture("p.pcx", 40, 12, pattern(40, 12)).c_str(), values).ok());
    EXPECT_EQ(values.cut_x, 4);
    EXPECT_EQ(values.cut_y, 2);
    // The offered size is what remains to the right of and below the carried origin: 40 - 4 = 36
    // columns and 12 - 2 = 10 rows.
    EXPECT_EQ(values.cut_width, 36);
    EXPECT_EQ(values.cut_height, 10);
    EXPECT_EQ(values.disp_x, 0);
    EXPECT_EQ(values.disp_y, 0);
    EXPECT_EQ(values.method_choice, 18);
    EXPECT_EQ(work.settings.picture_width, 40);
    EXPECT_EQ(work.library.frame_count, 0);  // nothing changes before the dialog's values are in

    values.cut_width = 500;  // larger than the picture allows: reduced
    values.cut_height = 3;
    values.disp_x = 7;
    values.disp_y = 1;
    ASSERT_TRUE(flow_new_finish(work, values).ok());
    EXPECT_EQ(work.library.frame_count, 1);
    EXPECT_EQ(work.library.loop_start, 1);
    EXPECT_EQ(work.library.info.content_flags, 1);
    EXPECT_EQ(work.settings.base_width, 36);
    EXPECT_EQ(work.settings.base_height, 3);
    EXPECT_EQ(work.settings.base_x_disp, 7);
    EXPECT_EQ(work.settings.base_y_disp, 1);
    const FrameRecord& record = work.library.frames[0];
    // Widths are stored in groups of 4 columns, so 36 columns become 9.
    EXPECT_EQ(record.quad_width, 9);
    EXPECT_EQ(record.height, 3);
    EXPECT_EQ(record.x_disp, 7);
    EXPECT_EQ(record.y_disp, 1);
    EXPECT_EQ(record.method, METHOD_PLANAR);  // a busy pattern does not shrink
    // pixels offset by the palette start, exactly the window
    Bytes source = pattern(40, 12);
    // Row r, column c of the window is picture pixel (r + 2, c + 4) in rows of 40. The first one
    // is source[84], which is 10, stored as 250. The highest index, 15, lands on 255 and still
    // fits a byte.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 36; ++c)
            ASSERT_EQ(work.settings.base_pixels[static_cast<size_t>(r * 36 + c)],
                      source[static_cast<size_t>((r + 2) * 40 + c + 4)] + 240);
    Bytes decoded;
    ASSERT_EQ(decode_frame(record, work.library.frame_data[0], decoded), DECODE_OK);
    EXPECT_EQ(decoded, work.settings.base_pixels);
    EXPECT_EQ(work.library.working_palette[3].red, 3);
    EXPECT_EQ(work.library.library_colors[15].green, 0);  // the magenta entry is kept
}

// The picture is 16 x 8 with blank rows above and below a band, so it can be trimmed and it
// compresses well. Choice 18 ends as METHOD_PLANAR_RLE here, whereas the busy pattern of the
// previous test ended as METHOD_PLANAR under the same choice. Choice 23 gives a first frame the
// same result as 18.
TEST_F(CoreFlows, NewEncodesByMethodChoice)
{
    struct MethodCase {
        int choice;
        uint8_t method;
        bool independent;
    };
    for (MethodCase test : {MethodCase{21, METHOD_MAPPED, true}, MethodCase{16, METHOD_PLANAR, false},
                            MethodCase{18, METHOD_PLANAR_RLE, false}, MethodCase{23, METHOD_PLANAR_RLE, false}}) {
        Bytes pixels(16 * 8, 0);
        for (int i = 3 * 16; i < 6 * 16; ++i)
            pixels[static_cast<size_t>(i)] = 9;  // rows 3-5 one colour, the rest 0
        FrameValues values{};
        ASSERT_TRUE(flow_new_open(work, picture("m.pcx", 16, 8, pixels).c_str(), values).ok());
        // Stored pixels are the picture's index plus the palette start. A start of 0 keeps the
        // blank rows at value 0, which the mapped case needs in order to trim them; with 240 they
        // would be stored as 240.
        values.palette_start = 0;
        values.disp_y = 4;
        values.method_choice = test.choice;
        ASSERT_TRUE(flow_new_finish(work, values).ok());
        EXPECT_EQ(work.library.frames[0].method, test.method) << test.choice;
        EXPECT_EQ(work.settings.independent_frames, test.independent) << test.choice;
        // Mapped drops rows 0-2 and 6-7, leaving 3 of the 8 rows, and lowers y by the 3 rows
        // removed at the top: 4 - 3 = 1. The planar methods keep all 8 rows and y = 4.
        EXPECT_EQ(work.library.frames[0].height, test.method == METHOD_MAPPED ? 3 : 8) << test.choice;
        EXPECT_EQ(work.library.frames[0].y_disp, test.method == METHOD_MAPPED ? 1 : 4) << test.choice;
        // The base keeps the untrimmed height whichever method was used, because later frames are
        // compared with the full window.
        EXPECT_EQ(work.settings.base_height, 8);
    }
}

// One rule for New and Add, PNG and PCX: a window reaching past the right or
// bottom edge is clipped to the picture (its width then down to a multiple of
// 4); one starting outside, or empty, is refused; what is stored is exactly
// the picture's pixels of the clipped window.
TEST_F(CoreFlows, OneCutWindowRuleForBothFormatsAndBothFlows)
{
    // The width is deliberately not a multiple of 4, so clipping at the right edge and rounding
    // down are both exercised. A window at x = 20 has 10 columns left and keeps 8; one at x = 28
    // has 2 left, which rounds to 0 and is refused as too narrow.
    const int W = 30, H = 10;
    const Bytes source = pattern(W, H, 3);  // 1..15 everywhere: nothing trims against a blank base
    struct WindowCase {
        const char* name;
        int x, y, width, height;
        ResultCode code;              // RESULT_OK when accepted
        int kept_width, kept_height;  // the clipped window
    };
    // For accepted windows the last two numbers are the stored size. For RESULT_WINDOW_EMPTY they
    // are the size as typed, which the result must report back. For the other refusals they are
    // not read.
    const WindowCase cases[] = {
        {"inside, odd width", 2, 1, 15, 6, RESULT_OK, 12, 6},
        {"past the right edge", 20, 0, 16, 4, RESULT_OK, 8, 4},
        {"past the bottom", 0, 6, 8, 8, RESULT_OK, 8, 4},
        {"past both", 24, 8, 40, 40, RESULT_OK, 4, 2},
        {"starts right of the picture", W, 0, 8, 4, RESULT_WINDOW_OUTSIDE, 0, 0},
        {"starts below the picture", 0, H, 8, 4, RESULT_WINDOW_OUTSIDE, 0, 0},
        {"negative y", 0, -1, 8, 4, RESULT_WINDOW_OUTSIDE, 0, 0},
        {"zero height", 0, 0, 8, 0, RESULT_WINDOW_EMPTY, 8, 0},
        {"negative width", 0, 0, -8, 4, RESULT_WINDOW_EMPTY, -8, 4},
        {"narrower than 4 once clipped", 28, 0, 8, 4, RESULT_WINDOW_NARROW, 0, 0},
        {"narrower than 4 as typed", 0, 0, 3, 4, RESULT_WINDOW_NARROW, 0, 0},
    };
    // Runs the 11 windows through both formats and both flows, 44 combinations in all, which is
    // why each message carries the case name, the format and the flow.
    for (bool png : {true, false})
        for (bool adding : {false, true})
            for (const WindowCase& test : cases) {
                const std::string what = std::string(test.name) + (png ? " png" : " pcx") + (adding ? " add" : " new");
                // A fresh workspace for each combination keeps the slot numbers below valid and
                // stops the previous window from being carried over.
                work = Workspace{};
                // the base of Add is blank (index 16 lands on 0), so the frame is the window itself
                FrameValues values{};
                // With magenta at entry 16 there are 16 colours and the start is 240, so index 16
                // becomes 256, which wraps to 0 in a byte. The source pixels become 241 to 255
                // when added and so differ from this base everywhere; no edge can be trimmed away.
                ASSERT_TRUE(
                    flow_new_open(work, picture("base.pcx", 32, 16, Bytes(32 * 16, 16), 16).c_str(), values).ok());
                ASSERT_TRUE(flow_new_finish(work, values).ok());
                // an added PNG's colours are the library's, so its indexes stay
                std::vector<RgbTriple> png_colors;
                for (int i = 0; i < 16; ++i)
                    png_colors.push_back(
                        RgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
                if (png && adding) {
                    ASSERT_TRUE(flow_recolor(work, png_colors).ok());
                }
                // Taken after the recolouring, so that the setup's own change to the library is
                // not mistaken for an effect of a refused command.
                const Bytes before = snapshot();
                const std::string path = png ? scratch.file("cut.png") : scratch.file("cut.pcx");
                write_file(path, png ? make_png(W, H, 8, false, source, 16) : make_pcx(W, H, source));
                CoreResult opened =
                    adding ? flow_add_open(work, path.c_str(), values) : flow_new_open(work, path.c_str(), values);
                ASSERT_TRUE(opened.ok()) << what << ": " << opened.code;
                values.cut_x = test.x;
                values.cut_y = test.y;
                values.cut_width = test.width;
                values.cut_height = test.height;
                values.disp_x = 3;
                values.disp_y = 2;
                values.method_choice = adding ? METHOD_DELTA : METHOD_PLANAR;
                // Add uses the library's start, 240, while New uses the one just offered for this
                // picture, which may differ between PNG and PCX. It is noted here because the
                // expected pixels are built from it below.
                const int palette_start = adding ? 240 : values.palette_start;
                CoreResult result = adding ? flow_add_finish(work, values) : flow_new_finish(work, values);
                if (test.code != RESULT_OK) {
                    EXPECT_EQ(result.code, test.code) << what;
                    EXPECT_EQ(result.role, ROLE_PICTURE) << what;
                    // an empty window's result carries the size as typed
                    if (test.code == RESULT_WINDOW_EMPTY) {
                        // The result reports the width in value and the height in second_value.
                        EXPECT_EQ(std::pair(result.value, result.second_value),
                                  std::pair(test.kept_width, test.kept_height))
                            << what;
                    }
                    EXPECT_EQ(snapshot(), before) << what;
                    continue;
                }
                ASSERT_TRUE(result.ok()) << what << ": " << result.code;
                // New replaces the library, so its frame is in slot 0; Add appends after the base,
                // so its frame is in slot 1.
                const int slot = adding ? 1 : 0;
                const FrameRecord& record = work.library.frames[slot];
                EXPECT_EQ(frame_width(record), test.kept_width) << what;
                EXPECT_EQ(record.height, test.kept_height) << what;
                EXPECT_EQ(record.x_disp, 3) << what;
                EXPECT_EQ(record.y_disp, 2) << what;
                Bytes decoded, expected;
                ASSERT_EQ(decode_frame(record, work.library.frame_data[slot], decoded), DECODE_OK) << what;
                // The expected pixels come from loading the file again and reading the clipped
                // window directly, so the comparison does not depend on what the flow left in the
                // workspace.
                Picture original{};
                ASSERT_TRUE(load_picture(path.c_str(), original).ok());
                read_picture_window(original, test.x, test.y, test.kept_width, test.kept_height, palette_start,
                                    expected);
                EXPECT_EQ(decoded, expected) << what;
            }
    // a picture narrower than a group of 4 columns has no window at all
    FrameValues values{};
    // The offered width of 3 rounds down to 0. No edit of the window could help, so this gets its
    // own code instead of RESULT_WINDOW_NARROW, with the picture's width as the value.
    ASSERT_TRUE(flow_new_open(work, picture("thin.pcx", 3, 8, pattern(3, 8)).c_str(), values).ok());
    const CoreResult narrow = flow_new_finish(work, values);
    EXPECT_EQ(narrow.code, RESULT_PICTURE_NARROW);
    EXPECT_EQ(narrow.value, 3);
}

// New offers the window carried over from an earlier command only when it
// starts inside the new picture.
TEST_F(CoreFlows, NewOffersTheCarriedWindowOnlyInsideThePicture)
{
    struct OfferCase {
        int carried_x, carried_y, offered_x, offered_y;
    };
    // The picture is 40 x 12. If either coordinate is outside, both fall back to 0, so (4, 12) is
    // offered as (0, 0). The pair (36, 11) is the last corner that still leaves a full group of 4
    // columns, and (40, 0) is one past the right edge.
    for (OfferCase test : {OfferCase{4, 2, 4, 2}, OfferCase{100, 2, 0, 0}, OfferCase{4, 12, 0, 0},
                           OfferCase{36, 11, 36, 11}, OfferCase{40, 0, 0, 0}}) {
        work.settings.cut_x = static_cast<int16_t>(test.carried_x);
        work.settings.cut_y = static_cast<int16_t>(test.carried_y);
        FrameValues values{};
        ASSERT_TRUE(flow_new_open(work, picture("p.pcx", 40, 12, pattern(40, 12)).c_str(), values).ok());
        EXPECT_EQ(values.cut_x, test.offered_x) << test.carried_x << "," << test.carried_y;
        EXPECT_EQ(values.cut_y, test.offered_y) << test.carried_x << "," << test.carried_y;
        EXPECT_EQ(values.cut_width, 40 - test.offered_x);
        EXPECT_EQ(values.cut_height, 12 - test.offered_y);
        // The offer has to be usable as it stands, including the smallest one here, 4 x 1 at (36,
        // 11).
        ASSERT_TRUE(flow_new_finish(work, values).ok());
    }
}

// Magenta at entry 0 leaves the index rule no colour: the picture is read by
// its colours instead, so no library of 0 colours is made; one that shows no
// colour at all is refused.
TEST_F(CoreFlows, MagentaAtEntry0IsReadByItsColours)
{
    // Uses indexes 1 to 9 and leaves out 0, the magenta entry, so nine colours are found and none
    // of the pixels is magenta.
    Bytes base(16 * 4);
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = static_cast<uint8_t>(1 + i % 9);
    FrameValues values{};
    ASSERT_TRUE(flow_new_open(work, picture("m0.pcx", 16, 4, base, 0).c_str(), values).ok());
    EXPECT_TRUE(work.pending.picture.read_by_colors);
    EXPECT_EQ(work.pending.picture.first_clear_entry, 0);
    // 9 colours in the order they first appear (1..9), rounded up to 10
    EXPECT_EQ(values.palette_start, 246);
    ASSERT_TRUE(flow_new_finish(work, values).ok());
    EXPECT_EQ(work.library.info.color_count, 10);
    EXPECT_EQ(work.changes.pixels(), 0);
    // Colour k is the picture's palette entry k + 1, because the entries are renumbered from 0 in
    // order of appearance. Entry 1 is thus library colour 0, with red 1, green 0 and blue 254.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(
            work.library.library_colors[k],
            (RgbTriple{static_cast<uint8_t>(k + 1), static_cast<uint8_t>((k + 1) / 2), static_cast<uint8_t>(254 - k)}))
            << k;
    // The renumbering shows in the pixels too: index 1 is stored as 246 and index 9 as 254.
    for (size_t i = 0; i < base.size(); ++i)
        ASSERT_EQ(work.settings.base_pixels[i], 246 + base[i] - 1) << i;

    // every pixel magenta: no colour at all, nothing changed
    const Bytes before = snapshot();
    // The refusal comes from the open call, before any finish, so the library made above has to
    // survive unchanged.
    EXPECT_EQ(flow_new_open(work, picture("all.pcx", 16, 4, Bytes(64, 0), 0).c_str(), values).code,
              RESULT_NO_PICTURE_COLORS);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CoreFlows, HotSpotsThatTrimmingCouldPushPastSixteenBitsAreRefused)
{
    // 32 x 16 windows; an added picture that differs from the base only in the
    // last four pixels of its last row is trimmed by 28 columns and 15 rows,
    // which lowers its hot spot by as much
    Bytes changed = pattern(32, 16);
    // Choosing 2 where the pattern has 1, and 1 elsewhere, guarantees that all four pixels really
    // differ. Column 28 is a multiple of 4, so the left trim is exactly 28.
    for (int c = 28; c < 32; ++c)
        changed[static_cast<size_t>(15 * 32 + c)] = changed[static_cast<size_t>(15 * 32 + c)] == 1 ? 2 : 1;
    struct HotSpotCase {
        const char* name;
        bool add;  // Add over a base at the same hot spot, else New (mapped)
        int disp_x, disp_y;
        ResultCode code;
    };
    const int low = INT16_MIN;
    // The limit uses the whole window size, not the actual trim. Adding at low + 31 is refused
    // although a trim of 28 would still fit, and New at low + 15 is refused although the pattern
    // has no blank rows. Room for all 32 columns and 16 rows is accepted.
    const HotSpotCase cases[] = {
        {"new, lowest y", false, 0, low, RESULT_BAD_VALUE},
        {"new, blank rows could lower y too far", false, 0, low + 15, RESULT_BAD_VALUE},
        {"new, room for every row", false, low + 32, low + 16, RESULT_OK},
        {"add, lowest x", true, low, 0, RESULT_BAD_VALUE},
        {"add, lowest y", true, 0, low, RESULT_BAD_VALUE},
        {"add, x without room for the trim", true, low + 31, 0, RESULT_BAD_VALUE},
        {"add, room for the trim", true, low + 32, low + 16, RESULT_OK},
    };
    for (const HotSpotCase& test : cases) {
        work = Workspace{};
        FrameValues values{};
        if (test.add) {
            ASSERT_TRUE(flow_new_open(work, picture("base.pcx", 32, 16, pattern(32, 16)).c_str(), values).ok());
            // The base must itself be accepted, so its hot spot is raised to the lowest permitted
            // one where the case asks for less. The case's own value is then tried on the added
            // frame.
            values.disp_x = std::max(test.disp_x, low + 32);
            values.disp_y = std::max(test.disp_y, low + 16);
            ASSERT_TRUE(flow_new_finish(work, values).ok()) << test.name;
        }
        const Bytes before = snapshot();
        std::string path = picture("h.pcx", 32, 16, test.add ? changed : pattern(32, 16));
        ASSERT_TRUE(
            (test.add ? flow_add_open(work, path.c_str(), values) : flow_new_open(work, path.c_str(), values)).ok());
        values.disp_x = test.disp_x;
        values.disp_y = test.disp_y;
        // Mapped is the method that trims blank rows from a first frame, so it is the one for
        // which New has to keep room. Add keeps the method it was offered.
        if (!test.add)
            values.method_choice = METHOD_MAPPED;
        CoreResult result = test.add ? flow_add_finish(work, values) : flow_new_finish(work, values);
        EXPECT_EQ(result.code, test.code) << test.name;
        if (test.code != RESULT_OK) {
            EXPECT_EQ(snapshot(), before) << test.name;
            continue;
        }
        // the stored hot spot is the one asked for, lowered by what was trimmed
        const FrameRecord& record = work.library.frames[work.library.frame_count - 1];
        // For the accepted Add case x ends at low + 32 - 28 = low + 4 and y at low + 16 - 15 = low
        // + 1, both still within 16 bits. The New picture has nothing to trim and keeps its hot
        // spot.
        EXPECT_EQ(record.x_disp, test.add ? test.disp_x - 28 : test.disp_x) << test.name;
        EXPECT_EQ(record.y_disp, test.add ? test.disp_y - 15 : test.disp_y) << test.name;
    }
}

TEST_F(CoreFlows, WideFramesAndPaletteStartRefused)
{
    FrameValues values{};
    // A width of 1030 rounds down to 1028, or 257 groups of 4, above the 255 groups checked below.
    ASSERT_TRUE(flow_new_open(work, picture("wide.pcx", 1030, 2, Bytes(2060, 3)).c_str(), values).ok());
    CoreResult result = flow_new_finish(work, values);
    EXPECT_EQ(result.code, RESULT_FRAME_TOO_WIDE);
    EXPECT_EQ(work.library.frame_count, 0);

    // The picture from the open call is still pending after the refusal, so finish can be tried
    // again with corrected values and no second open.
    values.cut_width = 1020;  // the widest frame that can be stored
    ASSERT_TRUE(flow_new_finish(work, values).ok());
    EXPECT_EQ(work.library.frames[0].quad_width, 255);
    EXPECT_EQ(listing_line(work.library, 0), "1 w255 h  2 x 0 y 0 m18");

    ASSERT_TRUE(flow_new_open(work, picture("p.pcx", 8, 2, pattern(8, 2)).c_str(), values).ok());
    values.palette_start = 241;  // 16 colours from 241 pass 255
    result = flow_new_finish(work, values);
    EXPECT_EQ(result.code, RESULT_BAD_PALETTE_START);
    // The value is the colour count, 16. Starting at 241 the last colour would be number 256, one
    // too many.
    EXPECT_EQ(result.value, 16);
    // The refused New leaves the earlier library in place: frame 1 is still the wide one.
    EXPECT_EQ(work.library.frames[0].quad_width, 255);
}

TEST_F(CoreFlows, AddOffersTheBaseAndEncodesAgainstIt)
{
    // Each Add below is compared with what is already stored, so the order of the steps matters:
    // the frame numbers and references expected later depend on it.
    start_library(32, 16);
    FrameValues values{};
    std::string same = picture("same.pcx", 32, 16, pattern(32, 16));
    ASSERT_TRUE(flow_add_open(work, same.c_str(), values).ok());
    EXPECT_EQ(values.cut_width, 32);
    EXPECT_EQ(values.cut_height, 16);
    EXPECT_EQ(values.disp_x, 5);
    EXPECT_EQ(values.disp_y, 6);
    EXPECT_EQ(values.palette_start, 240);
    EXPECT_EQ(values.method_choice, 23);
    values.palette_start = 3;  // read-only when adding: not taken
    ASSERT_TRUE(flow_add_finish(work, values).ok());
    ASSERT_EQ(work.library.frame_count, 2);
    // An identical picture is stored as a reference to frame 1 and not as pixels. That also shows
    // the typed palette start of 3 was ignored, since with it the pixels would not have matched.
    EXPECT_EQ(work.library.frames[1].method, METHOD_REFERENCE);
    EXPECT_EQ(work.library.frame_data[1], (Bytes{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(listing_line(work.library, 1), "2 uses 1     ");

    // two pixels of one row changed far apart: a delta frame trimmed to columns 8-31
    Bytes changed = pattern(32, 16);
    // The pattern has 12 and 9 at these two places, so both values are real changes. Stored with
    // the start of 240 they become 0xFE and 0xFD, the two pixel values in the frame data checked
    // below.
    changed[4 * 32 + 9] = 0x0E;
    changed[4 * 32 + 30] = 0x0D;
    ASSERT_TRUE(flow_add_open(work, picture("changed.pcx", 32, 16, changed).c_str(), values).ok());
    ASSERT_TRUE(flow_add_finish(work, values).ok());
    const FrameRecord& record = work.library.frames[2];
    // The left edge goes down from column 9 to 8 and the right edge up from 30 to 31, to whole
    // groups of 4: 24 columns, or 6 groups. The hot spot drops by the 8 columns and 4 rows
    // trimmed.
    EXPECT_EQ(record.quad_width, 6);
    EXPECT_EQ(record.height, 1);
    EXPECT_EQ(record.x_disp, 5 - 8);
    EXPECT_EQ(record.y_disp, 6 - 4);
    EXPECT_EQ(record.method, METHOD_DELTA);
    EXPECT_EQ(work.library.frame_data[2], (Bytes{0, 1, 0xFE, 0, 251, 1, 0xFD, 0, 0}));

    // the same picture again: a reference to frame 3
    ASSERT_TRUE(flow_add_finish(work, values).ok());
    EXPECT_EQ(work.library.frames[3].method, METHOD_REFERENCE);
    // A reference holds the frame number plus 256, so 259 means frame 3. The search for an equal
    // picture therefore covers added frames as well as the base.
    EXPECT_EQ(read_reference(work.library.frame_data[3]).ref_frame, 259);

    // method 21: mapped, record completed
    values.method_choice = 21;
    // The same pending picture is stored a third time, but the mapped choice bypasses both the
    // reference and the trimming against the base: 8 groups by 16 rows at the original hot spot.
    ASSERT_TRUE(flow_add_finish(work, values).ok());
    EXPECT_EQ(work.library.frames[4].method, METHOD_MAPPED);
    EXPECT_EQ(work.library.frames[4].quad_width, 8);
    EXPECT_EQ(work.library.frames[4].height, 16);
    EXPECT_EQ(work.library.frames[4].x_disp, 5);
    EXPECT_EQ(work.library.frame_count, 5);
}

TEST_F(CoreFlows, AddAfterReuseUsesDecodedFrame1)
{
    start_library(16, 8);
    const Bytes base = work.settings.base_pixels;
    std::string path = scratch.file("lib.tlb");
    ASSERT_TRUE(flow_save_library(work, path.c_str()).ok());
    // Clearing the workspace removes the base pixels and settings, so what follows can come only
    // from the saved file. Add needs base_pixels to compare against, and reuse has to rebuild them
    // from frame 1.
    work = Workspace{};
    ASSERT_TRUE(flow_reuse_library(work, path.c_str()).ok());
    EXPECT_EQ(work.settings.base_pixels, base);
    FrameValues values{};
    ASSERT_TRUE(flow_add_open(work, picture("same.pcx", 16, 8, pattern(16, 8)).c_str(), values).ok());
    EXPECT_EQ(values.cut_width, 16);
    EXPECT_EQ(values.cut_height, 8);
    EXPECT_EQ(values.disp_x, 5);
    ASSERT_TRUE(flow_add_finish(work, values).ok());
    // A reference is possible only if the rebuilt base, its hot spot and the palette start agree
    // with the original ones.
    EXPECT_EQ(work.library.frames[1].method, METHOD_REFERENCE);
}

TEST_F(CoreFlows, CopyCutAndLoopStart)
{
    start_library(16, 8);
    work.settings.base_x_disp = 5;
    work.settings.base_y_disp = 6;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(flow_copy_frame(work, 1).ok());
    EXPECT_EQ(work.library.frame_count, 3);
    // Copying a reference copies its target, so references do not form chains: frame 4 names frame
    // 1, not frame 2.
    ASSERT_TRUE(flow_copy_frame(work, 2).ok());  // frame 2 is itself a reference to frame 1
    EXPECT_EQ(work.library.frame_data[3], (Bytes{1, 1, 6, 0, 5, 0}));
    EXPECT_EQ(work.library.frames[3].method, METHOD_REFERENCE);
    // Combining the three fields with OR checks in one line that all of them are 0; a reference
    // frame has no size or position of its own.
    EXPECT_EQ(work.library.frames[3].height | work.library.frames[3].quad_width | work.library.frames[3].x_disp, 0);
    EXPECT_EQ(listing_line(work.library, 3), "4 uses 1     ");

    const Bytes before = snapshot();
    // There are four frames, so 5 is the first number past the end. The refused number is handed
    // back in the result.
    for (int number : {0, 5, -1}) {
        CoreResult result = flow_copy_frame(work, number);
        EXPECT_EQ(result.code, RESULT_DECLINED) << number;
        EXPECT_EQ(result.value, number);
    }
    EXPECT_EQ(snapshot(), before);

    ASSERT_TRUE(flow_loop_start(work, 3).ok());
    EXPECT_EQ(work.library.loop_start, 3);
    EXPECT_EQ(flow_loop_start(work, 0).code, RESULT_DECLINED);
    EXPECT_EQ(work.library.loop_start, 3);

    // Cut removes the last frame and also clears its slot, both data and method, so no stale frame
    // is left beyond frame_count.
    ASSERT_TRUE(flow_cut_frame(work).ok());
    EXPECT_EQ(work.library.frame_count, 3);
    EXPECT_TRUE(work.library.frame_data[3].empty());
    EXPECT_EQ(work.library.frames[3].method, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(flow_cut_frame(work).ok());
    EXPECT_EQ(work.library.frame_count, 0);
    EXPECT_EQ(flow_cut_frame(work).code, RESULT_NO_FRAMES);
    FrameValues values{};
    // With the last frame gone there is no base to compare with, so Add is refused at the open
    // call.
    EXPECT_EQ(flow_add_open(work, picture("x.pcx", 8, 2, pattern(8, 2)).c_str(), values).code, RESULT_NO_LIBRARY);
}

TEST_F(CoreFlows, AFullLibraryRefusesAddAndCopy)
{
    start_library(16, 8);
    // Copies are a cheap way to fill the library, as each is a short reference and not another set
    // of pixels.
    while (work.library.frame_count < MAX_FRAMES)
        ASSERT_TRUE(flow_copy_frame(work, 1).ok());
    const Bytes before = snapshot();
    CoreResult result = flow_copy_frame(work, 1);
    EXPECT_EQ(result.code, RESULT_LIBRARY_FULL);
    EXPECT_EQ(result.role, ROLE_LIBRARY);
    FrameValues values{};
    EXPECT_EQ(flow_add_open(work, picture("x.pcx", 16, 8, pattern(16, 8, 3)).c_str(), values).code,
              RESULT_LIBRARY_FULL);
    // Finish makes its own check for a full library and does not count on the open call having
    // been accepted.
    EXPECT_EQ(flow_add_finish(work, values).code, RESULT_LIBRARY_FULL);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(work.library.frame_count, MAX_FRAMES);
}

// A range needs a nonzero length and must lie between the palette start and 255. Its last colour
// is first + length - 1: 250 with length 6 ends at 255 and passes, with length 7 it ends at 256
// and fails. There are 12 ranges, so index 11 is the last and 12 is refused.
TEST_F(CoreFlows, CycleRanges)
{
    start_library(16, 8);  // palette start 240
    struct RangeCase {
        const char* name;
        int index;
        CycleRange range;
        ResultCode code;
    };
    const RangeCase cases[] = {
        {"inside", 2, {0, 3, 240, 4}, RESULT_OK},
        {"up to 255", 11, {1, 255, 250, 6}, RESULT_OK},
        {"past 255", 0, {0, 3, 250, 7}, RESULT_RANGE_OUTSIDE},
        {"below the palette start", 0, {0, 3, 239, 2}, RESULT_RANGE_OUTSIDE},
        {"length 0", 0, {0, 3, 244, 0}, RESULT_RANGE_OUTSIDE},
        {"period 0", 0, {0, 0, 244, 2}, RESULT_BAD_PERIOD},
        {"no such letter", 12, {0, 3, 244, 2}, RESULT_NO_SUCH_RANGE},
    };
    for (const RangeCase& test : cases) {
        // A copy of all the ranges, not just the one addressed, so that a refused call which
        // altered a different range would also be caught. It is retaken for each case because the
        // accepted ones do change the library.
        auto ranges = work.library.cycle_ranges;
        CoreResult result = flow_set_cycle_range(work, test.index, test.range);
        EXPECT_EQ(result.code, test.code) << test.name;
        // The index may be used for reading only when the call was accepted; one of the refused
        // cases has index 12, outside the array.
        if (test.code == RESULT_OK) {
            EXPECT_EQ(work.library.cycle_ranges[test.index].first_color, test.range.first_color);
        } else {
            EXPECT_EQ(result.role, ROLE_LIBRARY) << test.name;
            EXPECT_EQ(0, std::memcmp(ranges.data(), work.library.cycle_ranges.data(), sizeof ranges)) << test.name;
        }
    }
    // Switching a range off sets its period to 0 and keeps its colours, so the first colour of 240
    // set above remains.
    ASSERT_TRUE(flow_cycle_range_off(work, 2).ok());
    EXPECT_EQ(work.library.cycle_ranges[2].period, 0);
    EXPECT_EQ(work.library.cycle_ranges[2].first_color, 240);
    // The plain validity check accepts a period of 0, the mark of a range that is off, whereas
    // flow_set_cycle_range refuses it. Colour 255 with length 1 just fits; with length 2 it runs
    // past the end whatever the palette start.
    EXPECT_TRUE(cycle_range_valid(CycleRange{0, 0, 255, 1}, 255));
    EXPECT_FALSE(cycle_range_valid(CycleRange{0, 1, 255, 2}, 0));
}

TEST(CoreListing, LineFormats)
{
    Workspace work;
    // The count is set by hand because the records are stored directly, without the flows. It also
    // makes index 2 the first one past the end, for which the listing returns an empty string.
    work.library.frame_count = 2;
    store_frame(work.library, 0, EncodedFrame{FrameRecord{123, -4, 30, 8, METHOD_DELTA}, {}});
    // A reference is listed by the frame it names, here number 2, its own, since the line is only
    // formatted and the target is not looked up.
    store_frame(work.library, 1, EncodedFrame{FrameRecord{0, 0, 0, 0, METHOD_REFERENCE}, {2, 1, 0, 0, 0, 0}});
    EXPECT_EQ(listing_line(work.library, 0), "1 w 8 h123 x30 y-4 m23");
    EXPECT_EQ(listing_line(work.library, 1), "2 uses 2     ");
    EXPECT_EQ(listing_line(work.library, 2), "");
    work = Workspace{};
}

TEST_F(CoreFlows, CopyOfAStoredFrameRefersToIt)
{
    start_library(32, 16);
    // Makes two delta frames of the same shape that differ only in pixel values. The second is not
    // equal to the first, so it is stored as a delta and not as a reference.
    for (uint8_t value : {0x0E, 0x0D}) {
        Bytes changed = pattern(32, 16);
        changed[4 * 32 + 9] = value;
        changed[4 * 32 + 30] = value;
        FrameValues values{};
        ASSERT_TRUE(flow_add_open(work, picture("c.pcx", 32, 16, changed).c_str(), values).ok());
        ASSERT_TRUE(flow_add_finish(work, values).ok());
    }
    ASSERT_EQ(work.library.frame_count, 3);
    ASSERT_EQ(work.library.frames[1].method, METHOD_DELTA);
    ASSERT_TRUE(flow_copy_frame(work, 2).ok());
    // Frame 2 is a delta with its own data, so the copy names it directly. The 6 and 5 are the
    // base's hot spot, y before x, and not frame 2's own, which trimming lowered to y = 2 and x =
    // -3.
    EXPECT_EQ(work.library.frame_data[3], (Bytes{2, 1, 6, 0, 5, 0}));
    EXPECT_EQ(listing_line(work.library, 3), "4 uses 2     ");
    Bytes pixels;
    FrameRecord shown{};
    decode_library_frame(work.library, 3, pixels, shown);
    // Decoding follows the reference: shown receives the size of frame 2, 6 groups, although the
    // record of frame 4 itself holds 0.
    EXPECT_EQ(shown.quad_width, work.library.frames[1].quad_width);
    EXPECT_FALSE(pixels.empty());
}
