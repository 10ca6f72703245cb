// The window and what it shows. The program draws on an 8-bit memory screen of
// the mode's size; the window shows it with every pixel as an N x N block, in
// the desktop's own colour depth, with the pointer drawn over it at the same
// scale. Only what changed is shown again, and only when the program polls, so
// a waiting program copies nothing and a drawing is never caught half done.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/display.h"
#include "gfx/input.h"
#include "gfx/internal.h"

BITMAP* gx_canvas = nullptr;

namespace {

constexpr int MAX_SCALE = 8;
constexpr int WINDOW_MARGIN = 80;  // desktop rows a window leaves for panels and its title bar
constexpr int BAND_ROWS = 60;      // screen rows shown by one copy to the window at most
constexpr int BAND_GAP = 4;        // unchanged rows a copy spans rather than starting another
constexpr int POINTER_SIZE = 16;

int requested_scale = 0;  // 0: the largest that fits
bool requested_fullscreen = false;

struct Display {
    BITMAP* bitmap;       // the window's screen, or a memory bitmap of our own; null: nothing is shown
    bool owned;           // bitmap is ours (a memory display)
    BITMAP* stage;        // one band of scaled rows in the display's depth, owned here
    int scale;            // N
    int left, top;        // where the picture's top-left pixel lies in the display
    int bytes_per_pixel;  // of the display's pixels
};
Display display;

// Colours: what was loaded last, what the window shows, and its pixel values.
std::array<PaletteEntry, PALETTE_SIZE> loaded_colors;
std::array<PaletteEntry, PALETTE_SIZE> shown_colors;
std::array<uint32_t, PALETTE_SIZE> display_color;
bool colors_pending = false;

// Changed columns of each screen row, inclusive; first > last when the row is unchanged.
std::vector<int16_t> changed_first, changed_last;
bool anything_changed = false;
uint32_t canvas_version = 0;  // counts drawings, so a palette change can reuse its last search

// Where the pixels of the colours that changed last lie, and on which drawing that was searched.
std::array<bool, PALETTE_SIZE> searched_colors;
std::vector<int16_t> found_first, found_last;
uint32_t searched_version = 0;
bool search_valid = false;

struct PointerPlace {
    bool shown;
    int x, y;  // top-left of the 16 x 16 pointer on the screen
};
PointerPlace pointer_drawn = {false, 0, 0};
bool pointer_redraw = false;

std::vector<uint8_t> row_pixels;  // one screen row with the pointer over it

bool same_color(const PaletteEntry& a, const PaletteEntry& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

int screen_width()
{
    return gx_canvas ? gx_canvas->w : 0;
}

int screen_height()
{
    return gx_canvas ? gx_canvas->h : 0;
}

// ---------------------------------------------------------------------------
// Changed rows

void mark_changed(int x1, int y1, int x2, int y2)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screen_width() - 1);
    y2 = std::min(y2, screen_height() - 1);
    if (x1 > x2 || y1 > y2)
        return;
    for (int y = y1; y <= y2; ++y) {
        changed_first[y] = static_cast<int16_t>(std::min<int>(changed_first[y], x1));
        changed_last[y] = static_cast<int16_t>(std::max<int>(changed_last[y], x2));
    }
    anything_changed = true;
}

void forget_changes()
{
    std::fill(changed_first.begin(), changed_first.end(), INT16_MAX);
    std::fill(changed_last.begin(), changed_last.end(), -1);
    anything_changed = false;
}

bool row_changed(int y)
{
    return changed_first[y] <= changed_last[y];
}

// ---------------------------------------------------------------------------
// Colours

uint32_t display_value(const PaletteEntry& entry)
{
    int depth = display.bitmap ? bitmap_color_depth(display.bitmap) : 32;
    return static_cast<uint32_t>(makecol_depth(depth, _rgb_scale_6[entry.red & 63], _rgb_scale_6[entry.green & 63],
                                               _rgb_scale_6[entry.blue & 63]));
}

