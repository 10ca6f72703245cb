// Pictures read as they are cut: taken for New, Add and a master palette,
// they give the same colours, indexes and losses as the same pictures decoded
// whole, in every window and every order of windows; rows below a window are
// never decoded; and GIFs whose claims their image data cannot back, or whose
// reading has no bound, are refused with their reason.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/flows.h"
#include "core/gif.h"
#include "core/picture.h"
#include "core_util.h"
#include "gif_util.h"

namespace {

// A PNG of any colour type from rows of samples as libpng takes them,
// interlaced or not, with a palette and tRNS alphas for a palette picture.
Bytes png_of(int width, int height, int color_type, int bit_depth, const Bytes& samples, bool interlaced,
             const std::vector<RgbTriple>& palette = {}, const Bytes& alphas = {})
{
    // The caller gives one byte per sample, or two with the high byte first at 16 bits. Rows are
    // not padded, so samples must hold height rows of row_bytes each, and a short vector would
    // make libpng read past its end.
    Bytes out;
    png_structp png = png_writer_into(out);
    png_infop info = png_create_info_struct(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bit_depth, color_type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colors;
    for (const RgbTriple& c : palette)
        colors.push_back(png_color{c.red, c.green, c.blue});
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    // tRNS may list fewer alphas than the palette has entries; PNG takes the remaining entries as
    // opaque. With seven colours and the alphas 255, 255, 0, 255, only index 2 is transparent and
    // indexes 4 to 6 are opaque by default.
    if (!alphas.empty())
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    png_write_info(png, info);
    // Samples come one to a byte even at depths below 8, and libpng packs them into bits while
    // writing. That is why row_bytes counts a whole byte for a 4-bit pixel.
    if (bit_depth < 8)
        png_set_packing(png);
    const int channels = color_type == PNG_COLOR_TYPE_RGB ? 3 : color_type == PNG_COLOR_TYPE_RGBA ? 4 : 1;
    // 24 RGBA pixels at 16 bits take 24 * 4 * 2 = 192 bytes, and 24 palette pixels at 4 bits still
    // take 24.
    const size_t row_bytes = static_cast<size_t>(width * channels * (bit_depth == 16 ? 2 : 1));
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // png_write_image wants pointers to writable rows while samples is const, so the row pointers
    // go into a copy. The copy must live until the image is written.
    Bytes copy = samples;
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = copy.data() + static_cast<size_t>(y) * row_bytes;
    // png_write_image runs the seven Adam7 passes itself when the header asks for interlacing, so
    // both kinds of file come from the same rows.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Colours are drawn independently, so a palette may hold the same colour twice. The braces fix the
// order of the draws as red, green, blue, which keeps the result the same for a given state of
// random.
std::vector<RgbTriple> random_palette(std::mt19937& random, int count)
{
    std::vector<RgbTriple> palette;
    std::uniform_int_distribution<int> value(0, 255);
    for (int i = 0; i < count; ++i)
        palette.push_back(RgbTriple{static_cast<uint8_t>(value(random)), static_cast<uint8_t>(value(random)),
                                    static_cast<uint8_t>(value(random))});
    return palette;
}

// RGBA samples of a few colours, some transparent and some magenta.
Bytes rgba_samples(std::mt19937& random, int pixels, int colors, int bytes_a_sample)
{
    const std::vector<RgbTriple> palette = random_palette(random, colors);
    // The range runs two past the last colour. With 30 colours, 0 to 29 pick from the palette, 30
    // gives opaque magenta and 31 gives magenta with alpha 40, so a picture can hold both a
    // magenta that is seen and one that is mostly transparent.
    std::uniform_int_distribution<int> pick(0, colors + 1);
    Bytes samples;
    for (int i = 0; i < pixels; ++i) {
        const int k = pick(random);
        const RgbTriple color = k < colors ? palette[static_cast<size_t>(k)] : MAGENTA;
        const uint8_t alpha = k == colors + 1 ? 40 : 255;
        // At two bytes a sample the high byte is the plain value and the low byte is that value
        // xor 0x5A: alpha 255 becomes FF A5 and alpha 40 becomes 28 72. The two bytes always
        // differ, so taking the wrong one changes the colour, while two samples with equal high
        // bytes are equal in full.
        for (uint8_t sample : {color.red, color.green, color.blue, alpha})
            for (int b = 0; b < bytes_a_sample; ++b)
                samples.push_back(static_cast<uint8_t>(sample ^ (b ? 0x5A : 0)));
    }
    return samples;
}

struct CutCase {
    std::string name;
    Bytes bytes;
};

// Pictures of every kind the import reads, 24 x 20 (GIF screens too).
std::vector<CutCase> cut_cases()
{
    // A fixed seed gives the same pictures on each run. All cases draw from this one generator, so
    // a case added or moved changes the random content of those after it.
    std::mt19937 random(29);
    constexpr int W = 24, H = 20;
    std::vector<CutCase> cases;
    std::vector<RgbTriple> palette = random_palette(random, 256);
    // The first case draws indexes 0 to 5, so entry 5 puts magenta among the colours its pixels
    // use, not just somewhere in the palette.
    palette[5] = MAGENTA;
    for (bool interlaced : {false, true}) {
        const std::string kind = interlaced ? " interlaced" : "";
        cases.push_back(
            {"palette served by the index rule" + kind,
             png_of(W, H, PNG_COLOR_TYPE_PALETTE, 8, random_pixels(random, W * H, 6), interlaced, palette)});
        // The copy keeps magenta at entry 5 as well, so this palette holds it twice, and pixels
        // drawn from 0 to 39 use both entries.
        std::vector<RgbTriple> magenta_first = palette;
        magenta_first[0] = MAGENTA;
        cases.push_back(
            {"palette with magenta at 0, read by colours" + kind,
             png_of(W, H, PNG_COLOR_TYPE_PALETTE, 8, random_pixels(random, W * H, 40), interlaced, magenta_first)});
        cases.push_back({"palette of 256 colours, indexes kept" + kind,
                         png_of(W, H, PNG_COLOR_TYPE_PALETTE, 8, random_pixels(random, W * H, 256), interlaced,
                                random_palette(random, 256))});
        cases.push_back(
            {"short palette with tRNS" + kind, png_of(W, H, PNG_COLOR_TYPE_PALETTE, 4, random_pixels(random, W * H, 7),
                                                      interlaced, random_palette(random, 7), Bytes{255, 255, 0, 255})});
        cases.push_back({"RGBA of 30 colours" + kind,
                         png_of(W, H, PNG_COLOR_TYPE_RGBA, 8, rgba_samples(random, W * H, 30, 1), interlaced)});
        cases.push_back({"RGBA of 300 colours at 16 bits" + kind,
                         png_of(W, H, PNG_COLOR_TYPE_RGBA, 16, rgba_samples(random, W * H, 300, 2), interlaced)});
        cases.push_back(
            {"grey" + kind, png_of(W, H, PNG_COLOR_TYPE_GRAY, 8, random_pixels(random, W * H, 256), interlaced)});
    }
    cases.push_back({"PCX", make_pcx(W, H, random_pixels(random, W * H, 50))});
    cases.push_back({"PCX without a palette", make_pcx(W, H, random_pixels(random, W * H, 50), 0, 0, 1, -1, false)});
    // Frame pixels are passed as text, one digit per index, so colors must not exceed 10: '0' + 10
    // would no longer be a digit.
    auto digits = [&](int count, int colors) {
        std::string text;
        for (uint8_t p : random_pixels(random, static_cast<size_t>(count), colors))
            text += static_cast<char>('0' + p);
        return text;
    };
    std::vector<GifColorType> colors = grey_map(10, 25);
    // Index 9 is the magenta of the shared map. Frames drawn with 9 colours stop at index 8 and
    // never show it; the frame drawn with 10 can.
    colors[9] = GifColorType{255, 0, 255};
    // The last frame starts at 20, 16 and is 8 x 8, so it reaches 28 x 24 on a 24 x 20 screen and
    // only its top left 4 x 4 pixels fall inside. This covers the clipping of a frame that hangs
    // over the edge.
    cases.push_back({"GIF of one colour map, every disposal",
                     make_gif(W, H, colors,
                              {{2, 1, 16, 12, digits(16 * 12, 9), DISPOSE_DO_NOT},
                               {8, 6, 12, 10, digits(12 * 10, 10), DISPOSE_BACKGROUND, 3},
                               {0, 0, 24, 20, digits(24 * 20, 9), DISPOSE_PREVIOUS, 0, {}, true},
                               {20, 16, 8, 8, digits(64, 9)}})});
    // Four entries to match digits(100, 4), with magenta at index 2 here instead of index 9 in the
    // shared map, so an index cannot be carried from one map to the other without its colour
    // changing.
    const std::vector<GifColorType> own = {{200, 0, 0}, {0, 200, 0}, {255, 0, 255}, {1, 2, 3}};
    cases.push_back(
        {"GIF of colour maps of their own", make_gif(W, H, colors,
                                                     {{0, 0, 24, 20, digits(24 * 20, 9), DISPOSE_DO_NOT, -1, {}, true},
                                                      {4, 4, 10, 10, digits(100, 4), DISPOSE_PREVIOUS, 1, own},
                                                      {6, 2, 10, 10, digits(100, 4), DISPOSE_BACKGROUND, -1, own}})});
    return cases;
}

// The uses a picture is taken for, as the flows take it.
struct CutUse {
    const char* name;
    PictureUse use;
    std::vector<RgbTriple> onto;
    int palette_start;
};

std::vector<CutUse> cut_uses()
{
    // Where colours are given, count and start add up to the full palette: 16 + 240 = 256 and 10 +
    // 246 = 256. A colour added to one of these lists needs its start lowered by one.
    std::mt19937 random(7);
    return {
        {"New", PICTURE_FOR_NEW, {}, 0},
        {"Add", PICTURE_FOR_ADD, random_palette(random, 16), 240},
        {"Add onto no colours", PICTURE_FOR_ADD, {}, 0},
        {"New onto a master palette", PICTURE_FOR_NEW, random_palette(random, 10), 246},
    };
}

// Every fact a flow reads of a picture taken, and its pixels and losses in
// each window, after whole read them.
void expect_same_picture(const Picture& whole, Picture& cut, const std::string& name)
{
    EXPECT_EQ(cut.width, whole.width) << name;
    EXPECT_EQ(cut.height, whole.height) << name;
    EXPECT_EQ(cut.color_count, whole.color_count) << name;
    EXPECT_EQ(cut.palette_size, whole.palette_size) << name;
    EXPECT_EQ(cut.read_by_colors, whole.read_by_colors) << name;
    EXPECT_EQ(cut.first_clear_entry, whole.first_clear_entry) << name;
    EXPECT_EQ(cut.blank, whole.blank) << name;
    // A fatal check, so that one wrong palette reports its first differing entry and not up to
    // MAX_COLORS of them. It returns from this helper only; the calling test goes on with its next
    // case.
    for (int k = 0; k < MAX_COLORS; ++k)
        ASSERT_TRUE(cut.colors[static_cast<size_t>(k)] == whole.colors[static_cast<size_t>(k)])
            << name << " colour " << k;
    // a window, one above it (read from the top again), one below it (read on), the whole picture
    const PictureRegion windows[] = {{4, 8, 12, 6}, {0, 1, 8, 3}, {16, 14, 8, 6}, {0, 0, whole.width, whole.height}};
    // The order of the windows is part of the test. Rows 8 to 13 come first, then 1 to 3, which
    // forces a step back, then 14 to 19 in the bottom right corner, which passes over rows 4 to
    // 13, and last the whole picture.
    for (const PictureRegion& window : windows) {
        // Only cut is asked to read the region, since whole already has its pixels. This has to
        // come before read_picture_window and picture_change_at, which are then compared inside
        // this window alone.
        ASSERT_TRUE(read_picture_region(cut, window).ok()) << name;
        Bytes from_whole, from_cut;
        read_picture_window(whole, window.x, window.y, window.width, window.height, 16, from_whole);
        read_picture_window(cut, window.x, window.y, window.width, window.height, 16, from_cut);
        EXPECT_EQ(from_cut, from_whole) << name << " window at " << window.x << "," << window.y;
        for (int y = window.y; y < window.bottom(); ++y)
            for (int x = window.x; x < window.right(); ++x)
                ASSERT_EQ(picture_change_at(cut, x, y), picture_change_at(whole, x, y))
                    << name << " at " << x << "," << y;
    }
}

// Takes whole and cut for use; both are refused alike or taken alike.
void expect_taken_alike(Picture& whole, Picture& cut, const CutUse& use, const std::string& name)
{
    const PictureColors onto{use.onto, use.palette_start};
    FrameSettings settings{};
    Picture whole_taken{}, cut_taken{};
    const CoreResult by_whole = take_picture(whole_taken, settings, whole, use.use, onto);
    const CoreResult by_cut = take_picture(cut_taken, settings, cut, use.use, onto);
    // The refusal codes must match before anything else is compared, so the check on by_whole
    // below speaks for both pictures. When both are refused there is no taken picture to look at
    // and the case ends here.
    ASSERT_EQ(by_cut.code, by_whole.code) << name;
    EXPECT_EQ(by_cut.value, by_whole.value) << name;
    if (by_whole.ok())
        expect_same_picture(whole_taken, cut_taken, name);
}

using CoreCut = CoreTest;

}  // namespace

TEST_F(CoreCut, PicturesReadAsTheyAreCutAreReadAsWholeOnes)
{
    for (const CutCase& test : cut_cases()) {
        // Opened only to learn how many frames the picture has; the pictures compared come from
        // readers opened afresh below.
        PictureFrames counted;
        ASSERT_TRUE(open_picture_frames(test.bytes, false, counted).ok()) << test.name;
        for (const CutUse& use : cut_uses()) {
            for (bool kept : {false, true}) {
                // each frame alone, as --frame K reads it
                for (int frame = 1; frame <= counted.count; ++frame) {
                    const std::string name = test.name + ", " + use.name + ", frame " + std::to_string(frame) +
                                             (kept ? ", its window kept" : "");
                    // New pictures for each combination, because take_picture gets them by
                    // non-const reference and nothing of an earlier use may carry over into the
                    // next.
                    Picture whole{}, cut{};
                    ASSERT_TRUE(load_picture_bytes(test.bytes, whole, frame).ok()) << name;
                    // The file is opened again for each frame, so the seek starts from a fresh
                    // reader and not from where the previous frame left it.
                    PictureFrames frames;
                    ASSERT_TRUE(open_picture_frames(test.bytes, false, frames).ok());
                    ASSERT_TRUE(seek_picture_frame(frames, frame).ok());
                    ASSERT_TRUE(next_frame_to_cut(frames, cut, frame).ok()) << name;
                    // This is the first window that expect_same_picture reads. The three others
                    // differ from it, so a picture told to keep one window must still give the
                    // right pixels for regions outside it.
                    if (kept)
                        cut.keep = PictureRegion{4, 8, 12, 6};
                    expect_taken_alike(whole, cut, use, name);
                }
            }
            // every frame in turn, as --all-frames reads them
            for (bool shared : {false, true}) {
                // Two readers over the same bytes, advanced by one frame each per turn of the loop
                // below. They cannot be one reader, as taking a frame from it would move it on for
                // the other side.
                PictureFrames whole_frames, cut_frames;
                const CoreResult opened = open_picture_frames(test.bytes, shared, whole_frames);
                // Opening with shared set may be refused for some pictures. That is accepted as
                // long as both readers give the same code, and then there are no frames to
                // compare.
                ASSERT_EQ(open_picture_frames(test.bytes, shared, cut_frames).code, opened.code) << test.name;
                if (!opened.ok())
                    continue;
                EXPECT_EQ(cut_frames.colors, whole_frames.colors) << test.name;
                for (int frame = 1; frame <= whole_frames.count; ++frame) {
                    const std::string name = test.name + ", " + use.name + ", in turn" + (shared ? " shared" : "") +
                                             ", frame " + std::to_string(frame);
                    Picture whole{}, cut{};
                    ASSERT_TRUE(next_picture_frame(whole_frames, whole).ok()) << name;
                    // The last frame is passed as the limit here, while the loop above passes the
                    // one frame it wants, so both ways of calling are covered.
                    ASSERT_TRUE(next_frame_to_cut(cut_frames, cut, cut_frames.count).ok()) << name;
                    expect_taken_alike(whole, cut, use, name);
                }
            }
        }
    }
}

TEST_F(CoreCut, RowsBelowTheWindowAreNotDecoded)
{
    // 16 x 64 RGB whose image data ends after its first 24 rows
    constexpr int W = 16, H = 64;
    // Raw PNG rows before compression: one filter byte and 16 * 3 colour bytes, 49 in all, so 24
    // rows make 1176 bytes where the header's 64 rows would need 3136.
    Bytes rows;
    for (int y = 0; y < 24; ++y) {
        // Filter type 0, None: the bytes that follow are the samples themselves and do not depend
        // on the row above.
        rows.push_back(0);
        for (int x = 0; x < W; ++x)
            rows.insert(rows.end(), {static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 5), 7});
    }
    // Written for its header alone. It claims 64 rows, and its own image data is dropped when the
    // file is put together below.
    Bytes short_data = png_of(W, H, PNG_COLOR_TYPE_RGB, 8, Bytes(W * H * 3, 7), false);
    // the file as written, its IDAT replaced by a stream of 24 rows
    uLongf length = compressBound(rows.size());
    // compressBound gives the largest size the result can have; compress then sets length to the
    // real size, and the vector is cut down to it.
    Bytes deflated(length);
    ASSERT_EQ(compress(deflated.data(), &length, rows.data(), rows.size()), Z_OK);
    deflated.resize(length);
    // 8 bytes of signature and 25 of IHDR: length 4, type 4, data 13, CRC 4. The header is copied
    // unchanged, so its CRC still holds.
    Bytes file(short_data.begin(), short_data.begin() + 33);  // signature and IHDR
    auto chunk = [&](const char* kind, const Bytes& data) {
        Bytes body(kind, kind + 4);
        body.insert(body.end(), data.begin(), data.end());
        // A PNG chunk's CRC covers the type and the data but not the length, so the body is joined
        // first and the length is written on its own. Both numbers go out with the high byte
        // first.
        const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
        for (int shift : {24, 16, 8, 0})
            file.push_back(static_cast<uint8_t>(data.size() >> shift));
        file.insert(file.end(), body.begin(), body.end());
        for (int shift : {24, 16, 8, 0})
            file.push_back(static_cast<uint8_t>(crc >> shift));
    };
    // enough image data to fill the rows it claims, by what deflate can give
    deflated.resize(std::max<size_t>(deflated.size(), 8), 0);
    // The zlib stream is whole and its checksums agree; it just ends after row 23, counted from 0.
    // A reader therefore meets no error until it asks for row 24.
    chunk("IDAT", deflated);
    chunk("IEND", {});
    const std::string path = scratch.file("short.png");
    write_file(path, file);

    // the same in a GIF of colours: a frame claiming 64 rows whose LZW data ends after 24
    const std::vector<GifColorType> own = {{10, 10, 10}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    // All pixels are index 3 of the frame's own map. The frame is first written honestly with 24
    // rows, and only its height is changed afterwards, so the LZW data stays well formed.
    Bytes gif = make_gif(W, H, grey_map(10), {{0, 0, W, 24, std::string(W * 24, '3'), DISPOSAL_UNSPECIFIED, -1, own}});
    // 13 is the 6-byte signature and the 7-byte screen descriptor. 48 is a map of 16 entries of 3
    // bytes, as a GIF map's size is a power of two and 10 colours need 16. 8 is the graphic
    // control block.
    constexpr size_t descriptor = 13 + 48 + 8;  // after the screen, its map and the control block
    // Checks the computed offset against the byte that opens an image descriptor. If make_gif
    // wrote its blocks differently, the patch below would otherwise change some unrelated byte.
    ASSERT_EQ(gif[descriptor], ',');
    // After the separator come left, top, width and height, two bytes each with the low byte
    // first, so the height is at offset 7.
    store_u16le(&gif[descriptor + 7], H);
    const std::string gif_path = scratch.file("short.gif");
    write_file(gif_path, gif);

    const std::string base = scratch.file("base.png");
    write_file(base, png_of(W, 8, PNG_COLOR_TYPE_RGB, 8, Bytes(W * 8 * 3, 7), false));
    FrameValues values{};
    for (const std::string& damaged : {path, gif_path}) {
        // New reads every row for its colours; Add no more than its window
        const CoreResult refused = flow_new_open(work, damaged.c_str(), values);
        EXPECT_TRUE(refused.code == RESULT_PNG_ERROR || refused.code == RESULT_GIF_ERROR) << damaged;
        // The damaged file was just refused for New, so the library that Add works on is made from
        // a good picture. This is done again for the second damaged file.
        ASSERT_TRUE(flow_new_open(work, base.c_str(), values).ok());
        ASSERT_TRUE(flow_new_finish(work, values).ok());
        // Windows of 8 rows end at rows 8, 24 and 48. The middle one uses the last row that
        // exists, so reading even one row too many fails there.
        for (int top : {0, 16, 40}) {
            // Opening must succeed even for the window that will fail, since its place is set only
            // afterwards; the error has to come from flow_add_finish.
            ASSERT_TRUE(flow_add_open(work, damaged.c_str(), values).ok()) << damaged;
            values.cut_x = 0;
            values.cut_y = top;
            values.cut_width = W;
            values.cut_height = 8;
            const CoreResult cut = flow_add_finish(work, values);
            if (top + 8 <= 24)
                EXPECT_TRUE(cut.ok()) << damaged << ", window at row " << top << ": " << cut.code;
            else
                EXPECT_TRUE(cut.code == RESULT_PNG_ERROR || cut.code == RESULT_GIF_ERROR) << damaged << top;
            // Closed after success and refusal alike, so the next pass opens its file with no
            // picture left pending from this one.
            close_picture(work.pending.picture);
        }
        // a read that failed is read again from the top, and on from there
        Picture cut{}, taken{};
        FrameSettings settings{};
        const RgbTriple black[1] = {{0, 0, 0}};
        ASSERT_TRUE(open_picture_to_cut(damaged.c_str(), cut).ok());
        // Taking the picture for Add succeeds although 40 of its 64 rows are missing, so the
        // failures below come from reading regions and not from the taking. The one colour sits in
        // the last palette slot, 255.
        ASSERT_TRUE(take_picture(taken, settings, cut, PICTURE_FOR_ADD, PictureColors{black, 255}).ok());
        // Rows 40 to 47 and then 30 to 37 both lie past the 24 rows present. The second call
        // checks that a failure is reported again and not mistaken for rows already read.
        EXPECT_FALSE(read_picture_region(taken, PictureRegion{0, 40, W, 8}).ok()) << damaged;
        EXPECT_FALSE(read_picture_region(taken, PictureRegion{0, 30, W, 8}).ok()) << damaged;
        EXPECT_TRUE(read_picture_region(taken, PictureRegion{0, 0, W, 8}).ok()) << damaged;
        // Rows 8 to 15 follow directly on rows 0 to 7, so this read can go on where the last one
        // stopped.
        EXPECT_TRUE(read_picture_region(taken, PictureRegion{0, 8, W, 8}).ok()) << damaged;
        // The region held is exactly the last one asked for, not the union of the two reads.
        EXPECT_EQ(taken.held, (PictureRegion{0, 8, W, 8}));
    }
}

namespace {

// LZW data (code size byte and sub-blocks) of count pixels of index 0 as a
// bomb writes them: each code one pixel longer than the one before, until
// the table is full, then the longest again and again.
Bytes uniform_lzw(int64_t count)
{
    // With 2-bit pixels, 4 is the clear code, 5 the end code and 6 the first free table entry.
    // Codes start at 3 bits.
    constexpr int min_size = 2, clear = 1 << min_size, end = clear + 1;
    Bytes packed;
    uint64_t bits = 0;
    int held = 0;
    int width = min_size + 1;
    auto put = [&](int code) {
        // GIF packs codes from the low bit up. Fewer than 8 bits are left over between calls and a
        // code has at most 12, so the buffer never holds more than 19.
        bits |= static_cast<uint64_t>(code) << held;
        held += width;
        while (held >= 8) {
            packed.push_back(static_cast<uint8_t>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    };
    put(clear);
    // Counts one ahead of the entries a decoder has added, because the first code after a clear
    // adds none. This is what makes width grow at the same code on both sides.
    int next = end + 1;
    int64_t longest = 1;
    for (int64_t left = count; left > 0;) {
        // Ten pixels go out as runs of 1, 2, 3 and 4, the codes 0, 6, 7 and 8. With a count of 8
        // the runs are 1, 2, 3 and then 2, the last one cut to what is left.
        const int64_t length = std::min(longest, left);
        // A run of n zeros, from 2 up, is code 6 + (n - 2). A code used for the first time is the
        // entry the decoder is just about to add, which LZW allows when the run repeats the last
        // one plus its first pixel.
        put(length == 1 ? 0 : static_cast<int>(end + 1 + (length - 2)));
        left -= length;
        // Once next reaches 4096 the longest run is 4091 pixels, code 4095, the last that fits in
        // 12 bits. From then on each 12-bit code stands for up to 4091 pixels.
        if (next < 4096) {
            ++next;
            longest = std::max(longest, length + 1);
            // In the run of ten, next becomes 9 after code 7, which passes 8, so code 8 is the
            // first written in 4 bits. Growing one code earlier or later would garble all that
            // follows.
            if (next > (1 << width) && width < 12)
                ++width;
        }
    }
    put(end);
    // The bits left over fill a last byte padded with zeros. One pixel needs clear, 0 and end at 3
    // bits each, 9 bits, so 2 bytes; the claim test counts on this figure.
    if (held > 0)
        packed.push_back(static_cast<uint8_t>(bits & 0xFF));
    Bytes data = {static_cast<uint8_t>(min_size)};
    // GIF data goes out in sub-blocks of at most 255 bytes, each led by its length. The zero
    // length after the loop ends the chain.
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t length = std::min<size_t>(255, packed.size() - at);
        data.push_back(static_cast<uint8_t>(length));
        data.insert(data.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                    packed.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    data.push_back(0);
    return data;
}

struct BombFrame {
    int left, top, width, height;
    bool interlaced = false;
    int64_t pixels = -1;  // pixels its data holds; -1: as many as it claims
};

// A GIF written byte by byte: a screen with a map of 4 greys, a comment of
// comment_bytes, and frames of index 0.
Bytes bomb_gif(int width, int height, const std::vector<BombFrame>& frames, size_t comment_bytes = 0)
{
    // Width and height are left as zeros at offsets 6 to 9 and filled in below. In 0x81 the high
    // bit announces a global map and the low three bits, 1, give it 2^(1+1) = 4 entries, which
    // must match the loop that writes them.
    Bytes out = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x81, 0, 0};
    store_u16le(&out[6], static_cast<uint16_t>(width));
    store_u16le(&out[8], static_cast<uint16_t>(height));
    for (int i = 0; i < 4; ++i)
        out.insert(out.end(),
                   {static_cast<uint8_t>(i * 80), static_cast<uint8_t>(i * 80), static_cast<uint8_t>(i * 80)});
    if (comment_bytes > 0) {
        out.insert(out.end(), {0x21, 0xFE});
        // 8000 bytes become 31 sub-blocks of 255 and one of 95. They make the file longer without
        // adding image data.
        for (size_t left = comment_bytes; left > 0;) {
            const size_t length = std::min<size_t>(255, left);
            out.push_back(static_cast<uint8_t>(length));
            out.insert(out.end(), length, 'x');
            left -= length;
        }
        out.push_back(0);
    }
    for (const BombFrame& frame : frames) {
        Bytes descriptor(10, 0);
        descriptor[0] = ',';
        store_u16le(&descriptor[1], static_cast<uint16_t>(frame.left));
        store_u16le(&descriptor[3], static_cast<uint16_t>(frame.top));
        store_u16le(&descriptor[5], static_cast<uint16_t>(frame.width));
        store_u16le(&descriptor[7], static_cast<uint16_t>(frame.height));
        // 0x40 marks the rows as interlaced. The bit for a local map stays clear, so frames use
        // the screen's greys.
        descriptor[9] = frame.interlaced ? 0x40 : 0;
        out.insert(out.end(), descriptor.begin(), descriptor.end());
        // The product is formed in 64 bits. An explicit pixel count, 0 included, replaces it and
        // lets a frame claim more than its data holds.
        const Bytes data = uniform_lzw(frame.pixels >= 0 ? frame.pixels : int64_t{frame.width} * int64_t{frame.height});
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(';');
    return out;
}

}  // namespace

TEST_F(CoreCut, GifsWhoseClaimsTheirImageDataCannotBackAreRefused)
{
    struct ClaimCase {
        const char* name;
        Bytes bytes;
        int frame;  // read alone (or every frame read, for New with every frame, when 0)
        ResultCode code;
        const char* detail;  // within the result's detail
    };
    // Expected details carry figures made by the helpers above: 4 x 4 pixels pack into 28 bits,
    // hence 4 bytes. 4096 x 2048 is 8388608 pixels, twice the 4194304 allowed. The interlaced
    // frames are 67108864 pixels each on a 4 x 4 screen, so there the decoding and not the screen
    // passes the limit.
    const ClaimCase cases[] = {
        {"a frame wholly outside its screen", bomb_gif(8, 4, {{0, 0, 8, 4}, {20, 0, 4, 4}}), 1, RESULT_GIF_ERROR,
         "frame 2 lies wholly outside the 8 x 4 screen"},
        {"a frame wholly below its screen", bomb_gif(8, 4, {{0, 4, 8, 4}}), 1, RESULT_GIF_ERROR,
         "frame 1 lies wholly outside the 8 x 4 screen"},
        {"a frame larger than its data can fill", bomb_gif(2048, 2048, {{0, 0, 2048, 2048, false, 1}}), 1,
         RESULT_GIF_ERROR, "frame 1 claims 2048 x 2048 pixels, more than its 2 bytes of image data can fill"},
        {"a screen padded with a comment", bomb_gif(2048, 2048, {{0, 0, 4, 4}}, 8000), 1, RESULT_GIF_ERROR,
         "2048 x 2048 pixels, more than its 4 bytes of image data can fill"},
        {"frames over more than can be composed", bomb_gif(4096, 2048, {{0, 0, 4096, 2048}, {0, 0, 4096, 2048}}), 2,
         RESULT_PICTURE_TOO_LARGE, "frames cover 4096 x 2048 pixels, more than 4194304 can be composed"},
        {"the same, every frame read for New", bomb_gif(4096, 2048, {{0, 0, 4096, 2048}, {0, 0, 4096, 2048}}), 0,
         RESULT_PICTURE_TOO_LARGE, "more than 4194304 can be composed"},
        {"interlaced bombs past a small screen, every frame read for New",
         bomb_gif(4, 4, std::vector<BombFrame>(5, BombFrame{0, 0, 8192, 8192, true})), 0, RESULT_PICTURE_TOO_LARGE,
         "frames up to 4 need more than 134217728 pixels decoded"},
    };
    for (const ClaimCase& test : cases) {
        CoreResult result;
        if (test.frame == 0) {
            PictureFrames frames;
            // Opening with shared set must refuse by itself; no frame is asked for afterwards.
            result = open_picture_frames(test.bytes, true, frames);
        } else {
            Picture picture{};
            result = load_picture_bytes(test.bytes, picture, test.frame);
            // A refused load must leave no pixels behind in the picture.
            EXPECT_TRUE(picture.pixels.empty()) << test.name;
        }
        EXPECT_EQ(result.code, test.code) << test.name;
        EXPECT_NE(result.detail.find(test.detail), std::string::npos) << test.name << ": " << result.detail;
    }
    // what they refuse is what their claims make: the first frame alone, on its own, is read
    Picture first{};
    ASSERT_TRUE(
        load_picture_bytes(bomb_gif(4, 4, std::vector<BombFrame>(5, BombFrame{0, 0, 8192, 8192, true})), first).ok());
    // The 8192 x 8192 frame is cut to its 4 x 4 screen, which leaves 16 pixels of index 0.
    EXPECT_EQ(first.pixels, Bytes(16, 0));
    const std::string path = scratch.file("wide.gif");
    // The same two frames that are refused above for frame 2 and for every frame. As a file opened
    // for New they are accepted, and a 64 x 64 window can be cut from them.
    write_file(path, bomb_gif(4096, 2048, {{0, 0, 4096, 2048}, {0, 0, 4096, 2048}}));
    FrameValues values{};
    ASSERT_TRUE(flow_new_open(work, path.c_str(), values).ok());
    values.cut_width = 64;
    values.cut_height = 64;
    ASSERT_TRUE(flow_new_finish(work, values).ok());
}
