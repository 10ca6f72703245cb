// GIF import: frames composed as players show them (disposal none,
// background and previous, transparent indexes, offsets past the screen,
// interlacing), one colour map read as a palette picture and several as
// truecolour, the colours of every frame for New, and every refusal.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/gif.h"
#include "core/picture.h"
#include "core_util.h"
#include "gif_util.h"

namespace {

// A palette picture's pixels as digits, '.' where it shows nothing.
std::string shown(const Picture& picture)
{
    std::string text;
    // The empty check comes first because clear has no entries when a picture has no see-through
    // pixels. Only indexes 0 to 9 come out as digits.
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        text += !picture.clear.empty() && picture.clear[i] ? '.' : static_cast<char>('0' + picture.pixels[i]);
    return text;
}

using CoreGif = CoreTest;

}  // namespace

// Each case is read two ways: frame k + 1 asked for on its own, and all frames in turn through one
// PictureFrames. Both must agree, so a frame asked for alone has to be composed on those before
// it.
TEST_F(CoreGif, FramesComposeAsPlayersShowThem)
{
    // Entry i is (20i, 20i, 255 - 20i), so entry 7 has red 7 * 20 = 140; the check on it below
    // shows that the map keeps its order.
    const std::vector<GifColorType> colors = grey_map(10);
    struct ComposeCase {
        const char* name;
        int width, height;
        std::vector<FrameToWrite> frames;
        std::vector<std::string> expected;  // each composed frame
    };
    // Traced for disposal background: frame 2 draws 33 at columns 1 and 2 of row 1, giving 2222
    // over 2332. Its rectangle is cleared before frame 3 puts a 4 at the top left, giving 4222
    // over 2..2. A disposal shows only in the frame after it. The frame past the screen keeps one
    // pixel, the 1 at column 2 of row 1.
    const ComposeCase cases[] = {
        {"disposal none keeps what a frame drew",
         4,
         2,
         {{0, 0, 4, 2, "01230123", DISPOSE_DO_NOT}, {1, 0, 2, 1, "55"}},
         {"01230123", "05530123"}},
        {"the transparent index leaves what is under it",
         4,
         2,
         {{0, 0, 4, 2, "11111111"}, {0, 0, 4, 2, "75577557", DISPOSE_DO_NOT, 5}},
         {"11111111", "71177117"}},
        {"disposal background clears the frame's rectangle",
         4,
         2,
         {{0, 0, 4, 2, "22222222"}, {1, 1, 2, 1, "33", DISPOSE_BACKGROUND}, {0, 0, 1, 1, "4"}},
         {"22222222", "22222332", "42222..2"}},
        {"disposal previous restores what was under it",
         4,
         2,
         {{0, 0, 4, 2, "22222222"}, {0, 0, 2, 2, "3333", DISPOSE_PREVIOUS}, {3, 1, 1, 1, "6"}},
         {"22222222", "33223322", "22222226"}},
        {"nothing drawn yet shows nothing, and a first frame disposed to previous leaves nothing",
         4,
         1,
         {{1, 0, 2, 1, "99", DISPOSE_PREVIOUS}, {3, 0, 1, 1, "8"}},
         {".99.", "...8"}},
        {"a frame reaching past the screen is cut at its edges",
         3,
         2,
         {{0, 0, 3, 2, "000000"}, {2, 1, 3, 2, "123456"}},
         {"000000", "000001"}},
        {"an interlaced frame's rows land in their places",
         1,
         10,
         {{0, 0, 1, 10, "0123456789", DISPOSAL_UNSPECIFIED, NO_TRANSPARENT_COLOR, {}, true}},
         {"0123456789"}},
    };
    for (const ComposeCase& test : cases) {
        const Bytes gif = make_gif(test.width, test.height, colors, test.frames);
        for (size_t k = 0; k < test.expected.size(); ++k) {
            Picture picture{};
            CoreResult result = load_picture_bytes(gif, picture, static_cast<int>(k + 1));
            ASSERT_TRUE(result.ok()) << test.name << ": " << result.code;
            EXPECT_TRUE(picture.is_gif && !picture.is_png && !picture.truecolor) << test.name;
            EXPECT_EQ(picture.width, test.width);
            EXPECT_EQ(picture.height, test.height);
            EXPECT_EQ(shown(picture), test.expected[k]) << test.name << ", frame " << k + 1;
            EXPECT_EQ(picture.colors[7].red, 140) << test.name;
        }
        // reading them in turn gives the same frames
        PictureFrames frames;
        ASSERT_TRUE(open_picture_frames(gif, false, frames).ok());
        EXPECT_EQ(frames.count, static_cast<int>(test.frames.size())) << test.name;
        for (const std::string& expected : test.expected) {
            Picture picture{};
            ASSERT_TRUE(next_picture_frame(frames, picture).ok());
            EXPECT_EQ(shown(picture), expected) << test.name;
        }
    }
}

