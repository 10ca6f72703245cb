// Pictures read as the artist saved them, and added frames that show their
// pictures exactly when drawn as the format says.
#include "tests/core/core_util.h"

#include "core/encode.h"
#include "core/libfile.h"

// Builds small palette PNGs and pixel blocks in code, passes them through opening, encoding and
// checking, and compares what comes out with the colours that went in. The static helpers make the
// input: an indexed PNG, a list of distinct colours, and a disc inside a ring. PNG input goes
// through a scratch file, then flow_new_open and flow_new_finish in that order, which share the
// fixture's work and one FrameValues. The added-frame test needs no file: it stores frame 0 in a
// TileLibrary before encoding frame 1 against it. The last test serializes a library and gives the
// bytes to the fault finder.
class CoreFaithful : public CoreTest {
protected:
    // A palette PNG with the given colours and, when alpha is not empty, a tRNS chunk.
    static Bytes palette_png(int width, int height, const Bytes& pixels, const std::vector<RgbTriple>& colors,
                             const Bytes& alpha = {})
    {
        Bytes out;
        png_structp png = png_writer_into(out);
        png_infop info = png_create_info_struct(png);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> palette;
        for (const RgbTriple& color : colors)
            palette.push_back(png_color{color.red, color.green, color.blue});
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        // The tRNS chunk may be shorter than the palette; entries past its end are opaque. It has
        // to be set before png_write_info, which writes the chunks that precede the image data.
        if (!alpha.empty())
            png_set_tRNS(png, info, const_cast<uint8_t*>(alpha.data()), static_cast<int>(alpha.size()), nullptr);
        png_write_info(png, info);
        // One byte per pixel and no padding, so row y starts at y * width.
        for (int y = 0; y < height; ++y)
            png_write_row(png, pixels.data() + static_cast<size_t>(y * width));
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }

    // n distinct colours, none magenta.
    static std::vector<RgbTriple> colors(int n)
    {
        std::vector<RgbTriple> list;
        // The casts wrap modulo 256, so up to 256 entries stay distinct: entry 250 gets red 4 and
        // green 206. Blue is 7 throughout.
        for (int i = 0; i < n; ++i)
            list.push_back(RgbTriple{static_cast<uint8_t>(10 + i), static_cast<uint8_t>(200 - i), 7});
        return list;
    }

    // A filled circle of colour index `inner` in a ring of `outer` on 0, centre (cx, cy).
    static Bytes sprite(int size, int cx, int cy, int radius, uint8_t outer, uint8_t inner)
    {
        Bytes pixels(static_cast<size_t>(size * size), 0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Squared distances avoid a root. d * 4 <= radius * radius means within half the
                // radius: with radius 22, `inner` reaches to distance 11 and `outer` from there to
                // 22.
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d <= radius * radius)
                    pixels[static_cast<size_t>(y * size + x)] = d * 4 <= radius * radius ? inner : outer;
            }
        return pixels;
    }
};

