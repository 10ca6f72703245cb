// tlbtool's export pictures (composed as the preview shows frames, written as
// indexed PNG) and the info text, on small libraries built in memory.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/encode.h"
#include "core/flows.h"
#include "tools/tlbtool.h"

// [SECTION] A small library in memory

static void put_planar(TileLibrary& library, int slot, const std::vector<uint8_t>& pixels, int width, int height,
                       int disp_x, int disp_y)
{
    // encode_planar is not given the hot spot. It reaches the record through the cut, when
    // complete_record runs after the encoding.
    CutFrame cut{pixels, width, height, disp_x, disp_y};
    EncodedFrame frame{};
    encode_planar(pixels, width, height, frame);
    complete_record(frame, cut);
    store_frame(library, slot, frame);
}

// A 4 x 2 METHOD_DELTA frame, one pixel per plane row: row 0 is 5 0 6 0, row 1 is 0 7 0 8.
static void put_delta(TileLibrary& library, int slot, int disp_x, int disp_y)
{
    EncodedFrame frame{};
    // The record takes height before width and y before x, the reverse of this function's
    // parameters. Its width counts groups of four pixels, so 1 stands for the 4 columns.
    frame.record = FrameRecord{2, static_cast<int16_t>(disp_y), static_cast<int16_t>(disp_x), 1, METHOD_DELTA};
    // plane 0 rows 0, 1; plane 1 rows 0, 1; ...
    frame.data = {1, 5, 0, 0, 0, 1, 7, 0, 1, 6, 0, 0, 0, 1, 8, 0};
    store_frame(library, slot, frame);
}

static std::vector<uint8_t> base_picture()
{
    // Pixel (x, y) holds 100 + 8 * y + x, from 100 to 131. Every value is different and none
    // equals a value the other frames draw, so a pixel that is shifted or wrongly covered shows.
    std::vector<uint8_t> pixels(8 * 4);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = static_cast<uint8_t>(100 + i);
    return pixels;
}

// Each test gets a fresh library of five frames: the base, a planar one, a delta one, a reference,
// and one without pixels. Slots count from 0, while references and the info text count from 1.
class ExportTest : public ::testing::Test {
protected:
    Workspace work;
    void SetUp() override
    {
        // Six colours from 250 fill the palette exactly up to 255.
        work.library.info.palette_start = 250;
        work.library.info.color_count = 6;
        for (int k = 0; k < 6; k++)
            work.library.library_colors[k] = RgbTriple{static_cast<uint8_t>(k * 40), 7, static_cast<uint8_t>(255 - k)};
        put_planar(work.library, 0, base_picture(), 8, 4, 2, 1);
        put_planar(work.library, 1, {1, 0, 2, 3, 4, 5, 0, 6}, 4, 2, 0, 0);
        // A frame's corner lies at the base's hot spot minus its own: 2 - (-4) = 6 and 1 - (-2) =
        // 3. Only the top left part of this frame falls on the 8 x 4 base.
        put_delta(work.library, 2, -4, -2);
        EncodedFrame reference{};
        // Frame number 3 is slot 2, the delta frame; the width and height given with it are that
        // frame's own.
        make_reference(reference, 3, 1, 2);
        store_frame(work.library, 3, reference);
        store_frame(work.library, 4, EncodedFrame{FrameRecord{0, 0, 0, 0, METHOD_MAPPED}, {}});
        work.library.frame_count = 5;
    }
};

// The base with the listed pixels changed: (x, y, value).
static std::vector<uint8_t> base_with(std::initializer_list<std::array<int, 3>> changes)
{
    std::vector<uint8_t> pixels = base_picture();
    for (const auto& change : changes)
        pixels[change[1] * 8 + change[0]] = static_cast<uint8_t>(change[2]);
    return pixels;
}