TEST_F(CoreGif, OwnColorMapsReadAsTruecolorAndSharedForNew)
{
    // frame 2 brings a map of its own: red 1 and green 2, where the global map is grey
    const std::vector<GifColorType> own = {{255, 0, 255}, {200, 0, 0}, {0, 200, 0}};
    // Frame 2 covers columns 2 and 3 with indexes 2 and 1 of its own map, so they show green, then
    // red. Columns 0 and 1 keep frame 1's colours from the global map.
    const Bytes gif = make_gif(4, 1, grey_map(4), {{0, 0, 4, 1, "0123"}, {2, 0, 2, 1, "21", DISPOSE_DO_NOT, 0, own}});
    Picture first{};
    ASSERT_TRUE(load_picture_bytes(gif, first, 1).ok());
    // Frame 1 uses the global map alone, yet reads as truecolour too: the map that frame 2 brings
    // decides it for both frames.
    EXPECT_TRUE(first.truecolor);
    const Bytes rgba = {0, 0, 255, 255, 20, 20, 235, 255, 40, 40, 215, 255, 60, 60, 195, 255};
    EXPECT_EQ(first.rgba, rgba);
    Picture second{};
    ASSERT_TRUE(load_picture_bytes(gif, second, 2).ok());
    const Bytes second_rgba = {0, 0, 255, 255, 20, 20, 235, 255, 0, 200, 0, 255, 200, 0, 0, 255};
    EXPECT_EQ(second.rgba, second_rgba);

    // New with every frame: each frame indexes into the colours of all of them, in the order they appear
    PictureFrames frames;
    ASSERT_TRUE(open_picture_frames(gif, true, frames).ok());
    // The four colours drawn from the global map take 0 to 3. Frame 2 meets green first, which
    // takes 4, then red, which takes 5. The black that pads the global map is not drawn and gets
    // no place, so the count below is 6.
    for (const char* expected : {"0123", "0145"}) {
        Picture picture{};
        ASSERT_TRUE(next_picture_frame(frames, picture).ok());
        EXPECT_FALSE(picture.truecolor);
        EXPECT_EQ(shown(picture), expected);
        // These hold for frame 1 as well: the shared palette is complete before the first picture
        // is handed out.
        EXPECT_EQ(picture.colors[4].green, 200);
        EXPECT_EQ(picture.colors[5].red, 200);
        EXPECT_TRUE(picture.colors[6].red == 255 && picture.colors[6].blue == 255) << "magenta ends them";
        EXPECT_EQ(count_library_colors(picture.colors.data()), 6);
    }
    EXPECT_EQ(next_picture_frame(frames, first).code, RESULT_NO_SUCH_FRAME);
}

TEST_F(CoreGif, NewAndAddPlaceSeeThroughPixelsWherePaletteStartGivesZero)
{
    // 15 colours and magenta at entry 15: n = 16
    std::vector<GifColorType> colors = grey_map(15, 10);
    colors.push_back(GifColorType{255, 0, 255});
    const Bytes gif = make_gif(8, 1, colors, {{0, 0, 8, 1, "12345678"}, {0, 0, 8, 1, "99990000", DISPOSE_DO_NOT, 0}});
    const std::string path = scratch.file("anim.gif");
    write_file(path, gif);
    FrameValues offered{};
    ASSERT_TRUE(flow_new_open(work, path.c_str(), offered).ok());
    EXPECT_EQ(work.settings.picture_mask, "*.gif");
    // The 16 colours go to the end of the 256 hardware colours: 256 - 16 = 240.
    EXPECT_EQ(offered.palette_start, 240);
    ASSERT_TRUE(flow_new_finish(work, offered).ok());

    // frame 2 of the GIF shows frame 1 through its transparent zeros
    Picture second{};
    ASSERT_TRUE(load_picture_bytes(gif, second, 2).ok());
    EXPECT_EQ(shown(second), "99995678");
    work.settings.palette_start = 200;
    ASSERT_TRUE(flow_add_take(work, second, offered).ok());
    EXPECT_EQ(work.pending.picture.pixels, (Bytes{9, 9, 9, 9, 5, 6, 7, 8}));

    // a frame that shows nothing at the left takes index 56 there: 56 + 200 is 0
    const Bytes holes = make_gif(4, 1, colors, {{2, 0, 2, 1, "34"}});
    Picture hole{};
    ASSERT_TRUE(load_picture_bytes(holes, hole).ok());
    ASSERT_TRUE(flow_add_take(work, hole, offered).ok());
    EXPECT_EQ(work.pending.picture.pixels, (Bytes{56, 56, 3, 4}));
    EXPECT_EQ(work.pending.picture.blank, 56);
    Picture again{};
    ASSERT_TRUE(load_picture_bytes(holes, again).ok());
    // New does not use the 200 left in the settings: with its own start of 240 the see-through
    // pixels need 16, as 16 + 240 = 256 is 0 in a byte.
    ASSERT_TRUE(flow_new_take(work, again, offered).ok());
    EXPECT_EQ(work.pending.picture.pixels, (Bytes{16, 16, 3, 4}));
}

