// `tlbtool export`: frames of the library as indexed PNG pictures, composed as
// the in-place preview draws them, written as Save writes a library.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "core/encode.h"
#include "core/file_io.h"
#include "core/playback.h"
#include "tools/tlbtool.h"

// [SECTION] Composing a frame

std::array<RgbTriple, 256> export_palette(const TileLibrary& library)
{
    // Entries the library does not fill stay black. With palette_start 250 and 10 colours, k runs
    // 0 to 5 and fills 250 to 255; the other four colours are dropped.
    std::array<RgbTriple, 256> palette{};
    int start = library.info.palette_start;
    for (int k = 0; k < library.info.color_count && start + k < 256; k++)
        palette[start + k] = library.library_colors[k];
    return palette;
}

// Takes the caller's pixels by move, so the vector must not be read afterwards. The result has at
// least one pixel and as many as width times height; an empty or mismatched decode becomes a
// single pixel of index 0, which lets callers index without checking.
static IndexedImage image_of(std::vector<uint8_t>& pixels, const FrameRecord& shown)
{
    IndexedImage image{frame_width(shown), shown.height, std::move(pixels)};
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        image = IndexedImage{1, 1, std::vector<uint8_t>(1, 0)};
    return image;
}

// Clips the frame to the canvas pixel by pixel: with left at -3, columns 0 to 2 are skipped and
// column 3 lands at x 0. Both images must hold width times height pixels. When transparent is set,
// index 0 leaves the canvas pixel as it was.
void draw_frame_over(IndexedImage& canvas, const IndexedImage& frame, int left, int top, bool transparent)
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

// A raw frame, frame 0 and an independent frame come back at their own size. Any other frame is
// drawn over frame 0, and the result keeps frame 0's size, so parts reaching past it are cut off.
IndexedImage export_image(const TileLibrary& library, const FrameSettings& settings, int index, bool raw)
{
    std::vector<uint8_t> pixels;
    FrameRecord shown{};
    decode_library_frame(library, index, pixels, shown);
    IndexedImage frame = image_of(pixels, shown);
    if (raw || index == 0 || settings.independent_frames)
        return frame;

    FrameRecord base{};
    std::vector<uint8_t> base_pixels;
    decode_library_frame(library, 0, base_pixels, base);
    IndexedImage canvas = image_of(base_pixels, base);
    // image_of has already turned a frame without pixels into a 1x1 picture of index 0. Without
    // this test an opaque method would stamp that pixel onto the base.
    bool has_pixels = shown.height > 0 && shown.quad_width > 0;
    if (has_pixels)
        draw_frame_over(canvas, frame, base.x_disp - shown.x_disp, base.y_disp - shown.y_disp,
                        draws_transparent(shown.method));
    return canvas;
}

// The hot spot belongs to whichever picture export_image returns: frame 0's when the frame is
// drawn over it, otherwise the frame's own.
HotSpot export_hot_spot(const TileLibrary& library, const FrameSettings& settings, int index, bool raw)
{
    std::vector<uint8_t> pixels;
    FrameRecord shown{};
    // This must stay the same condition as in export_image, or the hot spot would describe a
    // different picture.
    const bool over_base = !(raw || index == 0 || settings.independent_frames);
    decode_library_frame(library, over_base ? 0 : index, pixels, shown);
    return HotSpot{shown.x_disp, shown.y_disp};
}

SourceBox export_source_box(const TileLibrary& library, const FrameSettings& settings, int index, bool raw)
{
    std::vector<uint8_t> pixels;
    FrameRecord shown{};
    decode_library_frame(library, index, pixels, shown);
    const IndexedImage frame = image_of(pixels, shown);
    const bool in_place = !(index == 0 || settings.independent_frames);
    // Here the box is the exported picture itself, so its offset is 0, 0. The rest of the method
    // handles a raw frame that is normally shown over the base.
    if (!raw || !in_place) {
        const IndexedImage image = raw ? frame : export_image(library, settings, index, raw);
        return SourceBox{image.width, image.height, 0, 0, export_hot_spot(library, settings, index, raw)};
    }
    // the frame alone in the box it shares with the base when shown in place
    FrameRecord base{};
    std::vector<uint8_t> base_pixels;
    decode_library_frame(library, 0, base_pixels, base);
    const IndexedImage base_image = image_of(base_pixels, base);
    const bool has_pixels = shown.height > 0 && shown.quad_width > 0;
    const int x = has_pixels ? base.x_disp - shown.x_disp : 0, y = has_pixels ? base.y_disp - shown.y_disp : 0;
    // The box is the union of both pictures, moved so its corner is 0, 0. A base 40 wide with
    // x_disp 20 and a frame 30 wide with x_disp 25 give x -5, left -5 and right 40: the box is 45
    // wide, the frame starts at 0 and the hot spot is at 25.
    const int left = std::min(0, x), top = std::min(0, y);
    const int right = std::max(base_image.width, x + frame.width),
              bottom = std::max(base_image.height, y + frame.height);
    return SourceBox{right - left, bottom - top, x - left, y - top, HotSpot{base.x_disp - left, base.y_disp - top}};
}

