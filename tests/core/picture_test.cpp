// Picture import: PNG of every palette depth, interlaced or not, PCX with odd
// widths, offsets and runs, the outside samples, and every refusal.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/picture.h"
#include "core_util.h"

class CorePicture : public CoreTest {
protected:
    std::string put(const std::string& name, const Bytes& bytes)
    {
        std::string path = scratch.file(name);
        write_file(path, bytes);
        return path;
    }
};

TEST_F(CorePicture, PngOfEveryPaletteDepthInterlacedOrNot)
{
    std::mt19937 random(3);
    for (int depth : {1, 2, 4, 8})
        for (bool interlaced : {false, true})
            for (int width : {1, 7, 33}) {
                int height = 9;
                int colours = 1 << depth;
                Bytes pixels = random_pixels(random, static_cast<size_t>(width * height), colours);
                int palette_length = colours > 3 ? colours - 3 : colours;
                for (auto& p : pixels)
                    p = static_cast<uint8_t>(p % palette_length);
                Picture picture{};
                CoreResult result =
                    load_picture_bytes(make_png(width, height, depth, interlaced, pixels, palette_length), picture);
                ASSERT_TRUE(result.ok()) << depth << " " << interlaced << " " << result.reason;
                EXPECT_TRUE(picture.is_png);
                EXPECT_EQ(picture.width, width);
                EXPECT_EQ(picture.height, height);
                EXPECT_EQ(picture.pixels, pixels) << "depth " << depth << " interlaced " << interlaced;
                EXPECT_EQ(picture.colors[palette_length - 1].green, 256 - palette_length);
                // entries past the picture's palette are 0
                EXPECT_EQ(picture.colors[palette_length].green, 0);
                EXPECT_EQ(picture.colors[255].red | picture.colors[255].green | picture.colors[255].blue, 0);
            }
}

// Sample pictures written by other programs; the expected indexes and colours
// were checked against an independent decoder's RGB output.
struct SamplePixel {
    int x, y, index;
    RgbTriple rgb;
};
struct SampleCase {
    const char* file;
    int width, height;
    unsigned long index_hash;  // h = h * 31 + index over all pixels, mod 1000000007
    SamplePixel pixels[5];
};
static const SampleCase samples[] = {
    {"plasma-8bit.png",
     96,
     64,
     724252711,
     {{0, 0, 0, {81, 134, 115}},
      {95, 0, 33, {222, 56, 68}},
      {48, 32, 104, {53, 71, 70}},
      {95, 63, 196, {42, 194, 203}},
      {3, 62, 188, {140, 233, 107}}}},
    {"plasma-interlaced.png",
     96,
     64,
     104046324,
     {{0, 0, 0, {204, 101, 36}},
      {95, 0, 12, {154, 198, 98}},
      {48, 32, 35, {50, 78, 79}},
      {95, 63, 63, {64, 197, 227}},
      {3, 62, 1, {202, 101, 78}}}},
    {"checker-1bit.png",
     40,
     24,
     33450372,
     {{0, 0, 0, {153, 153, 153}},
      {39, 0, 0, {153, 153, 153}},
      {20, 12, 1, {102, 102, 102}},
      {39, 23, 1, {102, 102, 102}},
      {3, 22, 1, {102, 102, 102}}}},
    {"stripes-4bit.png",
     50,
     30,
     467631381,
     {{0, 0, 0, {0, 255, 0}},
      {49, 0, 9, {144, 111, 104}},
      {25, 15, 10, {160, 95, 144}},
      {49, 29, 2, {32, 223, 80}},
      {3, 28, 9, {144, 111, 104}}}},
    {"plasma.pcx",
     96,
     64,
     398596540,
     {{0, 0, 133, {78, 110, 109}},
      {95, 0, 160, {174, 192, 78}},
      {48, 32, 26, {71, 39, 41}},
      {95, 63, 143, {144, 109, 79}},
      {3, 62, 116, {82, 105, 81}}}},
    {"plasma-oddwidth.pcx",
     97,
     31,
     416465756,
     {{0, 0, 43, {203, 173, 34}},
      {96, 0, 20, {54, 58, 44}},
      {48, 15, 4, {33, 56, 91}},
      {96, 30, 55, {20, 89, 144}},
      {3, 29, 98, {179, 210, 219}}}},
};