// The screen's pixels of the colours in `colours`, row by row; the last search
// is kept while nothing has been drawn since, so a range cycling over a still
// picture searches once.
void find_color_pixels(const std::array<bool, PALETTE_SIZE>& colors)
{
    if (search_valid && searched_version == canvas_version && searched_colors == colors)
        return;
    const int width = screen_width();
    for (int y = 0; y < screen_height(); ++y) {
        const uint8_t* row = gx_canvas->line[y];
        int first = 0, last = width - 1;
        while (first < width && !colors[row[first]])
            ++first;
        while (last > first && !colors[row[last]])
            --last;
        found_first[y] = static_cast<int16_t>(first < width ? first : INT16_MAX);
        found_last[y] = static_cast<int16_t>(first < width ? last : -1);
    }
    searched_colors = colors;
    searched_version = canvas_version;
    search_valid = true;
}

// Takes the palette loaded last: the pixels of every colour that changed, and
// the pointer, are shown again.
void take_colors()
{
    if (!colors_pending)
        return;
    colors_pending = false;
    std::array<bool, PALETTE_SIZE> changed{};
    bool any = false;
    for (int k = 0; k < PALETTE_SIZE; ++k) {
        if (same_color(loaded_colors[k], shown_colors[k]))
            continue;
        shown_colors[k] = loaded_colors[k];
        display_color[k] = display_value(loaded_colors[k]);
        changed[k] = true;
        any = true;
    }
    if (!any)
        return;
    pointer_redraw = true;
    find_color_pixels(changed);
    for (int y = 0; y < screen_height(); ++y)
        if (found_first[y] <= found_last[y])
            mark_changed(found_first[y], y, found_last[y], y);
}

// ---------------------------------------------------------------------------
// The pointer

PointerPlace pointer_now()
{
    int hot_x = 0, hot_y = 0;
    gx_cursor_hot_spot(&hot_x, &hot_y);
    return {mouse_shown != 0, poll_x - hot_x, poll_y - hot_y};
}

void mark_pointer(const PointerPlace& place)
{
    if (place.shown)
        mark_changed(place.x, place.y, place.x + POINTER_SIZE - 1, place.y + POINTER_SIZE - 1);
}

void follow_pointer()
{
    PointerPlace now = pointer_now();
    bool moved = now.shown != pointer_drawn.shown || now.x != pointer_drawn.x || now.y != pointer_drawn.y;
    if (!moved && !pointer_redraw)
        return;
    mark_pointer(pointer_drawn);
    mark_pointer(now);
    pointer_drawn = now;
    pointer_redraw = false;
}

// Columns x1..x2 of screen row y as shown: the pointer's pixels over the screen's.
const uint8_t* shown_row(int y, int x1, int x2)
{
    const uint8_t* row = gx_canvas->line[y];
    const PointerPlace& p = pointer_drawn;
    if (!p.shown || y < p.y || y >= p.y + POINTER_SIZE || x2 < p.x || x1 >= p.x + POINTER_SIZE)
        return row + x1;
    std::memcpy(row_pixels.data(), row, static_cast<size_t>(screen_width()));
    const uint8_t* cursor = gx_cursor_pixels() + (y - p.y) * POINTER_SIZE;
    for (int k = 0; k < POINTER_SIZE; ++k) {
        int x = p.x + k;
        if (cursor[k] && x >= 0 && x < screen_width())
            row_pixels[x] = cursor[k];
    }
    return row_pixels.data() + x1;
}

// ---------------------------------------------------------------------------
// Scaling

template <typename Pixel>
void scale_row(const uint8_t* from, int count, int scale, uint8_t* to_bytes)
{
    Pixel* to = reinterpret_cast<Pixel*>(to_bytes);
    for (int k = 0; k < count; ++k) {
        Pixel value = static_cast<Pixel>(display_color[from[k]]);
        for (int n = 0; n < scale; ++n)
            *to++ = value;
    }
}

void scale_row_24(const uint8_t* from, int count, int scale, uint8_t* to)
{
    for (int k = 0; k < count; ++k) {
        uint32_t value = display_color[from[k]];
        for (int n = 0; n < scale; ++n) {
            *to++ = static_cast<uint8_t>(value);
            *to++ = static_cast<uint8_t>(value >> 8);
            *to++ = static_cast<uint8_t>(value >> 16);
        }
    }
}

void scale_into_stage(const uint8_t* from, int count, int stage_row)
{
    uint8_t* to = display.stage->line[stage_row];
    switch (display.bytes_per_pixel) {
    case 2: scale_row<uint16_t>(from, count, display.scale, to); break;
    case 3: scale_row_24(from, count, display.scale, to); break;
    default: scale_row<uint32_t>(from, count, display.scale, to); break;
    }
    size_t bytes = static_cast<size_t>(count) * display.scale * display.bytes_per_pixel;
    for (int n = 1; n < display.scale; ++n)
        std::memcpy(display.stage->line[stage_row + n], to, bytes);
}