TEST_F(CoreFaithful, PaletteRulesKeepIndexesOnlyWhereTheyShowThePicture)
{
    const RgbTriple magenta = MAGENTA;
    auto with = [](std::vector<RgbTriple> list, int at, RgbTriple color) {
        // The list came in by value, so only this copy changes.
        list[static_cast<size_t>(at)] = color;
        return list;
    };
    struct RuleCase {
        const char* name;
        std::vector<RgbTriple> palette;
        Bytes alpha;  // tRNS
        Bytes used;   // the indexes the 8 x 2 picture uses, in turn
        bool by_colors;
        int color_count;
    };
    // A picture kept by index counts palette entries, used or not: 256 entries give 240 though
    // three are used. One read by colours counts what it shows: with magenta at 0, the three
    // colours 1, 2 and 3 give a count of 4, while entries 0 and 250 give 2.
    const RuleCase cases[] = {
        {"magenta at 0", with(colors(6), 0, magenta), {}, {0, 1, 2, 3}, true, 4},
        {"magenta at the end", with(colors(5), 4, magenta), {}, {0, 1, 2, 3, 4}, false, 4},
        {"no magenta, short palette", colors(5), {}, {0, 1, 2, 3, 4}, false, 5},
        {"no magenta, 256 entries", colors(256), {}, {0, 1, 7}, false, 240},
        {"transparent entry 2 (tRNS)", colors(8), {255, 255, 0}, {0, 1, 2}, false, 2},
        {"transparent entry 3, odd, used", colors(8), {255, 255, 255, 0}, {0, 1, 2, 3}, true, 4},
        {"pixels past the first magenta", with(colors(8), 2, magenta), {}, {0, 1, 2, 5}, true, 4},
        {"magenta at 15 stays a colour", with(colors(32), 15, magenta), {}, {0, 3, 15}, false, 16},
        {"after magenta at 15, entry 16 lands on 0", with(colors(32), 15, magenta), {}, {0, 3, 16}, false, 16},
        {"entries past 240", colors(256), {}, {0, 250}, true, 2},
    };
    for (const RuleCase& test : cases) {
        Bytes pixels(16);
        // Cycling through the list puts every listed index into the picture, since no list is
        // longer than the 16 pixels.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = test.used[i % test.used.size()];
        const std::string path = scratch.file("rule.png");
        write_file(path, palette_png(8, 2, pixels, test.palette, test.alpha));
        FrameValues values{};
        ASSERT_TRUE(flow_new_open(work, path.c_str(), values).ok()) << test.name;
        EXPECT_EQ(work.pending.picture.read_by_colors, test.by_colors) << test.name;
        EXPECT_EQ(work.pending.color_count, test.color_count) << test.name;
        EXPECT_EQ(values.palette_start, 256 - test.color_count) << test.name;
        ASSERT_TRUE(flow_new_finish(work, values).ok()) << test.name;
        EXPECT_EQ(work.changes.pixels(), 0) << test.name;
        // every pixel shows its colour, or 0 where the picture is transparent
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The size test comes first in odd_magenta because the shorter palettes have no entry
            // 15. With 16 colours the palette starts at 240, so entry 15 lands on 255 and entry 16
            // on 256, which wraps to 0.
            const uint8_t entry = pixels[i];
            // magenta at an odd entry is a colour; the entry after it, the count, is transparent
            const bool odd_magenta = test.palette.size() == 32 && test.palette[15] == magenta;
            // Alpha below 128 counts as transparent. An entry past the end of the alpha list has
            // no value to look up and counts as opaque.
            const bool clear = (entry < test.alpha.size() && test.alpha[entry] < 128) ||
                               (test.palette[entry] == magenta && !odd_magenta) || (odd_magenta && entry == 16);
            const uint8_t shown = work.settings.base_pixels[i];
            if (clear) {
                EXPECT_EQ(shown, 0) << test.name << " at " << i;
            } else {
                // This must stop the test on failure, because the next check subtracts
                // palette_start to get an index, which would be negative. Colours are compared
                // instead of indexes, as reading by colours may renumber the entries.
                ASSERT_GE(shown, work.library.info.palette_start) << test.name << " at " << i;
                EXPECT_EQ(work.library.library_colors[shown - work.library.info.palette_start], test.palette[entry])
                    << test.name << " at " << i;
            }
        }
    }
}

TEST_F(CoreFaithful, APictureOfMoreColoursThanFitKeepsItsIndexesAndSaysWhatTheyLose)
{
    // 256 colours, every one used: more than a library takes, read by index (240 colours)
    Bytes pixels(16 * 16);
    // Each index occurs exactly once, so a count of changed pixels is also a count of lost
    // entries: 256 - 240 = 16.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i);
    const std::string path = scratch.file("all.png");
    write_file(path, palette_png(16, 16, pixels, colors(256)));
    FrameValues values{};
    ASSERT_TRUE(flow_new_open(work, path.c_str(), values).ok());
    EXPECT_FALSE(work.pending.picture.read_by_colors);
    EXPECT_EQ(values.palette_start, 16);
    ASSERT_TRUE(flow_new_finish(work, values).ok());
    EXPECT_EQ(work.changes.outside, 16);  // entries 240 to 255
    EXPECT_EQ(work.changes.pixels(), 16);
    // method 21 loses colour 0 and transparency as well
    values.method_choice = METHOD_MAPPED;
    ASSERT_TRUE(flow_new_open(work, path.c_str(), values).ok());
    // Set again because flow_new_open writes into values, and the finish must get this method
    // whatever the open left there.
    values.method_choice = METHOD_MAPPED;
    ASSERT_TRUE(flow_new_finish(work, values).ok());
    EXPECT_EQ(work.changes.outside, 16);
    EXPECT_EQ(work.changes.mapped, 1);  // entry 0, at hardware colour 16 = the palette start
}

