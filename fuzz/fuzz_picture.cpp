// libFuzzer target: the picture importer (PNG through libpng, PCX by our own
// decoder). Any bytes must be refused or decoded; a decoded picture's windows
// must encode and decode back to the same pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/encode.h"
#include "core/picture.h"

static Picture picture;  // kept between inputs

static void round_trip(const std::vector<uint8_t>& window, int width, int height)
{
    EncodedFrame frame{};
    std::vector<uint8_t> decoded(window.size());
    encode_planar_rle(window, width, height, frame);
    DecodeStatus status = frame.record.method == METHOD_PLANAR_RLE
                              ? decode_planar_rle(frame.data, width, height, decoded.data())
                              : decode_planar(frame.data, width, height, decoded.data());
    if (status != DECODE_OK || decoded != window)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CoreResult result = load_picture_bytes(std::span<const uint8_t>(data, size), picture);
    if (!result.ok())
        return 0;
    if (picture.truecolor) {
        // both ways of indexing; mapping onto a few colours always succeeds
        Picture own = picture;
        index_own_colors(own);
        const RgbTriple few[3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
        if (!index_onto_colors(picture, few, 250).ok())
            std::abort();
    }
    if (picture.width < 1 || picture.height < 1 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        std::abort();
    int width = std::min(picture.width & ~3, 320);
    int height = std::min<int>(picture.height, 200);
    std::vector<uint8_t> window;
    read_picture_window(picture, 0, 0, width, height, 16, window);
    if (window.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        std::abort();
    if (width > 0)
        round_trip(window, width, height);
    // a window reaching past the picture reads 0 there, never outside
    read_picture_window(picture, picture.width - 2, picture.height - 1, 8, 3, 0, window);
    if (window.size() != 24 || window[23] != 0)
        std::abort();
    return 0;
}
