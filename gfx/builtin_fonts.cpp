// The three built-in fonts by registration number: 0 the 8x8, 1 the 8x16 and
// 2 the 6x6 system font, each as its stored BitmapFont bytes.
#include "gfx/builtin_data.h"
#include "gfx/builtin_font_build.h"

std::span<const uint8_t> gx_builtin_font(int index)
{
    switch (index) {
    case 0: return builtin_font_8x8();
    case 1: return builtin_font_8x16();
    case 2: return builtin_font_6x6();
    default: return {};
    }
}
