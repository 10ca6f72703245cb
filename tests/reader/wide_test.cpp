// Frames wide enough for the reader's 16-quad steps, made in the test with
// the core's encoders: every method, drawn opaque and transparent at places
// cut by every edge, on chunky and planar screens with slack and packed
// (rows and plane rows back to back), by the SSE2 build and by the plain C
// build of the reader; both must put the core's pixels exactly there.
#include <climits>
#include <functional>

#include "core/encode.h"
#include "core/libfile.h"
#include "portable_reader.h"
#include "reader_util.h"

// Both tests take their library from wide_library and run each entry of builds over its frames.
// Screens start with this byte in their slack and decode buffers start full of it, so a write past
// the end of a row shows in the comparison. A screen's own pixels may also hold 238, which is
// harmless because drawn and expected screens are compared byte by byte and nothing searches for
// GAP.
constexpr uint8_t GAP = 0xEE;  // bytes no draw may write

// Sprite-like rows: holes, runs of every length, shading and noise, as
// width x height bytes.
static Bytes sprite(int width, int height, uint32_t seed)
{
    Bytes pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The seed steps for every pixel, also where the noise is not used, and wraps modulo
            // 2^32. The same arguments therefore give the same bytes on every run.
            seed = seed * 1103515245 + 12345;
            const int dx = x - width / 3, dy = y - height / 2;
            uint8_t value = 0;
            // An ellipse twice as wide as high around (width / 3, height / 2). At width 200 the
            // limit is 4000, so it reaches 63 pixels to each side; its values are 20 to 59, never
            // a hole.
            if (dx * dx + 4 * dy * dy < width * width / 10)
                value = static_cast<uint8_t>(20 + (dx * dx + dy * dy) / 50 % 40);
            else if (y % 7 == 3)
                value = static_cast<uint8_t>(x / 9 % 3 == 0 ? 0 : 60 + x / 9 % 50);
            else if (x > width * 2 / 3)
                value = static_cast<uint8_t>((seed >> 16) % 5 == 0 ? 0 : 100 + (seed >> 16) % 100);
            pixels[static_cast<size_t>(y) * width + x] = value;
        }
    return pixels;
}

static void put_frame(TileLibrary& lib, const EncodedFrame& frame)
{
    // The frame goes into the slot just past the last one, so the count may only grow after the
    // store.
    store_frame(lib, lib.frame_count, frame);
    ++lib.frame_count;
}

// A library of wide frames: planar, run-length, mapped, delta over the first
// and a reference, plus a frame of the widest size, 1020 pixels.
static Bytes wide_library(TileLibrary& lib)
{
    lib = TileLibrary{};
    const int width = 200, height = 37;  // 50 quads: 3 steps of 16 and 2 more
    Bytes first = sprite(width, height, 1);
    // the base is transparent under the delta frame's holes: a delta frame makes nothing transparent
    for (int y = 1; y + 1 < height; y += 5)
        for (int x = (y * 7) % 20; x + 8 <= width; x += 28)
            first[static_cast<size_t>(y) * width + x + 3] = 0;
    CutFrame whole{first, width, height, 7, 5};
    EncodedFrame out;
    encode_planar(first, width, height, out);
    complete_record(out, whole);
    put_frame(lib, out);
    encode_planar_rle(first, width, height, out);
    complete_record(out, whole);
    put_frame(lib, out);
    CutFrame mapped{sprite(width, height, 2), width, height, -3, 9};
    encode_mapped(mapped, 16, out);
    complete_record(out, mapped);
    put_frame(lib, out);
    FrameSettings base{};
    base.base_pixels = first;
    base.base_width = width;
    base.base_height = height;
    base.base_x_disp = 7;
    base.base_y_disp = 5;
    Bytes changed = first;
    // patches of 8 x 2, some of them 0 (holes in the delta frame's literals)
    for (int y = 1; y + 1 < height; y += 5)
        for (int x = (y * 7) % 20; x + 8 <= width; x += 28)
            for (int k = 0; k < 16; ++k)
                changed[static_cast<size_t>(y + k / 8) * width + x + k % 8] =
                    static_cast<uint8_t>(k == 3 ? 0 : 150 + (x + y + k) % 50);
    CutFrame added{changed, width, height, 7, 5};
    encode_delta(added, base, lib, lib.frame_count, out);
    put_frame(lib, out);
    make_reference(out, 2, 0, 0);
    put_frame(lib, out);
    const Bytes widest = sprite(1020, 3, 3);
    CutFrame wide{widest, 1020, 3, 500, 1};
    encode_planar_rle(widest, 1020, 3, out);
    complete_record(out, wide);
    put_frame(lib, out);
    Bytes bytes;
    SavedLayout layout{};
    serialize_library(lib, bytes, layout);
    return bytes;
}