void show_band(int x1, int y1, int x2, int y2)
{
    const int n = display.scale;
    for (int y = y1; y <= y2; ++y)
        scale_into_stage(shown_row(y, x1, x2), x2 - x1 + 1, (y - y1) * n);
    blit(display.stage, display.bitmap, 0, 0, display.left + x1 * n, display.top + y1 * n, (x2 - x1 + 1) * n,
         (y2 - y1 + 1) * n);
}

// Changed rows go to the window in bands of up to BAND_ROWS rows, each as wide
// as its widest change; a few unchanged rows between two changes join them.
void show_changes()
{
    const int height = screen_height();
    int y = 0;
    while (y < height) {
        if (!row_changed(y)) {
            ++y;
            continue;
        }
        int top = y, last = y, x1 = changed_first[y], x2 = changed_last[y];
        for (int next = y + 1; next < height && next - top < BAND_ROWS && next - last <= BAND_GAP; ++next) {
            if (!row_changed(next))
                continue;
            last = next;
            x1 = std::min<int>(x1, changed_first[next]);
            x2 = std::max<int>(x2, changed_last[next]);
        }
        show_band(x1, top, x2, last);
        y = last + 1;
    }
    forget_changes();
}

// ---------------------------------------------------------------------------
// Attaching a display

struct WindowPlan {
    int scale;
    int width, height;  // of the window
    int left, top;      // of the picture in it
};

WindowPlan plan_window(int desktop_width, int desktop_height)
{
    const int width = screen_width(), height = screen_height();
    WindowPlan plan;
    plan.scale = gx_choose_scale(requested_scale, requested_fullscreen, desktop_width, desktop_height, width, height);
    plan.width = width * plan.scale;
    plan.height = height * plan.scale;
    if (requested_fullscreen && desktop_width >= plan.width && desktop_height >= plan.height) {
        plan.width = desktop_width;
        plan.height = desktop_height;
    }
    plan.left = (plan.width - width * plan.scale) / 2;
    plan.top = (plan.height - height * plan.scale) / 2;
    return plan;
}

void detach_display()
{
    if (display.stage)
        destroy_bitmap(display.stage);
    if (display.owned && display.bitmap)
        destroy_bitmap(display.bitmap);
    display = Display{};
}

bool attach_display(BITMAP* bitmap, bool owned, const WindowPlan& plan)
{
    detach_display();
    const int depth = bitmap_color_depth(bitmap);
    display.bitmap = bitmap;
    display.owned = owned;
    display.scale = plan.scale;
    display.left = plan.left;
    display.top = plan.top;
    display.bytes_per_pixel = (depth + 7) / 8;
    display.stage = create_bitmap_ex(depth, screen_width() * plan.scale, BAND_ROWS * plan.scale);
    if (!display.stage) {
        detach_display();
        return false;
    }
    clear_to_color(bitmap, makecol_depth(depth, 0, 0, 0));
    shown_colors = loaded_colors;
    for (int k = 0; k < PALETTE_SIZE; ++k)
        display_color[k] = display_value(shown_colors[k]);
    pointer_drawn = {false, 0, 0};
    mark_changed(0, 0, screen_width() - 1, screen_height() - 1);
    return true;
}

int window_depth()
{
    int depth = desktop_color_depth();
    return depth == 15 || depth == 16 || depth == 24 || depth == 32 ? depth : 32;
}

void open_window()
{
    int desktop_width = 0, desktop_height = 0;
    if (get_desktop_resolution(&desktop_width, &desktop_height) != 0)
        desktop_width = desktop_height = 0;  // unknown: no more than the scale asked for
    WindowPlan plan = plan_window(desktop_width, desktop_height);
    set_color_depth(window_depth());
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, plan.width, plan.height, 0, 0) != 0) {
        char what[96];
        std::snprintf(what, sizeof what, "cannot open a %dx%d window", plan.width, plan.height);
        gx_fail_start(what);
    }
    set_window_title("Morvek");
    if (requested_fullscreen)
        gx_cover_desktop();
    if (!attach_display(screen, false, plan))
        gx_fail_start("no memory for the window's picture");
}

}  // namespace

