// Draws Morvek's icon: a tile of the editor's blue with a white fish, the
// emblem's animal, over a strip of cycling colours, as 16 x 16 pixel art
// scaled by a whole number. Usage: morvek_icon SIZE FILE.png (SIZE a multiple
// of 16). Run at build time for the sizes that are installed.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int ART_SIZE = 16;

// clang-format off
constexpr const char* art[ART_SIZE] = {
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
    unsigned char red, green, blue, alpha;
};

constexpr Ink inks[] = {
    {'.', 0, 0, 0, 0},        {'k', 0, 0, 0, 255},     {'b', 0, 0, 170, 255},    {'w', 255, 255, 255, 255},
    {'r', 255, 85, 85, 255},  {'o', 255, 170, 0, 255}, {'y', 255, 255, 85, 255}, {'g', 85, 255, 85, 255},
    {'c', 85, 255, 255, 255}, {'u', 85, 85, 255, 255}, {'m', 255, 85, 255, 255},
};

const Ink& ink_of(char key)
{
    for (const Ink& ink : inks)
        if (ink.key == key)
            return ink;
    return inks[0];
}

// libpng's errors come back through setjmp; nothing here lives across it.
bool write_png(FILE* file, png_structp png, png_infop info, const std::vector<unsigned char>& pixels, int size)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
        png_write_row(png, &pixels[static_cast<size_t>(y) * size * 4]);
    png_write_end(png, info);
    return true;
}

bool write_icon(const char* path, int size)
{
    const int scale = size / ART_SIZE;
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Ink& ink = ink_of(art[y / scale][x / scale]);
            unsigned char* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            pixel[0] = ink.red;
            pixel[1] = ink.green;
            pixel[2] = ink.blue;
            pixel[3] = ink.alpha;
        }
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = info && write_png(file, png, info, pixels, size);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < ART_SIZE || size % ART_SIZE != 0) {
        std::fprintf(stderr, "usage: morvek_icon SIZE FILE.png (SIZE a multiple of %d)\n", ART_SIZE);
        return 2;
    }
    if (!write_icon(argv[2], size)) {
        std::fprintf(stderr, "morvek_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