TEST_F(ExportTest, FramesAreDrawnOverTheBaseAtTheirHotSpots)
{
    IndexedImage first = export_image(work.library, work.settings, 0, false);
    EXPECT_EQ(first.width, 8);
    EXPECT_EQ(first.height, 4);
    EXPECT_EQ(first.pixels, base_picture());

    // planar: opaque, 0 drawn too; hot spot 0,0 against the base's 2,1
    IndexedImage planar = export_image(work.library, work.settings, 1, false);
    // The picture keeps the size of the base, although the frame itself is only 4 x 2.
    EXPECT_EQ(planar.width, 8);
    EXPECT_EQ(planar.pixels,
              base_with({{2, 1, 1}, {3, 1, 0}, {4, 1, 2}, {5, 1, 3}, {2, 2, 4}, {3, 2, 5}, {4, 2, 0}, {5, 2, 6}}));

    // delta at 6,3: 0 shows the base; row 1 and columns 8, 9 fall outside
    IndexedImage delta = export_image(work.library, work.settings, 2, false);
    EXPECT_EQ(delta.pixels, base_with({{6, 3, 5}}));

    // a reference shows the frame it names, where that frame lies
    EXPECT_EQ(export_image(work.library, work.settings, 3, false).pixels, delta.pixels);
    // a frame without pixels leaves the base as it is
    EXPECT_EQ(export_image(work.library, work.settings, 4, false).pixels, base_picture());
}

TEST_F(ExportTest, RawFramesStandAlone)
{
    IndexedImage delta = export_image(work.library, work.settings, 2, true);
    EXPECT_EQ(delta.width, 4);
    EXPECT_EQ(delta.height, 2);
    // With no base underneath, the zeros that would let it show stay 0 in the picture.
    EXPECT_EQ(delta.pixels, (std::vector<uint8_t>{5, 0, 6, 0, 0, 7, 0, 8}));
    EXPECT_EQ(export_image(work.library, work.settings, 3, true).pixels, delta.pixels);
    // A frame without pixels still gives a picture of one pixel, so the export does not end up
    // with a width or height of 0.
    IndexedImage empty = export_image(work.library, work.settings, 4, true);
    EXPECT_EQ(empty.width, 1);
    EXPECT_EQ(empty.height, 1);
    EXPECT_EQ(empty.pixels, std::vector<uint8_t>{0});
}

TEST_F(ExportTest, StripFramesStandAloneByDefault)
{
    // The setting alone makes frames stand by themselves; the raw argument stays false in the call
    // below.
    work.settings.independent_frames = true;
    IndexedImage planar = export_image(work.library, work.settings, 1, false);
    EXPECT_EQ(planar.width, 4);
    EXPECT_EQ(planar.pixels, (std::vector<uint8_t>{1, 0, 2, 3, 4, 5, 0, 6}));
}

TEST_F(ExportTest, PaletteHoldsTheLibraryColorsAtTheirHardwareIndexes)
{
    std::array<RgbTriple, 256> palette = export_palette(work.library);
    for (int i = 0; i < 256; i++) {
        // Entries below the library's first colour are black. As every library colour here has
        // green 7, a green of 0 marks an entry that was not filled.
        RgbTriple expected = i >= 250 ? work.library.library_colors[i - 250] : RgbTriple{0, 0, 0};
        EXPECT_EQ(palette[i].red, expected.red) << i;
        EXPECT_EQ(palette[i].green, expected.green) << i;
        EXPECT_EQ(palette[i].blue, expected.blue) << i;
    }
    // colours that would lie beyond 255 are left out
    work.library.info.palette_start = 253;
    palette = export_palette(work.library);
    // From 253 only three of the six colours fit, at 253, 254 and 255, so the last entry is colour
    // 2.
    EXPECT_EQ(palette[255].red, work.library.library_colors[2].red);
    EXPECT_EQ(palette[252].green, 0);
}

// [SECTION] PNG files

struct ReadPng {
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, color_type = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> alpha;
    std::vector<uint8_t> pixels;
};

