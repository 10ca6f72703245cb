// The font registry and text output with effects.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "gfx/builtin_data.h"
#include "gfx/internal.h"
#include "gfx/raster.h"
#include "gfx/text.h"

// Registers bitmap fonts from stored bytes and draws strings with them. gx_load_font and
// gx_fonts_start both feed gx_add_font, which decodes header, offset table and strike in the
// font's own byte order and takes the font in only after the checks that drawing relies on.
// font_table stays packed from 0 to font_count - 1, and the chain pointers follow the same order.
// gx_text builds a string's cells in a reused memory box, glyph by glyph, then copies the box to
// the surface.
BitmapFont* font_table[FONT_TABLE_SIZE];
int16_t font_count = 0;

constexpr int MAX_STRIKE_ROWS = 256;  // taller cells than this are not a font we draw
constexpr long MAX_FONT_FILE = 1L << 22;

// ---------------------------------------------------------------------------
// Registration

void gx_swap_word(uint16_t* word)
{
    if (word)
        *word = static_cast<uint16_t>((*word >> 8) | (*word << 8));
}

// Reads the stored words in the font's own byte order.
struct StoredReader {
    std::span<const uint8_t> bytes;
    bool big_endian;
    // Has no bounds check, so callers test the size first. Bytes 12 34 hex give 0x1234 from a
    // big-endian font and 0x3412 from a little-endian one.
    uint16_t word(size_t offset) const
    {
        uint16_t low = bytes[offset], high = bytes[offset + 1];
        return big_endian ? static_cast<uint16_t>(low << 8 | high) : static_cast<uint16_t>(high << 8 | low);
    }
    uint32_t long_word(size_t offset) const
    {
        uint32_t first = word(offset), second = word(offset + 2);
        return big_endian ? first << 16 | second : second << 16 | first;
    }
};

static bool read_header(const StoredReader& in, BitmapFont& font)
{
    font.face_id = in.word(0);
    font.point_size = in.word(2);
    std::memcpy(font.name, in.bytes.data() + 4, sizeof font.name);
    font.name[sizeof font.name - 1] = 0;
    // Listed in stored order, sixteen words from byte 36 to flags at byte 66; moving an entry
    // changes which stored word it receives.
    uint16_t* metrics[] = {&font.first_code,     &font.last_code,     &font.baseline,       &font.ascent_line,
                           &font.half_line,      &font.descent_line,  &font.bottom_line,    &font.widest_glyph,
                           &font.cell_width,     &font.left_overhang, &font.right_overhang, &font.bold_extra,
                           &font.underline_rows, &font.light_mask,    &font.italic_mask,    &font.flags};
    for (size_t k = 0; k < std::size(metrics); ++k)
        *metrics[k] = in.word(36 + 2 * k);
    font.spacing_table_ref = in.long_word(68);
    font.strike_pitch = in.word(80);
    font.strike_rows = in.word(82);
    font.chain = nullptr;
    return font.last_code >= font.first_code && font.strike_rows >= 1 && font.strike_rows <= MAX_STRIKE_ROWS;
}

// The offset table follows the header and the strike follows the table; every
// glyph must lie within the strike's rows.
static bool read_tables(const StoredReader& in, BitmapFont& font)
{
    // One entry more than there are glyphs, so that the last glyph also has an end. Codes 32..126
    // give 96 entries, and the strike then starts at 88 + 192 = byte 280.
    size_t entries = static_cast<size_t>(font.last_code - font.first_code) + 2;
    size_t strike_start = FONT_HEADER_BYTES + 2 * entries;
    size_t strike_bytes = static_cast<size_t>(font.strike_pitch) * font.strike_rows;
    if (in.bytes.size() < strike_start + strike_bytes)
        return false;
    font.offsets.resize(entries);
    for (size_t k = 0; k < entries; ++k) {
        font.offsets[k] = in.word(FONT_HEADER_BYTES + 2 * k);
        // Offsets may not fall back or pass the row's last bit; this keeps glyph widths from going
        // negative and strike_bit inside its row.
        if (font.offsets[k] > font.strike_pitch * 8u || (k > 0 && font.offsets[k] < font.offsets[k - 1]))
            return false;
    }
    font.strike.assign(in.bytes.begin() + static_cast<long>(strike_start),
                       in.bytes.begin() + static_cast<long>(strike_start + strike_bytes));
    return true;
}

