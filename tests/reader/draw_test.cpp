// Drawing at a hot spot: tlb_draw puts the core's decoded pixels where the
// hot spot places them, clipped at every edge, and tlb_draw_planar followed
// by interleaving its planes gives the same screen.
#include <climits>

#include "core/encode.h"
#include "reader_util.h"

// With 37 columns plane 0 holds 10 pixels of a row (0, 4, up to 36) and the other three hold 9, so
// the planes end unevenly.
constexpr int SCREEN_W = 37, SCREEN_H = 23;  // a width that is no multiple of 4
constexpr int PITCH = SCREEN_W + 3;
// This gives 10 bytes for the pixels and 2 spare ones, 12 a row.
constexpr int PLANE_PITCH = (SCREEN_W + 3) / 4 + 2;
constexpr uint8_t GAP = 0xEE;  // bytes beyond the screen's width, never written

// What lies on the screen before a frame is drawn.
static uint8_t background(int x, int y)
{
    // Values run from 1 to 200. None is 0, so a drawn 0 always shows, and none is GAP (238), so
    // background can't pass for an untouched gap.
    return static_cast<uint8_t>(1 + (x * 7 + y * 3) % 200);
}

static Bytes chunky_screen()
{
    // The gap bytes are part of the screen that is returned, so comparing two whole screens also
    // catches a write past the width.
    Bytes screen(static_cast<size_t>(PITCH) * SCREEN_H, GAP);
    for (int y = 0; y < SCREEN_H; ++y)
        for (int x = 0; x < SCREEN_W; ++x)
            screen[static_cast<size_t>(y) * PITCH + x] = background(x, y);
    return screen;
}

// The pointers lead into this object's own planes. A copy would still point at the planes of the
// object it was copied from, so screens are built afresh where they are needed.
struct PlanarScreen {
    Bytes planes[4];
    unsigned char* pointers[4];
    PlanarScreen()
    {
        for (int p = 0; p < 4; ++p) {
            planes[p].assign(static_cast<size_t>(PLANE_PITCH) * SCREEN_H, GAP);
            // The address is taken after assign, which allocates the plane's bytes.
            pointers[p] = planes[p].data();
        }
        // Pixel x lies in plane x % 4 at byte x / 4: x = 6 goes to plane 2, byte 1.
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x)
                planes[x % 4][static_cast<size_t>(y) * PLANE_PITCH + x / 4] = background(x, y);
    }
    // The planes put back together as a chunky screen of PITCH bytes a row.
    Bytes interleaved() const
    {
        // The gaps are filled anew here, so that the result equals a chunky screen byte for byte.
        // A stray write into a plane's gap is lost in this step, which is why the tests ask
        // gaps_untouched as well.
        Bytes screen(static_cast<size_t>(PITCH) * SCREEN_H, GAP);
        for (int y = 0; y < SCREEN_H; ++y)
            for (int x = 0; x < SCREEN_W; ++x)
                screen[static_cast<size_t>(y) * PITCH + x] =
                    planes[x % 4][static_cast<size_t>(y) * PLANE_PITCH + x / 4];
        return screen;
    }
    // True when no plane byte past the screen's width was written.
    bool gaps_untouched() const
    {
        const int used = (SCREEN_W + 3) / 4;
        for (int p = 0; p < 4; ++p)
            for (int y = 0; y < SCREEN_H; ++y)
                for (int b = 0; b < PLANE_PITCH; ++b) {
                    // Byte b of plane p is pixel 4 * b + p. Byte 9 of plane 0 is pixel 36, the
                    // last on screen, but byte 9 of plane 1 would be pixel 37, so in planes 1 to 3
                    // that byte counts as gap too.
                    const bool on_screen = b < used && 4 * b + p < SCREEN_W;
                    if (!on_screen && planes[p][static_cast<size_t>(y) * PLANE_PITCH + b] != GAP)
                        return false;
                }
        return true;
    }
};

