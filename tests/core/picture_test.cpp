// Picture import: PNG of every palette depth, interlaced or not, PCX with odd
// widths, offsets and runs, the outside samples, and every refusal.
#include <cerrno>
#include <gtest/gtest.h>

#include <climits>

#include <cstdlib>

#include "core/picture.h"
#include "core_util.h"

class CorePicture : public CoreTest {
protected:
    // open_picture takes a path where load_picture_bytes takes memory, so tests of the former put
    // their bytes in a scratch file first.
    std::string put(const std::string& name, const Bytes& bytes)
    {
        std::string path = scratch.file(name);
        write_file(path, bytes);
        return path;
    }
};

TEST_F(CorePicture, PngOfEveryPaletteDepthInterlacedOrNot)
{
    // A fixed seed gives the same sequence of numbers in each run, so a failure can be repeated.
    std::mt19937 random(3);
    for (int depth : {1, 2, 4, 8})
        for (bool interlaced : {false, true})
            for (int width : {1, 7, 33}) {
                // Nine rows reach past one 8 x 8 interlace block. Of the widths, 1 leaves some
                // interlace passes without pixels, and 7 and 33 end rows in the middle of a byte
                // at the depths below 8: 33 pixels of 1 bit take 5 bytes, the last holding one
                // pixel.
                int height = 9;
                int colors = 1 << depth;
                Bytes pixels = random_pixels(random, static_cast<size_t>(width * height), colors);
                // Where the depth allows, the palette is three entries short of full: 1, 13 and
                // 253 colours at depths 2, 4 and 8, and the full 2 at depth 1. That leaves entries
                // past its end to check.
                int palette_length = colors > 3 ? colors - 3 : colors;
                // Brings each index inside the shortened palette, since an index past it would not
                // be a valid picture. At depth 2 every pixel becomes 0.
                for (auto& p : pixels)
                    p = static_cast<uint8_t>(p % palette_length);
                Picture picture{};
                CoreResult result =
                    load_picture_bytes(make_png(width, height, depth, interlaced, pixels, palette_length), picture);
                ASSERT_TRUE(result.ok()) << depth << " " << interlaced << " " << result.code;
                EXPECT_TRUE(picture.is_png);
                EXPECT_EQ(picture.width, width);
                EXPECT_EQ(picture.height, height);
                EXPECT_EQ(picture.pixels, pixels) << "depth " << depth << " interlaced " << interlaced;
                // The last entry's green is 255 less its index: with 253 colours, entry 252 has
                // green 3. It shows that the palette was read to its very end.
                EXPECT_EQ(picture.colors[palette_length - 1].green, 256 - palette_length);
                // entries past the picture's palette are 0
                EXPECT_EQ(picture.colors[palette_length].green, 0);
                // The OR of the three channels is 0 exactly when each of them is 0.
                EXPECT_EQ(picture.colors[255].red | picture.colors[255].green | picture.colors[255].blue, 0);
            }
}

