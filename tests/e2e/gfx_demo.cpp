// Draws one screen of everything the graphics layer offers (text in the three
// fonts with each effect, rectangles, lines, an opaque and a transparent copy,
// the pointer), then reports every key and button event of its polls on
// standard output, each with the poll's number, until Escape or the window's
// close button. F9 stops polling for a while, so that keys pile up meanwhile.
#include <chrono>
#include <cstdio>
#include <thread>

#include "gfx/gfx.h"

namespace {

constexpr int WHITE = 0, BLACK = 1, RED = 2, GREEN = 3, BLUE = 4, CYAN = 5, YELLOW = 6, MAGENTA = 7, GREY = 8,
              LIGHT_YELLOW = 14;

const int effect_list[] = {0, FX_BOLD, FX_LIGHT, FX_ITALIC, FX_UNDERLINE, FX_WIDE};

struct FontRow {
    int font;
    int top;       // first row of the boxes of the effect samples
    int line_top;  // first row of the pangram line
};
const FontRow font_rows[] = {{FONT_8X8, 10, 90}, {FONT_8X16, 30, 104}, {FONT_6X6, 60, 126}};

void fill(int color, int x1, int y1, int x2, int y2)
{
    gx_set_fill_color(0, color);
    gx_fill_rect(
        0, {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2)});
}

void draw_text_samples()
{
    gx_set_text_color(0, BLACK);
    gx_set_fill_color(0, LIGHT_YELLOW);
    for (const FontRow& row : font_rows) {
        gx_set_font(0, row.font);
        int baseline = font_table[row.font]->baseline;
        for (int k = 0; k < 6; ++k) {
            gx_set_text_effects(0, effect_list[k]);
            gx_text(0, 8 + 104 * k, row.top + baseline, "Sample");
        }
        gx_set_text_effects(0, 0);
        gx_text(0, 8, row.line_top + baseline, "The quick brown fox jumps over the lazy dog. 0123456789 (+-*/=?!)");
    }
    gx_set_font(0, FONT_8X16);
    const char symbols[] = {' ', 1, ' ', 2, ' ', 3, ' ', 4, ' ', 8, ' ', 14, 15, ' ', 0};
    gx_text(0, 8, 136 + 13, symbols);
    gx_set_fill_color(0, WHITE);
}

void draw_shapes()
{
    fill(RED, 20, 170, 99, 219);
    gx_set_line_color(0, BLUE);
    gx_frame_rect(0, {120, 170, 199, 219});
    gx_set_line_color(0, GREEN);
    gx_line(0, {220, 170, 299, 219});
    gx_line(0, {220, 219, 299, 170});
    gx_set_line_color(0, MAGENTA);
    gx_line(0, {320, 195, 399, 195});
    fill(gx_set_color(NEAREST_OR_NEW, {200, 100, 50}), 420, 170, 499, 219);
    gx_load_palette();
}

void draw_copies()
{
    fill(CYAN, 20, 240, 219, 319);
    int sprite = -1;
    gx_open_surface(&sprite, 32, 32);
    if (sprite < 2)
        return;
    gx_set_fill_color(sprite, WHITE);
    gx_clear_surface(sprite);
    gx_set_fill_color(sprite, YELLOW);
    gx_fill_rect(sprite, {8, 8, 23, 23});
    gx_set_line_color(sprite, BLACK);
    gx_line(sprite, {0, 0, 31, 31});
    RasterForm form = {surfaces[sprite].pixels, 32, 32};
    gx_copy_raster(0, COPY_REPLACE, {{0, 0, 31, 31}, {40, 260, 71, 291}}, form, screen_form);
    gx_copy_raster(0, COPY_TRANSPARENT, {{0, 0, 31, 31}, {120, 260, 151, 291}}, form, screen_form);
    gx_close_surface(sprite);
}

}  // namespace

int main()
{
    gx_start(SCREEN_MODE_640);
    gx_set_fill_color(0, WHITE);
    gx_clear_surface(0);
    draw_text_samples();
    draw_shapes();
    draw_copies();
    fill(GREY, 300, 220, 379, 299);  // under the pointer, which starts at (320, 240)
    gx_set_fill_color(0, WHITE);
    constexpr int reported = EV_KEY | EV_LEFT_DOWN | EV_LEFT_UP | EV_RIGHT_DOWN | EV_RIGHT_UP | EV_QUIT;
    std::printf("ready\n");
    std::fflush(stdout);
    for (long poll = 1;; ++poll) {
        gx_poll_input();
        if (poll_events & reported) {
            std::printf("events 0x%02x key %d shift %d at %d,%d poll %ld\n", poll_events & reported, poll_key,
                        poll_shift, poll_x, poll_y, poll);
            std::fflush(stdout);
        }
        if (((poll_events & EV_KEY) && poll_key == KC_ESCAPE) || gx_quit_requested())
            break;
        if ((poll_events & EV_KEY) && poll_key == KC_F1 + 8)
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    gx_stop();
}