TEST_F(CoreGif, DamagedAndOutsizedGifsAreRefusedWhole)
{
    const std::vector<GifColorType> colors = grey_map(4);
    const Bytes good = make_gif(8, 4, colors, {{0, 0, 8, 4, std::string(32, '1')}, {0, 0, 8, 4, std::string(32, '2')}});
    // Frame 1 stays complete in this file, yet asking for it is refused below: the frames after
    // the one asked for are checked too.
    Bytes cut_in_frame_2(good.begin(), good.end() - 8);
    Bytes zero = good;
    zero[6] = zero[7] = zero[8] = zero[9] = 0;  // screen 0 x 0
    Bytes claims_too_much = good;
    store_u16le(&claims_too_much[6], 32767);  // a 32767 x 2048 screen in a file of some 60 bytes
    // A width of 32767 is still allowed, so this screen is refused for its area, about 67 million
    // pixels, and not for its width.
    store_u16le(&claims_too_much[8], 2048);
    Bytes too_wide = good;
    store_u16le(&too_wide[6], 65535);
    // the global map taken out of a good file: no frame has colours
    Bytes no_map = make_gif(2, 1, colors, {{0, 0, 2, 1, "01"}});
    // The top bit of the flags at 10 says that a global map follows. The map's 16 entries of 3
    // bytes, from 13 on, must go with it, or they would be read as the first block.
    no_map[10] &= 0x7F;
    no_map.erase(no_map.begin() + 13, no_map.begin() + 13 + 48);
    // 2 x 256 colours, each frame its own map: more than 240 for New with every frame
    std::vector<GifColorType> first(256), second(256);
    Bytes every_index(256);
    for (int i = 0; i < 256; ++i) {
        // Green 0 or 1 keeps the two maps apart, which makes 512 different colours. Each is drawn
        // once, as every_index fills a 16 x 16 frame.
        first[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(i), 0, 7};
        second[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(i), 1, 7};
        every_index[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    struct RefusalCase {
        const char* name;
        Bytes bytes;
        int frame;
        ResultCode code;
        const char* detail;  // within the result's detail
    };
    // Header and screen take 13 bytes and the map 48, so 20 bytes end inside the map and 61 end
    // just before the first frame.
    const RefusalCase cases[] = {
        {"cut inside the colour map", Bytes(good.begin(), good.begin() + 20), 1, RESULT_GIF_ERROR, "giflib: "},
        {"no frame", Bytes(good.begin(), good.begin() + 13 + 48), 1, RESULT_GIF_ERROR, "no frame"},
        {"cut inside frame 2", cut_in_frame_2, 1, RESULT_GIF_ERROR, "ends inside frame 2"},
        {"0 x 0", zero, 1, RESULT_GIF_ERROR, "0 x 0 pixels"},
        {"screen larger than the file can fill", claims_too_much, 1, RESULT_GIF_ERROR, "more than its"},
        {"wider than 32767", too_wide, 1, RESULT_PICTURE_TOO_LARGE, ""},
        {"no colour map", no_map, 1, RESULT_GIF_ERROR, "frame 1 has no colour map"},
        {"frame 3 of 2", good, 3, RESULT_NO_SUCH_FRAME, ""},
        {"frame 0", good, 0, RESULT_NO_SUCH_FRAME, ""},
    };
    for (const RefusalCase& test : cases) {
        Picture picture{};
        // The 99 marks the caller's picture: a refused load must leave it as it was.
        picture.width = 99;
        CoreResult result = load_picture_bytes(test.bytes, picture, test.frame);
        EXPECT_EQ(result.code, test.code) << test.name;
        EXPECT_NE(result.detail.find(test.detail), std::string::npos) << test.name << ": " << result.detail;
        EXPECT_EQ(result.role, ROLE_PICTURE) << test.name;
        if (test.code == RESULT_NO_SUCH_FRAME) {
            EXPECT_EQ(std::pair(result.value, result.second_value), std::pair(test.frame, 2)) << test.name;
        }
        EXPECT_EQ(picture.width, 99) << test.name;
        EXPECT_TRUE(picture.pixels.empty()) << test.name;
    }
    // every truncation of a good GIF is refused or read whole, never past its bytes
    for (size_t length = 0; length < good.size(); ++length) {
        Picture picture{};
        CoreResult result = load_picture_bytes(Bytes(good.begin(), good.begin() + static_cast<long>(length)), picture);
        // Either answer passes, but a picture that is accepted must have all 8 x 4 = 32 pixels.
        if (result.ok()) {
            EXPECT_EQ(picture.pixels.size(), 32u) << length;
        }
    }
    const Bytes many = make_gif(16, 16, {},
                                {{0, 0, 16, 16, "", DISPOSE_DO_NOT, -1, first, false, every_index},
                                 {0, 0, 16, 16, "", DISPOSE_DO_NOT, -1, second, false, every_index}});
    PictureFrames frames;
    // Opening without shared colours succeeds first, so the refusal on the next line comes from
    // the number of colours and not from the file's structure.
    EXPECT_TRUE(open_picture_frames(many, false, frames).ok());
    EXPECT_EQ(open_picture_frames(many, true, frames).code, RESULT_TOO_MANY_COLORS);
}
