// libFuzzer target: the picture importer (PNG through libpng, PCX by our own
// decoder, GIF through giflib frame by frame). Any bytes must be refused or
// decoded; a decoded picture's windows must encode and decode back to the
// same pixels, and an animation's frames read in turn must be the frames read
// one at a time.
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

static bool same_frame(const Picture& a, const Picture& b)
{
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels && a.clear == b.clear &&
           a.rgba == b.rgba && a.truecolor == b.truecolor;
}

static void check_frame(const Picture& frame, bool shared_colors)
{
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    if (frame.width < 1 || frame.height < 1 || (!frame.clear.empty() && frame.clear.size() != count))
        std::abort();
    if (frame.truecolor ? frame.rgba.size() != 4 * count : frame.pixels.size() != count)
        std::abort();
    // with the colours of every frame, no frame is left truecolour
    if (shared_colors && frame.truecolor)
        std::abort();
}

// The first frames in turn, with and without the colours of all of them.
static void read_frames(std::span<const uint8_t> bytes)
{
    for (bool shared : {false, true}) {
        PictureFrames frames;
        if (!open_picture_frames(bytes, shared, frames).ok())
            return;
        for (int k = 1; k <= frames.count && k <= 4; ++k) {
            Picture frame{};
            if (!next_picture_frame(frames, frame).ok())
                break;
            check_frame(frame, frames.shared_colors);
            Picture alone{};
            if (!shared && (!load_picture_bytes(bytes, alone, k).ok() || !same_frame(alone, frame)))
                std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    read_frames(bytes);
    CoreResult result = load_picture_bytes(bytes, picture);
    if (!result.ok())
        return 0;
    if (!picture.clear.empty()) {
        FrameSettings settings{};
        Picture taken{};
        Picture copy = picture;
        if (!take_picture(taken, settings, copy, PICTURE_FOR_ADD, PictureColors{{}, 16}).ok() ||
            settings.picture_mask != "*.gif" || !taken.clear.empty())
            std::abort();
        picture = std::move(taken);
    }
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
