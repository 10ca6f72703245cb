// libFuzzer target: the picture importer (PNG through libpng, PCX by our own
// decoder, GIF through giflib frame by frame). Any bytes must be refused or
// decoded; a decoded picture's windows must encode and decode back to the
// same pixels, an animation's frames read in turn must be the frames read
// one at a time, and a frame read as it is cut must be taken and read in
// its windows as the same frame decoded whole is.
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

// Frame (from 1) of bytes taken for use both ways, decoded whole and read as
// it is cut: refused alike, or the same indexes and losses in its windows.
static void cut_as_whole(std::span<const uint8_t> bytes, int frame, PictureUse use, const PictureColors& onto)
{
    Picture whole{}, cut{};
    PictureFrames frames;
    if (!load_picture_bytes(bytes, whole, frame).ok() || !open_picture_frames(bytes, false, frames).ok() ||
        !seek_picture_frame(frames, frame).ok() || !next_frame_to_cut(frames, cut, frame).ok())
        return;
    cut.keep = PictureRegion{1, 1, 8, 4};
    FrameSettings settings{};
    Picture whole_taken{}, cut_taken{};
    const CoreResult by_whole = take_picture(whole_taken, settings, whole, use, onto);
    const CoreResult by_cut = take_picture(cut_taken, settings, cut, use, onto);
    // the rows a window holds are decoded only when it is read: a picture damaged past them is taken
    if (by_whole.ok() != by_cut.ok() && !(by_cut.ok() && use == PICTURE_FOR_ADD))
        std::abort();
    if (!by_whole.ok() || !by_cut.ok())
        return;
    if (whole_taken.color_count != cut_taken.color_count || whole_taken.blank != cut_taken.blank ||
        whole_taken.colors != cut_taken.colors || whole_taken.read_by_colors != cut_taken.read_by_colors)
        std::abort();
    const PictureRegion windows[] = {{1, 1, 8, 4}, {0, 0, 4, 2}, {0, 0, whole_taken.width, whole_taken.height}};
    for (const PictureRegion& window : windows) {
        if (!read_picture_region(cut_taken, window).ok())
            std::abort();
        std::vector<uint8_t> a, b;
        read_picture_window(whole_taken, window.x, window.y, window.width, window.height, 0, a);
        read_picture_window(cut_taken, window.x, window.y, window.width, window.height, 0, b);
        if (a != b)
            std::abort();
        for (int y = window.y; y < window.bottom(); ++y)
            for (int x = window.x; x < window.right(); ++x)
                if (picture_change_at(whole_taken, x, y) != picture_change_at(cut_taken, x, y))
                    std::abort();
    }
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
    static const RgbTriple library[4] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 255}, {200, 40, 40}};
    for (int frame = 1; frame <= 3; ++frame) {
        cut_as_whole(bytes, frame, PICTURE_FOR_NEW, {});
        cut_as_whole(bytes, frame, PICTURE_FOR_ADD, PictureColors{library, 252});
    }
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