// The screen as it must look: the core's pixels of the frame with their
// top-left at (x - x_disp, y - y_disp), 0 left out when transparent.
static Bytes expected_screen(const TileLibrary& core, int index, int x, int y, bool transparent)
{
    // The expected picture is built pixel by pixel from the core's decoder, with no clipping
    // arithmetic shared with the reader.
    Bytes screen = chunky_screen();
    Bytes pixels;
    FrameRecord shown{};
    decode_library_frame(core, index, pixels, shown);
    const int width = 4 * shown.quad_width;
    // The subtraction is done in 64 bits because the hot spot may be INT_MIN or INT_MAX, where
    // taking off a displacement could overflow an int.
    const long long left = static_cast<long long>(x) - shown.x_disp, top = static_cast<long long>(y) - shown.y_disp;
    // A frame the core shows nothing of gives no pixels, and the loop must not index into them
    // whatever height the record holds.
    for (int row = 0; row < shown.height && !pixels.empty(); ++row)
        for (int column = 0; column < width; ++column) {
            const long long sx = left + column, sy = top + row;
            const uint8_t pixel = pixels[static_cast<size_t>(row) * width + column];
            // Each pixel is tested against all four edges on its own, so places far outside simply
            // leave the background as it was.
            if (sx < 0 || sy < 0 || sx >= SCREEN_W || sy >= SCREEN_H || (transparent && pixel == 0))
                continue;
            screen[static_cast<size_t>(sy) * PITCH + static_cast<size_t>(sx)] = pixel;
        }
    return screen;
}

// Hot spot positions relative to one that puts the frame's top-left at (0, 0):
// inside, cut by each edge and corner, just off and far off every side.
struct Place {
    const char* what;
    // The tests add these to the frame's x_disp and y_disp. Drawing takes the displacements off
    // again, so dx and dy are where the frame's top-left pixel lands.
    int dx, dy;
};

// Cutting 3 and 4 columns are different cases for the planes: at -4 column 4 lands on x = 0 and
// each column keeps its plane, at -3 column 3 lands there and moves from plane 3 to plane 0.
static const Place places[] = {
    {"top-left corner", 0, 0},
    {"inside", 5, 4},
    {"cut left", -3, 2},
    {"cut left by 4", -4, 2},
    {"cut right", SCREEN_W - 6, 3},
    {"cut top", 2, -5},
    {"cut bottom", 1, SCREEN_H - 4},
    {"cut top-left", -6, -7},
    {"cut bottom-right", SCREEN_W - 2, SCREEN_H - 1},
    {"just off the right", SCREEN_W, 0},
    {"just off the bottom", 0, SCREEN_H},
    {"far off the left", -2000, 0},
    {"far off the top", 0, -40000},
    {"covers the screen", -9, -2},
};

// These are hot spots as they stand, with no displacement added, since adding one to INT_MAX could
// overflow.
static const int far_places[][2] = {{INT_MAX, 0}, {INT_MIN, 0}, {0, INT_MAX}, {0, INT_MIN}, {INT_MIN, INT_MAX}};

TEST(ReaderDraw, ClippedAtEveryEdgeAndPlanarEqualsChunky)
{
    int drawn = 0;
    for (const char* name : test_libraries) {
        const Bytes bytes = read_test_library(name);
        static TileLibrary core;
        ASSERT_TRUE(core_reads(bytes, core));
        tlb_library lib;
        ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
        for (int index = 0; index < core.frame_count; ++index) {
            tlb_frame frame{};
            // The displacements and the size come from the frame that is shown, so the places fit
            // references as well.
            ASSERT_EQ(tlb_frame_info(&lib, index, &frame), 0);
            std::vector<std::pair<std::string, std::pair<int, int>>> spots;
            for (const Place& place : places)
                spots.push_back({place.what, {frame.x_disp + place.dx, frame.y_disp + place.dy}});
            for (const auto& far : far_places)
                spots.push_back({"at the ends of int", {far[0], far[1]}});
            // flush with the right and bottom edges, and one pixel over them
            for (int over = 0; over < 2; ++over) {
                // A frame 16 wide gets its left edge at 37 - 16 = 21 and its last column at 36,
                // the edge of the screen. With over = 1 that column falls on 37 and has to be cut.
                const int x = frame.x_disp + SCREEN_W - frame.width + over;
                const int y = frame.y_disp + SCREEN_H - frame.height + over;
                // On the other axis over merely moves the frame one pixel down or right from the
                // corner.
                spots.push_back({over ? "one over the right edge" : "flush right", {x, frame.y_disp + over}});
                spots.push_back({over ? "one over the bottom edge" : "flush bottom", {frame.x_disp + over, y}});
            }
            for (const auto& [what, spot] : spots)
                for (int transparent = 0; transparent < 2; ++transparent) {
                    SCOPED_TRACE(std::string(name) + " frame " + std::to_string(index + 1) + ", " + what +
                                 (transparent ? ", transparent" : ", opaque"));
                    const auto [x, y] = spot;
                    // Each draw starts from a fresh background, otherwise pixels left by the draw
                    // before could hide a missing one.
                    Bytes screen = chunky_screen();
                    ASSERT_EQ(tlb_draw(&lib, index, screen.data(), SCREEN_W, SCREEN_H, PITCH, x, y, transparent), 0);
                    ASSERT_EQ(screen, expected_screen(core, index, x, y, transparent));
                    PlanarScreen planar;
                    ASSERT_EQ(tlb_draw_planar(&lib, index, planar.pointers, PLANE_PITCH, SCREEN_W, SCREEN_H, x, y,
                                              transparent),
                              0);
                    // The chunky screen has just been proved against the core, so it can serve as
                    // the measure for the planar one.
                    ASSERT_EQ(planar.interleaved(), screen);
                    ASSERT_TRUE(planar.gaps_untouched());
                    // Counts the draws that changed something, so that the test can't pass by
                    // comparing backgrounds alone.
                    drawn += screen != chunky_screen();
                }
        }
    }
    EXPECT_GT(drawn, 200);  // most places show part of the frame
}

