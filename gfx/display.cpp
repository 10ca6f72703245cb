// The window and what it shows. The program draws on an 8-bit memory screen of
// the mode's size; the window's image shows it with every pixel as an N x N
// block, in the desktop's own pixel format, centred on black, with the pointer
// drawn over it at the same scale. The screen is kept as 8 x 8 tiles: a
// drawing marks the tiles it touched, a palette change the tiles that hold a
// changed colour, and a present scales only the marked tiles straight into
// the image and sends them, at most once a display refresh, so a waiting
// program sends nothing and a drawing is never caught half done.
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
constexpr int POINTER_SIZE = 16;
constexpr int TILE = 8;                    // screen pixels a tile is wide and high
constexpr int WINDOW_PRESENT_MS = 16;      // a window is sent at most once a display refresh
constexpr uint32_t MEMORY_RED = 0xFF0000;  // the memory display's pixels: 0x00RRGGBB
constexpr uint32_t MEMORY_GREEN = 0x00FF00;
constexpr uint32_t MEMORY_BLUE = 0x0000FF;

int requested_scale = 0;  // 0: the largest that fits
bool requested_fullscreen = false;

// A set of palette entries, one bit each.
struct ColorSet {
    std::array<uint64_t, 4> words{};

    void add(int color)
    {
        words[color >> 6] |= uint64_t{1} << (color & 63);
    }
    bool meets(const ColorSet& other) const
    {
        return (words[0] & other.words[0]) | (words[1] & other.words[1]) | (words[2] & other.words[2]) |
               (words[3] & other.words[3]);
    }
    bool empty() const
    {
        return (words[0] | words[1] | words[2] | words[3]) == 0;
    }
    bool within(const ColorSet& other) const
    {
        return ((words[0] & ~other.words[0]) | (words[1] & ~other.words[1]) | (words[2] & ~other.words[2]) |
                (words[3] & ~other.words[3])) == 0;
    }
};

struct WindowPlan {
    int scale;
    int width, height;  // of the window
};

struct Display {
    bool attached;         // an image shows the screen
    bool in_memory;        // the image is memory_pixels (tests)
    DisplayImage image;    // the window's picture memory
    int scale;             // N
    int left, top;         // where the picture's top-left pixel lies in the image (negative: cut off)
    WindowPlan opened;     // the size and scale the display was opened with
    int present_interval;  // milliseconds from one present to the next at least
    int32_t last_present;  // tick of the last present
    bool fresh;            // the image is as it was made, all black, and nothing was presented into it yet
    uint64_t sent_pixels;  // image pixels sent since the display was opened
};
Display display;
std::vector<uint32_t> memory_pixels;  // the memory display's image, owned here

// Colours: what was loaded last, what the window shows, and its pixel values.
std::array<PaletteEntry, PALETTE_SIZE> loaded_colors;
std::array<PaletteEntry, PALETTE_SIZE> shown_colors;
std::array<uint32_t, PALETTE_SIZE> display_color;
bool colors_pending = false;

// The tiles: which are to be shown again, and which colours each holds (known
// unless the tile was drawn on since it was last looked at).
int tiles_across = 0, tiles_down = 0;
std::vector<uint8_t> tile_marked;
std::vector<uint8_t> tile_stale;
std::vector<ColorSet> tile_colors;
bool anything_marked = false;

struct PointerPlace {
    bool shown;
    int x, y;  // top-left of the 16 x 16 pointer on the screen
};
PointerPlace pointer_drawn = {false, 0, 0};
bool pointer_redraw = false;
ColorSet pointer_colors;  // colours the pointer's pixels use

struct TileRect {
    int x1, y1, x2, y2;  // tiles, inclusive
};
std::vector<TileRect> send_rects;        // kept from present to present: a present allocates nothing
std::vector<int> open_above, open_here;  // by first tile column: the rectangle ending on the row above, or on this one
std::vector<uint8_t> row_pixels;         // one screen row with the pointer over it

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
// Marked tiles