// Returns false when the file can't be opened or libpng reports an error, and fills the result
// with copies that stay valid after the reader is destroyed.
static bool read_png(const std::string& path, ReadPng& result)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it must be set before the first
    // call that reads. The branch then frees the reader and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &result.width, &result.height, &result.bit_depth, &result.color_type, nullptr, nullptr,
                 nullptr);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count))
        result.palette.assign(colors, colors + count);
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    // A file without transparency leaves alpha empty, which is how the test tells an opaque
    // picture from a transparent one.
    if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr))
        result.alpha.assign(alpha, alpha + alpha_count);
    result.pixels.resize(static_cast<size_t>(result.width) * result.height);
    for (png_uint_32 row = 0; row < result.height; row++)
        png_read_row(png, result.pixels.data() + row * result.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

static std::string scratch_directory()
{
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a local array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/morvek-export-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made ? made : "";
}

TEST(ExportPng, WritesAnIndexedPictureWithItsPaletteAndTransparency)
{
    std::string directory = scratch_directory();
    ASSERT_FALSE(directory.empty());
    std::array<RgbTriple, 256> palette{};
    for (int i = 0; i < 256; i++)
        palette[i] = RgbTriple{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 9};
    IndexedImage image{3, 2, {0, 1, 255, 128, 7, 0}};
    std::string path = directory + "/frame-001.png";
    // Both rounds use the same path, so the second also covers replacing a file that already
    // exists.
    for (bool transparent : {true, false}) {
        ToolFailure failure;
        FileSet outputs;
        ASSERT_TRUE(write_indexed_png(outputs, path, image, palette, transparent, failure)) << failure_line(failure);
        // The picture is read back only after the commit, the step that finishes the files
        // gathered in the set.
        ASSERT_TRUE(commit_outputs(outputs, failure)) << failure_line(failure);
        ReadPng read;
        ASSERT_TRUE(read_png(path, read));
        EXPECT_EQ(read.width, 3u);
        EXPECT_EQ(read.height, 2u);
        EXPECT_EQ(read.bit_depth, 8);
        EXPECT_EQ(read.color_type, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(read.palette.size(), 256u);
        for (int i = 0; i < 256; i++) {
            EXPECT_EQ(read.palette[i].red, palette[i].red);
            EXPECT_EQ(read.palette[i].green, palette[i].green);
            EXPECT_EQ(read.palette[i].blue, palette[i].blue);
        }
        // A single alpha entry of 0 makes index 0 transparent; PNG treats palette entries beyond
        // the alpha list as opaque.
        EXPECT_EQ(read.alpha, transparent ? std::vector<uint8_t>{0} : std::vector<uint8_t>{});
        EXPECT_EQ(read.pixels, image.pixels);
    }
    ToolFailure failure;
    FileSet outputs;
    EXPECT_FALSE(write_indexed_png(outputs, directory + "/missing/frame-001.png", image, palette, false, failure));
    EXPECT_EQ(failure_line(failure),
              "tlbtool: " + directory + "/missing/frame-001.png: Can't create (No such file or directory)\n");
    // Claims 3 x 2 pixels but holds two. It must be refused before anything appears under its
    // name.
    IndexedImage broken{3, 2, {1, 2}};
    EXPECT_FALSE(write_indexed_png(outputs, directory + "/broken.png", broken, palette, false, failure));
    EXPECT_EQ(failure.problem, PROBLEM_NO_PICTURE_TO_WRITE);
    EXPECT_NE(::access((directory + "/broken.png").c_str(), F_OK), 0);
    ::unlink(path.c_str());
    // rmdir succeeds only on an empty directory, so it also proves that neither the failed writes
    // nor the commits left a file.
    EXPECT_EQ(::rmdir(directory.c_str()), 0) << "a temporary file was left behind";
}

// [SECTION] info

TEST_F(ExportTest, InfoShowsOddTagsAndRangesThatNeverRotate)
{
    // Copies exactly four bytes, without a terminator. The control byte and the quotation mark
    // must both appear as hexadecimal escapes, so the quoted tag stays readable.
    std::memcpy(work.library.header.file_tag, "A\x01\"B", 4);
    work.library.info.range_count = 2;
    // The fields are direction, period, first colour and length. This range covers 251 to 254,
    // inside the library's colours; the next covers 10 and 11, outside them, and gets the remark.
    work.library.cycle_ranges[0] = CycleRange{0, 3, 251, 4};
    work.library.cycle_ranges[1] = CycleRange{1, 9, 10, 2};
    std::string text = format_info(work.library, "x.tlb");
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(text.rfind("library: x.tlb\nfile tag: \"A\\x01\\x22B\"\n", 0), 0u) << text;
    EXPECT_NE(text.find("\ncolours:\n  250:   0   7 255\n  251:  40   7 254\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncycle ranges:\n  A: first 251 length 4 period 3 forwards\n"
                        "  B: first 10 length 2 period 9 backwards (never rotated: outside 250 to 255)\n"
                        "frames:\n"),
              std::string::npos)
        << text;
    // a reference's line: no blanks at its end, and the size it shows
    EXPECT_NE(text.find("\n4 uses 3 w 1 h  2\n"), std::string::npos) << text;
}
