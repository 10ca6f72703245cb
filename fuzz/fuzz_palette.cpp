// libFuzzer target: the palette file reader. Any bytes, read as any format,
// must be refused with a reason or give 1 to 256 colours that every format
// writes and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/palette_file.h"

static bool same(const std::vector<RgbTriple>& a, const std::vector<RgbTriple>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].red != b[k].red || a[k].green != b[k].green || a[k].blue != b[k].blue)
            return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const PaletteFormat formats[] = {PALETTE_GIMP, PALETTE_JASC, PALETTE_HEX, PALETTE_ACT, PALETTE_PNG};
    for (PaletteFormat named : formats) {
        std::vector<RgbTriple> colors;
        PaletteFault fault;
        if (!read_palette_file(bytes, named, colors, fault)) {
            if (fault.text.empty() || !colors.empty() || fault.line < 0)
                std::abort();
            continue;
        }
        if (colors.empty() || colors.size() > MAX_PALETTE_COLORS)
            std::abort();
        for (PaletteFormat format : formats) {
            std::vector<uint8_t> written;
            std::vector<RgbTriple> again;
            if (!write_palette_file(colors, format, "fuzz", written) ||
                !read_palette_file(written, format, again, fault) || !same(again, colors))
                std::abort();
        }
    }
    return 0;
}