// Sample pictures written by other programs; the expected indexes and colours
// were checked against an independent decoder's RGB output.
struct SamplePixel {
    int x, y, index;
    RgbTriple rgb;
};
// The hash covers all the indexes but says nothing of where a difference lies; the five pixels
// give a place and a colour to look at when it fails.
struct SampleCase {
    const char* file;
    int width, height;
    unsigned long index_hash;  // h = h * 31 + index over all pixels, mod 1000000007
    SamplePixel pixels[5];
};
// In each sample the five pixels are the first one, the end of the first row, the middle, the last
// one, and one near the left edge of the last row but one. A wrong row length shows in the later
// ones even if the first row is right.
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
        ASSERT_TRUE(result.ok()) << sample.file << ": " << result.code;
        EXPECT_EQ(picture.width, sample.width) << sample.file;
        EXPECT_EQ(picture.height, sample.height) << sample.file;
        // The hash depends on order: indexes 1, 2 give 33 and 2, 1 give 63, so moved pixels are
        // noticed. Before the remainder is taken a step can reach about 31 * 10^9, so unsigned
        // long must be wider than 32 bits for these expected values.
        unsigned long hash = 0;
        for (uint8_t v : picture.pixels)
            hash = (hash * 31 + v) % 1000000007;
        EXPECT_EQ(hash, sample.index_hash) << sample.file;
        for (const SamplePixel& pixel : sample.pixels) {
            // Pixels lie row after row from the top with no padding, so the last one of a 96 x 64
            // picture is 63 * 96 + 95 = 6143.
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
        // Reached when the convert program is found; without it the loop goes on to the next
        // sample, and the fixed values above have already been checked.
        std::string out = scratch.file("reference.rgb");
        std::string command = "convert '" + path + "' -depth 8 rgb:'" + out + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Bytes reference = read_file(out);
        // The raw output has three bytes a pixel and no header. The size must be settled first,
        // because the loop below takes slices of reference by pixel number.
        ASSERT_EQ(reference.size(), picture.pixels.size() * 3) << sample.file;
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            const RgbTriple& rgb = picture.colors[picture.pixels[i]];
            // ASSERT ends the test at the first wrong pixel; a shifted picture would otherwise
            // report thousands of them.
            ASSERT_EQ(Bytes({rgb.red, rgb.green, rgb.blue}),
                      Bytes(reference.begin() + 3 * i, reference.begin() + 3 * i + 3))
                << sample.file << " pixel " << i;
        }
    }
}

