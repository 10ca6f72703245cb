// The 8x8 system font (font 0): 256 glyphs of 8 x 8 pixels drawn as art,
// 'X' ink, one string of eight rows per code. build_builtin_font packs them
// into the stored BitmapFont bytes at compile time.
#include "gfx/builtin_font_build.h"

namespace {

// clang-format off
constexpr BuiltinGlyphArt glyph_art = {
    // 0x00 blank
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0x01 outlined arrow up
    "...X...."
    "..X.X..."
    ".X...X.."
    "XXX.XXX."
    "..X.X..."
    "..X.X..."
    "..XXX..."
    "........",
    // 0x02 outlined arrow down
    "..XXX..."
    "..X.X..."
    "..X.X..."
    "XXX.XXX."
    ".X...X.."
    "..X.X..."
    "...X...."
    "........",
    // 0x03 outlined arrow right
    "...X...."
    "...XX..."
    "XXXX.X.."
    "X.....X."
    "XXXX.X.."
    "...XX..."
    "...X...."
    "........",
    // 0x04 outlined arrow left
    "...X...."
    "..XX...."
    ".X.XXXX."
    "X.....X."
    ".X.XXXX."
    "..XX...."
    "...X...."
    "........",
    // 0x05 diamond
    "...X...."
    "..XXX..."
    ".XXXXX.."
    "XXXXXXX."
    ".XXXXX.."
    "..XXX..."
    "...X...."
    "........",
    // 0x06 bullet
    "........"
    "..XXX..."
    ".XXXXX.."
    ".XXXXX.."
    ".XXXXX.."
    "..XXX..."
    "........"
    "........",
    // 0x07 ring
    "........"
    "..XXX..."
    ".X...X.."
    ".X...X.."
    ".X...X.."
    "..XXX..."
    "........"
    "........",
    // 0x08 check mark
    "......XX"
    ".....XX."
    "X...XX.."
    "XX.XX..."
    ".XXX...."
    "..X....."
    "........"
    "........",
    // 0x09 cross mark
    "........"
    "XX...XX."
    ".XX.XX.."
    "..XXX..."
    ".XX.XX.."
    "XX...XX."
    "........"
    "........",
    // 0x0A empty box
    "XXXXXXX."
    "X.....X."
    "X.....X."
    "X.....X."
    "X.....X."
    "X.....X."
    "XXXXXXX."
    "........",
    // 0x0B ticked box
    "XXXXXXX."
    "X.....X."
    "X....XX."
    "XX..XXX."
    "XXXXX.X."
    "X.XX..X."
    "XXXXXXX."
    "........",
    // 0x0C radio button
    "..XXX..."
    ".X...X.."
    "X.....X."
    "X.....X."
    "X.....X."
    ".X...X.."
    "..XXX..."
    "........",
    // 0x0D chosen radio button
    "..XXX..."
    ".X...X.."
    "X.XXX.X."
    "X.XXX.X."
    "X.XXX.X."
    ".X...X.."
    "..XXX..."
    "........",
    // 0x0E emblem, left half
    "..XXXXXX"
    ".XX.XXXX"
    "XXXXXXXX"
    ".XX.XXXX"
    "..XX.XX."
    "...XX..X"
    "....XXXX"
    ".....XX.",
    // 0x0F emblem, right half
    "XX....X."
    ".XX..XXX"
    "XXXX..X."
    ".XX....."
    "XX......"
    "X......."
    "........"
    "........",
    // 0x10 triangle right
    "X......."
    "XXX....."
    "XXXXX..."
    "XXXXXXX."
    "XXXXX..."
    "XXX....."
    "X......."
    "........",
    // 0x11 triangle left
    "......X."
    "....XXX."
    "..XXXXX."
    "XXXXXXX."
    "..XXXXX."
    "....XXX."
    "......X."
    "........",
    // 0x12 triangle up
    "........"
    "...X...."
    "..XXX..."
    ".XXXXX.."
    "XXXXXXX."
    "........"
    "........"
    "........",
    // 0x13 triangle down
    "........"
    "XXXXXXX."
    ".XXXXX.."
    "..XXX..."
    "...X...."
    "........"
    "........"
    "........",
    // 0x14 arrow up and down
    "...X...."
    "..XXX..."
    ".X.X.X.."
    "...X...."
    ".X.X.X.."
    "..XXX..."
    "...X...."
    "........",
    // 0x15 arrow left and right
    "........"
    "..X..X.."
    ".X....X."
    "XXXXXXXX"
    ".X....X."
    "..X..X.."
    "........"
    "........",
    // 0x16 return
    "......X."
    "......X."
    "..X...X."
    ".XX...X."
    "XXXXXXX."
    ".XX....."
    "..X....."
    "........",
    // 0x17 ellipsis
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "X..X..X."
    "........",
    // 0x18 note
    "...XX..."
    "...XXX.."
    "...X.XX."
    "...X...."
    ".XXX...."
    "XXXX...."
    ".XX....."
    "........",
    // 0x19 heart
    ".XX.XX.."
    "XXXXXXX."
    "XXXXXXX."
    "XXXXXXX."
    ".XXXXX.."
    "..XXX..."
    "...X...."
    "........",
    // 0x1A club
    "..XXX..."
    "..XXX..."
    "XXXXXXX."
    "XXXXXXX."
    "XX.X.XX."
    "...X...."
    "..XXX..."
    "........",
    // 0x1B spade
    "...X...."
    "..XXX..."
    ".XXXXX.."
    "XXXXXXX."
    "XXXXXXX."
    "...X...."
    "..XXX..."
    "........",
    // 0x1C smiling face
    "..XXX..."
    ".XXXXX.."
    "XX.X.XX."
    "XXXXXXX."
    "X.XXX.X."
    ".X...X.."
    "..XXX..."
    "........",
    // 0x1D star
    "...X...."
    "...X...."
    "XXXXXXX."
    ".XXXXX.."
    "..XXX..."
    ".XX.XX.."
    ".X...X.."
    "........",
    // 0x1E folder
    "........"
    "XXX....."
    "XXXXXXX."
    "X.....X."
    "X.....X."
    "X.....X."
    "XXXXXXX."
    "........",
    // 0x1F document
    "XXXX...."
    "X..XX..."
    "X..XXX.."
    "X....X.."
    "X....X.."
    "X....X.."
    "XXXXXX.."
    "........",
    // 0x20 ' '
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0x21 '!'
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "........"
    "..XX...."
    "........",
    // 0x22 '"'
    ".XX.XX.."
    ".XX.XX.."
    ".X..X..."
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0x23 '#'
    ".XX.XX.."
    ".XX.XX.."
    "XXXXXXX."
    ".XX.XX.."
    "XXXXXXX."
    ".XX.XX.."
    ".XX.XX.."
    "........",
    // 0x24 '$'
    "..XX...."
    ".XXXXX.."
    "XX......"
    ".XXXX..."
    "....XX.."
    "XXXXX..."
    "..XX...."
    "........",
    // 0x25 '%'
    "........"
    "XX...XX."
    "XX..XX.."
    "...XX..."
    "..XX...."
    ".XX..XX."
    "XX...XX."
    "........",
    // 0x26 '&'
    "..XXX..."
    ".XX.XX.."
    "..XXX..."
    ".XXX.XX."
    "XX.XXX.."
    "XX..XX.."
    ".XXX.XX."
    "........",
    // 0x27 '\''
    "..XX...."
    "..XX...."
    ".XX....."
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0x28 '('
    "...XX..."
    "..XX...."
    ".XX....."
    ".XX....."
    ".XX....."
    "..XX...."
    "...XX..."
    "........",
    // 0x29 ')'
    ".XX....."
    "..XX...."
    "...XX..."
    "...XX..."
    "...XX..."
    "..XX...."
    ".XX....."
    "........",
    // 0x2A '*'
    "........"
    "XX..XX.."
    ".XXXX..."
    "XXXXXX.."
    ".XXXX..."
    "XX..XX.."
    "........"
    "........",
    // 0x2B '+'
    "........"
    "..XX...."
    "..XX...."
    "XXXXXX.."
    "..XX...."
    "..XX...."
    "........"
    "........",
    // 0x2C ','
    "........"
    "........"
    "........"
    "........"
    "........"
    "..XX...."
    "..XX...."
    ".XX.....",
    // 0x2D '-'
    "........"
    "........"
    "........"
    "XXXXXX.."
    "........"
    "........"
    "........"
    "........",
    // 0x2E '.'
    "........"
    "........"
    "........"
    "........"
    "........"
    "..XX...."
    "..XX...."
    "........",
    // 0x2F '/'
    ".....XX."
    "....XX.."
    "...XX..."
    "..XX...."
    ".XX....."
    "XX......"
    "X......."
    "........",
    // 0x30 '0'
    ".XXXX..."
    "XX..XX.."
    "XX.XXX.."
    "XXXXXX.."
    "XXX.XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x31 '1'
    "..XX...."
    ".XXX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "XXXXXX.."
    "........",
    // 0x32 '2'
    ".XXXX..."
    "XX..XX.."
    "....XX.."
    "..XXX..."
    ".XX....."
    "XX......"
    "XXXXXX.."
    "........",
    // 0x33 '3'
    ".XXXX..."
    "XX..XX.."
    "....XX.."
    "..XXX..."
    "....XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x34 '4'
    "...XX..."
    "..XXX..."
    ".XXXX..."
    "XX.XX..."
    "XXXXXX.."
    "...XX..."
    "...XX..."
    "........",
    // 0x35 '5'
    "XXXXXX.."
    "XX......"
    "XXXXX..."
    "....XX.."
    "....XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x36 '6'
    "..XXX..."
    ".XX....."
    "XX......"
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x37 '7'
    "XXXXXX.."
    "....XX.."
    "...XX..."
    "..XX...."
    ".XX....."
    ".XX....."
    ".XX....."
    "........",
    // 0x38 '8'
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x39 '9'
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "....XX.."
    "...XX..."
    ".XXX...."
    "........",
    // 0x3A ':'
    "........"
    "..XX...."
    "..XX...."
    "........"
    "........"
    "..XX...."
    "..XX...."
    "........",
    // 0x3B ';'
    "........"
    "..XX...."
    "..XX...."
    "........"
    "........"
    "..XX...."
    "..XX...."
    ".XX.....",
    // 0x3C '<'
    "...XX..."
    "..XX...."
    ".XX....."
    "XX......"
    ".XX....."
    "..XX...."
    "...XX..."
    "........",
    // 0x3D '='
    "........"
    "........"
    "XXXXXX.."
    "........"
    "XXXXXX.."
    "........"
    "........"
    "........",
    // 0x3E '>'
    "XX......"
    ".XX....."
    "..XX...."
    "...XX..."
    "..XX...."
    ".XX....."
    "XX......"
    "........",
    // 0x3F '?'
    ".XXXX..."
    "XX..XX.."
    "....XX.."
    "...XX..."
    "..XX...."
    "........"
    "..XX...."
    "........",
    // 0x40 '@'
    ".XXXXX.."
    "XX...XX."
    "XX.XXXX."
    "XX.XXXX."
    "XX.XXX.."
    "XX......"
    ".XXXX..."
    "........",
    // 0x41 'A'
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XXXXXX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0x42 'B'
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XXXXX..."
    "........",
    // 0x43 'C'
    ".XXXX..."
    "XX..XX.."
    "XX......"
    "XX......"
    "XX......"
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x44 'D'
    "XXXX...."
    "XX.XX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX.XX..."
    "XXXX...."
    "........",
    // 0x45 'E'
    "XXXXXX.."
    "XX......"
    "XX......"
    "XXXXX..."
    "XX......"
    "XX......"
    "XXXXXX.."
    "........",
    // 0x46 'F'
    "XXXXXX.."
    "XX......"
    "XX......"
    "XXXXX..."
    "XX......"
    "XX......"
    "XX......"
    "........",
    // 0x47 'G'
    ".XXXX..."
    "XX..XX.."
    "XX......"
    "XX.XXX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0x48 'H'
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XXXXXX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0x49 'I'
    ".XXXX..."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0x4A 'J'
    "..XXXX.."
    "....XX.."
    "....XX.."
    "....XX.."
    "....XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x4B 'K'
    "XX..XX.."
    "XX.XX..."
    "XXXX...."
    "XXX....."
    "XXXX...."
    "XX.XX..."
    "XX..XX.."
    "........",
    // 0x4C 'L'
    "XX......"
    "XX......"
    "XX......"
    "XX......"
    "XX......"
    "XX......"
    "XXXXXX.."
    "........",
    // 0x4D 'M'
    "XX...XX."
    "XXX.XXX."
    "XXXXXXX."
    "XX.X.XX."
    "XX...XX."
    "XX...XX."
    "XX...XX."
    "........",
    // 0x4E 'N'
    "XX..XX.."
    "XXX.XX.."
    "XXXXXX.."
    "XX.XXX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0x4F 'O'
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x50 'P'
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XXXXX..."
    "XX......"
    "XX......"
    "XX......"
    "........",
    // 0x51 'Q'
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX.XXX.."
    "XX.XX..."
    ".XX.XX.."
    "........",
    // 0x52 'R'
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XXXXX..."
    "XXXX...."
    "XX.XX..."
    "XX..XX.."
    "........",
    // 0x53 'S'
    ".XXXX..."
    "XX..XX.."
    "XX......"
    ".XXXX..."
    "....XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x54 'T'
    "XXXXXX.."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "........",
    // 0x55 'U'
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x56 'V'
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "..XX...."
    "........",
    // 0x57 'W'
    "XX...XX."
    "XX...XX."
    "XX...XX."
    "XX.X.XX."
    "XXXXXXX."
    "XXX.XXX."
    "XX...XX."
    "........",
    // 0x58 'X'
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0x59 'Y'
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "..XX...."
    "..XX...."
    "..XX...."
    "........",
    // 0x5A 'Z'
    "XXXXXX.."
    "....XX.."
    "...XX..."
    "..XX...."
    ".XX....."
    "XX......"
    "XXXXXX.."
    "........",
    // 0x5B '['
    ".XXXX..."
    ".XX....."
    ".XX....."
    ".XX....."
    ".XX....."
    ".XX....."
    ".XXXX..."
    "........",
    // 0x5C '\\'
    "XX......"
    ".XX....."
    "..XX...."
    "...XX..."
    "....XX.."
    ".....XX."
    "......X."
    "........",
    // 0x5D ']'
    ".XXXX..."
    "...XX..."
    "...XX..."
    "...XX..."
    "...XX..."
    "...XX..."
    ".XXXX..."
    "........",
    // 0x5E '^'
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0x5F '_'
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "XXXXXXXX",
    // 0x60 '`'
    ".XX....."
    "..XX...."
    "...X...."
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0x61 'a'
    "........"
    "........"
    ".XXXX..."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0x62 'b'
    "XX......"
    "XX......"
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XXXXX..."
    "........",
    // 0x63 'c'
    "........"
    "........"
    ".XXXX..."
    "XX..XX.."
    "XX......"
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x64 'd'
    "....XX.."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0x65 'e'
    "........"
    "........"
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX......"
    ".XXXX..."
    "........",
    // 0x66 'f'
    "..XXX..."
    ".XX....."
    "XXXXX..."
    ".XX....."
    ".XX....."
    ".XX....."
    ".XX....."
    "........",
    // 0x67 'g'
    "........"
    "........"
    ".XXXXX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "....XX.."
    "XXXXX...",
    // 0x68 'h'
    "XX......"
    "XX......"
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0x69 'i'
    "..XX...."
    "........"
    ".XXX...."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0x6A 'j'
    "....XX.."
    "........"
    "...XXX.."
    "....XX.."
    "....XX.."
    "....XX.."
    "XX..XX.."
    ".XXXX...",
    // 0x6B 'k'
    "XX......"
    "XX......"
    "XX..XX.."
    "XX.XX..."
    "XXXX...."
    "XX.XX..."
    "XX..XX.."
    "........",
    // 0x6C 'l'
    ".XXX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0x6D 'm'
    "........"
    "........"
    "XXX.XX.."
    "XXXXXXX."
    "XX.X.XX."
    "XX.X.XX."
    "XX...XX."
    "........",
    // 0x6E 'n'
    "........"
    "........"
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0x6F 'o'
    "........"
    "........"
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0x70 'p'
    "........"
    "........"
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XXXXX..."
    "XX......"
    "XX......",
    // 0x71 'q'
    "........"
    "........"
    ".XXXXX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "....XX.."
    "....XX..",
    // 0x72 'r'
    "........"
    "........"
    "XX.XX..."
    "XXX.XX.."
    "XX......"
    "XX......"
    "XX......"
    "........",
    // 0x73 's'
    "........"
    "........"
    ".XXXXX.."
    "XX......"
    ".XXXX..."
    "....XX.."
    "XXXXX..."
    "........",
    // 0x74 't'
    "........"
    ".XX....."
    "XXXXXX.."
    ".XX....."
    ".XX....."
    ".XX.XX.."
    "..XXX..."
    "........",
    // 0x75 'u'
    "........"
    "........"
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0x76 'v'
    "........"
    "........"
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "..XX...."
    "........",
    // 0x77 'w'
    "........"
    "........"
    "XX...XX."
    "XX.X.XX."
    "XX.X.XX."
    "XXXXXXX."
    ".XX.XX.."
    "........",
    // 0x78 'x'
    "........"
    "........"
    "XX..XX.."
    ".XXXX..."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "........",
    // 0x79 'y'
    "........"
    "........"
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "....XX.."
    "XXXXX...",
    // 0x7A 'z'
    "........"
    "........"
    "XXXXXX.."
    "...XX..."
    "..XX...."
    ".XX....."
    "XXXXXX.."
    "........",
    // 0x7B '{'
    "...XXX.."
    "..XX...."
    "..XX...."
    "XXX....."
    "..XX...."
    "..XX...."
    "...XXX.."
    "........",
    // 0x7C '|'
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX....",
    // 0x7D '}'
    "XXX....."
    "..XX...."
    "..XX...."
    "...XXX.."
    "..XX...."
    "..XX...."
    "XXX....."
    "........",
    // 0x7E '~'
    ".XXX.XX."
    "XX.XXX.."
    "........"
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0x7F house
    "........"
    "...X...."
    "..XXX..."
    ".XX.XX.."
    "XX...XX."
    "XX...XX."
    "XXXXXXX."
    "........",
    // 0x80 box horizontal
    "........"
    "........"
    "........"
    "XXXXXXXX"
    "........"
    "........"
    "........"
    "........",
    // 0x81 box vertical
    "...X...."
    "...X...."
    "...X...."
    "...X...."
    "...X...."
    "...X...."
    "...X...."
    "...X....",
    // 0x82 box down and right
    "........"
    "........"
    "........"
    "...XXXXX"
    "...X...."
    "...X...."
    "...X...."
    "...X....",
    // 0x83 box down and left
    "........"
    "........"
    "........"
    "XXXX...."
    "...X...."
    "...X...."
    "...X...."
    "...X....",
    // 0x84 box up and right
    "...X...."
    "...X...."
    "...X...."
    "...XXXXX"
    "........"
    "........"
    "........"
    "........",
    // 0x85 box up and left
    "...X...."
    "...X...."
    "...X...."
    "XXXX...."
    "........"
    "........"
    "........"
    "........",
    // 0x86 box vertical and right
    "...X...."
    "...X...."
    "...X...."
    "...XXXXX"
    "...X...."
    "...X...."
    "...X...."
    "...X....",
    // 0x87 box vertical and left
    "...X...."
    "...X...."
    "...X...."
    "XXXX...."
    "...X...."
    "...X...."
    "...X...."
    "...X....",
    // 0x88 box horizontal and down
    "........"
    "........"
    "........"
    "XXXXXXXX"
    "...X...."
    "...X...."
    "...X...."
    "...X....",
    // 0x89 box horizontal and up
    "...X...."
    "...X...."
    "...X...."
    "XXXXXXXX"
    "........"
    "........"
    "........"
    "........",
    // 0x8A box vertical and horizontal
    "...X...."
    "...X...."
    "...X...."
    "XXXXXXXX"
    "...X...."
    "...X...."
    "...X...."
    "...X....",
    // 0x8B double box horizontal
    "........"
    "........"
    "XXXXXXXX"
    "........"
    "XXXXXXXX"
    "........"
    "........"
    "........",
    // 0x8C double box vertical
    "..X.X..."
    "..X.X..."
    "..X.X..."
    "..X.X..."
    "..X.X..."
    "..X.X..."
    "..X.X..."
    "..X.X...",
    // 0x8D double box down and right
    "........"
    "........"
    "..XXXXXX"
    "..X....."
    "..X.XXXX"
    "..X.X..."
    "..X.X..."
    "..X.X...",
    // 0x8E double box down and left
    "........"
    "........"
    "XXXXX..."
    "....X..."
    "XXX.X..."
    "..X.X..."
    "..X.X..."
    "..X.X...",
    // 0x8F double box up and right
    "..X.X..."
    "..X.X..."
    "..X.XXXX"
    "..X....."
    "..XXXXXX"
    "........"
    "........"
    "........",
    // 0x90 double box up and left
    "..X.X..."
    "..X.X..."
    "XXX.X..."
    "....X..."
    "XXXXX..."
    "........"
    "........"
    "........",
    // 0x91 double box vertical and right
    "..X.X..."
    "..X.X..."
    "..X.XXXX"
    "..X....."
    "..X.XXXX"
    "..X.X..."
    "..X.X..."
    "..X.X...",
    // 0x92 double box vertical and left
    "..X.X..."
    "..X.X..."
    "XXX.X..."
    "....X..."
    "XXX.X..."
    "..X.X..."
    "..X.X..."
    "..X.X...",
    // 0x93 double box horizontal and down
    "........"
    "........"
    "XXXXXXXX"
    "........"
    "XXX.XXXX"
    "..X.X..."
    "..X.X..."
    "..X.X...",
    // 0x94 double box horizontal and up
    "..X.X..."
    "..X.X..."
    "XXX.XXXX"
    "........"
    "XXXXXXXX"
    "........"
    "........"
    "........",
    // 0x95 double box vertical and horizontal
    "..X.X..."
    "..X.X..."
    "XXX.XXXX"
    "........"
    "XXX.XXXX"
    "..X.X..."
    "..X.X..."
    "..X.X...",
    // 0x96 light shade
    "X...X..."
    "..X...X."
    "X...X..."
    "..X...X."
    "X...X..."
    "..X...X."
    "X...X..."
    "..X...X.",
    // 0x97 medium shade
    "X.X.X.X."
    ".X.X.X.X"
    "X.X.X.X."
    ".X.X.X.X"
    "X.X.X.X."
    ".X.X.X.X"
    "X.X.X.X."
    ".X.X.X.X",
    // 0x98 dark shade
    ".XXX.XXX"
    "XX.XXX.X"
    ".XXX.XXX"
    "XX.XXX.X"
    ".XXX.XXX"
    "XX.XXX.X"
    ".XXX.XXX"
    "XX.XXX.X",
    // 0x99 full block
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX",
    // 0x9A upper half block
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX"
    "........"
    "........"
    "........"
    "........",
    // 0x9B lower half block
    "........"
    "........"
    "........"
    "........"
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX"
    "XXXXXXXX",
    // 0x9C left half block
    "XXXX...."
    "XXXX...."
    "XXXX...."
    "XXXX...."
    "XXXX...."
    "XXXX...."
    "XXXX...."
    "XXXX....",
    // 0x9D right half block
    "....XXXX"
    "....XXXX"
    "....XXXX"
    "....XXXX"
    "....XXXX"
    "....XXXX"
    "....XXXX"
    "....XXXX",
    // 0x9E small square
    "........"
    ".XXXXX.."
    ".XXXXX.."
    ".XXXXX.."
    ".XXXXX.."
    ".XXXXX.."
    "........"
    "........",
    // 0x9F euro sign
    "..XXXX.."
    ".XX...X."
    "XXXXX..."
    ".XX....."
    "XXXXX..."
    ".XX...X."
    "..XXXX.."
    "........",
    // 0xA0 no-break space
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0xA1 inverted exclamation mark
    "........"
    "..XX...."
    "........"
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX...."
    "..XX....",
    // 0xA2 cent sign
    "........"
    "..XX...."
    ".XXXXX.."
    "XX......"
    "XX......"
    ".XXXXX.."
    "..XX...."
    "........",
    // 0xA3 pound sign
    "..XXX..."
    ".XX.XX.."
    ".XX....."
    "XXXX...."
    ".XX....."
    ".XX....."
    "XXXXXX.."
    "........",
    // 0xA4 currency sign
    "........"
    "XX..XX.."
    ".XXXX..."
    ".X..X..."
    ".XXXX..."
    "XX..XX.."
    "........"
    "........",
    // 0xA5 yen sign
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "XXXXXX.."
    "..XX...."
    "XXXXXX.."
    "..XX...."
    "........",
    // 0xA6 broken bar
    "..XX...."
    "..XX...."
    "..XX...."
    "........"
    "..XX...."
    "..XX...."
    "..XX...."
    "........",
    // 0xA7 section sign
    ".XXXX..."
    "XX......"
    ".XXXX..."
    "XX..XX.."
    ".XXXX..."
    "....XX.."
    ".XXXX..."
    "........",
    // 0xA8 diaeresis
    "XX..XX.."
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0xA9 copyright sign
    ".XXXXX.."
    "X.....X."
    "X.XXX.X."
    "X.X...X."
    "X.XXX.X."
    "X.....X."
    ".XXXXX.."
    "........",
    // 0xAA feminine ordinal indicator
    ".XXXX..."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    ".XXXXX.."
    "........"
    "XXXXXX.."
    "........",
    // 0xAB left-pointing double angle quotation mark
    "........"
    "..XX.XX."
    ".XX.XX.."
    "XX.XX..."
    ".XX.XX.."
    "..XX.XX."
    "........"
    "........",
    // 0xAC not sign
    "........"
    "........"
    "XXXXXX.."
    "....XX.."
    "....XX.."
    "........"
    "........"
    "........",
    // 0xAD soft hyphen
    "........"
    "........"
    "........"
    ".XXXX..."
    "........"
    "........"
    "........"
    "........",
    // 0xAE registered sign
    ".XXXXX.."
    "X.....X."
    "X.XX..X."
    "X.X.X.X."
    "X.XX..X."
    "X.X.X.X."
    ".XXXXX.."
    "........",
    // 0xAF macron
    "XXXXXXXX"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0xB0 degree sign
    ".XXX...."
    "XX.XX..."
    ".XXX...."
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0xB1 plus-minus sign
    "..XX...."
    "..XX...."
    "XXXXXX.."
    "..XX...."
    "..XX...."
    "........"
    "XXXXXX.."
    "........",
    // 0xB2 superscript two
    ".XXX...."
    "...XX..."
    "..XX...."
    ".XX....."
    ".XXXX..."
    "........"
    "........"
    "........",
    // 0xB3 superscript three
    ".XXX...."
    "...XX..."
    "..XX...."
    "...XX..."
    ".XXX...."
    "........"
    "........"
    "........",
    // 0xB4 acute accent
    "...XX..."
    "..XX...."
    "........"
    "........"
    "........"
    "........"
    "........"
    "........",
    // 0xB5 micro sign
    "........"
    "........"
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XXXXXX.."
    "XX......"
    "XX......",
    // 0xB6 pilcrow sign
    ".XXXXXX."
    "XXXX.XX."
    "XXXX.XX."
    ".XXX.XX."
    "...X.XX."
    "...X.XX."
    "...X.XX."
    "........",
    // 0xB7 middle dot
    "........"
    "........"
    "........"
    "..XX...."
    "........"
    "........"
    "........"
    "........",
    // 0xB8 cedilla
    "........"
    "........"
    "........"
    "........"
    "........"
    "........"
    "...X...."
    "..XX....",
    // 0xB9 superscript one
    "..XX...."
    ".XXX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........"
    "........"
    "........",
    // 0xBA masculine ordinal indicator
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........"
    "XXXXXX.."
    "........"
    "........",
    // 0xBB right-pointing double angle quotation mark
    "........"
    "XX.XX..."
    ".XX.XX.."
    "..XX.XX."
    ".XX.XX.."
    "XX.XX..."
    "........"
    "........",
    // 0xBC vulgar fraction one quarter
    "XX...XX."
    ".X..XX.."
    ".X.XX..."
    "..XX.X.."
    ".XX.XX.."
    "XX.XXXX."
    "X....X.."
    "........",
    // 0xBD vulgar fraction one half
    "XX...XX."
    ".X..XX.."
    ".X.XX..."
    "..XXXX.."
    ".XX...X."
    "XX...X.."
    "X...XXX."
    "........",
    // 0xBE vulgar fraction three quarters
    "XX...XX."
    ".X..XX.."
    "XX.XX..."
    ".XXX.X.."
    "XXX.XX.."
    "XX.XXXX."
    "X....X.."
    "........",
    // 0xBF inverted question mark
    "..XX...."
    "........"
    "..XX...."
    ".XX....."
    "XX......"
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xC0 latin capital letter a with grave
    ".XX....."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0xC1 latin capital letter a with acute
    "...XX..."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0xC2 latin capital letter a with circumflex
    "..XX...."
    ".X..X..."
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0xC3 latin capital letter a with tilde
    ".XX..X.."
    "X..XX..."
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0xC4 latin capital letter a with diaeresis
    "XX..XX.."
    "........"
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0xC5 latin capital letter a with ring above
    ".XXXX..."
    ".X..X..."
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0xC6 latin capital letter ae
    ".XXXXXX."
    "XX.XX..."
    "XX.XX..."
    "XXXXXX.."
    "XX.XX..."
    "XX.XX..."
    "XX.XXXX."
    "........",
    // 0xC7 latin capital letter c with cedilla
    ".XXXX..."
    "XX..XX.."
    "XX......"
    "XX......"
    "XX......"
    "XX..XX.."
    ".XXXX..."
    "..XX....",
    // 0xC8 latin capital letter e with grave
    ".XX....."
    "..XX...."
    "XXXXXX.."
    "XX......"
    "XXXXX..."
    "XX......"
    "XXXXXX.."
    "........",
    // 0xC9 latin capital letter e with acute
    "...XX..."
    "..XX...."
    "XXXXXX.."
    "XX......"
    "XXXXX..."
    "XX......"
    "XXXXXX.."
    "........",
    // 0xCA latin capital letter e with circumflex
    "..XX...."
    ".X..X..."
    "XXXXXX.."
    "XX......"
    "XXXXX..."
    "XX......"
    "XXXXXX.."
    "........",
    // 0xCB latin capital letter e with diaeresis
    "XX..XX.."
    "........"
    "XXXXXX.."
    "XX......"
    "XXXXX..."
    "XX......"
    "XXXXXX.."
    "........",
    // 0xCC latin capital letter i with grave
    ".XX....."
    "..XX...."
    ".XXXX..."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0xCD latin capital letter i with acute
    "...XX..."
    "..XX...."
    ".XXXX..."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0xCE latin capital letter i with circumflex
    "..XX...."
    ".X..X..."
    ".XXXX..."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0xCF latin capital letter i with diaeresis
    "XX..XX.."
    "........"
    ".XXXX..."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0xD0 latin capital letter eth
    ".XXXX..."
    ".XX.XX.."
    ".XX..XX."
    "XXXX.XX."
    ".XX..XX."
    ".XX.XX.."
    ".XXXX..."
    "........",
    // 0xD1 latin capital letter n with tilde
    ".XX..X.."
    "X..XX..."
    "XX..XX.."
    "XXX.XX.."
    "XXXXXX.."
    "XX.XXX.."
    "XX..XX.."
    "........",
    // 0xD2 latin capital letter o with grave
    ".XX....."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xD3 latin capital letter o with acute
    "...XX..."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xD4 latin capital letter o with circumflex
    "..XX...."
    ".X..X..."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xD5 latin capital letter o with tilde
    ".XX..X.."
    "X..XX..."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xD6 latin capital letter o with diaeresis
    "XX..XX.."
    "........"
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xD7 multiplication sign
    "........"
    "XX..XX.."
    ".XXXX..."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "........"
    "........",
    // 0xD8 latin capital letter o with stroke
    ".XXXX.X."
    "XX..XX.."
    "XX.XXX.."
    "XXXXXX.."
    "XXX.XX.."
    "XX..XX.."
    "XXXXX..."
    "........",
    // 0xD9 latin capital letter u with grave
    ".XX....."
    "..XX...."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xDA latin capital letter u with acute
    "...XX..."
    "..XX...."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xDB latin capital letter u with circumflex
    "..XX...."
    ".X..X..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xDC latin capital letter u with diaeresis
    "XX..XX.."
    "........"
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xDD latin capital letter y with acute
    "...XX..."
    "..XX...."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "..XX...."
    "..XX...."
    "........",
    // 0xDE latin capital letter thorn
    "XX......"
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XXXXX..."
    "XX......"
    "XX......"
    "........",
    // 0xDF latin small letter sharp s
    ".XXXX..."
    "XX..XX.."
    "XX.XX..."
    "XX.XX..."
    "XX..XX.."
    "XX..XX.."
    "XX.XX..."
    "........",
    // 0xE0 latin small letter a with grave
    ".XX....."
    "..XX...."
    ".XXXX..."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xE1 latin small letter a with acute
    "...XX..."
    "..XX...."
    ".XXXX..."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xE2 latin small letter a with circumflex
    "..XX...."
    ".X..X..."
    ".XXXX..."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xE3 latin small letter a with tilde
    ".XX..X.."
    "X..XX..."
    ".XXXX..."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xE4 latin small letter a with diaeresis
    "XX..XX.."
    "........"
    ".XXXX..."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xE5 latin small letter a with ring above
    ".XXXX..."
    ".X..X..."
    ".XXXX..."
    "....XX.."
    ".XXXXX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xE6 latin small letter ae
    "........"
    "........"
    ".XX.XX.."
    "...XX.X."
    ".XXXXXX."
    "X..X...."
    ".XX.XXX."
    "........",
    // 0xE7 latin small letter c with cedilla
    "........"
    "........"
    ".XXXX..."
    "XX..XX.."
    "XX......"
    "XX..XX.."
    ".XXXX..."
    "..XX....",
    // 0xE8 latin small letter e with grave
    ".XX....."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX......"
    ".XXXX..."
    "........",
    // 0xE9 latin small letter e with acute
    "...XX..."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX......"
    ".XXXX..."
    "........",
    // 0xEA latin small letter e with circumflex
    "..XX...."
    ".X..X..."
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX......"
    ".XXXX..."
    "........",
    // 0xEB latin small letter e with diaeresis
    "XX..XX.."
    "........"
    ".XXXX..."
    "XX..XX.."
    "XXXXXX.."
    "XX......"
    ".XXXX..."
    "........",
    // 0xEC latin small letter i with grave
    ".XX....."
    "..XX...."
    ".XXX...."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0xED latin small letter i with acute
    "...XX..."
    "..XX...."
    ".XXX...."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0xEE latin small letter i with circumflex
    "..XX...."
    ".X..X..."
    ".XXX...."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0xEF latin small letter i with diaeresis
    "XX..XX.."
    "........"
    ".XXX...."
    "..XX...."
    "..XX...."
    "..XX...."
    ".XXXX..."
    "........",
    // 0xF0 latin small letter eth
    ".X.XX..."
    "..XX...."
    ".X.XX..."
    ".XXXXX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xF1 latin small letter n with tilde
    ".XX..X.."
    "X..XX..."
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "........",
    // 0xF2 latin small letter o with grave
    ".XX....."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xF3 latin small letter o with acute
    "...XX..."
    "..XX...."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xF4 latin small letter o with circumflex
    "..XX...."
    ".X..X..."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xF5 latin small letter o with tilde
    ".XX..X.."
    "X..XX..."
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xF6 latin small letter o with diaeresis
    "XX..XX.."
    "........"
    ".XXXX..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXX..."
    "........",
    // 0xF7 division sign
    "........"
    "..XX...."
    "........"
    "XXXXXX.."
    "........"
    "..XX...."
    "........"
    "........",
    // 0xF8 latin small letter o with stroke
    "........"
    ".....X.."
    ".XXXXX.."
    "XX.XXX.."
    "XXXXXX.."
    "XXX.XX.."
    "XXXXX..."
    "X.......",
    // 0xF9 latin small letter u with grave
    ".XX....."
    "..XX...."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xFA latin small letter u with acute
    "...XX..."
    "..XX...."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xFB latin small letter u with circumflex
    "..XX...."
    ".X..X..."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xFC latin small letter u with diaeresis
    "XX..XX.."
    "........"
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "........",
    // 0xFD latin small letter y with acute
    "...XX..."
    "..XX...."
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "....XX.."
    "XXXXX...",
    // 0xFE latin small letter thorn
    "XX......"
    "XX......"
    "XXXXX..."
    "XX..XX.."
    "XX..XX.."
    "XXXXX..."
    "XX......"
    "XX......",
    // 0xFF latin small letter y with diaeresis
    "XX..XX.."
    "........"
    "XX..XX.."
    "XX..XX.."
    "XX..XX.."
    ".XXXXX.."
    "....XX.."
    "XXXXX...",
};
// clang-format on

constexpr BuiltinFontMetrics metrics = {
    .name = "8x8 system font",
    .point_size = 9,
    .baseline = 6,
    .ascent_line = 6,
    .half_line = 4,
    .descent_line = 1,
    .bottom_line = 1,
    .left_overhang = 1,
    .right_overhang = 3,
    .bold_extra = 1,
    .underline_rows = 1,
    .light_mask = 0x5555,
    .italic_mask = 0x5555,
    .flags = 9,
};

constexpr auto font_8x8 = build_builtin_font<8, 8>(metrics, glyph_art);
static_assert(font_8x8.size() == builtin_font_size(8, 8));

}  // namespace

std::span<const uint8_t> builtin_font_8x8()
{
    return font_8x8;
}
