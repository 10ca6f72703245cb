// The palette copy, nearest-or-new colour allocation and loading the hardware.
#include <algorithm>

#include "gfx/builtin_data.h"
#include "gfx/internal.h"
#include "gfx/palette.h"

// Colours come in as 8-bit triples, are cut to 6-bit components and stored in one shared table,
// either at a given index or wherever a nearest-or-new search puts them. colors_used marks where
// that search stops and where it appends, so each call that changes the count also changes later
// matches. Storing touches only the copy: the screen sees new colours after gx_load_palette, which
// only the reset, mode and "now" calls run themselves.
PaletteEntry palette[PALETTE_SIZE];
int32_t colors_used = DEFAULT_COLOR_COUNT;
int32_t colors_base = DEFAULT_COLOR_COUNT;
RgbTriple default_colors[DEFAULT_COLOR_COUNT];

// One step off in all three components gives 1 + 1 + 1 = 3 and still matches; two steps off in one
// gives 4 and does not.
constexpr int CLOSE_ENOUGH = 3;         // squared 6-bit distance that counts as the same colour
constexpr int FAR_AWAY = 63 * 63 * 63;  // larger than any real distance

static PaletteEntry six_bit(const RgbTriple& rgb)
{
    return {static_cast<uint8_t>(rgb.red >> 2), static_cast<uint8_t>(rgb.green >> 2),
            static_cast<uint8_t>(rgb.blue >> 2), 0};
}

// The sixteen default colours in both tables, as they are at load.
static bool load_defaults()
{
    const std::span<const RgbTriple, 16> builtin = gx_default_colors();
    for (int k = 0; k < DEFAULT_COLOR_COUNT; ++k) {
        default_colors[k] = builtin[k];
        palette[k] = six_bit(default_colors[k]);
    }
    return true;
}
// This initialiser is what runs load_defaults; the value itself carries no information.
static const bool defaults_loaded = load_defaults();

void gx_load_palette()
{
    gx_screen_palette(palette);
}

static int distance(const PaletteEntry& entry, const PaletteEntry& target)
{
    int red = entry.red - target.red, green = entry.green - target.green, blue = entry.blue - target.blue;
    return red * red + green * green + blue * blue;
}

// The first entry within CLOSE_ENOUGH wins; otherwise a new entry while there
// is room, else the closest (the earliest on ties). Entry 0 is never used.
static int nearest_or_new(const RgbTriple& rgb)
{
    PaletteEntry target = six_bit(rgb);
    int best_distance = FAR_AWAY;
    int best_entry = 1;
    for (int k = 1; k < colors_used; ++k) {
        int d = distance(palette[k], target);
        if (d <= CLOSE_ENOUGH)
            return k;
        // The strict comparison keeps the earliest entry on ties.
        if (d < best_distance) {
            best_distance = d;
            best_entry = k;
        }
    }
    if (colors_used < PALETTE_SIZE) {
        palette[colors_used] = target;
        return colors_used++;
    }
    return best_entry;
}

int gx_set_color(int index, const RgbTriple& rgb)
{
    if (index < 0)
        return -1;
    if (index >= PALETTE_SIZE)
        return nearest_or_new(rgb);
    palette[index] = six_bit(rgb);
    // A store past the count takes in the gap too: with 16 in use, storing at 20 makes the count
    // 21, and entries 16..19 join the search as they stand.
    if (colors_used <= index)
        colors_used = index + 1;
    return index;
}

void gx_set_colors(int first, int count, const RgbTriple* triples)
{
    if (!triples)
        return;
    // Without this bound, index 256 would start a nearest-or-new search instead of being ignored.
    // With first 254 and count 5, only 254 and 255 are set.
    int last = std::min(count, PALETTE_SIZE - first);
    // A negative first skips triples but keeps the pairing: first -2 starts at triples[2], which
    // goes to entry 0.
    for (int k = std::max(0, -first); k < last; ++k)
        gx_set_color(first + k, triples[k]);
}

void gx_set_colors_now(int first, int count, const RgbTriple* triples)
{
    gx_set_colors(first, count, triples);
    gx_load_palette();
}

void gx_get_color(int index, RgbTriple* rgb)
{
    if (!rgb)
        return;
    if (index < 0 || index >= PALETTE_SIZE) {
        *rgb = {0, 0, 0};
        return;
    }
    // The two low bits are gone: 255 was stored as 63 and reads back as 252.
    const PaletteEntry& entry = palette[index];
    *rgb = {static_cast<uint8_t>(entry.red << 2), static_cast<uint8_t>(entry.green << 2),
            static_cast<uint8_t>(entry.blue << 2)};
}

int gx_color_count()
{
    return colors_used;
}

int gx_set_color_count(int count)
{
    // Only exactly 256 selects colors_base; 300 is clamped and puts the whole table in use.
    colors_used = count == PALETTE_SIZE ? colors_base : std::clamp(count, 0, PALETTE_SIZE);
    return colors_used;
}

void gx_map_colors(int count, uint8_t* map, const RgbTriple* triples)
{
    if (!map || !triples)
        return;
    for (int k = 1; k < count; ++k)
        map[k] = static_cast<uint8_t>(gx_set_color(NEAREST_OR_NEW, triples[k]));
}

void gx_get_colors(RgbTriple* triples)
{
    if (!triples)
        return;
    // The caller's array needs room for colors_used triples, up to 256.
    for (int k = 0; k < colors_used; ++k)
        gx_get_color(k, &triples[k]);
}

void gx_reset_colors()
{
    gx_set_colors_now(0, DEFAULT_COLOR_COUNT, default_colors);
    // Setting colours never lowers the count, so it is cut here; later entries keep their values
    // until appends overwrite them.
    colors_used = DEFAULT_COLOR_COUNT;
}

void gx_palette_for_mode(int mode)
{
    (void)defaults_loaded;
    const RgbTriple white = {255, 255, 255}, black = {0, 0, 0};
    bool low_resolution = mode == SCREEN_MODE_320;
    // The defaults change along with the palette so that a later gx_reset_colors brings back this
    // mode's black and white.
    default_colors[0] = low_resolution ? black : white;
    default_colors[1] = low_resolution ? white : black;
    palette[0] = six_bit(default_colors[0]);
    palette[1] = six_bit(default_colors[1]);
    colors_used = DEFAULT_COLOR_COUNT;
    colors_base = DEFAULT_COLOR_COUNT;
    gx_load_palette();
}
