// Bitmap fonts, the font registry and text output with effects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr int FONT_TABLE_SIZE = 8;     // at most eight registered fonts
constexpr int FONT_HEADER_BYTES = 88;  // stored header before the offset table

enum {
    FX_BOLD = 0x01,       // a pixel is also ink when its left neighbour in the glyph is
    FX_LIGHT = 0x02,      // only ink pixels whose column + row is even
    FX_ITALIC = 0x04,     // row r shifted right by (rows - r) / 2
    FX_UNDERLINE = 0x08,  // the cell's last row becomes a line
    FX_WIDE = 0x10,       // every glyph column takes two pixel columns
};

enum {
    FONT_8X8 = 0,  // built-in fonts in registration order
    FONT_8X16 = 1,
    FONT_6X6 = 2,
};

enum {
    FONT_FLAG_DEFAULT = 0x0001,  // default face
    FONT_FLAG_FIXED = 0x0008,    // fixed pitch
    FONT_FLAG_SWAPPED = 0x0400,  // read little-endian: the font is stored big-endian
};

// A registered font: the stored header in native byte order, with the stored
// references replaced by the registry's own tables.
struct BitmapFont {
    uint16_t face_id;               // face number
    uint16_t point_size;            // nominal size
    char name[32];                  // zero-terminated name
    uint16_t first_code;            // first character code present
    uint16_t last_code;             // last character code present
    uint16_t baseline;              // rows from the cell's top to the baseline
    uint16_t ascent_line;           // rows from the ascent line to the baseline
    uint16_t half_line;             // rows from the half line to the baseline
    uint16_t descent_line;          // rows from the baseline to the descent line
    uint16_t bottom_line;           // rows from the baseline to the cell's bottom
    uint16_t widest_glyph;          // widest glyph in pixels
    uint16_t cell_width;            // widest cell in pixels; the character pitch of text fields
    uint16_t left_overhang;         // left slant offset
    uint16_t right_overhang;        // right slant offset
    uint16_t bold_extra;            // extra width of bold glyphs
    uint16_t underline_rows;        // underline thickness
    uint16_t light_mask;            // pattern for light text
    uint16_t italic_mask;           // pattern for slanted text
    uint16_t flags;                 // FONT_FLAG_* (after registration the byte-order bit reads 0x0004)
    uint32_t spacing_table_ref;     // not used
    uint16_t strike_pitch;          // bytes per strike row
    uint16_t strike_rows;           // strike rows, the cell height
    std::vector<uint16_t> offsets;  // last_code - first_code + 2 strike columns, owned by the font
    std::vector<uint8_t> strike;    // strike_rows x strike_pitch bytes, bit 7 leftmost, owned by the font
    BitmapFont* chain;              // next font registered, null for the last
};

extern BitmapFont* font_table[FONT_TABLE_SIZE];  // registered fonts, owned by the registry
extern int16_t font_count;                       // number of registered fonts

// registers a font from its stored bytes (either byte order; copied); returns its number, or -1 when eight are
// registered or the bytes are not a valid font
int gx_add_font(int slot, std::span<const uint8_t> stored);
// reads a font file and registers it; returns its number, or -1 (table full, unreadable file, bad font)
int gx_load_font(int slot, const char* file_name);
// unregisters and frees fonts 3..font_count - 1; returns the new count, 0 for other numbers
int gx_remove_font(int slot, int font_number);
void gx_swap_word(uint16_t* word);  // exchanges the two bytes of *word
// draws string opaque with its baseline on row y, first cell at x, in the slot's font, colours and effects, clipped
void gx_text(int slot, int x, int y, const char* string);
// registered font, or font 0 for an unregistered number; null when no font is registered
const BitmapFont* gx_font(int font_number);