void mark_tiles(int x1, int y1, int x2, int y2, bool drawn)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screen_width() - 1);
    y2 = std::min(y2, screen_height() - 1);
    if (x1 > x2 || y1 > y2)
        return;
    for (int ty = y1 / TILE; ty <= y2 / TILE; ++ty)
        for (int tx = x1 / TILE; tx <= x2 / TILE; ++tx) {
            const size_t k = static_cast<size_t>(ty) * tiles_across + tx;
            tile_marked[k] = 1;
            if (drawn)
                tile_stale[k] = 1;
        }
    anything_marked = true;
}

void mark_all_tiles()
{
    std::fill(tile_marked.begin(), tile_marked.end(), 1);
    anything_marked = !tile_marked.empty();
}

ColorSet colors_of_tile(int tx, int ty)
{
    ColorSet set;
    const int x1 = tx * TILE, x2 = std::min(x1 + TILE, screen_width());
    const int y1 = ty * TILE, y2 = std::min(y1 + TILE, screen_height());
    for (int y = y1; y < y2; ++y) {
        const uint8_t* row = gx_canvas->line[y];
        for (int x = x1; x < x2; ++x)
            set.add(row[x]);
    }
    return set;
}

// Marks the tiles holding a colour of `changed`; a tile drawn on since it was
// last looked at is looked at again, so a range cycling over a still picture
// looks at each tile once.
void mark_tiles_holding(const ColorSet& changed)
{
    for (int ty = 0; ty < tiles_down; ++ty)
        for (int tx = 0; tx < tiles_across; ++tx) {
            const size_t k = static_cast<size_t>(ty) * tiles_across + tx;
            if (tile_stale[k]) {
                tile_colors[k] = colors_of_tile(tx, ty);
                tile_stale[k] = 0;
            }
            if (!tile_marked[k] && tile_colors[k].meets(changed)) {
                tile_marked[k] = 1;
                anything_marked = true;
            }
        }
}

// ---------------------------------------------------------------------------
// Colours

// Where a mask's bits lie: the shift of its lowest bit and its width.
void mask_layout(uint32_t mask, int* shift, int* bits)
{
    *shift = 0;
    *bits = 0;
    if (mask == 0)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++*bits;
    }
}

uint32_t component(uint32_t eight_bit, uint32_t mask)
{
    int shift = 0, bits = 0;
    mask_layout(mask, &shift, &bits);
    const uint32_t value = bits >= 8 ? eight_bit << (bits - 8) : eight_bit >> (8 - bits);
    return (value << shift) & mask;
}

// A pixel value of the image's format from 8-bit components.
uint32_t pack(uint32_t red, uint32_t green, uint32_t blue)
{
    const DisplayImage& image = display.image;
    return component(red, image.red_mask) | component(green, image.green_mask) | component(blue, image.blue_mask);
}

uint32_t display_value(const PaletteEntry& entry)
{
    auto eight_bit = [](uint8_t six_bit) { return static_cast<uint32_t>((six_bit & 63) << 2 | (six_bit & 63) >> 4); };
    return pack(eight_bit(entry.red), eight_bit(entry.green), eight_bit(entry.blue));
}

// Takes the palette loaded last: the tiles of every colour that changed are
// shown again, and the pointer when it uses one of them.
void take_colors()
{
    if (!colors_pending)
        return;
    colors_pending = false;
    ColorSet changed;
    for (int k = 0; k < PALETTE_SIZE; ++k) {
        if (same_color(loaded_colors[k], shown_colors[k]))
            continue;
        shown_colors[k] = loaded_colors[k];
        display_color[k] = display_value(loaded_colors[k]);
        changed.add(k);
    }
    if (changed.empty())
        return;
    if (pointer_colors.meets(changed))
        pointer_redraw = true;
    mark_tiles_holding(changed);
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
        mark_tiles(place.x, place.y, place.x + POINTER_SIZE - 1, place.y + POINTER_SIZE - 1, false);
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
    std::memcpy(row_pixels.data() + x1, row + x1, static_cast<size_t>(x2 - x1 + 1));
    const uint8_t* cursor = gx_cursor_pixels() + (y - p.y) * POINTER_SIZE;
    for (int k = 0; k < POINTER_SIZE; ++k) {
        int x = p.x + k;
        if (cursor[k] && x >= x1 && x <= x2)
            row_pixels[x] = cursor[k];
    }
    return row_pixels.data() + x1;
}

