// The eight built-in pointer shapes, 16 x 16, in shape-number order.
// Each row reads left to right: '#' a data pixel (drawn in the data colour),
// 'o' a mask-only pixel (drawn in the mask colour), '.' transparent. The rows
// become mask and data words at compile time, bit 15 the leftmost pixel.
#include "gfx/builtin_data.h"

#include <array>

namespace {

// The hot spot counts pixels from the art's top-left corner and is copied into the shape
// unchanged. Each row string holds 16 characters and its terminating zero; the conversion reads
// that zero as well, to check the length. A row left out would be a null pointer, which cannot be
// read at compile time, so the build stops.
struct PointerArt {
    int16_t hot_x, hot_y;  // hot spot
    const char* rows[16];  // 16 characters each
};

// clang-format off
constexpr PointerArt pointer_art[8] = {
    // arrow pointing up and left, hot spot (0, 0)
    {0, 0, {
        "ooo.............",
        "o#oo............",
        "o##oo...........",
        "o###oo..........",
        "o####oo.........",
        "o#####oo........",
        "o######oo.......",
        "o#######oo......",
        "o########oo.....",
        "o#########o.....",
        "o#####ooooo.....",
        "o##o###o........",
        "o#ooo##oo.......",
        "ooo.oo##o.......",
        ".....o##o.......",
        ".....oooo.......",
    }},
    // text cursor, hot spot (7, 7)
    {7, 7, {
        "...ooooooooo....",
        "...o###o###o....",
        "...oooo#oooo....",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "...oooo#oooo....",
        "...o###o###o....",
        "...ooooooooo....",
        "................",
    }},
    // busy bee, hot spot (8, 8)
    {8, 8, {
        "....oooo.oooo...",
        "...oo##ooo##oo..",
        "...o#oo#o#oo#o..",
        "...o#ooo#ooo#o..",
        "...oo#oo#oo#oo..",
        ".ooooo#####ooooo",
        ".o#oo#######oo#o",
        ".oo###ooooo###oo",
        "..oo#########oo.",
        ".oo##ooooooo##oo",
        ".o#o#########o#o",
        ".ooo##ooooo##ooo",
        "...oo#######oo..",
        "....ooo###ooo...",
        "......oo#oo.....",
        ".......ooo......",
    }},
    // pointing hand, hot spot (0, 0)
    {0, 0, {
        ".##.............",
        "#oo#............",
        "#oo#............",
        "#oo#............",
        "#oo###.##.......",
        "#oo#oo#oo##.....",
        "#oo#oo#oo#o#....",
        "#ooooooooo#o#...",
        "##oooooooooo#...",
        "#o#ooooooooo#...",
        "#ooooooooooo#...",
        ".#oooooooooo#...",
        "..#oooooooo#....",
        "...#ooooooo#....",
        "....########....",
        "................",
    }},
    // flat open hand, hot spot (8, 8)
    {8, 8, {
        "......##........",
        "...##.#o###.....",
        "..#oo##o#oo#....",
        "..#oo##o#oo#.##.",
        "..#oo##o#oo##oo#",
        "..#oo##o#oo#ooo#",
        "..#oo##o#oo#oo#.",
        "..#oo##o#oo#oo#.",
        "##ooooooooooo#..",
        "#o#oooooooooo#..",
        "#oo#oooooooo#...",
        ".#ooooooooo#....",
        "..#oooooooo#....",
        "...#oooooo#.....",
        "....#######.....",
        "................",
    }},
    // thin cross, hot spot (7, 7)
    {7, 7, {
        "......ooo.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "ooooooo#ooooooo.",
        "o#############o.",
        "ooooooo#ooooooo.",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......o#o.......",
        "......ooo.......",
        "................",
    }},
    // thick cross, hot spot (7, 7)
    {7, 7, {
        ".....ooooo......",
        ".....o###o......",
        ".....o###o......",
        ".....o###o......",
        ".....o###o......",
        "oooooo###oooooo.",
        "o#############o.",
        "o#############o.",
        "o#############o.",
        "oooooo###oooooo.",
        ".....o###o......",
        ".....o###o......",
        ".....o###o......",
        ".....o###o......",
        ".....ooooo......",
        "................",
    }},
    // outlined cross, hot spot (7, 7)
    {7, 7, {
        "....ooooooo.....",
        "....o#####o.....",
        "....o#...#o.....",
        "....o#...#o.....",
        "ooooo#...#ooooo.",
        "o#####...#####o.",
        "o#...........#o.",
        "o#...........#o.",
        "o#...........#o.",
        "o#####...#####o.",
        "ooooo#...#ooooo.",
        "....o#...#o.....",
        "....o#...#o.....",
        "....o#####o.....",
        "....ooooooo.....",
        "................",
    }},
};

// clang-format on
// Not constexpr: reaching it while the table is built fails the build.
void pointer_art_error() {}

// Turns one drawing into its hot spot and two sets of 16 words, one word a row, by setting one bit
// for each inked character. Being consteval, it runs only in the compiler, so a badly drawn row
// stops the build and needs no check at run time.
consteval PointerShapeData pointer_from_art(const PointerArt& art)
{
    // The empty braces start the image and mask words at zero, which the loops rely on: they only
    // OR bits in, and a '.' leaves its bit clear.
    PointerShapeData shape{art.hot_x, art.hot_y, {}, {}};
    for (int row = 0; row < 16; ++row) {
        const char* text = art.rows[row];
        for (int column = 0; column < 16; ++column) {
            // Column 0 gives 0x8000 and column 15 gives 0x0001. The arrow's second row,
            // "o#oo............", thus ends with mask 0xF000 and image 0x4000.
            uint16_t bit = static_cast<uint16_t>(0x8000u >> column);
            switch (text[column]) {
            case '#':
                // A data pixel sets its bit in both words, so an image bit never stands without
                // its mask bit.
                shape.image[row] |= bit;
                shape.mask[row] |= bit;
                break;
            case 'o': shape.mask[row] |= bit; break;
            case '.': break;
            // A row that is too short ends up here too: its terminating zero matches no case, so
            // the build stops before anything past the string is read.
            default: pointer_art_error();
            }
        }
        // The 16 characters before this one were all accepted, so none was the terminator and
        // index 16 still lies inside the string. A 17th character there means the row is too long.
        if (text[16] != 0)
            pointer_art_error();
    }
    return shape;
}

// Converts the drawings in order, so a drawing's place in pointer_art is its shape number and
// moving one renumbers it. The count 8 also stands in pointer_art, in builtin_pointers and in the
// range check of gx_builtin_pointer; they have to change together.
consteval std::array<PointerShapeData, 8> build_pointers()
{
    std::array<PointerShapeData, 8> shapes{};
    for (int shape = 0; shape < 8; ++shape)
        shapes[shape] = pointer_from_art(pointer_art[shape]);
    return shapes;
}

// Being constexpr, the table is complete before any code runs, so even the initialisers of other
// globals can use it.
constexpr std::array<PointerShapeData, 8> builtin_pointers = build_pointers();

}  // namespace

// Hands out a reference into the static table, not a copy, so it stays valid for the whole run and
// the caller has nothing to free.
const PointerShapeData& gx_builtin_pointer(int shape)
{
    // A number outside 0 to 7 falls back to the arrow: -1 and 8 both give shape 0, while 7 still
    // gives the outlined cross.
    if (shape < 0 || shape >= 8)
        shape = 0;
    return builtin_pointers[shape];
}
