// Helpers shared by the data core's tests: frames, pictures and files made in the test.
#pragma once
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/encode.h"
#include "core/flows.h"
#include "core/library.h"
#include "core/picture.h"

using Bytes = std::vector<uint8_t>;

// A scratch directory removed with its files when the test ends.
struct ScratchDir {
    // Set once by the constructor; file() and the destructor both rely on it naming the directory
    // that was made.
    std::string path;
    ScratchDir()
    {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a string literal. The result is copied into path before the array goes out of
        // scope.
        char name[] = "/tmp/morvek-core-XXXXXX";
        path = mkdtemp(name);
    }
    ~ScratchDir()
    {
        // The overload with an error code reports a failed removal there and does not throw, which
        // matters because an exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // Only joins the names; nothing is created on disk.
    std::string file(const std::string& name) const
    {
        return path + "/" + name;
    }
};

// [SECTION] What a stored frame shows

// True when no 0 of a trimmed frame lies over a base pixel (window, the base
// under it) that is not 0: a delta frame of it shows it over the base.
inline bool delta_keeps(const CutFrame& trimmed, const Bytes& window)
{
    for (size_t i = 0; i < trimmed.pixels.size(); ++i)
        if (trimmed.pixels[i] == 0 && window[i] != 0)
            return false;
    return true;
}

// True when every pixel of whole that is not 0 lies inside trimmed (cut
// from it): the trimmed frame drawn alone shows whole.
inline bool trimmed_alone_keeps(const CutFrame& whole, const CutFrame& trimmed)
{
    const int left = whole.disp_x - trimmed.disp_x, top = whole.disp_y - trimmed.disp_y;
    for (int r = 0; r < whole.height; ++r)
        for (int c = 0; c < whole.width; ++c)
            if (whole.pixels[static_cast<size_t>(r * whole.width + c)] != 0 &&
                (r < top || r >= top + trimmed.height || c < left || c >= left + trimmed.width))
                return false;
    return true;
}

// What slot index of lib shows as the format draws it, in the box of a
// frame whose hot spot is (disp_x, disp_y): a delta frame (or a reference to
// one) over frame 1, any other alone, 0 transparent, nothing drawn 0.
inline Bytes shown_in_box(const TileLibrary& lib, int index, int width, int height, int disp_x, int disp_y)
{
    Bytes box(static_cast<size_t>(width * height), 0);
    auto draw = [&](int slot) {
        Bytes pixels;
        FrameRecord shown{};
        decode_library_frame(lib, slot, pixels, shown);
        const int w = frame_width(shown), left = disp_x - shown.x_disp, top = disp_y - shown.y_disp;
        for (int r = 0; r < shown.height; ++r)
            for (int c = 0; c < w; ++c) {
                const int x = left + c, y = top + r;
                const uint8_t pixel = pixels[static_cast<size_t>(r * w + c)];
                if (x >= 0 && y >= 0 && x < width && y < height && pixel != 0)
                    box[static_cast<size_t>(y * width + x)] = pixel;
            }
        return shown.method;
    };
    Bytes probe;
    FrameRecord record{};
    decode_library_frame(lib, index, probe, record);
    if (record.method == METHOD_DELTA)
        draw(0);
    draw(index);
    return box;
}

// Each test works on a workspace of its own, in the editor's start-up state.
class CoreTest : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so the directory exists before the
    // test body starts and goes away with the object.
    ScratchDir scratch;
    Workspace work;
};