TEST_F(CorePicture, RefusalsChangeNothing)
{
    // 256 different opaque colours, (i, 255 - i, 7), one for each pixel of a 16 x 16 picture. That
    // is more than the 240 a picture may bring as its own.
    std::vector<uint16_t> samples;
    for (int i = 0; i < 256; ++i)
        samples.insert(samples.end(), {static_cast<uint16_t>(i), static_cast<uint16_t>(255 - i), 7});
    Bytes many_colors = make_truecolor_png(16, 16, PNG_COLOR_TYPE_RGB, 8, samples);
    Bytes good_png = make_png(8, 2, 8, false, Bytes(16, 1), 4);
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the CRC of the image data
    // and the last 4 bytes of the data itself.
    Bytes truncated_png(good_png.begin(), good_png.end() - 20);
    Bytes damaged_png = good_png;
    damaged_png[damaged_png.size() - 20] ^= 0x55;  // inside the image data: CRC fails
    // The plane count passed is 3, whatever the variable's name says. Counts of 1 and 0 are the
    // ones shown to load further down.
    Bytes two_planes = make_pcx(4, 2, Bytes(8, 1), 0, 0, 3);
    std::mt19937 random(1);
    Bytes short_pcx = make_pcx(16, 8, random_pixels(random, 128, 256), 0, 0, 1, 16, false);
    short_pcx.erase(short_pcx.end() - 10, short_pcx.end());
    // Bytes per line is 4 for a picture 8 wide, so a row could hold only half of its pixels. It is
    // refused as damaged, not filled up with zeros.
    Bytes narrow_rows = make_pcx(8, 2, Bytes(16, 1), 0, 0, 1, 4);
    // The signature is enough to know it for a GIF, so the error is the GIF reader's own and not
    // that of an unsupported format.
    Bytes gif_header_only = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    Bytes bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0};
    struct RefusalCase {
        const char* name;
        Bytes bytes;
        ResultCode code;
    };
    // How far a file is recognised decides its code. Two bytes of a PNG signature are unsupported,
    // while 20 bytes, the signature and the start of the header chunk, are a PNG error. The PCX
    // header cut to 60 of its 128 bytes ends before the plane count at byte 65, so it is truncated
    // and not refused for its planes.
    const RefusalCase cases[] = {
        {"bmp", bmp, RESULT_UNSUPPORTED_FORMAT},
        {"gif header only", gif_header_only, RESULT_GIF_ERROR},
        {"tiny", {0x89, 'P'}, RESULT_UNSUPPORTED_FORMAT},
        {"rgb png of 256 colours", many_colors, RESULT_TOO_MANY_COLORS},
        {"truncated png", truncated_png, RESULT_PNG_ERROR},
        {"damaged png rows", damaged_png, RESULT_PNG_ERROR},
        {"png header only", Bytes(good_png.begin(), good_png.begin() + 20), RESULT_PNG_ERROR},
        {"pcx planes", two_planes, RESULT_PCX_PLANES},
        {"pcx truncated", short_pcx, RESULT_PCX_TRUNCATED},
        {"pcx header cut", Bytes(two_planes.begin(), two_planes.begin() + 60), RESULT_PCX_TRUNCATED},
        {"pcx rows narrower than the picture", narrow_rows, RESULT_PCX_DAMAGED},
    };

    // a picture that is open stays open and unchanged
    std::string good = put("good.pcx", make_pcx(8, 2, Bytes(16, 5)));
    // A PCX is opened first because its mask, width and kind are the state that each refusal below
    // must leave alone.
    ASSERT_TRUE(open_picture(work.pending.picture, work.settings, good.c_str(), PICTURE_FOR_ADD).ok());
    EXPECT_EQ(work.settings.picture_mask, "*.pcx");
    for (const RefusalCase& test : cases) {
        // The name refused.bin tells nothing of the format, so each code expected here comes from
        // the bytes.
        std::string path = put("refused.bin", test.bytes);
        CoreResult result = open_picture(work.pending.picture, work.settings, path.c_str(), PICTURE_FOR_NEW);
        EXPECT_EQ(result.code, test.code) << test.name;
        EXPECT_EQ(result.role, ROLE_PICTURE) << test.name;
        EXPECT_EQ(result.path, path) << test.name;
        // The mask and is_png are needed beside the width: good_png and narrow_rows are 8 wide
        // too, so a width of 8 alone would not prove that the old picture is still there.
        EXPECT_EQ(work.settings.picture_mask, "*.pcx") << test.name;
        EXPECT_EQ(work.pending.picture.width, 8) << test.name;
        EXPECT_FALSE(work.pending.picture.is_png) << test.name;
    }
    // A file that cannot be opened has a code of its own and carries the system's errno, so that
    // the caller can say why.
    CoreResult missing =
        open_picture(work.pending.picture, work.settings, scratch.file("none.png").c_str(), PICTURE_FOR_ADD);
    EXPECT_EQ(missing.code, RESULT_OPEN_FAILED);
    EXPECT_EQ(missing.error, ENOENT);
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
                // Groups of five pixels take turns: i = 0 to 4 gives 0, 7, 14, 21, 28 and i = 5 to
                // 9 gives 202, 200, 201, 202, 200. A PCX byte of 192 or more is a run count, so a
                // pixel of 202 must be stored as a run of one, 0xC1 0xCA. Losing that rule shifts
                // the rest of the row.
                for (size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = static_cast<uint8_t>(i / 5 % 2 ? 200 + i % 3 : i * 7);  // runs and values >= 192
                Picture picture{};
                // The picture starts at 3, 11, so its width is the last column less the first plus
                // one; a reader that takes the last column for the width fails. Each stored row is
                // width + pad bytes long, and the pad bytes must not turn up among the pixels.
                ASSERT_TRUE(
                    load_picture_bytes(make_pcx(width, height, pixels, 3, 11, planes, width + pad), picture).ok())
                    << width << " planes " << planes;
                EXPECT_EQ(picture.width, width);
                EXPECT_EQ(picture.height, height);
                EXPECT_EQ(picture.pixels, pixels) << width << " pad " << pad;
                // 245 is 255 - 10, so the palette was found behind the rows and its values are
                // taken as they stand.
                EXPECT_EQ(picture.colors[10].blue, 245);
            }
}