TEST_F(CorePicture, OutsideSamplesImport)
{
    for (const SampleCase& sample : samples) {
        std::string path = std::string(MORVEK_SAMPLES) + "/" + sample.file;
        Picture picture{};
        CoreResult result = load_picture(path.c_str(), picture);
        ASSERT_TRUE(result.ok()) << sample.file << ": " << result.reason;
        EXPECT_EQ(picture.width, sample.width) << sample.file;
        EXPECT_EQ(picture.height, sample.height) << sample.file;
        unsigned long hash = 0;
        for (uint8_t v : picture.pixels)
            hash = (hash * 31 + v) % 1000000007;
        EXPECT_EQ(hash, sample.index_hash) << sample.file;
        for (const SamplePixel& pixel : sample.pixels) {
            int index = picture.pixels[static_cast<size_t>(pixel.y) * static_cast<size_t>(sample.width) +
                                       static_cast<size_t>(pixel.x)];
            EXPECT_EQ(index, pixel.index) << sample.file << " " << pixel.x << "," << pixel.y;
            const RgbTriple& rgb = picture.colors[index];
            EXPECT_EQ(rgb.red, pixel.rgb.red) << sample.file;
            EXPECT_EQ(rgb.green, pixel.rgb.green) << sample.file;
            EXPECT_EQ(rgb.blue, pixel.rgb.blue) << sample.file;
        }

        // with an independent decoder at hand, compare every pixel's colour
        if (std::system("command -v convert >/dev/null 2>&1") != 0)
            continue;
        std::string out = scratch.file("reference.rgb");
        std::string command = "convert '" + path + "' -depth 8 rgb:'" + out + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Bytes reference = read_file(out);
        ASSERT_EQ(reference.size(), picture.pixels.size() * 3) << sample.file;
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const RgbTriple& rgb = picture.colors[picture.pixels[i]];
            ASSERT_EQ(Bytes({rgb.red, rgb.green, rgb.blue}),
                      Bytes(reference.begin() + 3 * i, reference.begin() + 3 * i + 3))
                << sample.file << " pixel " << i;
        }
    }
}

TEST_F(CorePicture, RefusalsChangeNothing)
{
    Bytes grey_pixels(16 * 4, 7);
    Bytes good_png = make_png(8, 2, 8, false, Bytes(16, 1), 4);
    Bytes truncated_png(good_png.begin(), good_png.end() - 20);
    Bytes damaged_png = good_png;
    damaged_png[damaged_png.size() - 20] ^= 0x55;  // inside the image data: CRC fails
    Bytes two_planes = make_pcx(4, 2, Bytes(8, 1), 0, 0, 3);
    std::mt19937 random(1);
    Bytes short_pcx = make_pcx(16, 8, random_pixels(random, 128, 256), 0, 0, 1, 16, false);
    short_pcx.erase(short_pcx.end() - 10, short_pcx.end());
    Bytes narrow_rows = make_pcx(8, 2, Bytes(16, 1), 0, 0, 1, 4);
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    struct RefusalCase {
        const char* name;
        Bytes bytes;
        ResultCode code;
        const char* alert;
    };
    const RefusalCase cases[] = {
        {"gif", gif, RESULT_UNSUPPORTED_FORMAT, "[0][Unsupported|format][OK]"},
        {"tiny", {0x89, 'P'}, RESULT_UNSUPPORTED_FORMAT, "[0][Unsupported|format][OK]"},
        {"grey png", make_png(4, 4, 8, false, grey_pixels, 0, PNG_COLOR_TYPE_GRAY), RESULT_NOT_PALETTE,
         "[0][Not a palette|picture][OK]"},
        {"rgb png", make_png(4, 4, 8, false, grey_pixels, 0, PNG_COLOR_TYPE_RGB), RESULT_NOT_PALETTE,
         "[0][Not a palette|picture][OK]"},
        {"truncated png", truncated_png, RESULT_PNG_ERROR, "[0][Setjmp?][OK]"},
        {"damaged png rows", damaged_png, RESULT_PNG_ERROR, "[0][Setjmp?][OK]"},
        {"png header only", Bytes(good_png.begin(), good_png.begin() + 20), RESULT_PNG_ERROR, "[0][Setjmp?][OK]"},
        {"pcx planes", two_planes, RESULT_PCX_PLANES, "[0][PCX with more than|one colour plane][OK]"},
        {"pcx truncated", short_pcx, RESULT_PCX_TRUNCATED, "[0][PCX picture|ends too early][OK]"},
        {"pcx header cut", Bytes(two_planes.begin(), two_planes.begin() + 60), RESULT_PCX_TRUNCATED,
         "[0][PCX picture|ends too early][OK]"},
        {"pcx rows narrower than the picture", narrow_rows, RESULT_PCX_DAMAGED, "[0][Damaged|PCX header][OK]"},
    };

    // a picture that is open stays open and unchanged
    std::string good = put("good.pcx", make_pcx(8, 2, Bytes(16, 5)));
    int16_t width = 0, height = 0;
    bool is_png = true;
    ASSERT_TRUE(open_picture(work.pending.picture, work.settings, good.c_str(), nullptr, width, height, is_png).ok());
    EXPECT_EQ(work.settings.picture_mask, "*.pcx");
    for (const RefusalCase& test : cases) {
        std::string path = put("refused.bin", test.bytes);
        RgbTriple colors[256] = {};
        int16_t w = -1, h = -1;
        bool png = true;
        CoreResult result = open_picture(work.pending.picture, work.settings, path.c_str(), colors, w, h, png);
        EXPECT_EQ(result.code, test.code) << test.name;
        EXPECT_EQ(result.alert, test.alert) << test.name;
        EXPECT_EQ(w, -1) << test.name;
        EXPECT_EQ(colors[5].red, 0) << test.name;
        EXPECT_EQ(work.settings.picture_mask, "*.pcx") << test.name;
        EXPECT_EQ(work.pending.picture.width, 8) << test.name;
        EXPECT_FALSE(work.pending.picture.is_png) << test.name;
    }
    CoreResult missing = open_picture(work.pending.picture, work.settings, scratch.file("none.png").c_str(), nullptr,
                                      width, height, is_png);
    EXPECT_EQ(missing.alert, "[0][Can't open|none.png][OK]");
}