// ---------------------------------------------------------------------------
// Scaling into the image

// Image pixels k..end - 1 in whole blocks of n, one screen pixel each; the
// common scales are known to the compiler (N), any other is read (N 0).
template <int N, typename Store>
const uint8_t* scale_blocks(const uint8_t* from, int k, int end, int n, Store store)
{
    const int width = N > 0 ? N : n;
    for (; k < end; k += width) {
        const uint32_t value = display_color[*from++];
        for (int m = 0; m < width; ++m)
            store(k + m, value);
    }
    return from;
}

// count image pixels from screen pixels, each made scale wide; the first
// block has only scale - phase pixels left when it is cut off on the left.
template <typename Store>
void scale_row(const uint8_t* from, int phase, int count, Store store)
{
    const int n = display.scale;
    int k = 0;
    if (phase != 0) {
        const uint32_t value = display_color[*from++];
        for (; phase < n && k < count; ++phase)
            store(k++, value);
    }
    const int whole_end = k + (count - k) / n * n;
    switch (n) {
    case 1: from = scale_blocks<1>(from, k, whole_end, n, store); break;
    case 2: from = scale_blocks<2>(from, k, whole_end, n, store); break;
    case 3: from = scale_blocks<3>(from, k, whole_end, n, store); break;
    case 4: from = scale_blocks<4>(from, k, whole_end, n, store); break;
    default: from = scale_blocks<0>(from, k, whole_end, n, store); break;
    }
    k = whole_end;
    if (k < count) {
        const uint32_t value = display_color[*from];
        while (k < count)
            store(k++, value);
    }
}

// Image columns dx1..dx2 of image row dy from the screen row it shows.
void scale_into_image(int dy, int dx1, int dx2)
{
    const int n = display.scale;
    const int sy = (dy - display.top) / n;
    const int sx1 = (dx1 - display.left) / n, sx2 = (dx2 - display.left) / n;
    const uint8_t* from = shown_row(sy, sx1, sx2);
    const int phase = (dx1 - display.left) % n, count = dx2 - dx1 + 1;
    uint8_t* to = display.image.pixels + static_cast<size_t>(dy) * display.image.pitch;
    switch (display.image.bytes_per_pixel) {
    case 2: {
        uint16_t* pixels = reinterpret_cast<uint16_t*>(to) + dx1;
        scale_row(from, phase, count, [pixels](int k, uint32_t v) { pixels[k] = static_cast<uint16_t>(v); });
        break;
    }
    case 3: {
        uint8_t* bytes = to + dx1 * 3;
        scale_row(from, phase, count, [bytes](int k, uint32_t v) {
            bytes[k * 3] = static_cast<uint8_t>(v);
            bytes[k * 3 + 1] = static_cast<uint8_t>(v >> 8);
            bytes[k * 3 + 2] = static_cast<uint8_t>(v >> 16);
        });
        break;
    }
    default: {
        uint32_t* pixels = reinterpret_cast<uint32_t*>(to) + dx1;
        scale_row(from, phase, count, [pixels](int k, uint32_t v) { pixels[k] = v; });
        break;
    }
    }
}

void send(int x, int y, int width, int height)
{
    display.sent_pixels += static_cast<uint64_t>(width) * height;
    if (!display.in_memory)
        gx_window_put(x, y, width, height);
}

