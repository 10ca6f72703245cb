// Draws Morvek's icon (the art lives with the window's icon, gfx/icon.cpp)
// scaled by a whole number. Usage: morvek_icon SIZE FILE.png (SIZE a multiple
// of 16). Run at build time for the sizes that are installed.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/icon.h"

namespace {

constexpr int ART_SIZE = ICON_ART_SIZE;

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
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t argb = gx_icon_pixel(size, x, y);
            unsigned char* pixel = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            pixel[0] = static_cast<unsigned char>(argb >> 16);
            pixel[1] = static_cast<unsigned char>(argb >> 8);
            pixel[2] = static_cast<unsigned char>(argb);
            pixel[3] = static_cast<unsigned char>(argb >> 24);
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
