// Shared set-up of the layer's unit tests: the layer runs with an off-screen
// screen, and each test starts from the state after mode setting.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/internal.h"

class GfxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static bool started = gx_start_offscreen(SCREEN_MODE_640) == 1;
        ASSERT_TRUE(started);
    }

    void SetUp() override
    {
        for (int slot = 2; slot < SURFACE_COUNT; ++slot)
            gx_close_surface(slot);
        while (font_count > 3)
            gx_remove_font(0, font_count - 1);
        gx_set_mode(SHADOW_END, 0);
        gx_set_mode(SET_SCREEN_MODE, SCREEN_MODE_640);
        for (int k = 16; k < PALETTE_SIZE; ++k)
            palette[k] = {0, 0, 0, 0};
        gx_set_font(0, 0);
        gx_set_text_effects(0, 0);
        while (mouse_hide_count > 0)
            gx_mouse_control(MOUSE_SHOW, nullptr);
    }

    // A new memory surface of the given size, every pixel `background`.
    static int open_surface(int width, int height, int background = 0)
    {
        int slot = -1;
        gx_open_surface(&slot, width, height);
        EXPECT_GE(slot, 2);
        gx_set_font(slot, FONT_8X8);
        gx_set_text_effects(slot, 0);
        gx_set_fill_color(slot, background);
        gx_clear_surface(slot);
        return slot;
    }

    static uint8_t pixel(int slot, int x, int y)
    {
        const Surface& surface = surfaces[slot];
        return surface.pixels[y * surface.width + x];
    }

    // The screen read back through a raster copy on the shadow slot, whose
    // clip rectangle is the whole screen.
    static std::vector<uint8_t> read_screen()
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(screen_form.width) * screen_form.height, 0xEE);
        RasterForm form = {pixels.data(), screen_form.width, screen_form.height};
        CornerRect whole = {0, 0, static_cast<int16_t>(screen_form.width - 1),
                            static_cast<int16_t>(screen_form.height - 1)};
        gx_copy_raster(1, COPY_REPLACE, {whole, whole}, screen_form, form);
        return pixels;
    }

    // Smallest rectangle holding every pixel that differs from `background`;
    // x2 < x1 when there is none.
    static CornerRect touched(int slot, int background)
    {
        const Surface& surface = surfaces[slot];
        CornerRect box = {INT16_MAX, INT16_MAX, -1, -1};
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                if (pixel(slot, x, y) != background) {
                    box.x1 = std::min<int16_t>(box.x1, x);
                    box.y1 = std::min<int16_t>(box.y1, y);
                    box.x2 = std::max<int16_t>(box.x2, x);
                    box.y2 = std::max<int16_t>(box.y2, y);
                }
        return box;
    }

    static int count(int slot, int color)
    {
        const Surface& surface = surfaces[slot];
        int total = 0;
        for (int k = 0; k < surface.width * surface.height; ++k)
            total += surface.pixels[k] == color;
        return total;
    }
};

inline bool operator==(const CornerRect& a, const CornerRect& b)
{
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

inline std::ostream& operator<<(std::ostream& out, const CornerRect& r)
{
    return out << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
}

// Stored BitmapFont bytes for tests: glyphs drawn as rows of '.' and 'X', all
// of one width, for codes first..last (codes without art are blank).
struct TestGlyph {
    int code;
    std::vector<std::string> rows;
};

inline std::vector<uint8_t> make_test_font(int first, int last, int width, int rows, int baseline,
                                           const std::vector<TestGlyph>& glyphs, bool big_endian = false)
{
    int count = last - first + 1;
    int pitch = (count * width + 7) / 8;
    size_t table = 88, strike = table + 2 * (count + 1);
    std::vector<uint8_t> bytes(strike + static_cast<size_t>(pitch) * rows, 0);
    auto word = [&](size_t offset, int value) {
        uint8_t low = value & 0xFF, high = (value >> 8) & 0xFF;
        bytes[offset] = big_endian ? high : low;
        bytes[offset + 1] = big_endian ? low : high;
    };
    word(0, 7);
    word(2, rows);
    std::string name = "test font";
    std::copy(name.begin(), name.end(), bytes.begin() + 4);
    word(36, first);
    word(38, last);
    word(40, baseline);
    word(52, width);
    word(66, big_endian ? 0x000C : 0x0008);  // bit 2 marks big-endian storage: read little-endian it is 0x0400
    word(80, pitch);
    word(82, rows);
    for (int k = 0; k <= count; ++k)
        word(table + 2 * k, k * width);
    for (const TestGlyph& glyph : glyphs)
        for (int r = 0; r < rows && r < static_cast<int>(glyph.rows.size()); ++r)
            for (int k = 0; k < width; ++k)
                if (glyph.rows[r][k] == 'X') {
                    int bit = (glyph.code - first) * width + k;
                    bytes[strike + r * pitch + bit / 8] |= 0x80 >> (bit % 8);
                }
    return bytes;
}