// Screen pixels x1..x2, y1..y2 scaled into the image, cut to it, and sent:
// each image row is made once, the rows of one block copied from the first.
void show_rect(int x1, int y1, int x2, int y2)
{
    const int n = display.scale;
    const int dx1 = std::max(display.left + x1 * n, 0);
    const int dy1 = std::max(display.top + y1 * n, 0);
    const int dx2 = std::min(display.left + (x2 + 1) * n, display.image.width) - 1;
    const int dy2 = std::min(display.top + (y2 + 1) * n, display.image.height) - 1;
    if (dx1 > dx2 || dy1 > dy2)
        return;
    const size_t bytes = static_cast<size_t>(dx2 - dx1 + 1) * display.image.bytes_per_pixel;
    const size_t offset = static_cast<size_t>(dx1) * display.image.bytes_per_pixel;
    for (int dy = dy1; dy <= dy2; ++dy) {
        uint8_t* row = display.image.pixels + static_cast<size_t>(dy) * display.image.pitch + offset;
        if (dy > dy1 && (dy - display.top) % n != 0)
            std::memcpy(row, row - display.image.pitch, bytes);
        else
            scale_into_image(dy, dx1, dx2);
    }
    send(dx1, dy1, dx2 - dx1 + 1, dy2 - dy1 + 1);
}

// The marked tiles as rectangles: runs of marked tiles along each tile row,
// and a run joined to the rectangle above it when both span the same columns.
void collect_rects()
{
    send_rects.clear();
    std::fill(open_above.begin(), open_above.end(), -1);
    for (int ty = 0; ty < tiles_down; ++ty) {
        const size_t base = static_cast<size_t>(ty) * tiles_across;
        int tx = 0;
        while (tx < tiles_across) {
            if (!tile_marked[base + tx]) {
                open_here[tx++] = -1;
                continue;
            }
            int end = tx;
            while (end + 1 < tiles_across && tile_marked[base + end + 1])
                ++end;
            const int above = open_above[tx];
            if (above >= 0 && send_rects[above].x2 == end) {
                send_rects[above].y2 = ty;
                open_here[tx] = above;
            } else {
                open_here[tx] = static_cast<int>(send_rects.size());
                send_rects.push_back({tx, ty, end, ty});
            }
            for (int k = tx + 1; k <= end; ++k)
                open_here[k] = -1;
            tx = end + 1;
        }
        std::swap(open_above, open_here);
    }
}

// A new image is black, and so is the window behind it: a tile that shows
// only black is right already, and is neither scaled nor sent.
void unmark_black_tiles()
{
    ColorSet black;
    for (int k = 0; k < PALETTE_SIZE; ++k)
        if (display_color[k] == 0)
            black.add(k);
    if (black.empty())
        return;
    const PointerPlace& p = pointer_drawn;
    for (int ty = 0; ty < tiles_down; ++ty)
        for (int tx = 0; tx < tiles_across; ++tx) {
            const size_t k = static_cast<size_t>(ty) * tiles_across + tx;
            const bool under_pointer = p.shown && tx * TILE < p.x + POINTER_SIZE && p.x < (tx + 1) * TILE &&
                                       ty * TILE < p.y + POINTER_SIZE && p.y < (ty + 1) * TILE;
            if (!tile_marked[k] || under_pointer)
                continue;
            if (tile_stale[k]) {
                tile_colors[k] = colors_of_tile(tx, ty);
                tile_stale[k] = 0;
            }
            if (tile_colors[k].within(black))
                tile_marked[k] = 0;
        }
}

void show_marked()
{
    if (display.fresh)
        unmark_black_tiles();
    collect_rects();
    for (const TileRect& r : send_rects)
        show_rect(r.x1 * TILE, r.y1 * TILE, std::min((r.x2 + 1) * TILE, screen_width()) - 1,
                  std::min((r.y2 + 1) * TILE, screen_height()) - 1);
    std::fill(tile_marked.begin(), tile_marked.end(), 0);
    anything_marked = false;
}

// ---------------------------------------------------------------------------
// Placing the picture

WindowPlan plan_window(int desktop_width, int desktop_height, bool tell)
{
    const int width = screen_width(), height = screen_height();
    WindowPlan plan;
    plan.scale = gx_choose_scale(requested_scale, requested_fullscreen, desktop_width, desktop_height, width, height);
    if (tell && requested_scale > 0 && plan.scale != requested_scale)
        std::fprintf(stderr, "morvek: scale %d does not fit %dx%d; using %d\n", requested_scale, desktop_width,
                     desktop_height, plan.scale);
    plan.width = width * plan.scale;
    plan.height = height * plan.scale;
    if (requested_fullscreen && desktop_width >= plan.width && desktop_height >= plan.height) {
        plan.width = desktop_width;
        plan.height = desktop_height;
    }
    return plan;
}