// A screen: chunky (pitch bytes a row) or planar (pitch bytes a plane row),
// with GAP in every byte past its width.
struct Screen {
    bool planar;
    int width, height, pitch;
    Bytes planes[4];
    Bytes pixels;
    // These point into this object's own planes, and copying a Screen copies the addresses as they
    // are. Take screen() from the object that was constructed; at() and the comparison go through
    // planes and pixels and do not depend on them.
    unsigned char* pointers[4] = {};

    Screen(bool is_planar, int w, int h, int p) : planar(is_planar), width(w), height(h), pitch(p)
    {
        const size_t size = static_cast<size_t>(pitch) * height;
        pixels.assign(planar ? 0 : size, GAP);
        for (int k = 0; planar && k < 4; ++k) {
            planes[k].assign(size, GAP);
            pointers[k] = planes[k].data();
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                at(x, y) = static_cast<uint8_t>(1 + (x * 5 + y * 3) % 250);
    }
    uint8_t& at(int x, int y)
    {
        // Pixel x lies in plane x % 4 at column x / 4. With width 317 and pitch 81, plane 0 uses
        // 80 bytes of a row and the other planes 79; the rest stays GAP.
        if (planar)
            return planes[x % 4][static_cast<size_t>(y) * pitch + x / 4];
        return pixels[static_cast<size_t>(y) * pitch + x];
    }
    tlb_screen screen()
    {
        return planar ? tlb_planar_screen(pointers, width, height, pitch)
                      : tlb_chunky_screen(pixels.data(), width, height, pitch);
    }
    bool operator==(const Screen& other) const
    {
        // The slack bytes are compared too. The pointers are left out, since they differ between
        // two screens of equal content.
        return pixels == other.pixels && planes[0] == other.planes[0] && planes[1] == other.planes[1] &&
               planes[2] == other.planes[2] && planes[3] == other.planes[3];
    }
};

// The screen as the core's pixels of frame index put at (x, y) make it.
static Screen expected(const TileLibrary& core, int index, Screen screen, int x, int y, bool transparent)
{
    Bytes pixels;
    FrameRecord shown{};
    decode_library_frame(core, index, pixels, shown);
    const int width = 4 * shown.quad_width;
    for (int row = 0; row < shown.height && !pixels.empty(); ++row)
        for (int column = 0; column < width; ++column) {
            // Worked out in 64 bits because x may be INT_MIN, and subtracting a displacement of 7
            // from that would overflow an int.
            const long long sx = static_cast<long long>(x) - shown.x_disp + column;
            const long long sy = static_cast<long long>(y) - shown.y_disp + row;
            const uint8_t pixel = pixels[static_cast<size_t>(row) * width + column];
            // Clipping is done pixel by pixel, the simplest form of the rule that the reader's
            // faster loops have to match. An opaque draw writes zeros as well.
            if (sx >= 0 && sy >= 0 && sx < screen.width && sy < screen.height && !(transparent && pixel == 0))
                screen.at(static_cast<int>(sx), static_cast<int>(sy)) = pixel;
        }
    return screen;
}

using Blit = std::function<int(const tlb_library*, int, const tlb_screen*, int, int, int)>;

struct Build {
    const char* name;
    Blit blit;
    int (*decode)(const tlb_library*, int, unsigned char*, int);
};

static const Build builds[] = {
    {"SSE2 where there", tlb_blit, tlb_decode},
    {"plain C", portable_tlb_blit, portable_tlb_decode},
};

TEST(ReaderWide, BothBuildsDrawTheCoresPixelsOnEveryScreen)
{
    static TileLibrary core;
    const Bytes bytes = wide_library(core);
    // The core's side is read back from the saved bytes, so both sides start from the same file.
    ASSERT_TRUE(core_reads(bytes, core));
    tlb_library lib;
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(tlb_frame_count(&lib), 6);
    const int methods[] = {16, 18, 21, 23, 25, 18};
    int compared = 0;
    for (int index = 0; index < 6; ++index) {
        // Makes sure each frame really has the method it is here for; otherwise a changed encoder
        // could leave one of the reader's paths undrawn.
        ASSERT_EQ(core.frames[index].method, methods[index]) << index;
        tlb_frame frame{};
        ASSERT_EQ(tlb_frame_info(&lib, index, &frame), 0);
        // places relative to the frame's top-left at (0, 0)
        const int places[][2] = {{0, 0},   {1, 2},    {-1, 0},      {-2, 3},      {-3, -1},          {-5, 0},
                                 {-64, 1}, {-66, -2}, {37, 4},      {250, -9},    {-7, 30},          {2, -30},
                                 {4, 14},  {-999, 0}, {INT_MIN, 0}, {0, INT_MAX}, {INT_MAX, INT_MIN}};
        for (const Build& build : builds)
            for (int kind = 0; kind < 4; ++kind) {
                const bool planar = kind >= 2, packed = kind % 2 == 1;
                // packed: exactly the frame's width, rows back to back
                const int width = packed ? frame.width : 317, height = packed ? frame.height + 1 : 53;
                // A plane row holds a quarter of the pixels: a packed frame of 200 gives pitch 50,
                // the slack screen of 317 gets 81. Packed rows leave no gap, so a write past a
                // row's end lands in the next row.
                const int pitch = planar ? (packed ? width / 4 : 81) : (packed ? width : 320);
                for (const auto& place : places)
                    for (int transparent = 0; transparent < 2; ++transparent) {
                        // The extreme places are passed as they are, since adding the displacement
                        // could overflow: INT_MAX + 7, or INT_MIN - 3 for the mapped frame. A new
                        // place near the limits of int must be caught by this test too.
                        const bool far = place[0] == INT_MIN || place[1] == INT_MAX || place[0] == INT_MAX;
                        const int x = far ? place[0] : frame.x_disp + place[0];
                        const int y = far ? place[1] : frame.y_disp + place[1];
                        SCOPED_TRACE(std::string(build.name) + ", frame " + std::to_string(index) + ", kind " +
                                     std::to_string(kind) + " at " + std::to_string(place[0]) + "," +
                                     std::to_string(place[1]) + (transparent ? " transparent" : " opaque"));
                        Screen drawn(planar, width, height, pitch);
                        const tlb_screen screen = drawn.screen();
                        // A frame wholly off the screen is no error: the call must still return 0
                        // and leave every byte alone.
                        ASSERT_EQ(build.blit(&lib, index, &screen, x, y, transparent), 0);
                        ASSERT_TRUE(drawn == expected(core, index, Screen(planar, width, height, pitch), x, y,
                                                      transparent != 0));
                        ++compared;
                    }
            }
    }
    // 6 frames, 2 builds, 4 kinds of screen, 17 places, opaque and transparent: 1632 draws. A
    // place added above changes the 17.
    EXPECT_EQ(compared, 6 * 2 * 4 * 17 * 2);
}

TEST(ReaderWide, DecodesAsTheCoreAtEveryPitch)
{
    static TileLibrary core;
    const Bytes bytes = wide_library(core);
    tlb_library lib;
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    for (const Build& build : builds)
        for (int index = 0; index < tlb_frame_count(&lib); ++index) {
            Bytes pixels;
            FrameRecord shown{};
            decode_library_frame(core, index, pixels, shown);
            const size_t width = 4 * static_cast<size_t>(shown.quad_width), height = shown.height;
            for (const size_t pitch : {width, width + 1, width + 16}) {
                SCOPED_TRACE(std::string(build.name) + ", frame " + std::to_string(index) + ", pitch " +
                             std::to_string(pitch));
                // The last row has no slack behind it: 200 x 37 at pitch 216 takes 36 * 216 + 200
                // = 7976 bytes. Decoding must not count on a full pitch for that row.
                Bytes dest((height - 1) * pitch + width, GAP);
                ASSERT_EQ(build.decode(&lib, index, dest.data(), static_cast<int>(pitch)), 0);
                for (size_t row = 0; row < height; ++row) {
                    ASSERT_TRUE(std::equal(pixels.begin() + static_cast<std::ptrdiff_t>(row * width),
                                           pixels.begin() + static_cast<std::ptrdiff_t>((row + 1) * width),
                                           dest.begin() + static_cast<std::ptrdiff_t>(row * pitch)))
                        << "row " << row;
                    // The last row is skipped because the buffer ends with its pixels.
                    for (size_t x = width; row + 1 < height && x < pitch; ++x)
                        ASSERT_EQ(dest[row * pitch + x], GAP);
                }
            }
        }
}
