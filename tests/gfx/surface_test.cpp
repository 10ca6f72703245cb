// Surface table, attributes, mode setting and shadow redirection.
#include "gfx_test.h"

using SurfaceTest = GfxTest;

// Compares size, clip, mode and colors of two slots. Pixels, font and text effects are left out,
// so a difference there does not fail the check. EXPECT rather than ASSERT lets one run report
// each field that differs.
static void expect_same_size_clip_and_colors(const Surface& a, const Surface& b)
{
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.clip_x1, b.clip_x1);
    EXPECT_EQ(a.clip_y1, b.clip_y1);
    EXPECT_EQ(a.clip_x2, b.clip_x2);
    EXPECT_EQ(a.clip_y2, b.clip_y2);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.text_color, b.text_color);
    EXPECT_EQ(a.line_color, b.line_color);
    EXPECT_EQ(a.fill_color, b.fill_color);
}

// Each case first dirties the colors of slot 0 and the clips of slots 0 and 1, so the values found
// afterwards must come from gx_set_mode. The sizes go up to 800 x 600 and back down, which covers
// both a growing and a shrinking shadow buffer.
TEST_F(SurfaceTest, ModeSettingSizesTheScreenAndShadowAndResetsColors)
{
    struct Case {
        int mode;
        int width, height;
    } cases[] = {{0, 320, 200}, {2, 800, 600}, {1, 640, 480}};
    for (const Case& c : cases) {
        gx_set_text_color(0, 9);
        gx_set_line_color(0, 10);
        gx_set_fill_color(0, 11);
        CornerRect small = {5, 5, 10, 10};
        gx_set_clip(0, 1, &small);
        gx_set_clip(1, 1, &small);
        gx_set_mode(SET_SCREEN_MODE, c.mode);
        const Surface& screen_slot = surfaces[0];
        EXPECT_EQ(screen_slot.mode, c.mode);
        EXPECT_EQ(screen_slot.width, c.width);
        EXPECT_EQ(screen_slot.height, c.height);
        EXPECT_EQ(screen_slot.clip_x2, c.width - 1);
        EXPECT_EQ(screen_slot.clip_y2, c.height - 1);
        EXPECT_EQ(screen_slot.text_color, 1);
        EXPECT_EQ(screen_slot.line_color, 1);
        EXPECT_EQ(screen_slot.fill_color, 0);
        expect_same_size_clip_and_colors(screen_slot, surfaces[1]);
        // The screen's form has a size but no pixel pointer, while the shadow's form must point at
        // the buffer slot 1 holds after the change of size.
        EXPECT_EQ(screen_form.pixels, nullptr);
        EXPECT_EQ(screen_form.width, c.width);
        EXPECT_EQ(shadow_form.pixels, surfaces[1].pixels);
        EXPECT_EQ(shadow_form.height, c.height);
        // The poll position is centred on the new screen, for example at 160, 100 for 320 x 200.
        EXPECT_EQ(poll_x, c.width / 2);
        EXPECT_EQ(poll_y, c.height / 2);
        // The shadow buffer is as large as the new screen.
        surfaces[1].pixels[c.width * c.height - 1] = 7;
        EXPECT_EQ(gx_get_mode(), c.mode);
    }
}

// Mode 7 is recorded as the current mode although it brings no size of its own, so both surfaces
// stay at the 800 x 600 of mode 2.
TEST_F(SurfaceTest, UnknownModeNumberKeepsThePreviousSize)
{
    gx_set_mode(SET_SCREEN_MODE, 2);
    gx_set_mode(SET_SCREEN_MODE, 7);
    EXPECT_EQ(surfaces[0].mode, 7);
    EXPECT_EQ(surfaces[0].width, 800);
    EXPECT_EQ(surfaces[0].height, 600);
    EXPECT_EQ(surfaces[1].width, 800);
}

// Mode setting gives both slots the same attributes, but a setter changes just the slot it is
// told. The shadow therefore still has text color 1 and the right clip edge of a 640-pixel screen.
TEST_F(SurfaceTest, LaterScreenAttributesDoNotReachTheShadow)
{
    gx_set_text_color(0, 5);
    CornerRect rect = {1, 2, 3, 4};
    gx_set_clip(0, 1, &rect);
    EXPECT_EQ(surfaces[1].text_color, 1);
    EXPECT_EQ(surfaces[1].clip_x2, 639);
}

// The fields are 16 bits wide, so the cut to a byte has to happen in the setters: 300 is 256 + 44
// and becomes 44, and -1 becomes 255. The return value is the value stored.
TEST_F(SurfaceTest, AttributeSettersKeepTheLowByte)
{
    using Setter = int (*)(int, int);
    struct Case {
        Setter set;
        uint16_t Surface::*field;
    } cases[] = {
        {gx_set_text_color, &Surface::text_color},
        {gx_set_text_effects, &Surface::text_effects},
        {gx_set_line_color, &Surface::line_color},
        {gx_set_fill_color, &Surface::fill_color},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.set(0, 300), 44);
        EXPECT_EQ(surfaces[0].*c.field, 44);
        EXPECT_EQ(c.set(0, 255), 255);
        EXPECT_EQ(c.set(0, -1), 255);
    }
}