// [SECTION] Writing the PNG

static void append_png_bytes(png_structp png, png_bytep data, size_t length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

// The bytes go to memory, so there is nothing to flush. A null callback would make libpng use its
// default, which treats the io pointer as a FILE.
static void flush_nothing(png_structp) {}

// Everything libpng does for one picture, behind its error trap. Locals that
// live across the setjmp are not changed after it.
static bool write_png_rows(png_structp png, png_infop info, const IndexedImage& image,
                           const std::array<RgbTriple, 256>& palette, bool transparent_zero,
                           std::vector<uint8_t>* bytes)
{
    // A libpng error jumps back here and makes setjmp return nonzero. The trap has to be set
    // before the calls below, which may raise one.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, bytes, append_png_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[256];
    for (int i = 0; i < 256; i++)
        colors[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
    png_set_PLTE(png, info, colors, 256);
    // A one-entry tRNS chunk covers index 0 alone; PNG treats palette entries beyond the chunk as
    // opaque.
    png_byte alpha[1] = {0};
    if (transparent_zero)
        png_set_tRNS(png, info, alpha, 1, nullptr);
    png_write_info(png, info);
    for (int row = 0; row < image.height; row++)
        png_write_row(png, image.pixels.data() + static_cast<size_t>(row) * image.width);
    png_write_end(png, info);
    return true;
}

// On failure bytes may hold the start of a picture, so use it only when this returns true.
bool encode_indexed_png(const IndexedImage& image, const std::array<RgbTriple, 256>& palette, bool transparent_zero,
                        std::vector<uint8_t>& bytes)
{
    bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = png && info && write_png_rows(png, info, image, palette, transparent_zero, &bytes);
    // Reached on success, on a libpng error and when a create call failed; libpng accepts null
    // pointers here.
    png_destroy_write_struct(&png, &info);
    return written;
}

bool write_indexed_png(FileSet& outputs, const std::string& path, const IndexedImage& image,
                       const std::array<RgbTriple, 256>& palette, bool transparent_zero, ToolFailure& failure)
{
    // write_png_rows steps through pixels by width without checking, so the size must match before
    // encoding.
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        failure = tool_failure(PROBLEM_NO_PICTURE_TO_WRITE, path);
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!encode_indexed_png(image, palette, transparent_zero, bytes)) {
        failure = tool_failure(PROBLEM_PNG_ENCODER, path);
        return false;
    }
    return stage_output(outputs, path, bytes, failure);
}

// Adds the bytes to the set under the output role; commit_outputs later commits the set as a
// whole. failure is set only on refusal.
bool stage_output(FileSet& outputs, const std::string& path, std::span<const uint8_t> bytes, ToolFailure& failure)
{
    const CoreResult staged = add_to_file_set_as(outputs, path.c_str(), ROLE_OUTPUT, bytes);
    if (!staged.ok())
        failure = core_failure(path, staged);
    return staged.ok();
}

bool commit_outputs(FileSet& outputs, ToolFailure& failure)
{
    const CoreResult committed = commit_file_set_as(outputs, ROLE_OUTPUT);
    // The path comes from the result, because the set may hold several files.
    if (!committed.ok())
        failure = core_failure(committed.path, committed);
    return committed.ok();
}

// Returns false so callers can return it directly. The error arrives by value, read from errno
// before tool_failure runs and could change it.
static bool standard_output_lost(ToolFailure& failure, int error)
{
    failure = tool_failure(PROBLEM_STANDARD_OUTPUT, "standard output");
    failure.error = error;
    return false;
}

bool flush_standard_output(FILE* out, ToolFailure& failure)
{
    // a stream drops what a failed write held, so a later flush may succeed: the error flag remembers
    errno = 0;
    if (std::fflush(out) != 0)
        return standard_output_lost(failure, errno);
    // The flush worked but an earlier write did not; its errno is no longer known, so 0 is
    // reported.
    if (std::ferror(out))
        return standard_output_lost(failure, 0);
    return true;
}

bool write_output(const std::string& path, std::span<const uint8_t> bytes, FILE* out, ToolFailure& failure)
{
    // Without a stream, "-" is an ordinary file name.
    if (path != "-" || out == nullptr) {
        const CoreResult written = write_file_as(path.c_str(), ROLE_OUTPUT, bytes);
        if (!written.ok())
            failure = core_failure(path, written);
        return written.ok();
    }
    // Cleared so that a failure that sets no errno reports 0 and not a stale value.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        return standard_output_lost(failure, errno);
    // fwrite may only have filled the buffer, so a full disk or closed pipe can first show here.
    return flush_standard_output(out, failure);
}

bool write_output(const std::string& path, std::string_view text, FILE* out, ToolFailure& failure)
{
    return write_output(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), out, failure);
}
