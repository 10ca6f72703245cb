// Packs a built-in font drawn as ASCII art into the stored BitmapFont bytes
// (88-byte header, offset table, strike; little-endian) at compile time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct BuiltinFontMetrics {
    const char* name;         // zero-terminated, under 32 bytes
    uint16_t point_size;      // nominal size
    uint16_t baseline;        // rows from the cell's top to the baseline
    uint16_t ascent_line;     // rows from the ascent line to the baseline
    uint16_t half_line;       // rows from the half line to the baseline
    uint16_t descent_line;    // rows from the baseline to the descent line
    uint16_t bottom_line;     // rows from the baseline to the cell's bottom
    uint16_t left_overhang;   // left slant offset
    uint16_t right_overhang;  // right slant offset
    uint16_t bold_extra;      // extra width of bold glyphs
    uint16_t underline_rows;  // underline thickness
    uint16_t light_mask;      // light text pattern
    uint16_t italic_mask;     // slanted text pattern
    uint16_t flags;           // bit 0 default face, bit 3 fixed pitch
};

constexpr int BUILTIN_GLYPH_COUNT = 256;
constexpr int BUILTIN_HEADER_BYTES = 88;
constexpr int BUILTIN_OFFSET_TABLE_BYTES = (BUILTIN_GLYPH_COUNT + 1) * 2;

constexpr std::size_t builtin_font_size(int cell_width, int cell_rows)
{
    return BUILTIN_HEADER_BYTES + BUILTIN_OFFSET_TABLE_BYTES +
           std::size_t(cell_width) * BUILTIN_GLYPH_COUNT / 8 * cell_rows;
}

// Glyph art: one string per code, its rows one after the other (CellWidth
// characters a row), 'X' ink and '.' blank.
using BuiltinGlyphArt = std::array<const char*, BUILTIN_GLYPH_COUNT>;

namespace builtin_font_detail {

// Not constexpr: reaching it while a font is packed fails the build.
inline void glyph_art_error() {}

template <std::size_t Size>
consteval void put_u16(std::array<uint8_t, Size>& bytes, std::size_t offset, unsigned value)
{
    bytes[offset] = static_cast<uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

template <std::size_t Size>
consteval void put_u32(std::array<uint8_t, Size>& bytes, std::size_t offset, unsigned long value)
{
    put_u16(bytes, offset, static_cast<unsigned>(value & 0xFFFF));
    put_u16(bytes, offset + 2, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

}  // namespace builtin_font_detail

template <int CellWidth, int CellRows>
consteval std::array<uint8_t, builtin_font_size(CellWidth, CellRows)>
build_builtin_font(const BuiltinFontMetrics& metrics, const BuiltinGlyphArt& glyphs)
{
    using namespace builtin_font_detail;
    constexpr int pitch = CellWidth * BUILTIN_GLYPH_COUNT / 8;
    constexpr std::size_t strike_offset = BUILTIN_HEADER_BYTES + BUILTIN_OFFSET_TABLE_BYTES;
    std::array<uint8_t, builtin_font_size(CellWidth, CellRows)> bytes{};

    put_u16(bytes, 0, 1);  // face_id
    put_u16(bytes, 2, metrics.point_size);
    for (int k = 0; metrics.name[k] != 0; ++k) {
        if (k >= 31)
            glyph_art_error();
        bytes[4 + k] = static_cast<uint8_t>(metrics.name[k]);
    }
    put_u16(bytes, 36, 0);  // first_code
    put_u16(bytes, 38, BUILTIN_GLYPH_COUNT - 1);
    put_u16(bytes, 40, metrics.baseline);
    put_u16(bytes, 42, metrics.ascent_line);
    put_u16(bytes, 44, metrics.half_line);
    put_u16(bytes, 46, metrics.descent_line);
    put_u16(bytes, 48, metrics.bottom_line);
    put_u16(bytes, 50, CellWidth);  // widest_glyph: every glyph fills its cell
    put_u16(bytes, 52, CellWidth);
    put_u16(bytes, 54, metrics.left_overhang);
    put_u16(bytes, 56, metrics.right_overhang);
    put_u16(bytes, 58, metrics.bold_extra);
    put_u16(bytes, 60, metrics.underline_rows);
    put_u16(bytes, 62, metrics.light_mask);
    put_u16(bytes, 64, metrics.italic_mask);
    put_u16(bytes, 66, metrics.flags);
    put_u32(bytes, 68, BUILTIN_HEADER_BYTES);  // spacing_table_ref
    put_u32(bytes, 72, BUILTIN_HEADER_BYTES);  // offset_table_ref
    put_u32(bytes, 76, strike_offset);
    put_u16(bytes, 80, pitch);
    put_u16(bytes, 82, CellRows);
    put_u32(bytes, 84, 0);  // chain

    for (int code = 0; code <= BUILTIN_GLYPH_COUNT; ++code)
        put_u16(bytes, BUILTIN_HEADER_BYTES + 2 * code, static_cast<unsigned>(code * CellWidth));

    for (int code = 0; code < BUILTIN_GLYPH_COUNT; ++code) {
        const char* art = glyphs[code];
        if (art == nullptr)
            glyph_art_error();
        for (int row = 0; row < CellRows; ++row) {
            for (int column = 0; column < CellWidth; ++column) {
                char pixel = art[row * CellWidth + column];
                if (pixel == 'X') {
                    int bit = code * CellWidth + column;
                    bytes[strike_offset + std::size_t(row) * pitch + bit / 8] |=
                        static_cast<uint8_t>(0x80 >> (bit % 8));
                } else if (pixel != '.') {
                    glyph_art_error();  // also catches a glyph that is too short
                }
            }
        }
        if (art[CellWidth * CellRows] != 0)
            glyph_art_error();  // a glyph that is too long
    }
    return bytes;
}

std::span<const uint8_t> builtin_font_8x8();   // stored bytes of font 0; static data
std::span<const uint8_t> builtin_font_8x16();  // stored bytes of font 1; static data
std::span<const uint8_t> builtin_font_6x6();   // stored bytes of font 2; static data
