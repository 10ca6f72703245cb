// Palette files: a library's colours in the forms other paint programs and
// games read and write (GIMP, JASC, one hex colour a line, Adobe colour
// table, a PNG strip of swatches), read and written field by field.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rgb.h"

enum PaletteFormat {
    PALETTE_UNKNOWN = 0,  // no format known by that name
    PALETTE_GIMP,         // .gpl: "GIMP Palette", a header, "R G B name" lines
    PALETTE_JASC,         // .pal: "JASC-PAL", "0100", the count, "R G B" lines (CR LF)
    PALETTE_HEX,          // .hex: one RRGGBB line a colour
    PALETTE_ACT,          // .act: 256 RGB triples, then (772-byte form) the count and a transparent index
    PALETTE_PNG,          // .png: a strip of swatches, one palette entry each
};

constexpr int MAX_PALETTE_COLORS = 256;         // a palette file holds at most a whole hardware palette
constexpr int PALETTE_SWATCH_SIZE = 16;         // pixels a side of a swatch in a PNG strip
constexpr int ACT_COLORS_BYTES = 768;           // 256 RGB triples
constexpr int ACT_COUNTED_BYTES = 772;          // the triples, the count and the transparent index (big-endian)
constexpr int ACT_NO_TRANSPARENT = 0xFFFF;      // the transparent index that names no colour
constexpr int64_t MAX_PALETTE_BYTES = 1 << 20;  // far more than any palette file needs

// The format a file name's extension names (".gpl", ".pal", ".hex", ".act",
// ".png", in any case); PALETTE_UNKNOWN for anything else.
PaletteFormat palette_format_of_path(std::string_view path);

// The format named by the word "gpl", "pal", "hex", "act" or "png"; PALETTE_UNKNOWN otherwise.
PaletteFormat palette_format_named(std::string_view name);

// What is wrong with a palette file.
struct PaletteFault {
    int line;          // 1-based line of a text file the fault is on; 0 when it concerns the whole file
    std::string text;  // short plain description, e.g. "expects three numbers from 0 to 255"
};

// Reads the colours of a palette file's bytes. A PNG, a GIMP palette and a
// JASC palette are known by their first bytes, whatever their name; otherwise
// the bytes are read as `named` (the format of the file's name). On failure
// returns false with fault set and colors empty. A file of no colours, or of
// more than MAX_PALETTE_COLORS, is refused, as is a counted colour table whose
// transparent index is neither one of its colours nor ACT_NO_TRANSPARENT.
// Text lines may end in LF, CR LF or CR alone.
bool read_palette_file(std::span<const uint8_t> bytes, PaletteFormat named, std::vector<RgbTriple>& colors,
                       PaletteFault& fault);

// The bytes of a palette file of 1 to MAX_PALETTE_COLORS colours in format
// (bytes replaced); name heads a GIMP palette. False, bytes empty, for no
// colours, too many, PALETTE_UNKNOWN, or when libpng fails.
bool write_palette_file(std::span<const RgbTriple> colors, PaletteFormat format, std::string_view name,
                        std::vector<uint8_t>& bytes);