void detach_display()
{
    display.attached = false;
    display.in_memory = false;
    display.image = DisplayImage{};
    memory_pixels.clear();
    memory_pixels.shrink_to_fit();
    gx_window_close();
}

void open_window()
{
    int desktop_width = 0, desktop_height = 0;
    gx_window_desktop_size(&desktop_width, &desktop_height);  // 0 x 0 unknown: no more than the scale asked for
    const WindowPlan plan = plan_window(desktop_width, desktop_height, true);
    display.opened = plan;
    display.present_interval = WINDOW_PRESENT_MS;
    if (!gx_window_open(plan.width, plan.height, screen_width(), screen_height(), requested_fullscreen))
        gx_fail_start("cannot show the window's picture (the display needs true colours)");
}

}  // namespace

// ---------------------------------------------------------------------------
// The layer's side

int gx_choose_scale(int requested, bool fullscreen, int desktop_width, int desktop_height, int screen_w, int screen_h)
{
    int fitting = 1;
    for (int n = 2; n <= MAX_SCALE; ++n)
        if (screen_w * n <= desktop_width && screen_h * n + (fullscreen ? 0 : WINDOW_MARGIN) <= desktop_height)
            fitting = n;
    if (requested < 1)
        return fitting;
    requested = std::min(requested, MAX_SCALE);
    if (desktop_width <= 0 || desktop_height <= 0)
        return requested;  // nothing to fit
    return std::min(requested, fitting);
}

int gx_fitting_scale(int width, int height)
{
    if (screen_width() <= 0 || screen_height() <= 0)
        return 1;
    const int n = std::min(width / screen_width(), height / screen_height());
    return std::clamp(n, 1, MAX_SCALE);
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
    tiles_across = (width + TILE - 1) / TILE;
    tiles_down = (height + TILE - 1) / TILE;
    const size_t tiles = static_cast<size_t>(tiles_across) * tiles_down;
    tile_marked.assign(tiles, 0);
    tile_stale.assign(tiles, 1);
    tile_colors.assign(tiles, ColorSet{});
    send_rects.clear();
    send_rects.reserve(tiles);
    open_above.assign(static_cast<size_t>(tiles_across), -1);
    open_here.assign(static_cast<size_t>(tiles_across), -1);
    row_pixels.assign(static_cast<size_t>(width), 0);
    anything_marked = false;
    if (with_window)
        open_window();
    gx_screen_ready = true;
}

void gx_attach_image(const DisplayImage& image)
{
    display.attached = image.pixels != nullptr && image.width > 0 && image.height > 0;
    display.image = image;
    if (!display.attached)
        return;
    const bool as_opened = image.width == display.opened.width && image.height == display.opened.height;
    display.scale = as_opened ? display.opened.scale : gx_fitting_scale(image.width, image.height);
    display.left = (image.width - screen_width() * display.scale) / 2;
    display.top = (image.height - screen_height() * display.scale) / 2;
    shown_colors = loaded_colors;
    for (int k = 0; k < PALETTE_SIZE; ++k)
        display_color[k] = display_value(shown_colors[k]);
    pointer_drawn = {false, 0, 0};
    display.fresh = true;
    mark_all_tiles();
}

void gx_screen_touched(int x1, int y1, int x2, int y2)
{
    mark_tiles(x1, y1, x2, y2, true);
}

void gx_display_colors(const PaletteEntry* entries)
{
    std::copy(entries, entries + PALETTE_SIZE, loaded_colors.begin());
    colors_pending = true;
}

bool gx_has_display()
{
    return display.attached;
}

void gx_pointer_changed()
{
    pointer_redraw = true;
    pointer_colors = ColorSet{};
    const uint8_t* pixels = gx_cursor_pixels();
    for (int k = 0; k < POINTER_SIZE * POINTER_SIZE; ++k)
        if (pixels[k])
            pointer_colors.add(pixels[k]);
}