// Creates the file or empties an existing one first, so afterwards it holds just these bytes.
inline void write_file(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A file that cannot be opened and an empty file both give an empty result; a test that must tell
// them apart has to check for existence itself.
inline Bytes read_file(const std::string& path)
{
    Bytes bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    // Has to be an int: in a uint8_t the end marker EOF could not be told from a data byte of
    // 0xFF.
    int c;
    while ((c = std::fgetc(file)) != EOF)
        bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(file);
    return bytes;
}

// A copy of good with some damage: cut short, bytes set or flipped, a byte put in.
inline Bytes mutated(std::mt19937& random, const Bytes& good)
{
    Bytes bytes = good;
    std::uniform_int_distribution<int> kind(0, 3);
    // good must not be empty, or size() - 1 would wrap round to a huge upper bound.
    std::uniform_int_distribution<size_t> at(0, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    switch (kind(random)) {
    // The cut position is at most the last index, so at least one byte goes; position 0 leaves
    // nothing.
    case 0: bytes.erase(bytes.begin() + std::ptrdiff_t(at(random)), bytes.end()); break;
    case 1:
        // Positions may repeat and a new value may equal the old one, so the result can be the
        // same as good.
        for (int i = 0; i < 3; ++i)
            bytes[at(random)] = static_cast<uint8_t>(value(random));
        break;
    // Flips a single bit, so this kind of damage changes the data every time without changing its
    // length.
    case 2: bytes[at(random)] ^= static_cast<uint8_t>(1 << (value(random) % 8)); break;
    // Inserts before an existing byte, which moves that byte and the ones behind it up by one.
    default: bytes.insert(bytes.begin() + std::ptrdiff_t(at(random)), static_cast<uint8_t>(value(random))); break;
    }
    return bytes;
}

// Pixel row whose plane order is the given sequence (width = its length).
inline Bytes row_from_plane_order(const Bytes& planes)
{
    int width = static_cast<int>(planes.size());
    Bytes row(planes.size());
    // k walks the plane order while x jumps by four, so each pixel is filled once. For width 8 the
    // sequence p0..p7 lands as p0 p2 p4 p6 p1 p3 p5 p7: plane 0 fills columns 0 and 4, plane 1
    // columns 1 and 5.
    int k = 0;
    for (int plane = 0; plane < 4; ++plane)
        for (int x = plane; x < width; x += 4)
            row[x] = planes[k++];
    return row;
}

// Values run from 0 to colors - 1, so 1 gives a frame of zeros and 256 the full byte range.
inline Bytes random_pixels(std::mt19937& random, size_t count, int colors)
{
    Bytes pixels(count);
    std::uniform_int_distribution<int> value(0, colors - 1);
    for (auto& p : pixels)
        p = static_cast<uint8_t>(value(random));
    return pixels;
}

// A libpng write structure that appends what it writes to out.
inline png_structp png_writer_into(Bytes& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The address of out is kept as the I/O pointer and used on every write, so out must stay in
    // place until writing ends. The lambda captures nothing, which lets it convert to the plain
    // function pointer libpng takes.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            auto* target = static_cast<Bytes*>(png_get_io_ptr(p));
            target->insert(target->end(), data, data + length);
        },
        nullptr);
    // The caller owns the structure and has to destroy it.
    return png;
}