// ---------------------------------------------------------------------------
// The layer's side

int gx_choose_scale(int requested, bool fullscreen, int desktop_width, int desktop_height, int screen_w, int screen_h)
{
    int fits = 1;
    for (int n = 2; n <= MAX_SCALE; ++n)
        if (screen_w * n <= desktop_width && screen_h * n + (fullscreen ? 0 : WINDOW_MARGIN) <= desktop_height)
            fits = n;
    if (requested < 1)
        return fits;
    requested = std::min(requested, MAX_SCALE);
    return fullscreen ? std::min(requested, fits) : requested;
}

int gx_set_display(int scale, int fullscreen)
{
    if (scale < 0 || scale > MAX_SCALE)
        return 0;
    requested_scale = scale;
    requested_fullscreen = fullscreen != 0;
    return 1;
}

void gx_open_screen(int width, int height, bool with_window)
{
    detach_display();
    if (gx_canvas)
        destroy_bitmap(gx_canvas);
    gx_screen_ready = false;
    gx_canvas = create_bitmap_ex(8, width, height);
    if (!gx_canvas)
        gx_fail_start("no memory for the screen");
    clear_to_color(gx_canvas, 0);
    changed_first.assign(static_cast<size_t>(height), INT16_MAX);
    changed_last.assign(static_cast<size_t>(height), -1);
    found_first.assign(static_cast<size_t>(height), INT16_MAX);
    found_last.assign(static_cast<size_t>(height), -1);
    row_pixels.assign(static_cast<size_t>(width), 0);
    anything_changed = false;
    search_valid = false;
    if (with_window)
        open_window();
    gx_screen_ready = true;
}

void gx_screen_touched(int x1, int y1, int x2, int y2)
{
    ++canvas_version;
    if (display.bitmap)
        mark_changed(x1, y1, x2, y2);
}

void gx_display_colors(const PaletteEntry* entries)
{
    std::copy(entries, entries + PALETTE_SIZE, loaded_colors.begin());
    colors_pending = true;
}

bool gx_has_display()
{
    return display.bitmap != nullptr;
}

void gx_pointer_changed()
{
    pointer_redraw = true;
}

bool gx_present()
{
    if (!display.bitmap || !gx_canvas)
        return false;
    take_colors();
    follow_pointer();
    if (!anything_changed)
        return false;
    show_changes();
    return true;
}

void gx_display_to_screen(int* x, int* y)
{
    if (!display.bitmap)
        return;
    *x = std::clamp((*x - display.left) / display.scale, 0, screen_width() - 1);
    *y = std::clamp((*y - display.top) / display.scale, 0, screen_height() - 1);
}

void gx_screen_to_display(int* x, int* y)
{
    if (!display.bitmap)
        return;
    *x = display.left + *x * display.scale;
    *y = display.top + *y * display.scale;
}

// ---------------------------------------------------------------------------
// A display in memory, for tests

int gx_open_memory_display(int desktop_width, int desktop_height)
{
    if (!gx_canvas)
        return -1;
    detach_display();
    WindowPlan plan = plan_window(desktop_width, desktop_height);
    BITMAP* bitmap = create_bitmap_ex(32, plan.width, plan.height);
    if (!bitmap || !attach_display(bitmap, true, plan))
        return -1;
    return 1;
}

void gx_close_memory_display()
{
    if (display.owned)
        detach_display();
}

void gx_display_geometry(int* width, int* height, int* scale, int* left, int* top)
{
    *width = display.bitmap ? display.bitmap->w : 0;
    *height = display.bitmap ? display.bitmap->h : 0;
    *scale = display.scale;
    *left = display.left;
    *top = display.top;
}

uint32_t gx_display_pixel(int x, int y)
{
    if (!display.bitmap || x < 0 || y < 0 || x >= display.bitmap->w || y >= display.bitmap->h)
        return 0;
    int value = getpixel(display.bitmap, x, y);
    int depth = bitmap_color_depth(display.bitmap);
    return static_cast<uint32_t>(getr_depth(depth, value) << 16 | getg_depth(depth, value) << 8 |
                                 getb_depth(depth, value));
}

void gx_fill_display(uint32_t rgb)
{
    if (!display.bitmap)
        return;
    int depth = bitmap_color_depth(display.bitmap);
    clear_to_color(display.bitmap, makecol_depth(depth, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}