// With three fonts registered the valid numbers are 0 to 2. Both 5 and -1 select font 0, and the
// return value tells the caller which font was really chosen.
TEST_F(SurfaceTest, SetFontFallsBackToFontZero)
{
    ASSERT_EQ(font_count, 3);
    EXPECT_EQ(gx_set_font(0, 2), 2);
    EXPECT_EQ(surfaces[0].font, 2);
    EXPECT_EQ(gx_set_font(0, 5), 0);
    EXPECT_EQ(surfaces[0].font, 0);
    EXPECT_EQ(gx_set_font(0, -1), 0);
}

TEST_F(SurfaceTest, SetClipStoresTheRectangleOrTheWholeSurface)
{
    // The left and right edges lie outside the 640-pixel surface, which shows that gx_set_clip
    // stores a rectangle unclamped. Code that reads the clip fields can't assume they lie inside
    // the surface.
    CornerRect rect = {-4, 3, 700, 20};
    gx_set_clip(0, 1, &rect);
    EXPECT_EQ((CornerRect{surfaces[0].clip_x1, surfaces[0].clip_y1, surfaces[0].clip_x2, surfaces[0].clip_y2}), rect);
    gx_set_clip(0, 0, &rect);
    EXPECT_EQ((CornerRect{surfaces[0].clip_x1, surfaces[0].clip_y1, surfaces[0].clip_x2, surfaces[0].clip_y2}),
              (CornerRect{0, 0, 639, 479}));
}

// Both vertical clip edges belong to the drawn part of a line: columns 10 and 20 are set, 9 and 21
// are not.
TEST_F(SurfaceTest, ScreenClipAlsoLimitsTheLibraryLines)
{
    CornerRect rect = {10, 10, 20, 20};
    gx_set_clip(0, 1, &rect);
    gx_set_line_color(0, 6);
    gx_line(0, {0, 15, 100, 15});
    std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(screen[15 * 640 + 9], 0);
    EXPECT_EQ(screen[15 * 640 + 10], 6);
    EXPECT_EQ(screen[15 * 640 + 20], 6);
    EXPECT_EQ(screen[15 * 640 + 21], 0);

    // With the flag at 0 a null rectangle is accepted. The next line must reach columns 0 and 639,
    // so the earlier limit may not linger in the library.
    gx_set_clip(0, 0, nullptr);
    gx_line(0, {0, 16, 639, 16});
    screen = read_screen();
    EXPECT_EQ(screen[16 * 640 + 0], 6);
    EXPECT_EQ(screen[16 * 640 + 639], 6);
}

TEST_F(SurfaceTest, OpenSurfaceHandsOutSlotsUntilFull)
{
    // 99 is a marker: the call returns what the variable held before and writes the new slot
    // number into it. Slots 0 and 1 are the screen and the shadow, so the first free one is 2.
    int slot = 99;
    EXPECT_EQ(gx_open_surface(&slot, 30, 20), 99);
    EXPECT_EQ(slot, 2);
    const Surface& opened = surfaces[2];
    EXPECT_EQ(opened.width, 30);
    EXPECT_EQ(opened.height, 20);
    EXPECT_EQ(opened.mode, -1);
    EXPECT_EQ(opened.text_color, 1);
    EXPECT_EQ(opened.line_color, 1);
    EXPECT_EQ(opened.fill_color, 0);
    EXPECT_EQ((CornerRect{opened.clip_x1, opened.clip_y1, opened.clip_x2, opened.clip_y2}), (CornerRect{0, 0, 29, 19}));

    for (int expected = 3; expected < SURFACE_COUNT; ++expected) {
        int previous = slot;
        EXPECT_EQ(gx_open_surface(&slot, 4, 4), previous);
        EXPECT_EQ(slot, expected);
    }
    // A full table gives -1 and leaves the caller's variable alone.
    int full = 42;
    EXPECT_EQ(gx_open_surface(&full, 4, 4), -1);
    EXPECT_EQ(full, 42);

    // A slot closed in the middle of the table is the next one handed out.
    gx_close_surface(7);
    EXPECT_EQ(surfaces[7].pixels, nullptr);
    EXPECT_EQ(gx_open_surface(&full, 4, 4), 42);
    EXPECT_EQ(full, 7);
}