// An indexed PNG of any palette bit depth, written with libpng.
inline Bytes make_png(int width, int height, int bit_depth, bool interlaced, const Bytes& pixels, int palette_length,
                      int color_type = PNG_COLOR_TYPE_PALETTE)
{
    Bytes out;
    png_structp png = png_writer_into(out);
    png_infop info = png_create_info_struct(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bit_depth, color_type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Holds at least one entry even when the length is 0, so data() points at real storage.
    std::vector<png_color> palette(static_cast<size_t>(palette_length > 0 ? palette_length : 1));
    // The third component wraps at 256: entry 37 is (37, 218, 3), as 37 * 7 = 259.
    for (int i = 0; i < palette_length; ++i)
        palette[i] = png_color{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), palette_length);
    png_write_info(png, info);
    // Makes libpng pack the pixels itself, so the rows below can hold one byte a pixel even at
    // depths 1, 2 and 4.
    if (bit_depth < 8 && color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_packing(png);
    int channels = color_type == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    Bytes expanded(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels));
    // Repeats each value over the channels of its pixel: in RGB a pixel 5 becomes 5, 5, 5. pixels
    // must hold width * height values.
    for (size_t i = 0; i < expanded.size(); ++i)
        expanded[i] = pixels[i / static_cast<size_t>(channels)];
    for (int y = 0; y < height; ++y)
        rows[y] = expanded.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * static_cast<size_t>(channels);
    // Runs the interlace passes itself, which is why it needs pointers to all the rows at once.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A truecolour or grey PNG from samples: channels a pixel by colour type
// (grey 1, grey+alpha 2, RGB 3, RGBA 4), each sample bit_depth bits (16-bit
// samples as two bytes, high first), rows packed for depths below 8. trns,
// when given, is the tRNS colour (grey: one sample; RGB: three).
inline Bytes make_truecolor_png(int width, int height, int color_type, int bit_depth,
                                const std::vector<uint16_t>& samples, const std::vector<uint16_t>& trns = {})
{
    Bytes out;
    png_structp png = png_writer_into(out);
    png_infop info = png_create_info_struct(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bit_depth, color_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The transparent colour has to be set before png_write_info, which writes the chunks that
    // come ahead of the image data.
    if (!trns.empty()) {
        png_color_16 color{};
        if (color_type == PNG_COLOR_TYPE_GRAY)
            color.gray = trns[0];
        else
            color = png_color_16{0, trns[0], trns[1], trns[2], 0};
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    png_write_info(png, info);
    const int channels = color_type == PNG_COLOR_TYPE_GRAY         ? 1
                         : color_type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : color_type == PNG_COLOR_TYPE_RGB        ? 3
                                                                   : 4;
    // Rounds up to whole bytes: 3 grey pixels of 2 bits are 6 bits, (6 + 7) / 8 = 1 byte.
    const size_t row_bytes = (static_cast<size_t>(width) * static_cast<size_t>(channels * bit_depth) + 7) / 8;
    Bytes row(row_bytes);
    for (int y = 0; y < height; ++y) {
        // The buffer is reused for each row and the packed branch only ORs bits in, so bits of the
        // row before would remain without this.
        std::fill(row.begin(), row.end(), 0);
        for (int i = 0; i < width * channels; ++i) {
            const uint16_t sample =
                samples[static_cast<size_t>(y) * static_cast<size_t>(width * channels) + static_cast<size_t>(i)];
            if (bit_depth == 16) {
                row[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(sample >> 8);
                row[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(sample & 0xFF);
            } else if (bit_depth == 8) {
                row[static_cast<size_t>(i)] = static_cast<uint8_t>(sample);
            } else {
                // The leftmost sample goes into the highest bits. At depth 2, sample 1 starts at
                // bit 2 and is shifted by 8 - 2 - 2 = 4, so a value of 3 adds 0x30. A sample wider
                // than the depth would spill into its neighbours.
                const int bit = i * bit_depth;
                row[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(sample << (8 - bit_depth - bit % 8));
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// PCX run-length coding of one row (runs of up to 63, values >= 192 as runs of 1).
inline void pcx_encode_row(const uint8_t* row, int length, Bytes& out)
{
    int x = 0;
    while (x < length) {
        int run = 1;
        // The count has only the six bits below 0xC0, hence the limit: 70 bytes of 5 become 0xFF 5
        // and then 0xC7 5.
        while (x + run < length && run < 63 && row[x + run] == row[x])
            ++run;
        // A lone byte of 192 or more would read as a count, so it is written as 0xC1 and the
        // value.
        if (run > 1 || row[x] >= 192) {
            out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(row[x]);
        } else {
            out.push_back(row[x]);
        }
        x += run;
    }
}

// A PCX file: 8 bits, planes, BytesPerLine, Xmin/Ymin, palette i -> (i, i/2, 255-i).
inline Bytes make_pcx(int width, int height, const Bytes& pixels, int xmin = 0, int ymin = 0, int planes = 1,
                      int bytes_per_line = -1, bool with_palette = true)
{
    // Rounds an odd width up to even: 5 becomes 6, and the sixth byte is padding.
    if (bytes_per_line < 0)
        bytes_per_line = width + (width & 1);
    Bytes out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    // Low byte first: 320 is stored as 0x40, 0x01.
    auto put16 = [&](int at, int value) {
        out[at] = static_cast<uint8_t>(value & 0xFF);
        out[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    put16(4, xmin);
    put16(6, ymin);
    // The maximum is the last column and not the width: xmin 10 and width 5 give 14.
    put16(8, xmin + width - 1);
    put16(10, ymin + height - 1);
    // planes goes into the header only; the body below has one coded row per line whatever its
    // value.
    out[65] = static_cast<uint8_t>(planes);
    put16(66, bytes_per_line);
    Bytes row(static_cast<size_t>(bytes_per_line));
    for (int y = 0; y < height; ++y) {
        // A bytes_per_line below the width drops the pixels on the right, a larger one adds zeros.
        for (int x = 0; x < bytes_per_line; ++x)
            row[x] =
                x < width ? pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] : 0;
        pcx_encode_row(row.data(), bytes_per_line, out);
    }
    if (with_palette) {
        // The marker byte sits just before the 768 colour bytes, so the palette block is the last
        // 769 bytes.
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            out.push_back(static_cast<uint8_t>(i));
            out.push_back(static_cast<uint8_t>(i / 2));
            out.push_back(static_cast<uint8_t>(255 - i));
        }
    }
    return out;
}