int gx_add_font(int, std::span<const uint8_t> stored)
{
    if (font_count >= FONT_TABLE_SIZE || stored.size() < FONT_HEADER_BYTES)
        return -1;
    // The flags are needed before the byte order is known, so they are read little-endian: a
    // big-endian 0x0004 is stored as 00 04 and appears here as 0x0400, FONT_FLAG_SWAPPED.
    uint16_t stored_flags = read_u16le(stored.data() + 66);
    StoredReader in = {stored, (stored_flags & FONT_FLAG_SWAPPED) != 0};
    BitmapFont* font = new BitmapFont();
    // A rejected font is deleted before the registry is touched, so numbers and chain stay as they
    // were.
    if (!read_header(in, *font) || !read_tables(in, *font)) {
        delete font;
        return -1;
    }
    if (font_count > 0)
        font_table[font_count - 1]->chain = font;
    font_table[font_count] = font;
    return font_count++;
}

int gx_load_font(int slot, const char* file_name)
{
    if (font_count >= FONT_TABLE_SIZE || !file_name)
        return -1;
    std::FILE* file = std::fopen(file_name, "rb");
    if (!file)
        return -1;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes.size() + got > MAX_FONT_FILE) {
            std::fclose(file);
            return -1;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return -1;
    return gx_add_font(slot, bytes);
}

int gx_remove_font(int, int font_number)
{
    // Fonts 0..2 stay, so font_number - 1 is a registered font. Later fonts move down by one: with
    // five fonts, removing 3 turns font 4 into font 3. Numbers stored in surfaces are not
    // adjusted.
    if (font_number < 3 || font_number >= font_count)
        return 0;
    BitmapFont* removed = font_table[font_number];
    font_table[font_number - 1]->chain = removed->chain;
    for (int k = font_number; k + 1 < font_count; ++k)
        font_table[k] = font_table[k + 1];
    --font_count;
    font_table[font_count] = nullptr;
    delete removed;
    return font_count;
}

const BitmapFont* gx_font(int font_number)
{
    if (font_count == 0)
        return nullptr;
    if (font_number < 0 || font_number >= font_count)
        font_number = 0;
    return font_table[font_number];
}

void gx_fonts_start()
{
    // Keeps a repeated start from registering the built-in fonts twice.
    if (font_count > 0)
        return;
    for (int index = 0; index < 3; ++index)
        gx_add_font(0, gx_builtin_font(index));
}

// ---------------------------------------------------------------------------
// Text output

// One string's cell box, filled with the background, then inked glyph by glyph.
struct TextBox {
    uint8_t* pixels;
    int width;  // W: columns up to the clip rectangle's last one
    int rows;   // the font's cell height
    uint8_t ink;
    void set(int row, int column)
    {
        pixels[static_cast<size_t>(row) * width + column] = ink;
    }
};

static bool strike_bit(const BitmapFont& font, int row, int column)
{
    // Column 13, for example, is bit 2 of the row's second byte.
    uint8_t byte = font.strike[static_cast<size_t>(row) * font.strike_pitch + static_cast<size_t>(column >> 3)];
    return (byte >> (7 - (column & 7))) & 1;
}

