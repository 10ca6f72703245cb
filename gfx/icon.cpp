// Morvek's icon: a tile of the editor's blue with a white fish, the emblem's
// animal, over a strip of cycling colours, as 16 x 16 pixel art.
#include "gfx/icon.h"

namespace {

// clang-format off
constexpr const char* art[ICON_ART_SIZE] = {
    "..kkkkkkkkkkkk..",
    ".kbbbbbbbbbbbbk.",
    "kbbbbbbbbbbbbbbk",
    "kbbbbwwwwbbbbbbk",
    "kbbbwwkwwwbbbwbk",
    "kbbwwwwwwwwbwwbk",
    "kbwwwwwwwwwwwbbk",
    "kbbwwwwwwwwbwwbk",
    "kbbbwwwwwwbbbwbk",
    "kbbbbwwwwbbbbbbk",
    "kbbbbbbbbbbbbbbk",
    "kkkkkkkkkkkkkkkk",
    "krrooyyggccuummk",
    "krrooyyggccuummk",
    ".kkkkkkkkkkkkkk.",
    "................",
};
// clang-format on

struct Ink {
    char key;
    uint32_t argb;
};

constexpr Ink inks[] = {
    {'.', 0x00000000}, {'k', 0xFF000000}, {'b', 0xFF0000AA}, {'w', 0xFFFFFFFF}, {'r', 0xFFFF5555}, {'o', 0xFFFFAA00},
    {'y', 0xFFFFFF55}, {'g', 0xFF55FF55}, {'c', 0xFF55FFFF}, {'u', 0xFF5555FF}, {'m', 0xFFFF55FF},
};

}  // namespace

uint32_t gx_icon_pixel(int size, int x, int y)
{
    const int scale = size / ICON_ART_SIZE;
    if (scale < 1 || x < 0 || y < 0 || x >= size || y >= size)
        return 0;
    const char key = art[y / scale][x / scale];
    for (const Ink& ink : inks)
        if (ink.key == key)
            return ink.argb;
    return 0;
}
