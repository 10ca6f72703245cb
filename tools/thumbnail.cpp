// `tlbtool thumbnail`: frame 1 as a small picture for file managers, enlarged
// or reduced by a whole number so that no pixel is smeared.
#include <algorithm>

#include "core/encode.h"
#include "tools/tlbtool.h"

// Scales the first frame of a library to fit a square of a given size. thumbnail_image decodes and
// checks the frame, then fit_thumbnail asks thumbnail_factor for one signed number: above 1 it is
// the enlargement, below 0 the block size of a reduction, and 1 means a plain copy. Pixels are
// colour indexes, so both ways copy existing pixels and never mix them.
int thumbnail_factor(int width, int height, int size)
{
    // The longer side decides, so the other fits as well. For size 128, a side of 32 gives 4, and
    // a side of 300 gives -((300 + 127) / 128) = -3, which makes it 100.
    const int side = std::max(width, height);
    if (side <= size)
        return size / std::max(side, 1);
    // the smallest whole reduction that fits: ceil(side / size)
    return -((side + size - 1) / size);
}

static IndexedImage enlarged(const IndexedImage& image, int factor)
{
    IndexedImage large{image.width * factor, image.height * factor, {}};
    large.pixels.resize(static_cast<size_t>(large.width) * static_cast<size_t>(large.height));
    for (int y = 0; y < large.height; ++y)
        for (int x = 0; x < large.width; ++x)
            large.pixels[static_cast<size_t>(y) * large.width + x] =
                image.pixels[static_cast<size_t>(y / factor) * image.width + x / factor];
    return large;
}

static IndexedImage reduced(const IndexedImage& image, int block)
{
    IndexedImage small{(image.width + block - 1) / block, (image.height + block - 1) / block, {}};
    small.pixels.resize(static_cast<size_t>(small.width) * static_cast<size_t>(small.height));
    for (int y = 0; y < small.height; ++y) {
        // Takes the pixel at the middle of each block, held inside the picture because the last
        // block may be cut short: a height of 10 in blocks of 4 gives 3 rows, read from 2, 6 and
        // 9.
        const int from_y = std::min(y * block + block / 2, image.height - 1);
        for (int x = 0; x < small.width; ++x) {
            const int from_x = std::min(x * block + block / 2, image.width - 1);
            small.pixels[static_cast<size_t>(y) * small.width + x] =
                image.pixels[static_cast<size_t>(from_y) * image.width + from_x];
        }
    }
    return small;
}

IndexedImage fit_thumbnail(const IndexedImage& image, int size)
{
    const int factor = thumbnail_factor(image.width, image.height, size);
    if (factor == 1)
        return image;
    return factor > 1 ? enlarged(image, factor) : reduced(image, -factor);
}

bool thumbnail_image(const TileLibrary& library, int size, IndexedImage& image, ToolFailure& failure)
{
    if (library.frame_count < 1) {
        failure = tool_failure(PROBLEM_NO_FRAMES_TO_SHOW, "");
        return false;
    }
    std::vector<uint8_t> pixels;
    FrameRecord shown{};
    decode_library_frame(library, 0, pixels, shown);
    const int width = frame_width(shown);
    // The scaling loops index the pixels by width and height without checking, so the decoded
    // count must match the size exactly. On failure the caller's image is left as it was.
    if (width < 1 || shown.height < 1 ||
        pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(shown.height)) {
        failure = tool_failure(PROBLEM_FIRST_FRAME_EMPTY, "");
        return false;
    }
    image = fit_thumbnail(IndexedImage{width, shown.height, std::move(pixels)}, size);
    return true;
}
