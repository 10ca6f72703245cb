// The 6x6 system font (font 2): 256 glyphs of 6 x 6 pixels drawn as art,
// 'X' ink, one string of six rows per code. build_builtin_font packs them
// into the stored BitmapFont bytes at compile time.
#include "gfx/builtin_font_build.h"

namespace {

// clang-format off
constexpr BuiltinGlyphArt glyph_art = {
    // 0x00 blank
    "......"
    "......"
    "......"
    "......"
    "......"
    "......",
    // 0x01 outlined arrow up
    "..X..."
    ".X.X.."
    "XX.XX."
    ".X.X.."
    ".XXX.."
    "......",
    // 0x02 outlined arrow down
    ".XXX.."
    ".X.X.."
    "XX.XX."
    ".X.X.."
    "..X..."
    "......",
    // 0x03 outlined arrow right
    "..X..."
    "XXXX.."
    "X...X."
    "XXXX.."
    "..X..."
    "......",
    // 0x04 outlined arrow left
    "..X..."
    ".XXXX."
    "X...X."
    ".XXXX."
    "..X..."
    "......",
    // 0x05 diamond
    "..X..."
    ".XXX.."
    "XXXXX."
    ".XXX.."
    "..X..."
    "......",
    // 0x06 bullet
    "......"
    ".XX..."
    "XXXX.."
    "XXXX.."
    ".XX..."
    "......",
    // 0x07 ring
    "......"
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0x08 check mark
    "....X."
    "....X."
    "X..X.."
    ".X.X.."
    "..X..."
    "......",
    // 0x09 cross mark
    "......"
    "X...X."
    ".X.X.."
    "..X..."
    ".X.X.."
    "X...X.",
    // 0x0A empty box
    "XXXXX."
    "X...X."
    "X...X."
    "X...X."
    "XXXXX."
    "......",
    // 0x0B ticked box
    "XXXXX."
    "X..XX."
    "XX.XX."
    "X.X.X."
    "XXXXX."
    "......",
    // 0x0C radio button
    ".XXX.."
    "X...X."
    "X...X."
    "X...X."
    ".XXX.."
    "......",
    // 0x0D chosen radio button
    ".XXX.."
    "X...X."
    "X.X.X."
    "X...X."
    ".XXX.."
    "......",
    // 0x0E emblem, left half
    "..XXXX"
    ".XX..X"
    "XXXXXX"
    ".XX..X"
    "..XXXX"
    "...XX.",
    // 0x0F emblem, right half
    "....X."
    "X..XXX"
    "XX..X."
    "X....."
    "......"
    "......",
    // 0x10 triangle right
    "X....."
    "XXX..."
    "XXXX.."
    "XXX..."
    "X....."
    "......",
    // 0x11 triangle left
    "...X.."
    ".XXX.."
    "XXXX.."
    ".XXX.."
    "...X.."
    "......",
    // 0x12 triangle up
    "......"
    "..X..."
    ".XXX.."
    "XXXXX."
    "......"
    "......",
    // 0x13 triangle down
    "......"
    "XXXXX."
    ".XXX.."
    "..X..."
    "......"
    "......",
    // 0x14 arrow up and down
    "..X..."
    ".XXX.."
    "..X..."
    ".XXX.."
    "..X..."
    "......",
    // 0x15 arrow left and right
    "......"
    ".X.X.."
    "XXXXX."
    ".X.X.."
    "......"
    "......",
    // 0x16 return
    "....X."
    "....X."
    ".X..X."
    "XXXXX."
    ".X...."
    "......",
    // 0x17 ellipsis
    "......"
    "......"
    "......"
    "......"
    "X.X.X."
    "......",
    // 0x18 note
    "..XX.."
    "..X.X."
    "..X..."
    "XXX..."
    "XX...."
    "......",
    // 0x19 heart
    "XX.XX."
    "XXXXX."
    "XXXXX."
    ".XXX.."
    "..X..."
    "......",
    // 0x1A club
    ".XXX.."
    ".XXX.."
    "XXXXX."
    "XX.XX."
    "..X..."
    ".XXX..",
    // 0x1B spade
    "..X..."
    ".XXX.."
    "XXXXX."
    "XXXXX."
    "..X..."
    ".XXX..",
    // 0x1C smiling face
    ".XXX.."
    "X.X.X."
    "XXXXX."
    "X...X."
    ".XXX.."
    "......",
    // 0x1D star
    "..X..."
    "XXXXX."
    ".XXX.."
    ".X.X.."
    "X...X."
    "......",
    // 0x1E folder
    "......"
    "XX...."
    "XXXXX."
    "X...X."
    "XXXXX."
    "......",
    // 0x1F document
    "XXX..."
    "X..X.."
    "X...X."
    "X...X."
    "XXXXX."
    "......",
    // 0x20 ' '
    "......"
    "......"
    "......"
    "......"
    "......"
    "......",
    // 0x21 '!'
    ".X...."
    ".X...."
    ".X...."
    "......"
    ".X...."
    "......",
    // 0x22 '"'
    "X.X..."
    "X.X..."
    "......"
    "......"
    "......"
    "......",
    // 0x23 '#'
    ".X.X.."
    "XXXXX."
    ".X.X.."
    "XXXXX."
    ".X.X.."
    "......",
    // 0x24 '$'
    ".XXX.."
    "X.X..."
    ".XX..."
    "..XX.."
    "XXX..."
    "..X...",
    // 0x25 '%'
    "X...X."
    "...X.."
    "..X..."
    ".X...."
    "X...X."
    "......",
    // 0x26 '&'
    ".X...."
    "X.X..."
    ".XX.X."
    "X..X.."
    ".XX.X."
    "......",
    // 0x27 '\''
    ".X...."
    ".X...."
    "......"
    "......"
    "......"
    "......",
    // 0x28 '('
    "..X..."
    ".X...."
    ".X...."
    ".X...."
    "..X..."
    "......",
    // 0x29 ')'
    ".X...."
    "..X..."
    "..X..."
    "..X..."
    ".X...."
    "......",
    // 0x2A '*'
    "......"
    "X.X..."
    ".X...."
    "X.X..."
    "......"
    "......",
    // 0x2B '+'
    "......"
    ".X...."
    "XXX..."
    ".X...."
    "......"
    "......",
    // 0x2C ','
    "......"
    "......"
    "......"
    "......"
    ".X...."
    "X.....",
    // 0x2D '-'
    "......"
    "......"
    "XXX..."
    "......"
    "......"
    "......",
    // 0x2E '.'
    "......"
    "......"
    "......"
    "......"
    ".X...."
    "......",
    // 0x2F '/'
    "...X.."
    "...X.."
    "..X..."
    ".X...."
    ".X...."
    "......",
    // 0x30 '0'
    ".XX..."
    "X.XX.."
    "XX.X.."
    "X..X.."
    ".XX..."
    "......",
    // 0x31 '1'
    ".X...."
    "XX...."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0x32 '2'
    "XXX..."
    "...X.."
    ".XX..."
    "X....."
    "XXXX.."
    "......",
    // 0x33 '3'
    "XXX..."
    "...X.."
    ".XX..."
    "...X.."
    "XXX..."
    "......",
    // 0x34 '4'
    "..X..."
    ".XX..."
    "X.X..."
    "XXXX.."
    "..X..."
    "......",
    // 0x35 '5'
    "XXXX.."
    "X....."
    "XXX..."
    "...X.."
    "XXX..."
    "......",
    // 0x36 '6'
    ".XX..."
    "X....."
    "XXX..."
    "X..X.."
    ".XX..."
    "......",
    // 0x37 '7'
    "XXXX.."
    "...X.."
    "..X..."
    ".X...."
    ".X...."
    "......",
    // 0x38 '8'
    ".XX..."
    "X..X.."
    ".XX..."
    "X..X.."
    ".XX..."
    "......",
    // 0x39 '9'
    ".XX..."
    "X..X.."
    ".XXX.."
    "...X.."
    ".XX..."
    "......",
    // 0x3A ':'
    "......"
    ".X...."
    "......"
    ".X...."
    "......"
    "......",
    // 0x3B ';'
    "......"
    ".X...."
    "......"
    ".X...."
    "X....."
    "......",
    // 0x3C '<'
    "..X..."
    ".X...."
    "X....."
    ".X...."
    "..X..."
    "......",
    // 0x3D '='
    "......"
    "XXX..."
    "......"
    "XXX..."
    "......"
    "......",
    // 0x3E '>'
    "X....."
    ".X...."
    "..X..."
    ".X...."
    "X....."
    "......",
    // 0x3F '?'
    "XXX..."
    "...X.."
    ".XX..."
    "......"
    ".X...."
    "......",
    // 0x40 '@'
    ".XXX.."
    "X.XXX."
    "X.XX.."
    "X....."
    ".XXX.."
    "......",
    // 0x41 'A'
    ".XX..."
    "X..X.."
    "XXXX.."
    "X..X.."
    "X..X.."
    "......",
    // 0x42 'B'
    "XXX..."
    "X..X.."
    "XXX..."
    "X..X.."
    "XXX..."
    "......",
    // 0x43 'C'
    ".XXX.."
    "X....."
    "X....."
    "X....."
    ".XXX.."
    "......",
    // 0x44 'D'
    "XXX..."
    "X..X.."
    "X..X.."
    "X..X.."
    "XXX..."
    "......",
    // 0x45 'E'
    "XXXX.."
    "X....."
    "XXX..."
    "X....."
    "XXXX.."
    "......",
    // 0x46 'F'
    "XXXX.."
    "X....."
    "XXX..."
    "X....."
    "X....."
    "......",
    // 0x47 'G'
    ".XXX.."
    "X....."
    "X.XX.."
    "X..X.."
    ".XXX.."
    "......",
    // 0x48 'H'
    "X..X.."
    "X..X.."
    "XXXX.."
    "X..X.."
    "X..X.."
    "......",
    // 0x49 'I'
    "XXX..."
    ".X...."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0x4A 'J'
    "..XX.."
    "...X.."
    "...X.."
    "X..X.."
    ".XX..."
    "......",
    // 0x4B 'K'
    "X..X.."
    "X.X..."
    "XX...."
    "X.X..."
    "X..X.."
    "......",
    // 0x4C 'L'
    "X....."
    "X....."
    "X....."
    "X....."
    "XXXX.."
    "......",
    // 0x4D 'M'
    "X...X."
    "XX.XX."
    "X.X.X."
    "X...X."
    "X...X."
    "......",
    // 0x4E 'N'
    "X..X.."
    "XX.X.."
    "X.XX.."
    "X..X.."
    "X..X.."
    "......",
    // 0x4F 'O'
    ".XX..."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0x50 'P'
    "XXX..."
    "X..X.."
    "XXX..."
    "X....."
    "X....."
    "......",
    // 0x51 'Q'
    ".XX..."
    "X..X.."
    "X..X.."
    "X.X..."
    ".X.X.."
    "......",
    // 0x52 'R'
    "XXX..."
    "X..X.."
    "XXX..."
    "X.X..."
    "X..X.."
    "......",
    // 0x53 'S'
    ".XXX.."
    "X....."
    ".XX..."
    "...X.."
    "XXX..."
    "......",
    // 0x54 'T'
    "XXX..."
    ".X...."
    ".X...."
    ".X...."
    ".X...."
    "......",
    // 0x55 'U'
    "X..X.."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0x56 'V'
    "X..X.."
    "X..X.."
    "X..X.."
    ".XX..."
    ".XX..."
    "......",
    // 0x57 'W'
    "X...X."
    "X...X."
    "X.X.X."
    "XX.XX."
    "X...X."
    "......",
    // 0x58 'X'
    "X..X.."
    "X..X.."
    ".XX..."
    "X..X.."
    "X..X.."
    "......",
    // 0x59 'Y'
    "X.X..."
    "X.X..."
    ".X...."
    ".X...."
    ".X...."
    "......",
    // 0x5A 'Z'
    "XXXX.."
    "...X.."
    ".XX..."
    "X....."
    "XXXX.."
    "......",
    // 0x5B '['
    "XX...."
    "X....."
    "X....."
    "X....."
    "XX...."
    "......",
    // 0x5C '\\'
    "X....."
    "X....."
    ".X...."
    "..X..."
    "..X..."
    "......",
    // 0x5D ']'
    "XX...."
    ".X...."
    ".X...."
    ".X...."
    "XX...."
    "......",
    // 0x5E '^'
    ".X...."
    "X.X..."
    "......"
    "......"
    "......"
    "......",
    // 0x5F '_'
    "......"
    "......"
    "......"
    "......"
    "......"
    "XXXX..",
    // 0x60 '`'
    "X....."
    ".X...."
    "......"
    "......"
    "......"
    "......",
    // 0x61 'a'
    "......"
    ".XXX.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0x62 'b'
    "X....."
    "XXX..."
    "X..X.."
    "X..X.."
    "XXX..."
    "......",
    // 0x63 'c'
    "......"
    ".XXX.."
    "X....."
    "X....."
    ".XXX.."
    "......",
    // 0x64 'd'
    "...X.."
    ".XXX.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0x65 'e'
    "......"
    ".XX..."
    "XXXX.."
    "X....."
    ".XXX.."
    "......",
    // 0x66 'f'
    "..X..."
    ".X...."
    "XXX..."
    ".X...."
    ".X...."
    "......",
    // 0x67 'g'
    "......"
    ".XXX.."
    "X..X.."
    ".XXX.."
    "...X.."
    ".XX...",
    // 0x68 'h'
    "X....."
    "XXX..."
    "X..X.."
    "X..X.."
    "X..X.."
    "......",
    // 0x69 'i'
    ".X...."
    "......"
    "XX...."
    ".X...."
    "XXX..."
    "......",
    // 0x6A 'j'
    "..X..."
    "......"
    ".XX..."
    "..X..."
    "..X..."
    "XX....",
    // 0x6B 'k'
    "X....."
    "X..X.."
    "XXX..."
    "X.X..."
    "X..X.."
    "......",
    // 0x6C 'l'
    "XX...."
    ".X...."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0x6D 'm'
    "......"
    "XX.X.."
    "X.X.X."
    "X.X.X."
    "X...X."
    "......",
    // 0x6E 'n'
    "......"
    "XXX..."
    "X..X.."
    "X..X.."
    "X..X.."
    "......",
    // 0x6F 'o'
    "......"
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0x70 'p'
    "......"
    "XXX..."
    "X..X.."
    "XXX..."
    "X....."
    "X.....",
    // 0x71 'q'
    "......"
    ".XXX.."
    "X..X.."
    ".XXX.."
    "...X.."
    "...X..",
    // 0x72 'r'
    "......"
    "X.XX.."
    "XX...."
    "X....."
    "X....."
    "......",
    // 0x73 's'
    "......"
    ".XXX.."
    "XX...."
    "..XX.."
    "XXX..."
    "......",
    // 0x74 't'
    ".X...."
    "XXX..."
    ".X...."
    ".X...."
    "..X..."
    "......",
    // 0x75 'u'
    "......"
    "X..X.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0x76 'v'
    "......"
    "X..X.."
    "X..X.."
    ".XX..."
    ".XX..."
    "......",
    // 0x77 'w'
    "......"
    "X...X."
    "X.X.X."
    "X.X.X."
    ".X.X.."
    "......",
    // 0x78 'x'
    "......"
    "X..X.."
    ".XX..."
    ".XX..."
    "X..X.."
    "......",
    // 0x79 'y'
    "......"
    "X..X.."
    "X..X.."
    ".XXX.."
    "...X.."
    ".XX...",
    // 0x7A 'z'
    "......"
    "XXXX.."
    "..X..."
    ".X...."
    "XXXX.."
    "......",
    // 0x7B '{'
    "..X..."
    ".X...."
    "XX...."
    ".X...."
    "..X..."
    "......",
    // 0x7C '|'
    ".X...."
    ".X...."
    ".X...."
    ".X...."
    ".X...."
    ".X....",
    // 0x7D '}'
    "X....."
    ".X...."
    ".XX..."
    ".X...."
    "X....."
    "......",
    // 0x7E '~'
    ".X.X.."
    "X.X..."
    "......"
    "......"
    "......"
    "......",
    // 0x7F house
    "..X..."
    ".X.X.."
    "X...X."
    "X...X."
    "XXXXX."
    "......",
    // 0x80 box horizontal
    "......"
    "......"
    "XXXXXX"
    "......"
    "......"
    "......",
    // 0x81 box vertical
    "..X..."
    "..X..."
    "..X..."
    "..X..."
    "..X..."
    "..X...",
    // 0x82 box down and right
    "......"
    "......"
    "..XXXX"
    "..X..."
    "..X..."
    "..X...",
    // 0x83 box down and left
    "......"
    "......"
    "XXX..."
    "..X..."
    "..X..."
    "..X...",
    // 0x84 box up and right
    "..X..."
    "..X..."
    "..XXXX"
    "......"
    "......"
    "......",
    // 0x85 box up and left
    "..X..."
    "..X..."
    "XXX..."
    "......"
    "......"
    "......",
    // 0x86 box vertical and right
    "..X..."
    "..X..."
    "..XXXX"
    "..X..."
    "..X..."
    "..X...",
    // 0x87 box vertical and left
    "..X..."
    "..X..."
    "XXX..."
    "..X..."
    "..X..."
    "..X...",
    // 0x88 box horizontal and down
    "......"
    "......"
    "XXXXXX"
    "..X..."
    "..X..."
    "..X...",
    // 0x89 box horizontal and up
    "..X..."
    "..X..."
    "XXXXXX"
    "......"
    "......"
    "......",
    // 0x8A box vertical and horizontal
    "..X..."
    "..X..."
    "XXXXXX"
    "..X..."
    "..X..."
    "..X...",
    // 0x8B double box horizontal
    "......"
    "XXXXXX"
    "......"
    "XXXXXX"
    "......"
    "......",
    // 0x8C double box vertical
    ".X.X.."
    ".X.X.."
    ".X.X.."
    ".X.X.."
    ".X.X.."
    ".X.X..",
    // 0x8D double box down and right
    "......"
    ".XXXXX"
    ".X...."
    ".X.XXX"
    ".X.X.."
    ".X.X..",
    // 0x8E double box down and left
    "......"
    "XXXX.."
    "...X.."
    "XX.X.."
    ".X.X.."
    ".X.X..",
    // 0x8F double box up and right
    ".X.X.."
    ".X.XXX"
    ".X...."
    ".XXXXX"
    "......"
    "......",
    // 0x90 double box up and left
    ".X.X.."
    "XX.X.."
    "...X.."
    "XXXX.."
    "......"
    "......",
    // 0x91 double box vertical and right
    ".X.X.."
    ".X.XXX"
    ".X...."
    ".X.XXX"
    ".X.X.."
    ".X.X..",
    // 0x92 double box vertical and left
    ".X.X.."
    "XX.X.."
    "...X.."
    "XX.X.."
    ".X.X.."
    ".X.X..",
    // 0x93 double box horizontal and down
    "......"
    "XXXXXX"
    "......"
    "XX.XXX"
    ".X.X.."
    ".X.X..",
    // 0x94 double box horizontal and up
    ".X.X.."
    "XX.XXX"
    "......"
    "XXXXXX"
    "......"
    "......",
    // 0x95 double box vertical and horizontal
    ".X.X.."
    "XX.XXX"
    "......"
    "XX.XXX"
    ".X.X.."
    ".X.X..",
    // 0x96 light shade
    "X...X."
    "..X..."
    "X...X."
    "..X..."
    "X...X."
    "..X...",
    // 0x97 medium shade
    "X.X.X."
    ".X.X.X"
    "X.X.X."
    ".X.X.X"
    "X.X.X."
    ".X.X.X",
    // 0x98 dark shade
    ".XXX.X"
    "XX.XXX"
    ".XXX.X"
    "XX.XXX"
    ".XXX.X"
    "XX.XXX",
    // 0x99 full block
    "XXXXXX"
    "XXXXXX"
    "XXXXXX"
    "XXXXXX"
    "XXXXXX"
    "XXXXXX",
    // 0x9A upper half block
    "XXXXXX"
    "XXXXXX"
    "XXXXXX"
    "......"
    "......"
    "......",
    // 0x9B lower half block
    "......"
    "......"
    "......"
    "XXXXXX"
    "XXXXXX"
    "XXXXXX",
    // 0x9C left half block
    "XXX..."
    "XXX..."
    "XXX..."
    "XXX..."
    "XXX..."
    "XXX...",
    // 0x9D right half block
    "...XXX"
    "...XXX"
    "...XXX"
    "...XXX"
    "...XXX"
    "...XXX",
    // 0x9E small square
    "......"
    ".XXX.."
    ".XXX.."
    ".XXX.."
    "......"
    "......",
    // 0x9F euro sign
    "..XX.."
    ".X...."
    "XXX..."
    "XXX..."
    ".X...."
    "..XX..",
    // 0xA0 no-break space
    "......"
    "......"
    "......"
    "......"
    "......"
    "......",
    // 0xA1 inverted exclamation mark
    ".X...."
    "......"
    ".X...."
    ".X...."
    ".X...."
    "......",
    // 0xA2 cent sign
    ".X...."
    ".XXX.."
    "X.X..."
    "X.X..."
    ".XXX.."
    ".X....",
    // 0xA3 pound sign
    "..XX.."
    ".X...."
    "XXX..."
    ".X...."
    "XXXX.."
    "......",
    // 0xA4 currency sign
    "X...X."
    ".XXX.."
    ".X.X.."
    ".XXX.."
    "X...X."
    "......",
    // 0xA5 yen sign
    "X.X..."
    ".X...."
    "XXX..."
    ".X...."
    "XXX..."
    "......",
    // 0xA6 broken bar
    ".X...."
    ".X...."
    "......"
    ".X...."
    ".X...."
    "......",
    // 0xA7 section sign
    ".XXX.."
    "XX...."
    "X.X..."
    ".XX..."
    "XXX..."
    "......",
    // 0xA8 diaeresis
    "X.X..."
    "......"
    "......"
    "......"
    "......"
    "......",
    // 0xA9 copyright sign
    ".XXX.."
    "X...X."
    "X.X.X."
    "X...X."
    ".XXX.."
    "......",
    // 0xAA feminine ordinal indicator
    ".XX..."
    "X.X..."
    ".XX..."
    "......"
    "XXX..."
    "......",
    // 0xAB left-pointing double angle quotation mark
    "......"
    ".X.X.."
    "X.X..."
    ".X.X.."
    "......"
    "......",
    // 0xAC not sign
    "......"
    "XXXX.."
    "...X.."
    "......"
    "......"
    "......",
    // 0xAD soft hyphen
    "......"
    "......"
    ".XX..."
    "......"
    "......"
    "......",
    // 0xAE registered sign
    ".XXX.."
    "XXX.X."
    "XX.XX."
    "XX.XX."
    ".XXX.."
    "......",
    // 0xAF macron
    "XXXX.."
    "......"
    "......"
    "......"
    "......"
    "......",
    // 0xB0 degree sign
    ".X...."
    "X.X..."
    ".X...."
    "......"
    "......"
    "......",
    // 0xB1 plus-minus sign
    ".X...."
    "XXX..."
    ".X...."
    "......"
    "XXX..."
    "......",
    // 0xB2 superscript two
    "XX...."
    ".X...."
    "X....."
    "XX...."
    "......"
    "......",
    // 0xB3 superscript three
    "XX...."
    "XX...."
    ".X...."
    "XX...."
    "......"
    "......",
    // 0xB4 acute accent
    "..X..."
    ".X...."
    "......"
    "......"
    "......"
    "......",
    // 0xB5 micro sign
    "......"
    "X..X.."
    "X..X.."
    "X..X.."
    "XXXX.."
    "X.....",
    // 0xB6 pilcrow sign
    ".XXXX."
    "XXX.X."
    ".XX.X."
    "..X.X."
    "..X.X."
    "......",
    // 0xB7 middle dot
    "......"
    "......"
    ".X...."
    "......"
    "......"
    "......",
    // 0xB8 cedilla
    "......"
    "......"
    "......"
    "......"
    "..X..."
    ".X....",
    // 0xB9 superscript one
    ".X...."
    "XX...."
    ".X...."
    ".X...."
    "......"
    "......",
    // 0xBA masculine ordinal indicator
    ".X...."
    "X.X..."
    ".X...."
    "......"
    "XXX..."
    "......",
    // 0xBB right-pointing double angle quotation mark
    "......"
    "X.X..."
    ".X.X.."
    "X.X..."
    "......"
    "......",
    // 0xBC vulgar fraction one quarter
    "X...X."
    "X..X.."
    "..X.X."
    ".X.XX."
    "X...X."
    "......",
    // 0xBD vulgar fraction one half
    "X...X."
    "X..X.."
    "..XXX."
    ".X..X."
    "X..XX."
    "......",
    // 0xBE vulgar fraction three quarters
    "XX..X."
    "XX.X.."
    "X.X.X."
    "XX.XX."
    "X...X."
    "......",
    // 0xBF inverted question mark
    ".X...."
    "......"
    ".X...."
    "X....."
    ".XX..."
    "......",
    // 0xC0 latin capital letter a with grave
    "X....."
    ".XX..."
    "X..X.."
    "XXXX.."
    "X..X.."
    "......",
    // 0xC1 latin capital letter a with acute
    "..X..."
    ".XX..."
    "X..X.."
    "XXXX.."
    "X..X.."
    "......",
    // 0xC2 latin capital letter a with circumflex
    ".XX..."
    ".XX..."
    "X..X.."
    "XXXX.."
    "X..X.."
    "......",
    // 0xC3 latin capital letter a with tilde
    "XXXX.."
    ".XX..."
    "X..X.."
    "XXXX.."
    "X..X.."
    "......",
    // 0xC4 latin capital letter a with diaeresis
    "X..X.."
    ".XX..."
    "X..X.."
    "XXXX.."
    "X..X.."
    "......",
    // 0xC5 latin capital letter a with ring above
    ".XX..."
    ".XX..."
    "X..X.."
    "XXXX.."
    "X..X.."
    "......",
    // 0xC6 latin capital letter ae
    ".XXXX."
    "X.X..."
    "XXXX.."
    "X.X..."
    "X.XXX."
    "......",
    // 0xC7 latin capital letter c with cedilla
    ".XXX.."
    "X....."
    "X....."
    ".XXX.."
    "..X..."
    ".X....",
    // 0xC8 latin capital letter e with grave
    "X....."
    "XXXX.."
    "XXX..."
    "X....."
    "XXXX.."
    "......",
    // 0xC9 latin capital letter e with acute
    "..X..."
    "XXXX.."
    "XXX..."
    "X....."
    "XXXX.."
    "......",
    // 0xCA latin capital letter e with circumflex
    ".XX..."
    "XXXX.."
    "XXX..."
    "X....."
    "XXXX.."
    "......",
    // 0xCB latin capital letter e with diaeresis
    "X..X.."
    "XXXX.."
    "XXX..."
    "X....."
    "XXXX.."
    "......",
    // 0xCC latin capital letter i with grave
    "X....."
    "XXX..."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0xCD latin capital letter i with acute
    "..X..."
    "XXX..."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0xCE latin capital letter i with circumflex
    ".XX..."
    "XXX..."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0xCF latin capital letter i with diaeresis
    "X..X.."
    "XXX..."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0xD0 latin capital letter eth
    ".XX..."
    ".X.X.."
    "XXXX.."
    ".X.X.."
    ".XX..."
    "......",
    // 0xD1 latin capital letter n with tilde
    "XXXX.."
    "X..X.."
    "XX.X.."
    "X.XX.."
    "X..X.."
    "......",
    // 0xD2 latin capital letter o with grave
    "X....."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xD3 latin capital letter o with acute
    "..X..."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xD4 latin capital letter o with circumflex
    ".XX..."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xD5 latin capital letter o with tilde
    "XXXX.."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xD6 latin capital letter o with diaeresis
    "X..X.."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xD7 multiplication sign
    "......"
    "X.X..."
    ".X...."
    "X.X..."
    "......"
    "......",
    // 0xD8 latin capital letter o with stroke
    ".XXX.."
    "X.XX.."
    "XX.X.."
    "X..X.."
    "XXX..."
    "......",
    // 0xD9 latin capital letter u with grave
    "X....."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xDA latin capital letter u with acute
    "..X..."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xDB latin capital letter u with circumflex
    ".XX..."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xDC latin capital letter u with diaeresis
    "X..X.."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xDD latin capital letter y with acute
    "..X..."
    "X.X..."
    "X.X..."
    ".X...."
    ".X...."
    "......",
    // 0xDE latin capital letter thorn
    "X....."
    "XXX..."
    "X..X.."
    "XXX..."
    "X....."
    "......",
    // 0xDF latin small letter sharp s
    ".XX..."
    "X.X..."
    "XXX..."
    "X..X.."
    "X.XX.."
    "......",
    // 0xE0 latin small letter a with grave
    "X....."
    ".XXX.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xE1 latin small letter a with acute
    "..X..."
    ".XXX.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xE2 latin small letter a with circumflex
    ".XX..."
    ".XXX.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xE3 latin small letter a with tilde
    "XXXX.."
    ".XXX.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xE4 latin small letter a with diaeresis
    "X..X.."
    ".XXX.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xE5 latin small letter a with ring above
    ".XX..."
    ".XXX.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xE6 latin small letter ae
    "......"
    "XXXX.."
    ".XX.X."
    "X.XX.."
    ".XXXX."
    "......",
    // 0xE7 latin small letter c with cedilla
    "......"
    ".XXX.."
    "X....."
    ".XXX.."
    "..X..."
    ".X....",
    // 0xE8 latin small letter e with grave
    "X....."
    ".XX..."
    "XXXX.."
    "X....."
    ".XXX.."
    "......",
    // 0xE9 latin small letter e with acute
    "..X..."
    ".XX..."
    "XXXX.."
    "X....."
    ".XXX.."
    "......",
    // 0xEA latin small letter e with circumflex
    ".XX..."
    ".XX..."
    "XXXX.."
    "X....."
    ".XXX.."
    "......",
    // 0xEB latin small letter e with diaeresis
    "X..X.."
    ".XX..."
    "XXXX.."
    "X....."
    ".XXX.."
    "......",
    // 0xEC latin small letter i with grave
    "X....."
    "XX...."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0xED latin small letter i with acute
    "..X..."
    "XX...."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0xEE latin small letter i with circumflex
    ".XX..."
    "XX...."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0xEF latin small letter i with diaeresis
    "X..X.."
    "XX...."
    ".X...."
    ".X...."
    "XXX..."
    "......",
    // 0xF0 latin small letter eth
    ".XX..."
    "..XX.."
    ".XXX.."
    "X..X.."
    ".XX..."
    "......",
    // 0xF1 latin small letter n with tilde
    "XXXX.."
    "XXX..."
    "X..X.."
    "X..X.."
    "X..X.."
    "......",
    // 0xF2 latin small letter o with grave
    "X....."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xF3 latin small letter o with acute
    "..X..."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xF4 latin small letter o with circumflex
    ".XX..."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xF5 latin small letter o with tilde
    "XXXX.."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xF6 latin small letter o with diaeresis
    "X..X.."
    ".XX..."
    "X..X.."
    "X..X.."
    ".XX..."
    "......",
    // 0xF7 division sign
    ".X...."
    "......"
    "XXX..."
    "......"
    ".X...."
    "......",
    // 0xF8 latin small letter o with stroke
    "......"
    ".XXX.."
    "X.XX.."
    "XX.X.."
    "XXX..."
    "......",
    // 0xF9 latin small letter u with grave
    "X....."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xFA latin small letter u with acute
    "..X..."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xFB latin small letter u with circumflex
    ".XX..."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xFC latin small letter u with diaeresis
    "X..X.."
    "X..X.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "......",
    // 0xFD latin small letter y with acute
    "..X..."
    "X..X.."
    "X..X.."
    ".XXX.."
    "...X.."
    ".XX...",
    // 0xFE latin small letter thorn
    "X....."
    "XXX..."
    "X..X.."
    "X..X.."
    "XXX..."
    "X.....",
    // 0xFF latin small letter y with diaeresis
    "X..X.."
    "X..X.."
    "X..X.."
    ".XXX.."
    "...X.."
    ".XX...",
};
// clang-format on

constexpr BuiltinFontMetrics metrics = {
    .name = "6x6 system font",
    .point_size = 8,
    .baseline = 4,
    .ascent_line = 4,
    .half_line = 3,
    .descent_line = 1,
    .bottom_line = 1,
    .left_overhang = 0,
    .right_overhang = 3,
    .bold_extra = 1,
    .underline_rows = 1,
    .light_mask = 0x5555,
    .italic_mask = 0xAAAA,
    .flags = 8,
};

constexpr auto font_6x6 = build_builtin_font<6, 6>(metrics, glyph_art);
static_assert(font_6x6.size() == builtin_font_size(6, 6));

}  // namespace

std::span<const uint8_t> builtin_font_6x6()
{
    return font_6x6;
}
