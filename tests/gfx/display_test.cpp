// How the screen is shown: the scale chosen for a desktop, every pixel as an
// N x N block, only what changed shown again, palette changes, the pointer
// drawn at the same scale, and a full screen centred on black. A memory
// display stands in for the window.
#include <chrono>
#include <functional>
#include <thread>

#include "gfx_test.h"

namespace {

// Draws through the layer, lets a poll or a present pass the result to a memory display, then
// checks single display pixels or the number of pixels sent. DisplayTest gives colours 2..7 pure
// values and hides the pointer before each test, and TearDown puts the display settings and
// colours back, because the layer is started once and its state is process-wide. Tests of partial
// updates flood the display with POISON after a present, so a pixel that still holds it was not
// sent since. Expected colours come from the live palette through shown_rgb, and expected places
// from the scale and offsets that geometry() reads.
constexpr uint32_t POISON = 0x123456;  // a colour no test draws: what a present has not rewritten

// Colours 2..7 get components of 0 and 63 only, which every display shows as 0 and 255.
constexpr int RED = 2, GREEN = 3, BLUE = 4, YELLOW = 5, CYAN = 6, MAGENTA = 7;

// Turns any non-zero component into 255, which is right for components of 0 and 63 but not for
// values between. It reads the palette at the moment of the call, so the result follows earlier
// colour changes: YELLOW as set up, {63, 63, 0}, gives 0xFFFF00.
uint32_t shown_rgb(int color)
{
    const PaletteEntry& entry = palette[color];
    auto full = [](uint8_t component) { return component ? 0xFFu : 0u; };
    return full(entry.red) << 16 | full(entry.green) << 8 | full(entry.blue);
}

// width and height measure the whole display; left and top are where the picture's first pixel
// falls in it. Both offsets can be negative, when a window is smaller than the picture.
struct Geometry {
    int width, height, scale, left, top;
};

Geometry geometry()
{
    Geometry g;
    gx_display_geometry(&g.width, &g.height, &g.scale, &g.left, &g.top);
    return g;
}

class DisplayTest : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        const RgbTriple colors[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
        // The six triples go to consecutive colours from RED on, so their order must match the
        // constants above: the fourth, {255, 255, 0}, lands on colour 5, YELLOW.
        gx_set_colors_now(RED, 6, colors);
        // The base SetUp leaves the pointer showing. It is drawn on the display but is not part of
        // the screen's pixels, so a visible one would make compare_with_screen report a
        // difference.
        gx_mouse_control(MOUSE_HIDE, nullptr);
        gx_poll_input();
    }

    void TearDown() override
    {
        gx_close_memory_display();
        // Scale 0 leaves the choice to the layer again, and the second 0 asks for a window.
        gx_set_display(0, 0);
        gx_reset_colors();
    }

    // The settings have to be in place before the display opens, since they decide its size: scale
    // 2 in a window on a 1920 x 1080 desktop opens at 1280 x 960. The function returns void
    // because the ASSERT macros need that.
    static void open(int scale, bool fullscreen, int desktop_width, int desktop_height)
    {
        ASSERT_EQ(gx_set_display(scale, fullscreen), 1);
        ASSERT_EQ(gx_open_memory_display(desktop_width, desktop_height), 1);
    }

    // Both corners are included, so 10, 20, 12, 21 paints 3 x 2 screen pixels. The casts are
    // needed because a braced list does not accept an int narrowed to int16_t. The fill colour
    // goes back to 0 so that a later drawing does not inherit it.
    static void fill(int color, int x1, int y1, int x2, int y2)
    {
        gx_set_fill_color(0, color);
        gx_fill_rect(0, {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                         static_cast<int16_t>(y2)});
        gx_set_fill_color(0, 0);
    }

    // Every display pixel of the picture against the screen's pixel it scales;
    // the first difference, or an empty string.
    static std::string compare_with_screen()
    {
        const Geometry g = geometry();
        const std::vector<uint8_t> screen = read_screen();
        for (int y = 0; y < 480 * g.scale; ++y)
            for (int x = 0; x < 640 * g.scale; ++x) {
                // Integer division finds the screen pixel that a display pixel belongs to. At
                // scale 2, x = 5 and y = 3 give column 2 of row 1, index 642. The offsets are
                // added only on the display side, so the same loop serves a centred picture.
                uint32_t want = shown_rgb(screen[(y / g.scale) * 640 + x / g.scale]);
                uint32_t got = gx_display_pixel(g.left + x, g.top + y);
                if (got != want)
                    return "display (" + std::to_string(g.left + x) + ", " + std::to_string(g.top + y) + ") is " +
                           std::to_string(got) + ", screen pixel wants " + std::to_string(want);
            }
        return "";
    }
};

}  // namespace

