// The sixteen default colours, 8 bits a component, in palette order; the
// palette's first sixteen entries start as these shifted to 6 bits.
#include "gfx/builtin_data.h"

#include <array>

static constexpr std::array<RgbTriple, 16> builtin_default_colors = {{
    {255, 255, 255},  // 0 white
    {0, 0, 0},        // 1 black
    {255, 0, 0},      // 2 red
    {0, 255, 0},      // 3 green
    {0, 0, 255},      // 4 blue
    {0, 255, 255},    // 5 cyan
    {255, 255, 0},    // 6 yellow
    {255, 0, 255},    // 7 magenta
    {127, 127, 127},  // 8 grey
    {63, 63, 63},     // 9 dark grey
    {255, 127, 127},  // 10 light red
    {127, 255, 127},  // 11 light green
    {127, 127, 255},  // 12 light blue
    {127, 255, 255},  // 13 light cyan
    {255, 255, 127},  // 14 light yellow
    {255, 127, 255},  // 15 light magenta
}};

std::span<const RgbTriple, 16> gx_default_colors()
{
    return builtin_default_colors;
}