// Opening a slot resets its colors but not its font or effects, so a caller that needs plain text
// must set those two itself.
TEST_F(SurfaceTest, ReopenedSlotKeepsItsFontAndEffects)
{
    int slot = -1;
    gx_open_surface(&slot, 8, 8);
    gx_set_font(slot, 2);
    gx_set_text_effects(slot, FX_WIDE);
    gx_set_text_color(slot, 7);
    gx_close_surface(slot);
    int again = -1;
    gx_open_surface(&again, 8, 8);
    ASSERT_EQ(again, slot);
    EXPECT_EQ(surfaces[again].font, 2);
    EXPECT_EQ(surfaces[again].text_effects, FX_WIDE);
    EXPECT_EQ(surfaces[again].text_color, 1);
}

TEST_F(SurfaceTest, OpenSurfaceRefusesEmptySizes)
{
    int slot = 5;
    EXPECT_EQ(gx_open_surface(&slot, 0, 10), -1);
    EXPECT_EQ(gx_open_surface(&slot, 10, -3), -1);
    EXPECT_EQ(slot, 5);
}

TEST_F(SurfaceTest, ClosingTheScreenOrShadowDoesNothing)
{
    uint8_t* shadow = surfaces[1].pixels;
    gx_close_surface(0);
    gx_close_surface(1);
    EXPECT_EQ(surfaces[1].pixels, shadow);
    EXPECT_EQ(surfaces[0].width, 640);
}

TEST_F(SurfaceTest, ClearSurfaceUsesTheFillColor)
{
    int slot = open_surface(9, 7, 3);
    EXPECT_EQ(count(slot, 3), 63);
    gx_set_fill_color(0, 12);
    gx_clear_surface(0);
    std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(std::count(screen.begin(), screen.end(), 12), 640 * 480);
}

// SHADOW_BEGIN copies pixels and attributes from the screen to slot 1 and hides the pointer;
// SHADOW_END copies them back and shows it again. Drawing in between goes to slot 1.
TEST_F(SurfaceTest, ShadowRedirectionCopiesBothWaysOnce)
{
    gx_set_fill_color(0, 4);
    gx_fill_rect(0, {100, 100, 109, 109});
    gx_set_text_color(0, 8);
    gx_set_mode(SHADOW_BEGIN, 0);
    EXPECT_EQ(current_surface, 1);
    EXPECT_EQ(surfaces[1].pixels[100 * 640 + 100], 4);
    EXPECT_EQ(surfaces[1].text_color, 8);
    EXPECT_EQ(mouse_shown, 0);

    // Beginning again changes nothing, not even the shadow's pixels.
    surfaces[1].pixels[0] = 9;
    // A second copy from the screen would overwrite the 9 just written at pixel 0.
    gx_set_mode(SHADOW_BEGIN, 0);
    EXPECT_EQ(surfaces[1].pixels[0], 9);
    EXPECT_EQ(current_surface, 1);

    // The pointer stays off while drawing is redirected.
    gx_poll_input();
    EXPECT_EQ(mouse_shown, 0);

    gx_set_fill_color(1, 5);
    gx_fill_rect(1, {200, 200, 201, 201});
    gx_set_mode(SHADOW_END, 0);
    EXPECT_EQ(current_surface, 0);
    EXPECT_EQ(surfaces[0].fill_color, 5);
    EXPECT_EQ(mouse_shown, 1);
    std::vector<uint8_t> screen = read_screen();
    EXPECT_EQ(screen[0], 9);
    EXPECT_EQ(screen[200 * 640 + 201], 5);

    // Without a redirection in progress SHADOW_END copies nothing, so the 2 stays in the shadow
    // and the screen keeps its 9.
    surfaces[1].pixels[0] = 2;
    gx_set_mode(SHADOW_END, 0);
    EXPECT_EQ(read_screen()[0], 9);
}

// The hook takes no argument that could carry a counter, so the count lives at file scope.
static int resource_installs = 0;
static int count_resource_install()
{
    ++resource_installs;
    // The screen mode is set before the toolkit's trees are fetched.
    EXPECT_EQ(surfaces[0].width, 640);
    return 1;
}

TEST_F(SurfaceTest, StartUpInstallsTheToolkitResourcesOnceAndStartsInFontZero)
{
    gx_hook_install_resources = count_resource_install;
    // Font 2 is chosen first so that finding font 0 afterwards proves that start-up reset it.
    gx_set_font(0, 2);
    EXPECT_EQ(gx_start_offscreen(SCREEN_MODE_640), 1);
    // The hook is global, so it is cleared to keep later start-ups from calling the counter.
    gx_hook_install_resources = nullptr;
    EXPECT_EQ(resource_installs, 1);
    EXPECT_EQ(font_count, 3);
    EXPECT_EQ(surfaces[current_surface].font, 0);
    EXPECT_EQ(poll_events, 0x54);
    EXPECT_EQ(mouse_shown, 0);
}
