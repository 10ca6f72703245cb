// Decoders of the stored frame layouts into one byte per pixel.
#include <cstring>

#include "editor/encode.h"

int frame_width(const FrameRecord& record)
{
    return 4 * int(record.quad_width);
}

DecodeStatus decode_planar(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    size_t count = size_t(width) * size_t(height);
    size_t used = 0;
    for (size_t plane = 0; plane < 4; ++plane)
        for (size_t p = plane; p < count; p += 4) {
            if (used == data.size())
                return DECODE_SHORT;
            pixels[p] = data[used++];
        }
    return used == data.size() ? DECODE_OK : DECODE_EXCESS;
}

// Positions of one row in plane order, for the run-length decoder.
struct RowWalk {
    int width, plane, x;
    bool done() const { return plane >= 4; }
    int next()
    {
        int at = x;
        x += 4;
        while (plane < 4 && x >= width) {
            ++plane;
            x = plane;
        }
        return at;
    }
};

static RowWalk start_row(int width)
{
    RowWalk walk{width, 0, 0};
    while (walk.plane < 4 && walk.x >= width) {
        ++walk.plane;
        walk.x = walk.plane;
    }
    return walk;
}

DecodeStatus decode_planar_rle(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    size_t used = 0;
    bool excess = false;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + size_t(y) * size_t(width);
        RowWalk walk = start_row(width);
        while (!walk.done()) {
            if (used == data.size())
                return DECODE_SHORT;
            int count = data[used++];
            if (count <= 127) {
                for (int i = 0; i <= count; ++i) {
                    if (used == data.size())
                        return DECODE_SHORT;
                    uint8_t value = data[used++];
                    if (walk.done())
                        excess = true;      // the literal ran past the row: consumed, not drawn
                    else
                        row[walk.next()] = value;
                }
            } else {
                if (used == data.size())
                    return DECODE_SHORT;
                uint8_t value = data[used++];
                for (int i = 0; i < 257 - count; ++i) {
                    if (walk.done()) {
                        excess = true;
                        break;
                    }
                    row[walk.next()] = value;
                }
            }
        }
    }
    return excess || used != data.size() ? DECODE_EXCESS : DECODE_OK;
}

DecodeStatus decode_delta(std::span<const uint8_t> data, int width, int height, uint8_t* pixels)
{
    size_t used = 0;
    bool excess = false;
    for (int plane = 0; plane < 4; ++plane)
        for (int y = 0; y < height; ++y) {
            uint8_t* row = pixels + size_t(y) * size_t(width);
            int x = plane;
            for (;;) {
                if (used == data.size())
                    return DECODE_SHORT;
                int token = data[used++];
                if (token == 0)
                    break;
                if (token <= 127) {
                    if (data.size() - used < size_t(token))
                        return DECODE_SHORT;
                    for (int i = 0; i < token; ++i, x += 4) {
                        if (x < width)
                            row[x] = data[used];
                        else
                            excess = true;
                        ++used;
                    }
                } else {
                    x += 4 * (256 - token);
                    if (x > width + 3)
                        excess = true;
                }
            }
        }
    return excess || used != data.size() ? DECODE_EXCESS : DECODE_OK;
}

DecodeStatus decode_frame(const FrameRecord& record, std::span<const uint8_t> data, std::vector<uint8_t>& pixels)
{
    pixels.clear();
    if (record.method == METHOD_REFERENCE)
        return DECODE_OK;
    int width = frame_width(record);
    int height = record.height > 0 ? record.height : 0;
    switch (record.method) {
    case METHOD_PLANAR:
    case METHOD_MAPPED:
        pixels.assign(size_t(width) * size_t(height), 0);
        return decode_planar(data, width, height, pixels.data());
    case METHOD_PLANAR_RLE:
        pixels.assign(size_t(width) * size_t(height), 0);
        return decode_planar_rle(data, width, height, pixels.data());
    case METHOD_DELTA:
        pixels.assign(size_t(width) * size_t(height), 0);
        return decode_delta(data, width, height, pixels.data());
    default:
        return DECODE_UNKNOWN_METHOD;
    }
}

DecodeStatus decode_library_frame(const TileLibrary& lib, int index, std::vector<uint8_t>& pixels, FrameRecord& shown)
{
    pixels.clear();
    shown = FrameRecord{};
    int target = resolve_reference(lib, index);
    if (target < 0 || lib.frames[target].method == METHOD_REFERENCE)
        return DECODE_OK;
    shown = lib.frames[target];
    return decode_frame(shown, lib.frame_data[target], pixels);
}