// Draws one glyph at pen; returns the counter reached in its last row drawn,
// the pen's advance.
static int draw_glyph(TextBox& box, const BitmapFont& font, int effects, int start, int glyph_width, int pen_column,
                      int columns_left, int skip)
{
    const int rows = font.strike_rows;
    const int last_row = (effects & FX_UNDERLINE) ? rows - 2 : rows - 1;
    int reached = glyph_width;  // when no glyph row is left to draw
    for (int r = skip; r <= last_row; ++r) {
        // In a 16-row font, row 0 starts 8 columns to the right and row 15 at 0.
        int j = (effects & FX_ITALIC) ? (rows - r) / 2 : 0;
        bool previous = false;
        for (int k = 0; k < glyph_width && j < columns_left; ++k) {
            bool ink = strike_bit(font, r, start + k);
            // Bold repeats ink one column to the right within the glyph; the light pattern thins a
            // pixel's own ink but not that repeat.
            if (((effects & FX_BOLD) && previous) || (ink && (!(effects & FX_LIGHT) || (k + r) % 2 == 0)))
                box.set(r - skip, pen_column + j);
            if (effects & FX_WIDE) {
                ++j;
                if (ink && j < columns_left)
                    box.set(r - skip, pen_column + j);
            }
            ++j;
            previous = ink;
        }
        reached = j;
    }
    return reached;
}

void gx_text(int slot, int x, int y, const char* string)
{
    if (!string || !gx_drawable(slot))
        return;
    const Surface& surface = surfaces[slot];
    const BitmapFont* font = gx_font(surface.font);
    if (!font)
        return;
    const int rows = font->strike_rows;
    // Past the surface's right edge nothing shows, so the box need not be wider.
    const int clip_x2 = std::min<int>(surface.clip_x2, surface.width);
    const int box_width = clip_x2 - x;
    if (box_width <= 0)
        return;
    int top = y - font->baseline;
    int skip = 0;
    // Glyph rows above the surface are dropped: with baseline 13 and y = 5, top is -8, so glyph
    // row 8 lands on surface row 0.
    if (top < 0) {
        skip = -top;
        top = 0;
    }
    if (skip >= rows)
        return;

    // One buffer reused by every call: an idle screen's text allocates nothing.
    static std::vector<uint8_t> buffer;
    size_t needed = static_cast<size_t>(box_width) * rows;
    if (buffer.size() < needed)
        buffer.resize(needed);
    // Also wipes the ink that the previous string left in the reused buffer.
    std::memset(buffer.data(), surface.fill_color, needed);
    TextBox box = {buffer.data(), box_width, rows, static_cast<uint8_t>(surface.text_color)};

    const int effects = surface.text_effects;
    int pen = x;
    for (const char* character = string; *character && pen < clip_x2; ++character) {
        // Bytes from 128 up turn negative and, like other codes the font lacks, end the string;
        // the glyphs before them are still shown.
        int code = static_cast<signed char>(*character);
        int i = code - font->first_code;
        if (i < 0 || i > font->last_code - font->first_code)
            break;
        int start = font->offsets[i];
        int glyph_width = font->offsets[i + 1] - start;
        int columns_left = clip_x2 - pen;
        int advance = draw_glyph(box, *font, effects, start, glyph_width, pen - x, columns_left, skip);
        if ((effects & FX_UNDERLINE) && code != ' ') {
            // A wide glyph cut at the edge can report an advance one column past it, so the line
            // is held to the box.
            int end = std::min(pen - x + advance, box_width);
            for (int column = pen - x; column < end; ++column)
                box.set(rows - 1 - skip, column);
        }
        pen += advance;
    }
    // Upper rows lean past the last advance, so the copied width grows: 8 columns for a 16-row
    // font, 16 when wide, one more when bold.
    if (effects & FX_ITALIC)
        pen += ((effects & FX_WIDE) ? rows : rows / 2) + ((effects & FX_BOLD) ? 1 : 0);

    WideForm source = {buffer.data(), box_width, rows};
    WideForm destination = {surface.pixels, surface.width, surface.height};
    // Both rectangles measure pen - x by rows - skip; slot 0's null pixels make the screen the
    // target.
    gx_copy_wide(slot, COPY_REPLACE, {0, 0, pen - x - 1, rows - skip - 1}, {x, top, pen - 1, top + rows - skip - 1},
                 source, destination, surface.pixels != nullptr);
}