TEST(ReaderDraw, TransparentDrawsLeaveZeroPixelsAlone)
{
    // frame 2 of inplace.tlb is a delta frame: mostly skipped pixels
    const Bytes bytes = read_test_library("inplace.tlb");
    tlb_library lib;
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    tlb_frame frame{};
    ASSERT_EQ(tlb_frame_info(&lib, 1, &frame), 0);
    // The test rests on this frame having zeros among its pixels, so a library in which it is of
    // another method stops it here.
    ASSERT_EQ(frame.method, TLB_METHOD_DELTA);
    Bytes opaque = chunky_screen(), transparent = chunky_screen();
    // Placing the hot spot at the displacements puts the top-left pixel at (0, 0), so screen and
    // frame coordinates are the same in the loop below.
    ASSERT_EQ(tlb_draw(&lib, 1, opaque.data(), SCREEN_W, SCREEN_H, PITCH, frame.x_disp, frame.y_disp, 0), 0);
    ASSERT_EQ(tlb_draw(&lib, 1, transparent.data(), SCREEN_W, SCREEN_H, PITCH, frame.x_disp, frame.y_disp, 1), 0);
    int zeros = 0, changed = 0;
    // The loop indexes the screen by the frame's size, which needs a frame no larger than 37 by
    // 23.
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const size_t at = static_cast<size_t>(y) * PITCH + x;
            // The background has no 0, so a 0 on the opaque screen can have come only from the
            // frame.
            zeros += opaque[at] == 0;
            changed += transparent[at] != background(x, y);
            EXPECT_EQ(transparent[at], opaque[at] == 0 ? background(x, y) : opaque[at]);
        }
    // Both counts must be above 0, or one side of the comparison in the loop was never tried.
    EXPECT_GT(zeros, 0);
    EXPECT_GT(changed, 0);
}

