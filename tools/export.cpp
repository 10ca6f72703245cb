// `tlbtool export`: frames of the library as indexed PNG pictures, composed as
// the in-place preview draws them, written through a temporary file.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/encode.h"
#include "editor/libfile.h"
#include "tools/tlbtool.h"

// [SECTION] Composing a frame

std::array<RgbTriple, 256> export_palette()
{
    std::array<RgbTriple, 256> palette{};
    int start = library.info.palette_start;
    for (int k = 0; k < library.info.color_count && start + k < 256; k++)
        palette[start + k] = library.library_colors[k];
    return palette;
}

static IndexedImage image_of(std::vector<uint8_t>& pixels, const FrameRecord& shown)
{
    IndexedImage image{frame_width(shown), shown.height, std::move(pixels)};
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        image = IndexedImage{1, 1, std::vector<uint8_t>(1, 0)};
    return image;
}

// Draws frame over canvas with the frame's top-left at (left, top), clipped;
// methods above METHOD_MAPPED skip pixels of value 0, as the preview's
// transparent copy does.
static void draw_over(IndexedImage& canvas, const IndexedImage& frame, int left, int top, bool transparent)
{
    for (int row = 0; row < frame.height; row++) {
        int y = top + row;
        if (y < 0 || y >= canvas.height)
            continue;
        for (int column = 0; column < frame.width; column++) {
            int x = left + column;
            if (x < 0 || x >= canvas.width)
                continue;
            uint8_t pixel = frame.pixels[static_cast<size_t>(row) * frame.width + column];
            if (transparent && pixel == 0)
                continue;
            canvas.pixels[static_cast<size_t>(y) * canvas.width + x] = pixel;
        }
    }
}

IndexedImage export_image(int index, bool raw)
{
    std::vector<uint8_t> pixels;
    FrameRecord shown{};
    decode_library_frame(library, index, pixels, shown);
    IndexedImage frame = image_of(pixels, shown);
    if (raw || index == 0 || frame_settings.independent_frames)
        return frame;

    FrameRecord base{};
    std::vector<uint8_t> base_pixels;
    decode_library_frame(library, 0, base_pixels, base);
    IndexedImage canvas = image_of(base_pixels, base);
    bool has_pixels = shown.height > 0 && shown.quad_width > 0;
    if (has_pixels)
        draw_over(canvas, frame, base.x_disp - shown.x_disp, base.y_disp - shown.y_disp, shown.method > METHOD_MAPPED);
    return canvas;
}

// [SECTION] Writing the PNG

struct PngWriter {
    png_structp png;  // libpng write structure
    png_infop info;   // its info structure
    FILE* file;       // the temporary file
};

// Everything libpng does for one picture, behind its error trap. Locals that
// live across the setjmp are not changed after it.
static bool write_png_rows(PngWriter& writer, const IndexedImage& image, const std::array<RgbTriple, 256>& palette,
                           bool transparent_zero)
{
    if (setjmp(png_jmpbuf(writer.png)))
        return false;
    png_init_io(writer.png, writer.file);
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int i = 0; i < 256; i++)
        colours[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
    png_set_PLTE(writer.png, writer.info, colours, 256);
    png_byte alpha[1] = {0};
    if (transparent_zero)
        png_set_tRNS(writer.png, writer.info, alpha, 1, nullptr);
    png_write_info(writer.png, writer.info);
    for (int row = 0; row < image.height; row++)
        png_write_row(writer.png, image.pixels.data() + static_cast<size_t>(row) * image.width);
    png_write_end(writer.png, writer.info);
    return true;
}

bool write_indexed_png(const std::string& path, const IndexedImage& image, const std::array<RgbTriple, 256>& palette,
                       bool transparent_zero, std::string& reason)
{
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        reason = "no picture to write";
        return false;
    }
    HeldSignals held;
    std::string temporary = path + ".XXXXXX";
    int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        reason = std::string("cannot create: ") + std::strerror(errno);
        return false;
    }
    PngWriter writer{nullptr, nullptr, ::fdopen(descriptor, "wb")};
    if (!writer.file) {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        reason = "cannot create";
        return false;
    }
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (writer.png)
        writer.info = png_create_info_struct(writer.png);
    bool written = writer.png && writer.info && write_png_rows(writer, image, palette, transparent_zero);
    png_destroy_write_struct(&writer.png, &writer.info);
    if (std::fflush(writer.file) != 0)
        written = false;
    // mkstemp makes the file private; a picture is for everyone the umask allows.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    if (std::fclose(writer.file) != 0)
        written = false;
    if (!written) {
        ::unlink(temporary.c_str());
        reason = "write failed";
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = std::string("cannot replace: ") + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