TEST(DisplayScale, LargestThatFitsTheDesktop)
{
    // The expected scale is the smaller of width / 640 and height / 480, rounded down, with 80
    // rows taken off first for a window, and kept within 1 to 8. A 2560 x 1440 window gets min(4,
    // 1360 / 480) = 2, where a full screen gets 1440 / 480 = 3. At 640 x 480 a window has 400 rows
    // left, which would give 0, and 1 is the floor.
    struct Case {
        int requested;
        bool fullscreen;
        int desktop_width, desktop_height;
        int scale;
    } cases[] = {
        // a window leaves 80 rows of the desktop free
        {0, false, 1920, 1080, 2},
        {0, false, 2560, 1440, 2},
        {0, false, 3840, 2160, 4},
        {0, false, 640, 480, 1},
        {0, false, 1280, 1040, 2},
        {0, false, 1279, 1040, 1},
        {0, false, 1280, 1039, 1},
        {0, false, 7680, 4320, 8},
        {0, false, 0, 0, 1},  // desktop unknown
        // a full screen uses all of it
        {0, true, 1920, 1080, 2},
        {0, true, 2560, 1440, 3},
        {0, true, 1280, 960, 2},
        {0, true, 3840, 2160, 4},
        {0, true, 640, 480, 1},
        // a scale asked for, when it fits; else the largest that does
        {3, false, 1920, 1080, 2},
        {3, false, 2560, 1440, 2},
        {3, false, 3840, 2160, 3},
        {1, false, 3840, 2160, 1},
        {8, false, 640, 480, 1},
        {4, false, 0, 0, 4},  // desktop unknown: as asked
        {3, true, 1920, 1080, 2},
        {1, true, 1920, 1080, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gx_choose_scale(c.requested, c.fullscreen, c.desktop_width, c.desktop_height, 640, 480), c.scale)
            << c.requested << (c.fullscreen ? " full screen " : " window ") << c.desktop_width << "x"
            << c.desktop_height;
}

TEST(DisplayScale, RequestOutsideOneToEightIsRefused)
{
    for (int scale : {-1, 9, 100})
        EXPECT_EQ(gx_set_display(scale, 0), 0) << scale;
    // 0 is accepted although it is no scale itself: it asks for the largest that fits.
    for (int scale : {0, 1, 8})
        EXPECT_EQ(gx_set_display(scale, 0), 1) << scale;
    // The last accepted request was 8, and a plain TEST has no TearDown to undo it before the next
    // display opens.
    gx_set_display(0, 0);
}

TEST_F(DisplayTest, WindowIsTheScreenTimesTheScaleInBlocks)
{
    open(3, false, 3840, 2160);
    Geometry g = geometry();
    EXPECT_EQ(g.width, 1920);
    EXPECT_EQ(g.height, 1440);
    EXPECT_EQ(g.scale, 3);
    EXPECT_EQ(g.left, 0);
    EXPECT_EQ(g.top, 0);
    // At scale 3, columns 10..12 become 30..38 and rows 20..21 become 60..65, since the last block
    // ends at 12 * 3 + 2. The loops below look one whole block further on each side, where colour
    // 0 must still show as white.
    fill(RED, 10, 20, 12, 21);
    gx_poll_input();
    for (int y = 57; y <= 68; ++y)
        for (int x = 27; x <= 41; ++x) {
            bool inside = x >= 30 && x <= 38 && y >= 60 && y <= 65;
            ASSERT_EQ(gx_display_pixel(x, y), inside ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
        }
}

TEST_F(DisplayTest, EveryDrawingShowsAtTheNextPoll)
{
    open(2, false, 1920, 1080);
    gx_poll_input();
    ASSERT_EQ(compare_with_screen(), "");
    // Static, so that the lambda which copies it can name it without a capture. The const_cast
    // further down is there because RasterForm takes a pointer to writable pixels.
    static const uint8_t picture[4 * 3] = {RED, GREEN, BLUE, YELLOW, CYAN, MAGENTA, RED, 0, 0, GREEN, 0, BLUE};
    struct Step {
        const char* name;
        std::function<void()> draw;
    } steps[] = {{"filled rectangle", [] { fill(GREEN, 100, 100, 300, 140); }},
                 {"line",
                  [] {
                      gx_set_line_color(0, BLUE);
                      gx_line(0, {639, 0, 0, 479});
                  }},
                 {"inverting frame", [] { gx_xor_frame(50, 60, 600, 400); }},
                 {"text",
                  [] {
                      gx_set_text_color(0, MAGENTA);
                      gx_set_fill_color(0, YELLOW);
                      gx_text(0, 500, 300, "Morvek");
                      gx_set_fill_color(0, 0);
                  }},
                 {"transparent copy",
                  [] {
                      RasterForm source = {const_cast<uint8_t*>(picture), 4, 3};
                      gx_copy_raster(0, COPY_TRANSPARENT, {{0, 0, 3, 2}, {630, 470, 633, 472}}, source, screen_form);
                  }},
                 {"shadow screen",
                  [] {
                      gx_set_mode(SHADOW_BEGIN, 0);
                      fill(CYAN, 0, 0, 639, 9);  // drawn on slot 1, shown when copied back
                      gx_set_mode(SHADOW_END, 0);
                      gx_mouse_off();  // which the end of redirection shows again
                  }},
                 {"clearing", [] {
                      gx_set_fill_color(0, RED);
                      gx_clear_surface(0);
                      gx_set_fill_color(0, 0);
                  }}};
    // The steps pile up on one screen and each gets a single poll, so a drawing whose area is not
    // passed on leaves stale pixels that the full comparison finds. ASSERT stops at the first such
    // step, because the later ones would show the same difference again.
    for (const Step& step : steps) {
        step.draw();
        gx_poll_input();
        ASSERT_EQ(compare_with_screen(), "") << step.name;
    }
}

TEST_F(DisplayTest, OnlyWhatChangedIsShownAgain)
{
    open(2, false, 1920, 1080);
    gx_poll_input();
    // This writes to the display alone. The layer does not count it as a change of the screen,
    // which is why the next poll must leave it standing.
    gx_fill_display(POISON);
    gx_poll_input();
    EXPECT_EQ(gx_display_pixel(0, 0), POISON) << "nothing changed, nothing is copied";
    // screen pixels 200..209 x 100..104 lie in the 8 x 8 tiles 200..215 x 96..111
    fill(BLUE, 200, 100, 209, 104);
    gx_poll_input();
    // Display pixel (400, 200) is the first of the rectangle and (419, 209) the last, 209 * 2 + 1
    // and 104 * 2 + 1. The two tiles cover 400..431 x 192..223 on the display, so 432, 398, 224
    // and 190 in the checks below each lie just outside one edge.
    EXPECT_EQ(gx_display_pixel(400, 200), 0x0000FFu);
    EXPECT_EQ(gx_display_pixel(419, 209), 0x0000FFu);
    EXPECT_EQ(gx_display_pixel(420, 200), 0xFFFFFFu) << "the rest of its tile, shown again";
    EXPECT_EQ(gx_display_pixel(432, 200), POISON);
    EXPECT_EQ(gx_display_pixel(398, 200), POISON);
    EXPECT_EQ(gx_display_pixel(400, 224), POISON);
    EXPECT_EQ(gx_display_pixel(400, 190), POISON);
    EXPECT_EQ(gx_display_pixel(0, 0), POISON);
}

TEST_F(DisplayTest, PaletteChangeShowsOnlyThePixelsOfItsColors)
{
    open(2, false, 1920, 1080);
    // The two YELLOW bars share screen row 101 at opposite ends, and CYAN lies on rows without
    // YELLOW. A change of YELLOW must therefore reach both bars and leave the CYAN one alone.
    fill(YELLOW, 20, 100, 29, 101);
    fill(CYAN, 20, 300, 29, 301);
    fill(YELLOW, 600, 101, 609, 102);
    gx_poll_input();
    gx_fill_display(POISON);
    // The temporary array lives until the end of the full expression, so its data() is valid for
    // the length of the call. This black is replaced before any poll, and so only the second
    // colour may ever appear.
    gx_set_colors_now(YELLOW, 1, std::array<RgbTriple, 1>{{{0, 0, 0}}}.data());
    EXPECT_EQ(gx_display_pixel(40, 200), POISON) << "shown at the next poll, not while drawing";
    gx_set_colors_now(YELLOW, 1, std::array<RgbTriple, 1>{{{255, 0, 255}}}.data());
    gx_poll_input();
    EXPECT_EQ(gx_display_pixel(40, 200), 0xFF00FFu);
    EXPECT_EQ(gx_display_pixel(1219, 203), 0xFF00FFu);
    EXPECT_EQ(gx_display_pixel(40, 600), POISON) << "a colour that did not change";
    EXPECT_EQ(gx_display_pixel(40, 400), POISON) << "rows without the colour";

    // Cycling over a still picture: the next change finds the same pixels.
    gx_fill_display(POISON);
    gx_set_colors_now(YELLOW, 1, std::array<RgbTriple, 1>{{{0, 255, 0}}}.data());
    gx_poll_input();
    EXPECT_EQ(gx_display_pixel(40, 200), 0x00FF00u);
    EXPECT_EQ(gx_display_pixel(1219, 203), 0x00FF00u);
    // and after a drawing, the new pixels too
    fill(YELLOW, 300, 400, 301, 401);
    gx_poll_input();
    // The poison goes on after the new square has been shown, so the checks below can pass only if
    // the palette change itself sends both the new square and the old bar.
    gx_fill_display(POISON);
    gx_set_colors_now(YELLOW, 1, std::array<RgbTriple, 1>{{{255, 0, 0}}}.data());
    gx_poll_input();
    EXPECT_EQ(gx_display_pixel(601, 801), 0xFF0000u);
    EXPECT_EQ(gx_display_pixel(40, 200), 0xFF0000u);
}

TEST_F(DisplayTest, PointerIsDrawnAtTheScaleAndLeavesNoTrace)
{
    open(2, false, 1920, 1080);
    // A plain green screen makes every pixel of the pointer's cell predictable: its own colour, or
    // GREEN where the cell holds 0, which is transparent.
    fill(GREEN, 0, 0, 639, 479);
    gx_mouse_control(MOUSE_SHOW, nullptr);
    gx_mouse_control(MOUSE_THICK_CROSS, nullptr);
    int hot_x, hot_y;
    gx_cursor_hot_spot(&hot_x, &hot_y);
    const uint8_t* cursor = gx_cursor_pixels();
    // The hot spot, not the cell's corner, lies on the position: with a hot spot of (8, 8), a
    // pointer at (100, 50) starts at screen (92, 42), display (184, 84). The values 0..3 of n step
    // through the 2 x 2 block that each cell pixel becomes.
    auto expect_pointer_at = [&](int x, int y) {
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 16; ++column) {
                int color = cursor[row * 16 + column];
                uint32_t want = shown_rgb(color ? color : GREEN);
                for (int n = 0; n < 4; ++n) {
                    int dx = 2 * (x - hot_x + column) + n % 2, dy = 2 * (y - hot_y + row) + n / 2;
                    ASSERT_EQ(gx_display_pixel(dx, dy), want) << row << "," << column;
                }
            }
    };
    // Sets the pointer's position as a poll would, without any window event; gx_present then shows
    // it without reading input.
    gx_apply_poll(0, false, 0, 100, 50, 0);
    gx_present();
    expect_pointer_at(100, 50);
    EXPECT_EQ(read_screen()[50 * 640 + 100], GREEN) << "the pointer is not part of the screen's pixels";

    gx_apply_poll(0, false, 0, 300, 200, 0);
    gx_present();
    expect_pointer_at(300, 200);
    // The 32 x 32 display pixels of the old cell must be green again. The two positions are far
    // enough apart that the new cell does not overlap them.
    for (int y = 2 * (50 - hot_y); y < 2 * (50 - hot_y + 16); ++y)
        for (int x = 2 * (100 - hot_x); x < 2 * (100 - hot_x + 16); ++x)
            ASSERT_EQ(gx_display_pixel(x, y), 0x00FF00u) << "old place " << x << "," << y;

    gx_mouse_control(MOUSE_HIDE, nullptr);
    gx_present();
    EXPECT_EQ(compare_with_screen(), "") << "a hidden pointer is gone";
}

TEST_F(DisplayTest, FullScreenCentresThePictureOnBlack)
{
    // Scale 0 resolves to 2 here, a picture of 1280 x 960. The rest is split evenly: (1920 - 1280)
    // / 2 = 320 columns and (1080 - 960) / 2 = 60 rows on each side.
    open(0, true, 1920, 1080);
    Geometry g = geometry();
    EXPECT_EQ(g.width, 1920);
    EXPECT_EQ(g.height, 1080);
    EXPECT_EQ(g.scale, 2);
    EXPECT_EQ(g.left, 320);
    EXPECT_EQ(g.top, 60);
    fill(RED, 0, 0, 639, 479);
    gx_poll_input();
    // The first two probes are the picture's opposite corners, the next four lie one pixel beyond
    // each side, and the last two are the corners of the display.
    struct Probe {
        int x, y;
        uint32_t rgb;
    } probes[] = {{320, 60, 0xFF0000}, {1599, 1019, 0xFF0000}, {319, 500, 0}, {1600, 500, 0},
                  {800, 59, 0},        {800, 1020, 0},         {0, 0, 0},     {1919, 1079, 0}};
    for (const Probe& p : probes)
        EXPECT_EQ(gx_display_pixel(p.x, p.y), p.rgb) << p.x << "," << p.y;

    // Places in the black border are pulled to the nearest screen pixel, so (0, 0) gives (0, 0)
    // and (1919, 1079) gives (639, 479). Inside, both display pixels of a block give the same
    // screen pixel: 320 and 321 are column 0, 322 is column 1.
    struct Position {
        int display_x, display_y, screen_x, screen_y;
    } positions[] = {{320, 60, 0, 0},        {321, 61, 0, 0}, {322, 62, 1, 1},
                     {1599, 1019, 639, 479}, {0, 0, 0, 0},    {1919, 1079, 639, 479}};
    for (const Position& p : positions) {
        int x = p.display_x, y = p.display_y;
        gx_display_to_screen(&x, &y);
        EXPECT_EQ(x, p.screen_x) << p.display_x;
        EXPECT_EQ(y, p.screen_y) << p.display_y;
    }
    // The way back gives the first pixel of the block: 320 * 2 + 320 = 960 and 240 * 2 + 60 = 540.
    int x = 320, y = 240;
    gx_screen_to_display(&x, &y);
    EXPECT_EQ(x, 960);
    EXPECT_EQ(y, 540);
}

TEST_F(DisplayTest, PaletteStepSendsOnlyTheTilesOfItsColors)
{
    // Two 8 x 8 tiles of YELLOW at the two ends of one row of tiles, CYAN between
    // them: a change of YELLOW sends the two tiles, not the row between them.
    open(2, false, 1920, 1080);
    fill(YELLOW, 8, 16, 15, 23);
    fill(CYAN, 16, 16, 623, 23);
    // This square covers just 2 x 2 pixels of its tile, yet the whole tile is sent, which is why
    // the count below is two full tiles of 16 x 16 display pixels.
    fill(YELLOW, 624, 20, 625, 21);
    gx_poll_input();
    gx_fill_display(POISON);
    // The counter is a running total, so each check takes the difference around one step.
    const uint64_t before = gx_display_sent_pixels();
    gx_set_colors_now(YELLOW, 1, std::array<RgbTriple, 1>{{{255, 0, 255}}}.data());
    gx_poll_input();
    EXPECT_EQ(gx_display_sent_pixels() - before, 2u * 16 * 16) << "two tiles at scale 2";
    EXPECT_EQ(gx_display_pixel(16, 32), 0xFF00FFu);
    EXPECT_EQ(gx_display_pixel(1249, 41), 0xFF00FFu);
    EXPECT_EQ(gx_display_pixel(100, 40), POISON) << "the cyan between them is not sent";

    // a colour nothing shows sends nothing; a still picture is looked at once
    const uint64_t still = gx_display_sent_pixels();
    gx_set_colors_now(MAGENTA, 1, std::array<RgbTriple, 1>{{{1, 2, 3}}}.data());
    gx_poll_input();
    EXPECT_EQ(gx_display_sent_pixels(), still);
}

TEST_F(DisplayTest, PointerIsSentAgainOnlyWhenItMovedOrItsColorsChanged)
{
    open(2, false, 1920, 1080);
    fill(GREEN, 0, 0, 639, 479);
    fill(YELLOW, 600, 400, 607, 407);
    gx_mouse_control(MOUSE_SHOW, nullptr);
    gx_mouse_control(MOUSE_ARROW, nullptr);  // hot spot (0, 0): its box is the tiles 304..319 x 200..215
    // The position is a multiple of 8 both ways, so the 16 x 16 cell covers exactly 2 x 2 tiles.
    gx_apply_poll(0, false, 0, 304, 200, 0);
    gx_present();
    // The yellow square is exactly one tile, so its change costs 256 pixels and nothing for the
    // pointer. GREEN sends every tile but that one, those under the pointer included. Colour 1 is
    // on no screen pixel here, so its change sends just the pointer's four tiles.
    struct Step {
        const char* what;
        int color;        // changed to blue
        uint64_t pixels;  // display pixels sent
    } steps[] = {
        {"a colour away from the pointer", YELLOW, 16 * 16},
        {"a colour under the pointer", GREEN, (640 * 480 - 8 * 8) * 4},
        {"the pointer's own outline colour", 1, 2 * 2 * 16 * 16},
    };
    for (const Step& step : steps) {
        const uint64_t before = gx_display_sent_pixels();
        gx_set_colors_now(step.color, 1, std::array<RgbTriple, 1>{{{0, 0, 255}}}.data());
        gx_present();
        EXPECT_EQ(gx_display_sent_pixels() - before, step.pixels) << step.what;
    }
    const uint64_t before = gx_display_sent_pixels();
    // One pixel to the right, the cell spans columns 305..320 and touches a third column of tiles.
    // Old and new cells together cover 3 x 2 tiles, each sent once.
    gx_apply_poll(0, false, 0, 305, 200, 0);
    gx_present();
    EXPECT_EQ(gx_display_sent_pixels() - before, 3u * 2 * 16 * 16) << "moved: its old and new tiles";
}

TEST_F(DisplayTest, ANewWindowSizeCentresTheLargestScaleThatFits)
{
    open(2, false, 1920, 1080);
    gx_mouse_control(MOUSE_HIDE, nullptr);
    fill(RED, 0, 0, 639, 479);
    fill(BLUE, 100, 50, 101, 51);
    // A resize chooses the scale afresh, without the window's 80 free rows and without keeping to
    // the 2 asked for at opening: 3840 x 2160 gets 4 and 1000 x 700 gets 1. The offset is half of
    // what is left over, (1059 - 960) / 2 = 49 when that is odd, and negative when the window cuts
    // the picture off.
    struct Case {
        int width, height;
        int scale, left, top;
    } cases[] = {
        {1920, 1080, 2, 320, 60},   // made full screen
        {3840, 2160, 4, 640, 120},  // on a 4K desktop
        {1918, 1059, 2, 319, 49},   // maximised below a title bar
        {1000, 700, 1, 180, 110},   // a border dragged
        {600, 400, 1, -20, -40},    // smaller than the picture: its middle
        {1280, 960, 2, 0, 0},       // back to the size it opened with
    };
    for (const Case& c : cases) {
        ASSERT_EQ(gx_resize_memory_display(c.width, c.height), 1);
        gx_poll_input();
        const Geometry g = geometry();
        EXPECT_EQ(g.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(g.left, c.left) << c.width << "x" << c.height;
        EXPECT_EQ(g.top, c.top) << c.width << "x" << c.height;
        // the blue pixels in their blocks, black around the picture, and the pointer mapped through it
        const int bx = c.left + 100 * c.scale, by = c.top + 50 * c.scale;
        EXPECT_EQ(gx_display_pixel(bx, by), 0x0000FFu) << c.width;
        // The blue square is 2 x 2 screen pixels, so this is its last display pixel. At 1918 x
        // 1059 it runs from (519, 149) to (522, 152).
        EXPECT_EQ(gx_display_pixel(bx + 2 * c.scale - 1, by + 2 * c.scale - 1), 0x0000FFu) << c.width;
        EXPECT_EQ(gx_display_pixel(bx + 2 * c.scale, by), 0xFF0000u) << c.width;
        EXPECT_EQ(gx_display_pixel(bx - 1, by), 0xFF0000u) << c.width;
        // With a border there must be black right beside the picture. In the other two cases, the
        // cut-off picture and the exact fit, the window's first pixel already belongs to the
        // picture.
        if (c.left > 0) {
            EXPECT_EQ(gx_display_pixel(c.left - 1, c.height / 2), 0u) << c.width;
        } else {
            EXPECT_EQ(gx_display_pixel(0, 0), 0xFF0000u) << c.width;
        }
        // The last column of the block still belongs to screen column 100. The pointer event below
        // is given in display pixels too, one block lower, and the poll must report it as row 51.
        int x = bx + c.scale - 1, y = by;
        gx_display_to_screen(&x, &y);
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 50);
        gx_pointer_event(bx, by + c.scale, 0);
        gx_poll_input();
        EXPECT_EQ(poll_x, 100);
        EXPECT_EQ(poll_y, 51);
    }
}

TEST_F(DisplayTest, PresentsComeAtMostOnceAnInterval)
{
    open(1, false, 1920, 1080);
    gx_set_present_interval(16);
    gx_present();
    fill(RED, 0, 0, 7, 7);
    EXPECT_FALSE(gx_present_when_due()) << "held back within 16 ms of the last";
    // Counting starts after the present, and 17 ticks go past the interval of 16 whatever part of
    // a tick had already run.
    const int32_t start = tick_count;
    while (tick_count - start < 17)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(gx_present_when_due());
    EXPECT_EQ(gx_display_pixel(0, 0), 0xFF0000u);
    EXPECT_FALSE(gx_present_when_due()) << "nothing changed";
}

TEST_F(DisplayTest, ANewImageIsShownAtOnceWithoutItsBlackTiles)
{
    constexpr int BLACK = 1;                   // in this mode
    constexpr uint64_t TILE_PIXELS = 16 * 16;  // an 8 x 8 tile at scale 2
    open(2, false, 1920, 1080);
    gx_set_present_interval(16);
    fill(BLACK, 0, 0, 639, 479);
    fill(RED, 8, 8, 31, 23);          // 3 x 2 tiles
    fill(GREEN, 100, 100, 103, 103);  // 1 tile
    // Taken before the image's first present, since open and the fills have not polled. Seven
    // tiles are then due, six red and one green, as 100..103 lies inside the tile 96..103.
    const uint64_t opened = gx_display_sent_pixels();
    EXPECT_TRUE(gx_present_when_due()) << "the first present of an image waits for no interval";
    EXPECT_EQ(gx_display_sent_pixels() - opened, 7 * TILE_PIXELS) << "only the tiles that are not black";
    // The whole picture matches although the black tiles were not sent, so a new image must
    // already be black there.
    EXPECT_EQ(compare_with_screen(), "");

    // a new image of another size, within the interval of the last present
    ASSERT_EQ(gx_resize_memory_display(1600, 1000), 1);
    // 1600 x 1000 still gives scale 2, so a tile again costs 256 pixels; only the offsets change.
    const uint64_t resized = gx_display_sent_pixels();
    EXPECT_TRUE(gx_present_when_due());
    EXPECT_EQ(gx_display_sent_pixels() - resized, 7 * TILE_PIXELS);
    EXPECT_EQ(compare_with_screen(), "");
    EXPECT_EQ(gx_display_pixel(0, 0), 0u) << "black around the picture";

    // once the image shows the picture, black drawn over a colour is sent as any drawing is
    fill(BLACK, 8, 8, 31, 23);
    const uint64_t drawn = gx_display_sent_pixels();
    // The image still holds red in these six tiles, so leaving out black here would keep the old
    // colour on the display. The green tile did not change and is not counted.
    EXPECT_TRUE(gx_present());
    EXPECT_EQ(gx_display_sent_pixels() - drawn, 6 * TILE_PIXELS);
    EXPECT_EQ(compare_with_screen(), "");

    // the pointer over black tiles of a new image: its tiles are sent with it
    gx_mouse_control(MOUSE_SHOW, nullptr);
    gx_mouse_control(MOUSE_ARROW, nullptr);  // hot spot (0, 0): its box covers the tiles 296..319 x 296..319
    gx_apply_poll(0, false, 0, 300, 300, 0);
    ASSERT_EQ(gx_resize_memory_display(1280, 960), 1);
    const uint64_t pointed = gx_display_sent_pixels();
    EXPECT_TRUE(gx_present_when_due());
    // The green tile, plus the 3 x 3 tiles that a 16 x 16 cell at (300, 300) touches: ten tiles,
    // though the screen is black under the pointer.
    EXPECT_EQ(gx_display_sent_pixels() - pointed, (1 + 3 * 3) * TILE_PIXELS);
    EXPECT_EQ(gx_display_pixel(600, 600), shown_rgb(gx_cursor_pixels()[0])) << "the arrow's tip";
}