TEST_F(CorePicture, PcxRunsAreCutAtTheRowEnd)
{
    // 4 x 3, BytesPerLine 4: a run of 6 fills row 0 and is cut; row 1 starts afresh
    Bytes file = make_pcx(4, 3, Bytes(12, 0));
    // Keeps the 128-byte header and drops the rows and everything after them, so that the runs
    // below can be written by hand and no palette follows.
    file.resize(128);
    Bytes data = {0xC6, 7, 0xC2, 9, 1, 2, 0xC0, 5, 3, 4, 5, 6};
    file.insert(file.end(), data.begin(), data.end());
    Picture picture{};
    ASSERT_TRUE(load_picture_bytes(file, picture).ok());
    // 0xC6 7 asks for six 7s: four fill row 0 and two are dropped. 0xC2 9 then gives two 9s, and 1
    // and 2 complete row 1. 0xC0 5 is a run of length 0 and adds nothing, so row 2 is 3, 4, 5, 6.
    // Carrying the two spare 7s over would push all later pixels along.
    EXPECT_EQ(picture.pixels, (Bytes{7, 7, 7, 7, 9, 9, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(picture.has_palette);
    // New needs the palette; Add does not
    std::string path = put("nopal.pcx", file);
    EXPECT_EQ(open_picture(work.pending.picture, work.settings, path.c_str(), PICTURE_FOR_NEW).code,
              RESULT_PCX_NO_PALETTE);
    EXPECT_TRUE(open_picture(work.pending.picture, work.settings, path.c_str(), PICTURE_FOR_ADD).ok());
}

TEST_F(CorePicture, WindowsAddThePaletteStartModulo256)
{
    // Indexes run from 240 to 255, so adding a palette start of 16 takes each of them past 255 and
    // every pixel tests the wrap.
    Bytes pixels(8 * 6);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(240 + i % 16);
    for (bool png : {true, false}) {
        std::string path =
            png ? put("w.png", make_png(8, 6, 8, true, pixels, 256)) : put("w.pcx", make_pcx(8, 6, pixels));
        // Add takes the indexes as they are
        ASSERT_TRUE(open_picture(work.pending.picture, work.settings, path.c_str(), PICTURE_FOR_ADD).ok());
        EXPECT_EQ(work.pending.picture.is_png, png);
        EXPECT_EQ(work.settings.picture_mask, png ? "*.png" : "*.pcx");
        // The window starts at column 2 of row 3 and is 4 x 2, so it touches no edge of the 8 x 6
        // picture. Its sides differ, as do its offsets, to expose a swap of x and y.
        work.settings.cut_x = 2;
        work.settings.cut_y = 3;
        work.settings.cut_width = 4;
        work.settings.cut_height = 2;
        work.settings.palette_start = 16;
        Bytes window;
        // The palette start is applied when the window is read, not when the picture is opened;
        // the pixels of the open picture stay as they were in the file.
        ASSERT_TRUE((png ? read_png_window(work.pending.picture, work.settings, window)
                         : read_pcx_window(work.pending.picture, work.settings, window))
                        .ok());
        Bytes expected;
        for (int r = 3; r < 5; ++r)
            for (int c = 2; c < 6; ++c)
                expected.push_back(static_cast<uint8_t>((pixels[static_cast<size_t>(r * 8 + c)] + 16) % 256));
        EXPECT_EQ(window, expected);
        // The first pixel is number 3 * 8 + 2 = 26, with index 240 + 10 = 250. Adding 16 gives
        // 266, which wraps to 10.
        EXPECT_EQ(window[0], (240 + 26 % 16 + 16) % 256);
        // Each reader serves its own kind: asked for a window of the other kind it answers that
        // there is no picture, even though one is open.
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
    // The window begins at the second of two pixels and reaches three columns and one row too far.
    // The one pixel inside becomes 5 + 250 = 255. Those outside are plain 0, without the palette
    // start, or they would read 250.
    read_picture_window(picture, 1, 0, 4, 2, 250, window);
    EXPECT_EQ(window, (Bytes{255, 0, 0, 0, 0, 0, 0, 0}));
}

// [SECTION] Truecolour and grey pictures

// Every kind of truecolour and grey PNG draws the same 6 x 2 picture: three
// colours A, B, C, transparent pixels T and (where the kind has colour) one
// magenta M, laid out "ABATCB" / "MCATBT". Taking its own colours, A, B and C
// come in that order, magenta follows, and n = 4 marks what is transparent.
struct TruecolorCase {
    // samples has as many values a pixel as color_type has channels, at the file's own depth. trns
    // is the stored value meant to be transparent, and is empty for kinds that have alpha. a, b
    // and c are 8-bit colours as they should come out, after any narrowing or widening.
    const char* name;
    int color_type, bit_depth;
    std::vector<uint16_t> samples;  // as stored, channels of the kind
    std::vector<uint16_t> trns;
    RgbTriple a, b, c;  // the colours the picture shows
};

// Writes the twelve pixels by letter, taking the channel values from the list in the order A, B,
// C, T, M and then any further transparent ones. With transparent_kinds 2 the three T pixels use
// entries 3, 5 and 3, so that transparent pixels of unlike colours must still come out alike.
static std::vector<uint16_t> layout(std::initializer_list<std::vector<uint16_t>> a_b_c_t_m, int transparent_kinds = 1)
{
    const std::vector<std::vector<uint16_t>> symbols(a_b_c_t_m);
    const char* pixels = "ABATCBMCATBT";
    std::vector<uint16_t> samples;
    int transparent_seen = 0;
    for (const char* p = pixels; *p; ++p) {
        size_t which = std::string("ABCTM").find(*p);
        // The step of 2 jumps over entry 4, which is magenta: the first kind is entry 3, the
        // second is entry 5.
        if (*p == 'T')
            which = 3 + static_cast<size_t>(transparent_seen++ % transparent_kinds) * 2;  // T, T2, T3 ...
        if (which >= symbols.size())
            which = 3;  // kinds without magenta draw a transparent pixel there
        samples.insert(samples.end(), symbols[which].begin(), symbols[which].end());
    }
    return samples;
}

static std::vector<TruecolorCase> truecolor_cases()
{
    const RgbTriple a{10, 20, 30}, b{200, 100, 50}, c{0, 0, 0};
    const RgbTriple ga{60, 60, 60}, gb{250, 250, 250}, gc{5, 5, 5};
    // Builds a 16-bit sample from the byte that should survive and a low byte that should not:
    // hi(10, 0x5A) is 0x0A5A and must show as 10.
    auto hi = [](uint16_t v, uint16_t low) { return static_cast<uint16_t>(v << 8 | low); };
    // Alpha is opaque from 128 on, which at 16 bits lies between 0x7FFF and 0x8000. A tRNS value
    // is compared at full depth, before samples are narrowed: grey 0x0506 stays opaque beside a
    // tRNS of 0x0505, though both have the high byte 5. In the grey with alpha, T has A's level 60
    // and differs in alpha alone. At 4 bits, level 3 becomes 51, and the tRNS level 1 is given
    // unwidened.
    return {
        // alpha 127 is transparent, 128 opaque
        {"rgba 8",
         PNG_COLOR_TYPE_RGBA,
         8,
         layout(
             {{10, 20, 30, 255}, {200, 100, 50, 128}, {0, 0, 0, 200}, {9, 9, 9, 0}, {255, 0, 255, 255}, {1, 1, 1, 127}},
             2),
         {},
         a,
         b,
         c},
        {"rgba 16 keeps the high byte",
         PNG_COLOR_TYPE_RGBA,
         16,
         layout({{hi(10, 0x5A), hi(20, 0xFF), hi(30, 1), 0xFFFF},
                 {hi(200, 0x80), hi(100, 0), hi(50, 0x7F), 0x8000},
                 {hi(0, 0xFF), hi(0, 0xFF), hi(0, 0xFF), 0xFFFF},
                 {hi(9, 0), hi(9, 0), hi(9, 0), 0x7FFF},
                 {hi(255, 3), 0, hi(255, 9), 0xFFFF}}),
         {},
         a,
         b,
         c},
        {"rgb 8 with a tRNS colour",
         PNG_COLOR_TYPE_RGB,
         8,
         layout({{10, 20, 30}, {200, 100, 50}, {0, 0, 0}, {7, 7, 7}, {255, 0, 255}}),
         {7, 7, 7},
         a,
         b,
         c},
        // C differs from the tRNS colour in a low byte only: opaque, and shown as 7, 7, 7
        {"rgb 16 with a tRNS colour",
         PNG_COLOR_TYPE_RGB,
         16,
         layout({{hi(10, 0), hi(20, 0), hi(30, 0)},
                 {hi(200, 1), hi(100, 2), hi(50, 3)},
                 {0x0707, 0x0707, 0x0708},
                 {0x0707, 0x0707, 0x0707},
                 {hi(255, 0), 0, hi(255, 0)}}),
         {0x0707, 0x0707, 0x0707},
         a,
         b,
         {7, 7, 7}},
        {"grey 8 with a tRNS level", PNG_COLOR_TYPE_GRAY, 8, layout({{60}, {250}, {5}, {77}}), {77}, ga, gb, gc},
        {"grey 16 with a tRNS level",
         PNG_COLOR_TYPE_GRAY,
         16,
         layout({{hi(60, 1)}, {hi(250, 2)}, {0x0506}, {0x0505}}),
         {0x0505},
         ga,
         gb,
         gc},
        {"grey with alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         layout({{60, 255}, {250, 130}, {5, 255}, {60, 3}}),
         {},
         ga,
         gb,
         gc},
        // 4-bit levels are widened to 8 bits (v * 17)
        {"grey 4",
         PNG_COLOR_TYPE_GRAY,
         4,
         layout({{3}, {15}, {0}, {1}}),
         {1},
         {51, 51, 51},
         {255, 255, 255},
         {0, 0, 0}},
    };
}

static bool same(const RgbTriple& x, const RgbTriple& y)
{
    return x.red == y.red && x.green == y.green && x.blue == y.blue;
}

TEST_F(CorePicture, TruecolorAndGreyPicturesTakeTheirOwnColors)
{
    // A, B and C get 0, 1 and 2 in order of first appearance. The magenta pixel M gets 4 just as
    // the transparent ones do, so one list serves the grey kinds too, which draw T in its place.
    const Bytes expected_pixels = {0, 1, 0, 4, 2, 1, 4, 2, 0, 4, 1, 4};
    for (const TruecolorCase& test : truecolor_cases()) {
        Picture picture{};
        Bytes file = make_truecolor_png(6, 2, test.color_type, test.bit_depth, test.samples, test.trns);
        ASSERT_TRUE(load_picture_bytes(file, picture).ok()) << test.name;
        EXPECT_TRUE(picture.truecolor) << test.name;
        // Loading leaves pixels empty for a truecolour or grey picture; index_own_colors fills
        // them. Code that reads pixels must come after that call.
        EXPECT_TRUE(picture.pixels.empty()) << test.name;
        ASSERT_TRUE(index_own_colors(picture).ok()) << test.name;
        EXPECT_EQ(picture.pixels, expected_pixels) << test.name;
        // Three colours are rounded up to the even number 4. Entry 3 holds magenta as the end
        // mark, entry 4 stays 0, and blank is the rounded count, so it is not the index where
        // magenta stands.
        EXPECT_EQ(picture.blank, 4) << test.name;
        EXPECT_TRUE(same(picture.colors[0], test.a)) << test.name;
        EXPECT_TRUE(same(picture.colors[1], test.b)) << test.name;
        EXPECT_TRUE(same(picture.colors[2], test.c)) << test.name;
        EXPECT_TRUE(same(picture.colors[3], MAGENTA)) << test.name;
        EXPECT_TRUE(same(picture.colors[4], RgbTriple{})) << test.name;
        // the palette reads as any palette picture's: n = 4 before magenta, rounded to even
        EXPECT_EQ(count_library_colors(picture.colors.data()), 4) << test.name;
    }
}

TEST_F(CorePicture, OwnColorsCountAndRoundToEven)
{
    // blank is the number of colours rounded up to even: 1 gives 2 and 239 gives 240. 240 is the
    // most that is accepted, and a picture with nothing opaque is still accepted with blank 0.
    struct CountCase {
        int colors;  // distinct opaque colours, one pixel each, then one transparent pixel
        int blank;
        bool accepted;
    };
    for (CountCase test : {CountCase{0, 0, true}, CountCase{1, 2, true}, CountCase{2, 2, true},
                           CountCase{239, 240, true}, CountCase{240, 240, true}, CountCase{241, 0, false}}) {
        // The red value i alone makes the colours differ, and green 3 with full alpha keeps any of
        // them from being magenta or transparent. The last pixel is transparent, so its colour, 1,
        // 2, 3, must not be counted; if it were, the case of 240 would be refused.
        std::vector<uint16_t> samples;
        for (int i = 0; i < test.colors; ++i)
            samples.insert(samples.end(), {static_cast<uint16_t>(i), 3, static_cast<uint16_t>(i / 2), 255});
        samples.insert(samples.end(), {1, 2, 3, 0});
        Picture picture{};
        ASSERT_TRUE(
            load_picture_bytes(make_truecolor_png(test.colors + 1, 1, PNG_COLOR_TYPE_RGBA, 8, samples), picture).ok());
        CoreResult result = index_own_colors(picture);
        ASSERT_EQ(result.ok(), test.accepted) << test.colors;
        if (!test.accepted) {
            EXPECT_EQ(result.code, RESULT_TOO_MANY_COLORS);
            // The result carries the number of colours found, for the message to the user.
            EXPECT_EQ(result.value, 241);
            EXPECT_TRUE(picture.pixels.empty());  // unchanged: still to be indexed
            EXPECT_FALSE(picture.rgba.empty());
            continue;
        }
        EXPECT_EQ(picture.blank, test.blank) << test.colors;
        EXPECT_EQ(picture.pixels.back(), test.blank) << test.colors;
        // Magenta comes directly after the last own colour, before rounding. With 239 colours it
        // is entry 239 while blank is 240; with 240 both are entry 240.
        EXPECT_TRUE(same(picture.colors[test.colors], MAGENTA)) << test.colors;
        EXPECT_EQ(count_library_colors(picture.colors.data()), test.blank) << test.colors;
    }
}

// The nearest of the library's colours, against a search written out here:
// the smallest squared distance, the lowest index among equals.
TEST_F(CorePicture, TruecolorPicturesMapOntoTheNearestLibraryColor)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<RgbTriple> colors;
    for (int k = 0; k < 37; ++k)
        colors.push_back(RgbTriple{static_cast<uint8_t>(channel(random)), static_cast<uint8_t>(channel(random)),
                                   static_cast<uint8_t>(channel(random))});
    colors[20] = colors[7];                // a tie: the lower index wins
    colors[30] = RgbTriple{90, 100, 100};  // equally far from 100, 100, 100 as the next
    colors[31] = RgbTriple{110, 100, 100};
    std::vector<uint16_t> samples;
    std::vector<RgbTriple> wanted;
    const int W = 64, H = 8;
    for (int i = 0; i < W * H; ++i) {
        RgbTriple want{static_cast<uint8_t>(channel(random)), static_cast<uint8_t>(channel(random)),
                       static_cast<uint8_t>(channel(random))};
        // Every seventh pixel is a library colour exactly. Pixel 7 takes colour 7, of which colour
        // 20 is a copy, so it tests the tie at distance 0.
        if (i % 7 == 0)
            want = colors[static_cast<size_t>(i % 37)];  // exact matches
        // 100, 100, 100 is 10 away in red from both colour 30 and colour 31, a squared distance of
        // 100 each. Pixel 5 is a multiple of neither 7 nor 11, so it is not an exact match and
        // stays opaque.
        if (i == 5)
            want = RgbTriple{100, 100, 100};
        wanted.push_back(want);
        // Every eleventh pixel, from 0 on, has alpha 0 but keeps its random or exact colour, which
        // must have no influence on its index.
        samples.insert(samples.end(), {want.red, want.green, want.blue, static_cast<uint16_t>(i % 11 ? 255 : 0)});
    }
    Picture picture{};
    ASSERT_TRUE(load_picture_bytes(make_truecolor_png(W, H, PNG_COLOR_TYPE_RGBA, 8, samples), picture).ok());
    ASSERT_TRUE(index_onto_colors(picture, colors, 200).ok());
    // Transparent pixels need an index that becomes 0 once the palette start is added modulo 256:
    // 256 - 200 = 56. It lies past the 37 colours, so no colour shares it.
    EXPECT_EQ(picture.blank, 56);  // 56 + 200 lands on 0
    for (int i = 0; i < W * H; ++i) {
        int best = 0;
        // Larger than any real distance, which is at most 3 * 255 * 255 = 195075, so the first
        // colour is taken at once.
        long best_distance = LONG_MAX;
        for (int k = 0; k < 37; ++k) {
            long dr = colors[k].red - wanted[i].red, dg = colors[k].green - wanted[i].green,
                 db = colors[k].blue - wanted[i].blue;
            // Strictly less, so that of equal distances the first index stays. With <= the tied
            // pixels 5 and 7 would expect 31 and 20.
            if (dr * dr + dg * dg + db * db < best_distance) {
                best_distance = dr * dr + dg * dg + db * db;
                best = k;
            }
        }
        const int expected = i % 11 ? best : 56;
        ASSERT_EQ(picture.pixels[static_cast<size_t>(i)], expected) << i;
    }
    // Fixed values beside the search: they show that the two ties really came up and that no
    // random colour happened to lie nearer.
    EXPECT_EQ(picture.pixels[5], 30);
    EXPECT_EQ(picture.pixels[7], 7);  // colour 7 exactly, not its twin 20

    Picture none{};
    ASSERT_TRUE(load_picture_bytes(make_truecolor_png(W, H, PNG_COLOR_TYPE_RGBA, 8, samples), none).ok());
    // With no colours to map onto there is no nearest one. The call is refused and the picture
    // stays unindexed, so it can be tried again with another list.
    CoreResult refused = index_onto_colors(none, {}, 256);
    EXPECT_EQ(refused.code, RESULT_NO_COLORS);
    EXPECT_TRUE(none.pixels.empty());
}

// The outside samples of truecolour and grey pictures, as their README says.
TEST_F(CorePicture, OutsideTruecolorSamples)
{
    Picture truecolor{};
    ASSERT_TRUE(load_picture((std::string(MORVEK_SAMPLES) + "/truecolour.png").c_str(), truecolor).ok());
    const CoreResult refused = index_own_colors(truecolor);
    EXPECT_EQ(refused.code, RESULT_TOO_MANY_COLORS);
    // The count goes on past the limit of 240 to the end, so the value is the picture's true
    // number of colours and not 241.
    EXPECT_EQ(refused.value, 2552);

    Picture grey{};
    ASSERT_TRUE(load_picture((std::string(MORVEK_SAMPLES) + "/grey.png").c_str(), grey).ok());
    ASSERT_TRUE(index_own_colors(grey).ok());
    // 40 is even already, so blank and the magenta entry fall on the same index, and all entries
    // before it are colours of the picture.
    EXPECT_EQ(grey.blank, 40);
    EXPECT_TRUE(same(grey.colors[40], MAGENTA));
    // Equal channels in each entry show that grey samples are spread to red, green and blue alike,
    // with no magenta among the first 40.
    for (int k = 0; k < 40; ++k)
        EXPECT_TRUE(grey.colors[k].red == grey.colors[k].green && grey.colors[k].green == grey.colors[k].blue) << k;

    Picture sprite{};
    ASSERT_TRUE(load_picture((std::string(MORVEK_SAMPLES) + "/sprite-rgba.png").c_str(), sprite).ok());
    ASSERT_TRUE(index_own_colors(sprite).ok());
    // of its 18 colours, those of edge pixels with alpha below 128 are transparent: 10 stay
    EXPECT_EQ(sprite.blank, 10);
    EXPECT_EQ(sprite.pixels[0], 10);  // the background corner is transparent
}