TEST(ReaderDraw, RefusesScreensItCannotAddress)
{
    const Bytes bytes = read_test_library("inplace.tlb");
    tlb_library lib;
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    Bytes screen = chunky_screen();
    const Bytes untouched = screen;
    // A row of 37 pixels doesn't fit a pitch of 36.
    EXPECT_EQ(tlb_draw(&lib, 0, screen.data(), SCREEN_W, SCREEN_H, SCREEN_W - 1, 0, 0, 0), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_draw(&lib, 0, screen.data(), -1, SCREEN_H, PITCH, 0, 0, 0), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_draw(&lib, 0, screen.data(), SCREEN_W, -1, PITCH, 0, 0, 0), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_draw(&lib, 0, nullptr, SCREEN_W, SCREEN_H, PITCH, 0, 0, 0), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_draw(&lib, 9, screen.data(), SCREEN_W, SCREEN_H, PITCH, 0, 0, 0), TLB_E_FRAME);
    // Without width and height there is no byte to address, so neither the null buffer nor the
    // pitch of 0 is an error.
    EXPECT_EQ(tlb_draw(&lib, 0, nullptr, 0, 0, 0, 0, 0, 0), 0);  // nothing to draw on
    PlanarScreen planar;
    // Plane 0 needs 10 bytes for a row of 37 pixels, and this pitch is 9.
    EXPECT_EQ(tlb_draw_planar(&lib, 0, planar.pointers, (SCREEN_W + 3) / 4 - 1, SCREEN_W, SCREEN_H, 0, 0, 0),
              TLB_E_ARGUMENT);
    // One null plane out of four is enough to refuse the whole draw, before the other three are
    // touched.
    unsigned char* missing[4] = {planar.pointers[0], planar.pointers[1], nullptr, planar.pointers[3]};
    EXPECT_EQ(tlb_draw_planar(&lib, 0, missing, PLANE_PITCH, SCREEN_W, SCREEN_H, 0, 0, 0), TLB_E_ARGUMENT);
    EXPECT_EQ(tlb_draw_planar(&lib, 0, nullptr, PLANE_PITCH, SCREEN_W, SCREEN_H, 0, 0, 0), TLB_E_ARGUMENT);
    // Refusal has to come before the first write: both screens must still hold their background
    // after all these calls.
    EXPECT_EQ(screen, untouched);
    EXPECT_TRUE(planar.gaps_untouched());
    EXPECT_EQ(planar.interleaved(), untouched);
}

// [SECTION] Screens made by tlb_chunky_screen and tlb_planar_screen

TEST(ReaderBlit, ScreensHoldWhatTheyWereMadeOf)
{
    PlanarScreen planar;
    Bytes pixels = chunky_screen();
    const tlb_screen chunky = tlb_chunky_screen(pixels.data(), SCREEN_W, SCREEN_H, PITCH);
    EXPECT_EQ(chunky.pixels, pixels.data());
    // A screen is of one kind or the other by which pointers are set, so a chunky one must have
    // four null planes and a planar one null pixels.
    for (unsigned char* plane : chunky.planes)
        EXPECT_EQ(plane, nullptr);
    EXPECT_EQ(std::vector<int>({chunky.width, chunky.height, chunky.pitch}),
              std::vector<int>({SCREEN_W, SCREEN_H, PITCH}));
    const tlb_screen planes = tlb_planar_screen(planar.pointers, SCREEN_W, SCREEN_H, PLANE_PITCH);
    EXPECT_EQ(planes.pixels, nullptr);
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(planes.planes[p], planar.pointers[p]);
    EXPECT_EQ(std::vector<int>({planes.width, planes.height, planes.pitch}),
              std::vector<int>({SCREEN_W, SCREEN_H, PLANE_PITCH}));
    // A null list of planes must give four null planes rather than be read from.
    const tlb_screen none = tlb_planar_screen(nullptr, 0, 0, 0);
    for (unsigned char* plane : none.planes)
        EXPECT_EQ(plane, nullptr);
}

TEST(ReaderBlit, DrawsAsTheIssuedCallsDo)
{
    // tlb_draw and tlb_draw_planar pass through tlb_blit; here tlb_blit is
    // called on its own and must put the same bytes on the same screens
    const Bytes bytes = read_test_library("inplace.tlb");
    tlb_library lib;
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    for (int index = 0; index < tlb_frame_count(&lib); ++index)
        for (const Place& place : places)
            for (int transparent = 0; transparent < 2; ++transparent) {
                SCOPED_TRACE(std::to_string(index) + " " + place.what + " " + std::to_string(transparent));
                tlb_frame frame{};
                ASSERT_EQ(tlb_frame_info(&lib, index, &frame), 0);
                const int x = frame.x_disp + place.dx, y = frame.y_disp + place.dy;
                // The two calls get a screen each, so equal bytes mean that both drew the same and
                // not that one drew over the other.
                Bytes drawn = chunky_screen(), blitted = chunky_screen();
                ASSERT_EQ(tlb_draw(&lib, index, drawn.data(), SCREEN_W, SCREEN_H, PITCH, x, y, transparent), 0);
                // The tlb_screen only refers to the bytes of blitted, so the draw shows up there.
                const tlb_screen chunky = tlb_chunky_screen(blitted.data(), SCREEN_W, SCREEN_H, PITCH);
                ASSERT_EQ(tlb_blit(&lib, index, &chunky, x, y, transparent), 0);
                ASSERT_EQ(blitted, drawn);
                PlanarScreen planar;
                const tlb_screen planes = tlb_planar_screen(planar.pointers, SCREEN_W, SCREEN_H, PLANE_PITCH);
                ASSERT_EQ(tlb_blit(&lib, index, &planes, x, y, transparent), 0);
                ASSERT_EQ(planar.interleaved(), drawn);
                ASSERT_TRUE(planar.gaps_untouched());
            }
}

