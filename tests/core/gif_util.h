// GIFs written by giflib's encoder for the core's tests: a screen, a global
// colour map and frames with their disposal, transparency, own colour maps
// and interlacing.
#pragma once
#include <gif_lib.h>

#include <string>
#include <vector>

#include "core_util.h"

struct FrameToWrite {
    int left, top, width, height;
    std::string pixels;  // one digit (index 0 to 9) a pixel, row after row (or values)
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    std::vector<GifColorType> colors;  // a colour map of its own; empty: the global one
    bool interlaced = false;
    Bytes values;  // the indexes themselves, when digits do not reach
};

inline int append_bytes(GifFileType* file, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(file->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

inline std::vector<GifColorType> grey_map(int count, int step = 20)
{
    std::vector<GifColorType> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(GifColorType{static_cast<GifByteType>(i * step), static_cast<GifByteType>(i * step),
                                      static_cast<GifByteType>(255 - i * step)});
    return colors;
}

// Rows in the order an interlaced frame stores them.
inline std::vector<int> stored_rows(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

// A GIF written by giflib's encoder: a screen, a global map (none when
// empty) and the frames.
inline Bytes make_gif(int width, int height, const std::vector<GifColorType>& global,
                      const std::vector<FrameToWrite>& frames)
{
    Bytes out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, append_bytes, &error);
    EGifSetGifVersion(file, true);
    std::vector<GifColorType> padded = global;
    padded.resize(16, GifColorType{0, 0, 0});
    ColorMapObject* map = global.empty() ? nullptr : GifMakeMapObject(16, padded.data());
    EGifPutScreenDesc(file, width, height, 8, 0, map);
    GifFreeMapObject(map);
    for (const FrameToWrite& frame : frames) {
        GraphicsControlBlock control{frame.disposal, false, 10, frame.transparent};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        std::vector<GifColorType> own = frame.colors;
        int size = 2;
        while (size < static_cast<int>(own.size()))
            size *= 2;
        own.resize(static_cast<size_t>(size), GifColorType{0, 0, 0});
        ColorMapObject* local = frame.colors.empty() ? nullptr : GifMakeMapObject(size, own.data());
        EGifPutImageDesc(file, frame.left, frame.top, frame.width, frame.height, frame.interlaced, local);
        GifFreeMapObject(local);
        for (int y : stored_rows(frame.height, frame.interlaced)) {
            std::vector<GifPixelType> line;
            for (int x = 0; x < frame.width; ++x) {
                const size_t at = static_cast<size_t>(y * frame.width + x);
                line.push_back(frame.values.empty() ? static_cast<GifPixelType>(frame.pixels[at] - '0')
                                                    : frame.values[at]);
            }
            EGifPutLine(file, line.data(), frame.width);
        }
    }
    EGifCloseFile(file, &error);
    return out;
}