TEST_F(CorePicture, PcxOddWidthsOffsetsAndRuns)
{
    std::mt19937 random(9);
    // a plane count left at 0 reads as the one plane it must be
    for (int planes : {1, 0})
        for (int width : {1, 5, 7, 16, 97})
            for (int pad : {0, 1, 3}) {
                int height = 6;
                Bytes pixels(static_cast<size_t>(width * height));
                for (size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = static_cast<uint8_t>(i / 5 % 2 ? 200 + i % 3 : i * 7);  // runs and values >= 192
                Picture picture{};
                ASSERT_TRUE(
                    load_picture_bytes(make_pcx(width, height, pixels, 3, 11, planes, width + pad), picture).ok())
                    << width << " planes " << planes;
                EXPECT_EQ(picture.width, width);
                EXPECT_EQ(picture.height, height);
                EXPECT_EQ(picture.pixels, pixels) << width << " pad " << pad;
                EXPECT_EQ(picture.colors[10].blue, 245);
            }
}

TEST_F(CorePicture, PcxRunsAreCutAtTheRowEnd)
{
    // 4 x 3, BytesPerLine 4: a run of 6 fills row 0 and is cut; row 1 starts afresh
    Bytes file = make_pcx(4, 3, Bytes(12, 0));
    file.resize(128);
    Bytes data = {0xC6, 7, 0xC2, 9, 1, 2, 0xC0, 5, 3, 4, 5, 6};
    file.insert(file.end(), data.begin(), data.end());
    Picture picture{};
    ASSERT_TRUE(load_picture_bytes(file, picture).ok());
    EXPECT_EQ(picture.pixels, (Bytes{7, 7, 7, 7, 9, 9, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(picture.has_palette);
    // New needs the palette; Add does not
    std::string path = put("nopal.pcx", file);
    int16_t width, height;
    bool is_png;
    RgbTriple colors[256];
    EXPECT_EQ(open_picture(work.pending.picture, work.settings, path.c_str(), colors, width, height, is_png).code,
              RESULT_PCX_TRUNCATED);
    EXPECT_TRUE(open_picture(work.pending.picture, work.settings, path.c_str(), nullptr, width, height, is_png).ok());
}

TEST_F(CorePicture, WindowsAddThePaletteStartModulo256)
{
    Bytes pixels(8 * 6);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(240 + i % 16);
    for (bool png : {true, false}) {
        std::string path =
            png ? put("w.png", make_png(8, 6, 8, true, pixels, 256)) : put("w.pcx", make_pcx(8, 6, pixels));
        int16_t width, height;
        bool is_png;
        RgbTriple colors[256];
        ASSERT_TRUE(
            open_picture(work.pending.picture, work.settings, path.c_str(), colors, width, height, is_png).ok());
        EXPECT_EQ(is_png, png);
        EXPECT_EQ(work.settings.picture_mask, png ? "*.png" : "*.pcx");
        work.settings.cut_x = 2;
        work.settings.cut_y = 3;
        work.settings.cut_width = 4;
        work.settings.cut_height = 2;
        work.settings.palette_start = 16;
        Bytes window;
        ASSERT_TRUE((png ? read_png_window(work.pending.picture, work.settings, window)
                         : read_pcx_window(work.pending.picture, work.settings, window))
                        .ok());
        Bytes expected;
        for (int r = 3; r < 5; ++r)
            for (int c = 2; c < 6; ++c)
                expected.push_back(static_cast<uint8_t>((pixels[static_cast<size_t>(r * 8 + c)] + 16) % 256));
        EXPECT_EQ(window, expected);
        EXPECT_EQ(window[0], (240 + 26 % 16 + 16) % 256);
        EXPECT_EQ((png ? read_pcx_window(work.pending.picture, work.settings, window)
                       : read_png_window(work.pending.picture, work.settings, window))
                      .code,
                  RESULT_NO_PICTURE);
    }
    // a window over the picture's edge reads 0 there, never outside the buffer
    Picture picture{};
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {4, 5};
    Bytes window;
    read_picture_window(picture, 1, 0, 4, 2, 250, window);
    EXPECT_EQ(window, (Bytes{255, 0, 0, 0, 0, 0, 0, 0}));
}