bool gx_present()
{
    if (!display.attached || !gx_canvas)
        return false;
    take_colors();
    follow_pointer();
    if (!anything_marked)
        return false;
    if (!display.in_memory)
        gx_window_begin_drawing();
    show_marked();
    if (!display.in_memory)
        gx_window_flush();
    display.last_present = tick_count;
    display.fresh = false;
    return true;
}

bool gx_present_when_due()
{
    if (!display.attached)
        return false;
    if (display.fresh)
        return gx_present();  // a new image at once: the window shows nothing yet
    const int32_t now = tick_count;
    if (display.present_interval > 0 && now - display.last_present < display.present_interval &&
        now - display.last_present >= 0)
        return false;
    return gx_present();
}

void gx_set_present_interval(int milliseconds)
{
    display.present_interval = std::max(milliseconds, 0);
}

void gx_display_to_screen(int* x, int* y)
{
    if (!display.attached)
        return;
    *x = std::clamp((*x - display.left) / display.scale, 0, screen_width() - 1);
    *y = std::clamp((*y - display.top) / display.scale, 0, screen_height() - 1);
}

void gx_screen_to_display(int* x, int* y)
{
    if (!display.attached)
        return;
    *x = display.left + *x * display.scale;
    *y = display.top + *y * display.scale;
}

// ---------------------------------------------------------------------------
// A display in memory, for tests

int gx_resize_memory_display(int width, int height)
{
    if (!display.in_memory || width <= 0 || height <= 0)
        return -1;
    memory_pixels.assign(static_cast<size_t>(width) * height, 0);
    DisplayImage image = {reinterpret_cast<uint8_t*>(memory_pixels.data()),
                          width,
                          height,
                          width * 4,
                          4,
                          MEMORY_RED,
                          MEMORY_GREEN,
                          MEMORY_BLUE};
    gx_attach_image(image);
    return 1;
}

int gx_open_memory_display(int desktop_width, int desktop_height)
{
    if (!gx_canvas)
        return -1;
    detach_display();
    const WindowPlan plan = plan_window(desktop_width, desktop_height, false);
    display.opened = plan;
    display.in_memory = true;
    display.present_interval = 0;
    display.sent_pixels = 0;
    return gx_resize_memory_display(plan.width, plan.height);
}

void gx_close_memory_display()
{
    if (display.in_memory)
        detach_display();
}

void gx_display_geometry(int* width, int* height, int* scale, int* left, int* top)
{
    *width = display.attached ? display.image.width : 0;
    *height = display.attached ? display.image.height : 0;
    *scale = display.scale;
    *left = display.left;
    *top = display.top;
}

uint64_t gx_display_sent_pixels()
{
    return display.sent_pixels;
}

uint32_t gx_display_pixel(int x, int y)
{
    const DisplayImage& image = display.image;
    if (!display.attached || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return 0;
    const uint8_t* at = image.pixels + static_cast<size_t>(y) * image.pitch + x * image.bytes_per_pixel;
    uint32_t value = 0;
    for (int k = image.bytes_per_pixel - 1; k >= 0; --k)
        value = value << 8 | at[k];
    auto eight_bit = [value](uint32_t mask) {
        int shift = 0, bits = 0;
        mask_layout(mask, &shift, &bits);
        const uint32_t v = (value & mask) >> shift;
        return bits >= 8 ? v >> (bits - 8) : bits > 0 ? v * 255 / ((1u << bits) - 1) : 0;
    };
    return eight_bit(image.red_mask) << 16 | eight_bit(image.green_mask) << 8 | eight_bit(image.blue_mask);
}

void gx_fill_display(uint32_t rgb)
{
    const DisplayImage& image = display.image;
    if (!display.attached)
        return;
    const uint32_t value = pack((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    display.fresh = display.fresh && value == 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t* at = image.pixels + static_cast<size_t>(y) * image.pitch + x * image.bytes_per_pixel;
            for (int k = 0; k < image.bytes_per_pixel; ++k)
                at[k] = static_cast<uint8_t>(value >> (8 * k));
        }
}
