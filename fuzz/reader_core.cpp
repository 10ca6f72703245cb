// The core's side of the reader's fuzz target: Reuse's verdict on the bytes
// and the core's decoder on every frame, against the game reader's.
#include <cstdint>
#include <vector>

#include "core/encode.h"
#include "core/libfile.h"
#include "core/library.h"
#include "fuzz/fuzz_reader.h"

extern "C" int core_agrees(const unsigned char* data, size_t size, const tlb_library* lib, int opened, long max_pixels)
{
    static TileLibrary core;  // large: kept between runs, not on the stack
    const std::vector<uint8_t> bytes(data, data + size);
    if (parse_library(bytes, "fuzz.tlb", core).ok() != (opened != 0))
        return 0;
    if (!opened)
        return 1;
    for (int index = 0; index < core.frame_count; ++index) {
        std::vector<uint8_t> pixels;
        FrameRecord shown{};
        tlb_frame frame{};
        if (tlb_frame_info(lib, index, &frame) != 0)
            return 0;
        if (static_cast<long>(frame.width) * frame.height > max_pixels)
            continue;
        decode_library_frame(core, index, pixels, shown);
        if (pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
            return 0;
        if (pixels.empty())
            continue;
        std::vector<uint8_t> decoded(pixels.size(), 0xEE);
        if (tlb_decode(lib, index, decoded.data(), frame.width) != 0 || decoded != pixels)
            return 0;
    }
    return 1;
}