TEST(ReaderBlit, RefusesScreensItCannotAddress)
{
    const Bytes bytes = read_test_library("inplace.tlb");
    tlb_library lib;
    ASSERT_EQ(tlb_open(&lib, bytes.data(), bytes.size()), 0);
    Bytes pixels = chunky_screen();
    const Bytes untouched = pixels;
    PlanarScreen planar;
    const tlb_screen chunky = tlb_chunky_screen(pixels.data(), SCREEN_W, SCREEN_H, PITCH);
    const tlb_screen planes = tlb_planar_screen(planar.pointers, SCREEN_W, SCREEN_H, PLANE_PITCH);
    struct Case {
        const char* what;
        tlb_screen screen;
        // A result of 0 means that the screen itself is acceptable, whichever frame is asked for.
        int result;
    };
    std::vector<Case> cases = {
        {"chunky", chunky, 0},
        {"planar", planes, 0},
        {"chunky, pitch under the width", tlb_chunky_screen(pixels.data(), SCREEN_W, SCREEN_H, SCREEN_W - 1),
         TLB_E_ARGUMENT},
        {"planar, pitch under a quarter of the width",
         tlb_planar_screen(planar.pointers, SCREEN_W, SCREEN_H, (SCREEN_W + 3) / 4 - 1), TLB_E_ARGUMENT},
        {"negative width", tlb_chunky_screen(pixels.data(), -1, SCREEN_H, PITCH), TLB_E_ARGUMENT},
        {"negative height", tlb_planar_screen(planar.pointers, SCREEN_W, -1, PLANE_PITCH), TLB_E_ARGUMENT},
        {"negative pitch of an empty screen", tlb_chunky_screen(nullptr, 0, 0, -1), TLB_E_ARGUMENT},
        {"pixels and no buffer", tlb_chunky_screen(nullptr, SCREEN_W, SCREEN_H, PITCH), TLB_E_ARGUMENT},
        {"planes and no buffers", tlb_planar_screen(nullptr, SCREEN_W, SCREEN_H, PLANE_PITCH), TLB_E_ARGUMENT},
        {"an empty screen of no buffer", tlb_chunky_screen(nullptr, 0, SCREEN_H, 0), 0},
        {"an empty planar screen of no buffers", tlb_planar_screen(nullptr, SCREEN_W, 0, PLANE_PITCH), 0},
    };
    // With pixels and a plane both set the kind can't be told, so the call must refuse the screen
    // rather than pick one.
    Case both{"both kinds", chunky, TLB_E_ARGUMENT};
    both.screen.planes[2] = planar.pointers[2];
    cases.push_back(both);
    Case missing{"a plane missing", planes, TLB_E_ARGUMENT};
    missing.screen.planes[3] = nullptr;
    cases.push_back(missing);
    // The screen is checked before the frame: a bad screen asked for frame 9 answers
    // TLB_E_ARGUMENT, and TLB_E_FRAME comes only once the screen has passed.
    for (const Case& c : cases) {
        const bool draws = c.result == 0 && c.screen.width > 0 && c.screen.height > 0;
        // frame 9 does not exist: a screen that passes the checks gets TLB_E_FRAME
        EXPECT_EQ(tlb_blit(&lib, 9, &c.screen, 0, 0, 0), c.result == 0 ? TLB_E_FRAME : c.result) << c.what;
        // A real frame is tried on the refused and the empty screens alone. The two usable ones
        // would be drawn on, and the checks at the end need the shared buffers unchanged.
        if (!draws) {
            EXPECT_EQ(tlb_blit(&lib, 0, &c.screen, 3, 3, 0), c.result) << c.what;
        }
    }
    EXPECT_EQ(tlb_blit(&lib, 0, nullptr, 0, 0, 0), TLB_E_ARGUMENT);
    EXPECT_EQ(pixels, untouched);
    EXPECT_EQ(planar.interleaved(), untouched);
    EXPECT_TRUE(planar.gaps_untouched());
}