// Frames added over a ring: shrinking, moving, changing only colours, gone,
// unchanged. Each drawn as the format says shows exactly its picture, and a
// delta frame is stored only where it can.
TEST_F(CoreFaithful, AddedFramesShowTheirPictures)
{
    const int size = 48;
    const Bytes base = sprite(size, 24, 24, 22, 200, 210);
    struct AddedCase {
        const char* name;
        Bytes pixels;
        bool delta_allowed;  // no 0 over the base's colours
    };
    Bytes recoloured = base;
    // Only the inner disc changes value. The outline stays the same, so no pixel turns to 0 over a
    // base colour.
    for (uint8_t& pixel : recoloured)
        if (pixel == 210)
            pixel = 220;
    // The moved disc starts at x = 14 while the base ring starts at x = 2, so the picture has 0
    // where the base shows colour, as it does when the ring shrinks or goes.
    const AddedCase cases[] = {
        {"shrinking", sprite(size, 24, 24, 12, 200, 210), false},
        {"moving", sprite(size, 30, 20, 16, 200, 210), false},
        {"recoloured", recoloured, true},
        {"gone", Bytes(base.size(), 0), false},
        {"unchanged", base, true},
    };
    for (const AddedCase& test : cases) {
        TileLibrary lib{};
        FrameSettings settings{};
        settings.base_pixels = base;
        settings.base_width = size;
        settings.base_height = size;
        EncodedFrame first{};
        encode_planar_rle(base, size, size, first);
        // The record is completed before the move, which gives the frame's contents away.
        complete_record(first, CutFrame{base, size, size, 0, 0});
        store_frame(lib, 0, std::move(first));
        lib.frame_count = 1;
        CutFrame frame{test.pixels, size, size, 0, 0};
        EncodedFrame out{};
        EncodeScratch scratch;
        // METHOD_DELTA is a request; out.record.method tells what was chosen. Where delta is
        // allowed the test leaves the choice open and checks only the picture shown.
        encode_added_frame(frame, METHOD_DELTA, settings, lib, 1, out, scratch);
        if (!test.delta_allowed) {
            EXPECT_NE(out.record.method, METHOD_DELTA) << test.name;
        }
        store_frame(lib, 1, std::move(out));
        lib.frame_count = 2;
        EXPECT_EQ(shown_in_box(lib, 1, size, size, 0, 0), test.pixels) << test.name;
    }
}

TEST_F(CoreFaithful, CheckNamesFramesOutsideTheColoursAndALibraryWithoutColours)
{
    // a hand-made library: 16 colours from 240, frame 2 using hardware colours 5 and 17
    FrameValues values{};
    ASSERT_TRUE(flow_new_open(work, scratch.file("none.png").c_str(), values).code == RESULT_OPEN_FAILED);
    Bytes pixels(16, 3);
    write_file(scratch.file("base.png"), palette_png(8, 2, pixels, colors(16)));
    ASSERT_TRUE(flow_new_open(work, scratch.file("base.png").c_str(), values).ok());
    ASSERT_TRUE(flow_new_finish(work, values).ok());
    EncodedFrame outside{};
    // Sixteen colours occupy 240 to 255, so 242 is inside, while the 5 and the 17 set below are
    // the two pixels to be reported.
    Bytes stray(16, 242);
    stray[3] = 5;
    stray[9] = 17;
    encode_planar(stray, 8, 2, outside);
    complete_record(outside, CutFrame{stray, 8, 2, 0, 0});
    // Stored at index 1 but reported as frame 2: faults number frames from 1, and 0 stands for the
    // library itself.
    store_frame(work.library, 1, std::move(outside));
    work.library.frame_count = 2;
    std::vector<uint8_t> file;
    SavedLayout layout{};
    serialize_library(work.library, file, layout);
    std::vector<LibraryFault> faults;
    find_library_faults(file, faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].frame, 2);
    EXPECT_FALSE(faults[0].fatal);
    EXPECT_EQ(faults[0].text, "frame 2: 2 pixels use colours outside the library's colours");

    // no colours at all: the library and each frame with pixels
    work.library.info.color_count = 0;
    // With no colours, all 16 pixels of each frame fall outside, including those at 242 that
    // passed before.
    serialize_library(work.library, file, layout);
    faults.clear();
    find_library_faults(file, faults);
    // Comparing the pairs as one list checks the number of faults, their order and their texts
    // together.
    std::vector<std::pair<int, std::string>> listed;
    for (const LibraryFault& fault : faults)
        listed.emplace_back(fault.frame, fault.text);
    EXPECT_EQ(listed, (std::vector<std::pair<int, std::string>>{
                          {0, "no colours, but 2 frames"},
                          {1, "frame 1: 16 pixels use colours outside the library's colours"},
                          {2, "frame 2: 16 pixels use colours outside the library's colours"}}));
}
